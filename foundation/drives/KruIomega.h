// The Iomega drive, found and driven through the removable-drive library ("ioReady.dll"),
// which is used only when it lies in the program's folder (GetAppFolder). Drives A: and B: are
// never examined. Without the library every query answers 0, false or the empty text.
#pragma once

#include <memory>
#include <string>

#include "foundation/drives/KruDisk.h"

namespace plat::removable {
class LibraryDrive;
}

class KruIomega : public KruDisk {
public:
    KruIomega();
    ~KruIomega() override;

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

    // The library drive's own queries, passed through.
    bool IsIomegaDrive() const;
    int GetFamily() const;
    std::string GetFamilyText() const;
    int GetSubFamily() const;
    std::string GetSubFamilyText() const;
    std::string GetRootPath() const;
    std::string GetLabelText() const;
    bool IsFamily512() const;

    // Whether the library lies in the program's folder; looked for once per process.
    static bool IsLibraryPresent();
    // Forgets the kind's findings and the library.
    static void ResetForTest();

private:
    std::unique_ptr<plat::removable::LibraryDrive> m_pDrive;  // null until the first Attach
};
