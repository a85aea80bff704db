// CShelfLoaderApp: the installer's application object.
//
// main makes one for the run and hands it the command line (the user interface's options
// already taken off, platform/ui/UiOptions.h). Start-up (InitInstance) reads the command line
// by position, loads the resource library from the program's own folder, reads the product's
// name and the disk-set name, creates the swap-table object and, in the choice stage, builds
// the product's swap table. The other parts of the installer find the folders, the stage, the
// CD-less mode, the expected disk and the swap-table object here, through GetCurrent().
//
// Command line, by position (entry 0 is the program):
//   1 the stage word: "InOneStage" or "FirstStage" (the choice stage, 2), "SecondStage" (the
//     install stage, 3), exactly so written;
//   2 the source folder (the root of the disk set); 3 the product folder;
//   4 the megabytes to keep free (a whole number, 0 or more; 0 when absent);
//   5 the preselected option of the choice dialog (a number; -1 when absent or negative: ask);
//   6 "CDLESS" in any letter case sets the CD-less mode; further arguments are ignored.
// Folders are host paths, or paths of the system's Windows form ("D:\..."); they are kept in
// the Windows form.
//
// How start-up ends (GetExitStatus):
// - fewer than three arguments after the program, or another stage word: refused, silently;
// - megabytes to keep free that are not a whole number of 0 or more, an option that is not a
//   number: refused, with a message naming the argument;
// - a folder argument that cannot be a path of the system: refused, with a message naming it;
// - the resource library missing or unusable: failed, with a plain message naming its file
//   (the run never goes on without its texts);
// - another run of the installer on the same product folder (KrgInstallLock.h): refused at
//   once, with a message saying that another install of the product is running; a lock that
//   cannot be taken for another reason: failed, with its cause;
// - a choice stage whose drive does not hold disk 1 of the product: failed, with a message
//   saying what the drive holds, nothing recorded;
// - a KruException while the settings are read or the swap table is built: failed, with the
//   message box of KrgExceptionBox.h.
// The framework's window class, recent-file registry key and document template have no
// counterpart here: the windowed user interface has only its hidden frame
// (platform/ui/wx/WindowedSession.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "installer/ShelfLoaderExitStatus.h"

class KrdSwap;
class KrgInstallLock;
class KrgResourceLibrary;

class CShelfLoaderApp {
public:
    // The stages.
    static constexpr std::int32_t kChoiceStage = 2;
    static constexpr std::int32_t kInstallStage = 3;
    // The drive kind every disk test passes (IsRightDisk).
    static constexpr int kDiskDriveKind = 4;
    // The disk-set name when the product's "product.ini" gives none.
    static constexpr char16_t kDefaultDiskSetName[] = u"Quillora Disk";

    // The program's folder is the running executable's: the resource library is looked for
    // there and nowhere else.
    CShelfLoaderApp();
    // The same with another host folder standing for the program's (tests).
    explicit CShelfLoaderApp(std::filesystem::path in_ProgramFolder);
    // Frees the resource library and deletes the swap-table object.
    ~CShelfLoaderApp();
    CShelfLoaderApp(const CShelfLoaderApp&) = delete;
    CShelfLoaderApp& operator=(const CShelfLoaderApp&) = delete;

    // The application object of the process: the first one made and not yet destroyed; null
    // when there is none.
    static CShelfLoaderApp* GetCurrent();

    // Start-up, then the stage's flow; the exit status of the run.
    ShelfLoaderExitStatus Run(const std::vector<std::string>& in_Arguments);

    // Start-up (see the file comment); false ends the run with GetExitStatus().
    bool InitInstance(const std::vector<std::string>& in_Arguments);
    // The status the run ends with as far as it went: done, or why start-up ended.
    ShelfLoaderExitStatus GetExitStatus() const { return m_ExitStatus; }

