// KrdCompiler: the base of the long operations that build tables (the disk set's swap-table
// object, the book compiler). It holds the operation's folders and its reporting links: a
// message callback with numbered messages and up to three texts, a progress callback and a
// step callback. The tables that belong to such an operation report through it
// (KrdQLTable::ReportMessage and ReportProgress).
//
// The callbacks are empty after construction; derived classes set them. An empty callback
// answers as the caller expects when nobody listens: a message 0, progress true (go on), a
// step 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KruException;

// What a message asks of its receiver.
enum class KrdMessageKind : std::int32_t {
    kAsk = 0,     // an answer is wanted
    kNotify = 1,  // the message only informs
};

// (user data, message number, text 1, text 2, text 3, kind) -> the answer. Absent texts are
// null.
using KrdMessageCallback = std::function<std::int32_t(
    std::uint32_t in_lUserData, std::int32_t in_lNumber, const wstring* in_pText1,
    const wstring* in_pText2, const wstring* in_pText3, KrdMessageKind in_Kind)>;
// Five values (current, total, phase and two more) -> true to go on, false to stop.
using KrdProgressCallback =
    std::function<bool(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)>;
// One value -> the callback's answer.
using KrdStepCallback = std::function<std::int32_t(std::int32_t)>;

// The ten-digit zero-padded decimal form of a number in the messages ("0000000042").
wstring MessageNumberText(std::uint32_t in_lValue);

class KrdCompiler {
public:
    // The message (asked, text 1 the path) for a file a book source names that leads outside
    // the source folder, by its name or through a symbolic link (IsEntryInsideFolder): the file
    // is neither read nor copied.
    static constexpr std::int32_t kOutsideSourceMessage = 301;
    // The message (asked; text 1 the path of the table or file, text 2 the cause, naming the
    // host file and why) for a step whose files the layers below refused: a table that does
    // not open, an index that cannot be rebuilt, records that cannot be written (a full disk),
    // a source file or full-text collection that cannot be written, a compressor that cannot
    // be made. The step fails.
    static constexpr std::int32_t kTableStepFailedMessage = 247;
    // The message (asked; text 1 the item counter, text 2 the item's ID, text 3 the path) for
    // an HTML medium of 0 bytes that a native source's tree names: the item is written, with
    // no text.
    static constexpr std::int32_t kEmptyHtmlMediumMessage = 253;

    KrdCompiler() = default;
    virtual ~KrdCompiler() = default;
    KrdCompiler(const KrdCompiler&) = delete;
    KrdCompiler& operator=(const KrdCompiler&) = delete;

    // Replaces the three folders and the user data handed to the message callback.
    void SetFolders(const wstring& in_Folder1, const wstring& in_Folder2, const wstring& in_Folder3,
                    std::uint32_t in_lUserData);

    // The message callback with kind kAsk, and its answer; 0 when none is set.
    std::int32_t AskMessage(std::int32_t in_lNumber, const wstring* in_pText1 = nullptr,
                            const wstring* in_pText2 = nullptr, const wstring* in_pText3 = nullptr);
    // The message callback with kind kNotify; nothing when none is set.
    void NotifyMessage(std::int32_t in_lNumber, const wstring* in_pText1 = nullptr,
                       const wstring* in_pText2 = nullptr, const wstring* in_pText3 = nullptr);
    // AskMessage with the values as text 1 (and text 2) in MessageNumberText form.
    std::int32_t AskNumberMessage(std::int32_t in_lNumber, std::uint32_t in_lValue);
    bool AskTwoNumberMessage(std::int32_t in_lNumber, std::uint32_t in_lValue1,
                             std::uint32_t in_lValue2);
    // Asks kTableStepFailedMessage with the path and the cause and answers false, the failed
    // step's answer. The cause of a KruException is its status's message when it carries one
    // (the file layer's: the host file and why), else its own text.
    bool TableStepFailed(const wstring& in_Path, const std::string& in_Cause);
    bool TableStepFailed(const wstring& in_Path, const KruException& in_Error);
    // The cause of a KruException as the messages give it (see TableStepFailed).
    static std::string CauseOf(const KruException& in_Error);
    // A failure's message in the messages' code page 1252 (a status speaks UTF-8: host paths).
    static std::string CauseOf(const plat::Status& in_Cause);
    // The progress callback's answer; true when none is set.
    bool ReportProgress(std::int32_t in_lA, std::int32_t in_lB, std::int32_t in_lC,
                        std::int32_t in_lD, std::int32_t in_lE);
    // The step callback's answer; 0 when none is set.
    std::int32_t CallStepCallback(std::int32_t in_lValue);
    // One document reported indexed by the full-text indexer (its control calls this for each
    // one). The book compiler counts it and reports progress; the base does nothing.
    virtual void StepProgress() {}

    void SetMessageCallback(KrdMessageCallback in_Callback) {
        m_MessageCallback = std::move(in_Callback);
    }
    void SetProgressCallback(KrdProgressCallback in_Callback) {
        m_ProgressCallback = std::move(in_Callback);
    }
    void SetStepCallback(KrdStepCallback in_Callback) { m_StepCallback = std::move(in_Callback); }

    const wstring& GetFolder1() const { return m_Folder1; }
    const wstring& GetFolder2() const { return m_Folder2; }
    const wstring& GetFolder3() const { return m_Folder3; }
    std::uint32_t GetUserData() const { return m_lUserData; }

protected:
    // The operation's folders; their meaning is the derived class's.
    wstring m_Folder1;
    wstring m_Folder2;
    wstring m_Folder3;
    std::uint32_t m_lUserData = 0;
    KrdMessageCallback m_MessageCallback;
    KrdProgressCallback m_ProgressCallback;
    KrdStepCallback m_StepCallback;
};
