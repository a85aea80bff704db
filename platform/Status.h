// The one way every platform layer reports a failure.
//
// An operation that can fail because of the host or of outside input (a missing file, a full
// disk, a read-only file, a damaged page, a library that cannot be loaded) answers a Status or
// a Result<T>: a code from one enumeration that callers can test, and a message that names the
// host path or the name at fault, ready for a log or a message box. Nothing of that kind throws.
// Where the host gave an error number, the status keeps it (HostError), for callers whose own
// interface reports that number; platform/HostFailure.h builds such a failure from errno.
//
// plat::UsageError is thrown only for misuse by the caller: asking a failed Result for its
// value, a failure without a code, using a closed file. Those are programming errors, not
// conditions of the disk.
//
// Interfaces fixed from outside keep their own numbers and map at their edge: the xBase
// engine's result numbers (xbase/EngineResult.h) and the compression library's C codes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace plat {

enum class ErrorCode {
    None,
    NotFound,        // the file, entry, key or name does not exist
    PathNotFound,    // a folder on the way does not exist (or the drive is not mapped)
    Exists,          // the target exists and the operation must not replace it
    ReadOnly,        // the file carries the read-only attribute
    AccessDenied,    // the host refused the access
    InUse,           // another open of our processes holds the file or the lock
    NotEmpty,        // a folder to remove still holds entries
    TooLong,         // a path of more than 259 characters, or a value beyond its limit
    InvalidName,     // a name or value with characters it cannot hold
    NoCodePageForm,  // a host name with no code page 1252 form
    DiskFull,        // no space left on the volume
    Cancelled,       // the caller's progress callback asked to stop
    NotSameVolume,   // a folder cannot be moved to another volume
    IsFolder,        // a file operation met a folder
    NotFolder,       // a folder operation met a file
    Corrupt,         // stored data is damaged or not of the expected format
    Unsupported,     // the operation or the form is not carried out here
    Unreachable,     // a server refused the connection or could not be found
    TimedOut,        // a server gave no answer, or stopped sending, within the time allowed
    Io,              // any other failure of the host
};

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    // A failure; in_lHostError is the host's error number behind it (0 for none).
    static Status Failure(ErrorCode in_Code, std::string in_Message, int in_lHostError = 0);

    bool IsOk() const { return m_Code == ErrorCode::None; }
    explicit operator bool() const { return IsOk(); }
    ErrorCode Code() const { return m_Code; }
    // Empty on success; otherwise a sentence naming the path or the name at fault.
    const std::string& Message() const { return m_Message; }
    // The host's error number behind the failure (errno), or 0.
    int HostError() const { return m_lHostError; }
    // Says at the call that a failure is left unreported on purpose (a clean-up after an
    // earlier failure whose own cause is the one reported, a best effort whose failure changes
    // nothing); the caller's comment says why.
    void IgnoreError() const {}

private:
    ErrorCode m_Code = ErrorCode::None;
    std::string m_Message;
    int m_lHostError = 0;
};

// Thrown for misuse of a layer's interface (see the file comment).
class UsageError : public std::logic_error {
public:
    explicit UsageError(const std::string& in_What) : std::logic_error(in_What) {}
};

// A value or the Status of the failure that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T in_Value) : m_Value(std::move(in_Value)) {}  // NOLINT: implicit by design
    Result(Status in_Failure) : m_Status(std::move(in_Failure)) {
        if (m_Status.IsOk()) {
            throw UsageError("a Result without a value was made from a successful status");
        }
    }

    bool IsOk() const { return m_Value.has_value(); }
    explicit operator bool() const { return IsOk(); }
    const Status& GetStatus() const { return m_Status; }
    ErrorCode Code() const { return m_Status.Code(); }
    const std::string& Message() const { return m_Status.Message(); }
    // As Status::IgnoreError: the value or the failure is not wanted here, on purpose.
    void IgnoreError() const {}

    // The value; asking a failed result for it is misuse and throws UsageError.
    T& Value() & {
        Check();
        return *m_Value;
    }
    const T& Value() const& {
        Check();
        return *m_Value;
    }
    // On a temporary the value is moved out and handed back by value, so that
    // `for (auto& x : Make().Value())` keeps it alive for the whole loop (a reference into the
    // temporary would dangle once the full expression ends).
    T Value() && {
        Check();
        return std::move(*m_Value);
    }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

private:
    void Check() const {
        if (!m_Value) {
            throw UsageError("value of a failed result taken: " + m_Status.Message());
        }
    }

    std::optional<T> m_Value;
    Status m_Status;
};

}  // namespace plat
