// The install engine's ways of reaching its host: its four callbacks. The engine knows no
// windows: the progress dialog, the insert-disk dialog and the main frame (or the headless
// program, or a test) each implement one of these small interfaces and register it with the
// engine's setter of the same name (SetProgressCallback, SetBookCallback, SetErrorCallback,
// SetSwapCallback), and the engine calls it on its own thread, inside KreInstallEngine::Run.
// The engine does not own them; each must outlive the run.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KreInstallRecord;

// The progress callback: progress of the copies.
class KreProgressSink {
public:
    virtual ~KreProgressSink() = default;
    // A step announces its total with (0, total, 0, 0, 0), then reports (bytes so far, total,
    // 0, 0, 0) at least every few MiB. False stops the copy in progress, which then fails and
    // is undone; to end the whole run the host also calls KreInstallEngine::Cancel.
    virtual bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t in_lA,
                            std::int32_t in_lB, std::int32_t in_lC) = 0;
};

// The book callback: told of each record before its action runs.
class KreBookSink {
public:
    virtual ~KreBookSink() = default;
    // The record about to be carried out (every action, before anything of it is done).
    virtual void OnBook(const KreInstallRecord& in_Record) = 0;
};

// The disk-swap callback (the prompter is its own context): asks the user to put a disk of
// the set into the drive that the source folder names.
class KreDiskPrompter {
public:
    virtual ~KreDiskPrompter() = default;
    // The record's "DISKNAME" and "DISKNUM"; in_lFlag is always 1. True when the disk is in the
    // drive now; false when the user gave the disk up (the engine then asks for it no more in
    // this run).
    virtual bool RequestDisk(const wstring& in_DiskName, std::uint16_t in_wDiskNumber,
                             std::int32_t in_lFlag) = 0;
    // Whether a disk can be asked for at all: false when the source folder lies on no drive that
    // takes disks (a host folder given as the source); RequestDisk then answers false without
    // asking, and the engine reports the disk's books as not asked for, not given up.
    virtual bool CanAskForDisks() { return true; }
    // Whether the last RequestDisk that answered false was answered by someone who gave the
    // disk up; false when no one could answer its prompt (a run without windows with no step
    // left for it): the engine then reports the disk's books as not answered for, not given up.
    virtual bool WasLastPromptAnswered() { return true; }
    // Whether the drive holds the disk numbered in_wDiskNumber now, without asking anyone
    // (the engine asks this of disk 1 before its first record). A host that cannot tell
    // answers true.
    virtual bool IsDiskInDrive(std::uint16_t in_wDiskNumber) {
        static_cast<void>(in_wDiskNumber);
        return true;
    }
};

// The error callback: told of each book whose action failed, by message number (the
// KreInstallEngine::kMessage... values) and the book's display name. in_Cause is why, when a
// file operation said so (a missing folder, a full disk with the megabytes needed and free, a
// read-only or busy file); success when the cause is not known.
class KreErrorSink {
public:
    virtual ~KreErrorSink() = default;
    virtual void OnError(std::uint8_t in_Message, const wstring& in_Name,
                         const plat::Status& in_Cause) = 0;
};
