// KrgShelfLoaderProgress: how the installer reports the progress of its install stage.
//
// The default operations do nothing (and report "go on"), so that code can report progress
// whether or not a progress window exists; KrgShelfLoaderProgressDlg shows it. The first
// instance alive is the process's singleton (GetInstance), which the main frame's engine
// callbacks talk to.
//
// Process-wide state, shared by every instance: the singleton, the number of instances alive
// and the cancel flag, set when the user presses Cancel in the progress window and read by the
// next report. The flag is cleared by every construction and destruction of an instance, so a
// cancel never outlives the window that took it. One thread (the GUI thread) uses all of it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdSwapDO;

class KrgShelfLoaderProgress {
public:
    // Becomes the singleton when no instance is alive; clears the cancel flag.
    KrgShelfLoaderProgress();
    // Clears the singleton when it was the last instance; clears the cancel flag.
    virtual ~KrgShelfLoaderProgress();
    KrgShelfLoaderProgress(const KrgShelfLoaderProgress&) = delete;
    KrgShelfLoaderProgress& operator=(const KrgShelfLoaderProgress&) = delete;

    // The singleton; null when no instance is alive.
    static KrgShelfLoaderProgress* GetInstance();
    // Whether the user pressed Cancel since the last instance was made or destroyed.
    static bool IsCancelled();

    // Sets the bar to a position; false once the user pressed Cancel.
    virtual bool SetPos(std::int32_t in_lPosition);
    // Shows in_lPosition of in_lTotal; false once the user pressed Cancel. in_lSpare is unused.
    virtual bool SetProgress(std::int32_t in_lPosition, std::int32_t in_lTotal,
                             std::int32_t in_lSpare);
    // Remembers a position (and shows it).
    virtual void SetPosition(std::int32_t in_lValue);
    // Names the action recorded for a book and the book.
    virtual void ShowBook(const KrdSwapDO& in_Record);
    // Reports a book's trouble (a message number of KreInstallEngine, the book's name).
    virtual void ShowError(std::uint8_t in_Message, const wstring& in_Name,
                           const plat::Status& in_Cause);
    virtual void SetStatusText(const std::string& in_Text);  // code page 1252
    virtual void SetStatusTextId(int in_lString);
    virtual void SetTitleId(int in_lString);
    virtual void SetTitle(const std::string& in_Text);  // code page 1252

    std::int32_t GetPosition() const { return m_lPosition; }

protected:
    // Sets the process-wide cancel flag (the progress window's Cancel).
    static void SetCancelled();

private:
    std::int32_t m_lPosition = 0;
};
