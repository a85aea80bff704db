// KrgSwapCD: the installer's disk prompter for the install engine (KreDiskPrompter). When a
// record needs a disk that is not in the drive, the engine asks it; it sets the application's
// expected disk, holds the one disk prompt of the process (KrgDiskWatch), hides the progress
// dialog and shows the insert-disk prompt (KrgModalInsertCD) until the right disk is in the
// drive or the user gives the disk up.
//
// Cancel in the prompt asks whether to give the disk up (string 41 with the disk name,
// caption string 40, Yes and No, No the default): Yes gives it up (the engine passes over the
// disk's books and does not ask for it again in the run), No shows the prompt again. A prompt that
// nobody can answer (not shown, or a headless run with nothing left to answer with) gives the disk
// up without asking: asking again could never end.
#pragma once

#include <cstdint>

#include "engines/KreInstallSinks.h"
#include "foundation/WideString.h"

class KreInstallEngine;

// What the disk prompter needs of the main frame.
class KrgSwapHost {
public:
    virtual ~KrgSwapHost() = default;
    // Hides the progress dialog, when there is one; the next progress report shows it again.
    virtual void HideProgressDialog() = 0;
};

class KrgSwapCD : public KreDiskPrompter {
public:
    // Registers itself as io_Engine's disk prompter and keeps the frame (may be null). Both must
    // outlive the object; the destructor takes the registration back.
    KrgSwapCD(KreInstallEngine& io_Engine, KrgSwapHost* in_pFrame);
    ~KrgSwapCD() override;
    KrgSwapCD(const KrgSwapCD&) = delete;
    KrgSwapCD& operator=(const KrgSwapCD&) = delete;

    // The engine's call: OnSwapDisk.
    bool RequestDisk(const wstring& in_DiskName, std::uint16_t in_wDiskNumber,
                     std::int32_t in_lFlag) override;

    // False when the source folder's drive takes no disk (plat::fs::CanHoldDisks: a host folder
    // given as the source, on Z:): no prompt could ever be answered.
    bool CanAskForDisks() override;
    // False when the last prompt that brought no disk ended with no one to answer it.
    bool WasLastPromptAnswered() override { return m_bLastPromptAnswered; }

    // Whether the disk numbered in_wDiskNumber is in the drive now (the check the prompt makes:
    // the disk's Setup\Product.ini names the product and the number); it becomes the
    // application's expected disk. True without a current application, which cannot tell.
    bool IsDiskInDrive(std::uint16_t in_wDiskNumber) override;

    // True when the disk numbered in_wDiskNumber is in the drive, false when the user gave it
    // up, when it cannot be asked for (CanAskForDisks) or without a current application.
    // in_lFlag is not used.
    bool OnSwapDisk(const wstring& in_DiskName, std::uint16_t in_wDiskNumber,
                    std::int32_t in_lFlag);

private:
    KreInstallEngine& m_Engine;
    KrgSwapHost* m_pFrame;
    bool m_bLastPromptAnswered = true;
};
