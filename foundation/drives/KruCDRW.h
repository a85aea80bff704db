// The rewritable CD drive: the first drive, from A: to Z:, whose root lies on a CD file system
// (iso9660 or udf, or an sr device) mounted writable. A pressed CD (a read-only mount or root)
// does not qualify. The drive facts come from platform/removable (mount table and sysfs).
#pragma once

#include "foundation/drives/KruDisk.h"

class KruCDRW : public KruDisk {
public:
    int FindDrive(char& io_cLetter) override;
    bool HasMedium() override;
    bool Attach(char in_cLetter) override;
    void SetDriveLetter(char in_cLetter) override;
    bool IsDriveLetter(char in_cLetter) override;
    bool IsCandidateDrive(char in_cLetter, bool& io_bSawCdDrive) override;
    void ResetSearch() override;
    int GetMediumState() override;
    bool Lock() override;
    int GetLockState() override;
    std::uint64_t GetFreeBytes() override;
    void SetLockState(int in_lValue) override;
    int Eject() override;
    std::uintptr_t GetIcon(int in_lSize) override;
    int MakeNonRemovable(bool in_bFlag) override;
    int MakeRemovable(bool in_bFlag) override;

    // Forgets the kind's findings.
    static void ResetForTest();
};