    // Sets the expected disk to 1, reads the product's name and the disk-set name from the
    // product folder's "product.ini", sets the stage from the word, creates the swap-table
    // object on the source and product folders, builds the swap table in the choice stage and
    // keeps the reserved megabytes. False, before anything is created, with the exit status
    // set: refused for an unknown stage word; failed, with a message saying what the drive
    // holds, for a choice stage whose drive does not hold disk 1 of the product (another
    // disk, none, or a disk of another product: no choice is recorded for its books). A table
    // that cannot be opened throws KruException (code 9).
    bool ReadStartupSettings(const std::string& in_StageWord, std::int32_t in_lReservedMegabytes);
    // Loads the resource library from the program's folder and makes it the current one; on
    // failure shows a plain message naming the file and answers false.
    bool LoadResourceLibrary();
    // Takes the product folder's install lock for the rest of the run; on failure shows a plain
    // message, sets the exit status and answers false.
    bool TakeInstallLock();
    // Whether the disk now in the drive is the expected one of this product: the source
    // folder's "Setup\Product.ini" (either name in any letter case) names the product read at
    // start-up (exactly; "1.0" when its key is missing) and its [ProductInformation] "DiskNo"
    // (read as settings file 0, 0 when missing) is the expected disk. False when the file does
    // not exist. in_lDriveKind goes to the settings lookup; every caller passes kDiskDriveKind.
    bool IsRightDisk(int in_lDriveKind);
    // What the source folder's drive holds now, read as IsRightDisk reads it, for the sentence
    // "Drive D: holds ..." (code page 1252): "disk 3" (a disk of this product), "a disk of "B",
    // not of "A", the product that <product.ini> names" (a disk of another product), or
    // "no disk" (no "Setup\Product.ini").
    std::string DescribeDiskInDrive(int in_lDriveKind);

    void SetExpectedDisk(std::int16_t in_sDisk) { m_sExpectedDisk = in_sDisk; }
    std::int16_t GetExpectedDisk() const { return m_sExpectedDisk; }
    void SetDiskSetName(const wstring& in_Name) { m_DiskSetName = in_Name; }
    wstring GetDiskSetName() const { return m_DiskSetName; }

    std::int32_t GetStage() const { return m_lStage; }
    bool IsCdless() const { return m_bCdless; }
    std::int32_t GetPreselectedOption() const { return m_lPreselectedOption; }
    std::int32_t GetReservedMegabytes() const { return m_lReservedMegabytes; }
    wstring GetProductFolder() const { return m_ProductFolder; }
    wstring GetSourceFolder() const { return m_SourceFolder; }
    wstring GetProductName() const { return m_ProductName; }
    // product folder + "\product.ini" and + "\dialog.bmp" (code page 1252).
    const std::string& GetProductIniPath() const { return m_ProductIniPath; }
    const std::string& GetDialogBitmapPath() const { return m_DialogBitmapPath; }
    // The swap-table object, made by ReadStartupSettings; null before.
    KrdSwap* GetSwap() const { return m_pSwap.get(); }

private:
    // The stage's flow, once start-up succeeded: the main frame's (CMainFrame.h).
    ShelfLoaderExitStatus RunStage();

    std::int32_t m_lPreselectedOption = -1;
    std::string m_ProductIniPath;
    std::string m_DialogBitmapPath;
    std::unique_ptr<KrdSwap> m_pSwap;
    std::int32_t m_lStage = 1;
    std::int32_t m_lReservedMegabytes = 0;
    std::unique_ptr<KrgResourceLibrary> m_pResourceLibrary;
    std::unique_ptr<KrgInstallLock> m_pInstallLock;
    bool m_bCdless = false;
    std::int16_t m_sExpectedDisk = 1;
    wstring m_ProductFolder;
    wstring m_SourceFolder;
    wstring m_DiskSetName;
    wstring m_ProductName;

    std::filesystem::path m_ProgramFolder;
    ShelfLoaderExitStatus m_ExitStatus = ShelfLoaderExitStatus::kDone;
};
