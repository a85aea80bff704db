// The removable-drive library ("ioReady.dll", our libioReady.so) as the system uses it: looked
// for in one folder of the caller's choosing (the program's folder), loaded from that file
// only, and asked about drives through drive objects (IoReadyApi.h gives the answers).
//
// A library is loaded once per file and stays loaded for the rest of the process. When a test has
// replaced the drive sources of this process (DriveProbe.h), every drive object made afterwards
// hands the same sources to the loaded library, so both read the test's mount table and sysfs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Status.h"

struct IoDrive;  // the library's drive object (IoReadyApi.h)

namespace plat::removable {

class LibraryDrive;

class DriveLibrary {
public:
    // The system's name of the library.
    static constexpr const char* kName = "ioReady.dll";

    // Whether the library's file lies in the folder (Windows form).
    static bool IsInFolder(std::string_view in_Folder);
    // Loads the library from the folder (Windows form), or answers the one loaded from there
    // before: NotFound when its file is not there, Corrupt when it cannot be loaded or lacks
    // an entry point.
    static Result<std::shared_ptr<const DriveLibrary>> LoadFrom(std::string_view in_Folder);

    // A drive object for the letter; null for a letter outside A-Z.
    std::unique_ptr<LibraryDrive> OpenDrive(char in_cLetter) const;

    ~DriveLibrary();
    DriveLibrary(const DriveLibrary&) = delete;
    DriveLibrary& operator=(const DriveLibrary&) = delete;

    struct Entries;

private:
    DriveLibrary();
    friend class LibraryDrive;

    std::unique_ptr<Entries> m_pEntries;
    std::weak_ptr<const DriveLibrary> m_Self;
};

// One drive object of the library; see IoReadyApi.h for the answers.
class LibraryDrive {
public:
    ~LibraryDrive();
    LibraryDrive(const LibraryDrive&) = delete;
    LibraryDrive& operator=(const LibraryDrive&) = delete;

    bool IsIomegaDrive() const;
    int GetFamily() const;
    std::string GetFamilyText() const;
    int GetSubFamily() const;
    std::string GetSubFamilyText() const;
    std::string GetRootPath() const;
    std::string GetLabelText() const;
    std::uintptr_t GetIcon(int in_lSize) const;
    bool HasDisk() const;
    bool IsRemovable() const;
    int Eject();
    int MakeNonRemovable(bool in_bFlag);
    int MakeRemovable(bool in_bFlag);
    int GetDiskState() const;
    // The disk's free bytes as the library reports them (low and high halves).
    void GetDiskFreeSpace(std::uint32_t& io_lLow, std::uint32_t& io_lHigh) const;

private:
    friend class DriveLibrary;
    LibraryDrive(std::shared_ptr<const DriveLibrary> in_pLibrary, ::IoDrive* in_pDrive);
    const DriveLibrary::Entries& Api() const;

    std::shared_ptr<const DriveLibrary> m_pLibrary;
    ::IoDrive* m_pDrive;
};

}  // namespace plat::removable
