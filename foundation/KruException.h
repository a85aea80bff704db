// KruException: the one exception type of the system.
//
// A failure that its detector cannot handle itself is thrown by value as a KruException that
// carries a numeric code (KruExceptionCode below) and a message for the user, possibly
// empty. Callers catch it by reference: the installer at the top of its flow, and the few
// callers that can give up one step quietly. Everything else reports failure by its result.
//
// It is a std::exception, so that a program's last catch of std::exception also catches it
// (what() gives the message, narrowed, or the code when there is none), and it may carry the
// plat::Status of the failure it reports, so that the cause travels with it beside the text.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"

// The codes thrown in the system, with who throws them and what the message carries.
struct KruExceptionCode {
    // The engine layer cannot open the user's library. Message: empty.
    static constexpr std::int32_t kLibraryOpenFailed = 3;
    // The library names no data folder and none can be found. Message: empty.
    static constexpr std::int32_t kNoDataFolder = 6;
    // A table file cannot be opened, after the retries. Message: the table's path.
    static constexpr std::int32_t kTableOpenFailed = 9;
    // A named-semaphore call fails. Message: the system's error number in decimal digits.
    static constexpr std::int32_t kSemaphoreFailed = 12;
    // Neither of the media query handler's media table files exists. Message: empty.
    static constexpr std::int32_t kMediaTablesMissing = 13;
};

class KruException : public std::exception {
public:
    // Stores the code, a copy of the message (empty when none is given) and the status of the
    // failure (success when it has none).
    explicit KruException(std::int32_t in_lCode, wstring in_Message = wstring(),
                          plat::Status in_Status = plat::Status());
    KruException(const KruException&) = default;
    KruException& operator=(const KruException&) = default;
    ~KruException() override;

    std::int32_t GetCode() const { return m_lCode; }
    // A copy of the message: changing it leaves the exception as it was.
    wstring GetMessage() const { return m_Message; }
    // The failure's status, as its thrower knew it.
    const plat::Status& GetStatus() const { return m_Status; }

    const char* what() const noexcept override { return m_What.c_str(); }

private:
    std::int32_t m_lCode;
    wstring m_Message;
    plat::Status m_Status;
    std::string m_What;  // the message in code page 1252, or "failure code <n>"
};
