// Removable drives that can hold a book's folder: the rewritable CD drive (KruCDRW) and the
// Iomega drive (KruIomega). The library stores such a book's path with a drive marker in
// place of the drive and asks the drive object of that kind for the root of the drive on this
// machine (GetDriveRoot): the drive letter, ":\" and the book folder "QuilloraBooks".
//
// Each kind keeps its findings process-wide, shared by all its objects: the found drive
// letter (0 when none), whether a search was made, and for CD-RW drives a stored lock flag.
// The state is plain data for the program's one thread. Nothing here throws: a missing
// library, drive or medium shows in the status values and empty results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"

// Drive kinds of CreateDisk.
inline constexpr int kDiskKindIomega = 2;
inline constexpr int kDiskKindCDRW = 3;

// Results of FindDrive.
inline constexpr int kFindNoLibrary = 1;      // the Iomega library is not beside the program
inline constexpr int kFindNone = 2;           // no drive of the kind
inline constexpr int kFindFound = 3;          // the letter names the drive
inline constexpr int kFindOnlyPressedCd = 4;  // CD drives were seen, none holds a writable disk

// Results of Eject, MakeNonRemovable and MakeRemovable.
inline constexpr int kDiskOk = 0;
inline constexpr int kDiskFailed = 3;
inline constexpr int kDiskNotSupported = 4;

// The book folder directly under a removable drive's root.
inline constexpr char16_t kBookFolderName[] = u"QuilloraBooks";

class KruDisk {
public:
    virtual ~KruDisk() = default;

    // Finds the drive of the kind; io_cLetter receives its letter or 0. kFind... results.
    virtual int FindDrive(char& io_cLetter) = 0;
    // Whether the found drive holds a medium that can be written.
    virtual bool HasMedium() = 0;
    // Binds the object to a drive letter (the Iomega object makes a library drive for it).
    virtual bool Attach(char in_cLetter) = 0;
    virtual void SetDriveLetter(char in_cLetter) = 0;
    virtual bool IsDriveLetter(char in_cLetter) = 0;
    // Whether the drive of the letter is one of the kind; a CD drive seen sets io_bSawCdDrive.
    virtual bool IsCandidateDrive(char in_cLetter, bool& io_bSawCdDrive) = 0;
    // Forgets that a search was made, so the next FindDrive searches again.
    virtual void ResetSearch() = 0;
    // 0 unknown, 1 a medium is ready, 2 no medium, 3 the medium is not usable.
    virtual int GetMediumState() = 0;
    virtual bool Lock() = 0;
    virtual int GetLockState() = 0;
    virtual std::uint64_t GetFreeBytes() = 0;
    virtual void SetLockState(int in_lValue) = 0;
    virtual int Eject() = 0;
    // An icon handle of the drive in size 0, 1 or 2; 0 for none.
    virtual std::uintptr_t GetIcon(int in_lSize) = 0;
    virtual int MakeNonRemovable(bool in_bFlag) = 0;
    virtual int MakeRemovable(bool in_bFlag) = 0;

    // When FindDrive reports kFindFound: the letter, ":\" and "QuilloraBooks" (no "\" at the
    // end); otherwise the empty text.
    void GetDriveRoot(wstring& io_Root);
    // Empties the list and fills it with the names (extensions kept) of the entries of the
    // book folder of GetDriveRoot. False when there is no drive or the folder cannot be
    // searched; a drive without the book folder lists nothing and answers true.
    bool ListBookFolder(std::vector<wstring>& io_Names);
};

// A new drive object of the kind: a KruCDRW for kDiskKindCDRW; a KruIomega for
// kDiskKindIomega when the removable-drive library lies in the program's folder (looked for
// once per process); null otherwise.
std::unique_ptr<KruDisk> CreateDisk(int in_lKind);

// Forgets the findings of both kinds and of CreateDisk, as at the start of the process.
void ResetDisksForTest();
