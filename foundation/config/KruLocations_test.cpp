#include "foundation/config/KruLocations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "platform/module/Library.h"
#include "platform/removable/RemovableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ConfigTest;

const char* const kAlphaProgram = "[ProductInformation]\nProduct=Alpha\nDisk_Name=Alpha Disk\n";
const char* const kAlphaDisk = "[ProductInformation]\nProduct=Alpha\nDiskNo=1\n";

class LocationsTest : public ConfigTest {};

TEST_F(LocationsTest, ProgramFolderIsThePathUpToItsLastBackslash) {
    wstring folder = u"untouched";
    EXPECT_FALSE(GetAppFolder(folder));
    EXPECT_EQ(folder, u"untouched");
    const std::pair<wstring, wstring> cases[] = {
        {u"C:\\Prog\\app.exe", u"C:\\Prog\\"},
        {u"app.exe", u"app.exe"},
        {u"D:\\", u"D:\\"},
    };
    for (const auto& [path, expected] : cases) {
        SetAppFolderFromPath(path);
        ASSERT_TRUE(GetAppFolder(folder));
        EXPECT_EQ(folder, expected);
    }
    std::string narrow;
    SetAppFolderFromPathA("E:\\Tools\\x.exe");
    ASSERT_TRUE(GetAppFolderA(narrow));
    EXPECT_EQ(narrow, "E:\\Tools\\");
}

TEST_F(LocationsTest, DriveScanFindsTheProductsDisk) {
    InstallProgram(kAlphaProgram);
    // A disk of another product (the name differs in letter case only) and one in B: are
    // passed over; the product's disk is found at its drive root.
    MountDisk('B', "floppy", kAlphaDisk);
    MountDisk('D', "other", "[ProductInformation]\nProduct=ALPHA\n");
    MountDisk('F', "cdrom", kAlphaDisk);
    std::string root;
    EXPECT_TRUE(GetProductRootA(root, 4));
    EXPECT_EQ(root, "F:\\");
    EXPECT_EQ(GetProductDriveLetter(), 'F');
    wstring wide;
    EXPECT_TRUE(GetProductRoot(wide));
    EXPECT_EQ(wide, u"F:\\");

    // Afterwards an unforced search answers the stored root; a forced one scans again.
    EXPECT_TRUE(plat::fs::UnmapDrive('F'));
    MountDisk('E', "cdrom2", kAlphaDisk);
    EXPECT_TRUE(FindProductRoot(wide, 0));
    EXPECT_EQ(wide, u"F:\\");
    EXPECT_TRUE(FindProductRoot(wide, 1));
    EXPECT_EQ(wide, u"E:\\");
    EXPECT_EQ(GetProductDriveLetter(), 'E');
    // The getters keep what they settled.
    EXPECT_TRUE(GetProductRootA(root, 4));
    EXPECT_EQ(root, "F:\\");
}

TEST_F(LocationsTest, WithoutAProductNameTheFirstDiskIsTaken) {
    InstallProgram("");
    MountDisk('G', "any", "[Other]\nX=1\n");
    wstring root;
    EXPECT_TRUE(FindProductRoot(root, 0));
    EXPECT_EQ(root, u"G:\\");

    // No disk at all: the getters answer false with an empty root.
    ResetLocationsForTest();
    EXPECT_TRUE(plat::fs::UnmapDrive('G'));
    InstallProgram("");
    std::string narrow = "x";
    EXPECT_FALSE(GetProductRootA(narrow, 4));
    EXPECT_EQ(narrow, "");
}

TEST_F(LocationsTest, TheScanPassesOverTheDrivesOfTheRemovableDriveLibrary) {
    InstallProgram(kAlphaProgram);
    quillora::testing::FakeMachine machine(m_Temp.Path() / "machine");
    // D: is an Iomega drive, E: a USB stick; both hold the product's disk set.
    quillora::testing::FakeMount zip;
    zip.m_cLetter = 'D';
    zip.m_Vendor = "IOMEGA";
    WriteIni(machine.Mount(zip) / "Setup" / "Product.ini", kAlphaDisk);
    quillora::testing::FakeMount stick;
    stick.m_cLetter = 'E';
    WriteIni(machine.Mount(stick) / "Setup" / "Product.ini", kAlphaDisk);

    // Without the library beside the program no drive is passed over.
    wstring root;
    EXPECT_TRUE(FindProductRoot(root, 1));
    EXPECT_EQ(root, u"D:\\");

    // With it, the Iomega drive is passed over and the disk set on the removable drive found.
    fs::create_symlink(plat::module::ExecutableFolder().Value() / "libioReady.so",
                       DriveC("Program Files/Quillora/libioReady.so"));
    EXPECT_TRUE(FindProductRoot(root, 1));
    EXPECT_EQ(root, u"E:\\");
    EXPECT_EQ(GetProductDriveLetter(), 'E');
}

TEST_F(LocationsTest, ARootSetFromTheCommandLineWins) {
    InstallProgram(kAlphaProgram);
    MountDisk('D', "cdrom", kAlphaDisk);
    fs::create_directories(DriveC("DiskSet/Setup"));
    wstring preset = u"C:\\DiskSet";
    SetProductRoot(preset);
    EXPECT_EQ(preset, u"C:\\DiskSet\\");
    wstring wide;
    EXPECT_TRUE(GetProductRoot(wide));
    EXPECT_EQ(wide, u"C:\\DiskSet\\");
    std::string root;
    EXPECT_TRUE(GetProductRootA(root, 4));
    EXPECT_EQ(root, "C:\\DiskSet\\");
    EXPECT_TRUE(GetProductRootA(root, 0));
    EXPECT_EQ(root, "C:\\DiskSet\\");
}

TEST_F(LocationsTest, ProductNameOfTheProgramFolder) {
    wstring name = u"untouched";
    EXPECT_FALSE(GetProductKeyName(name));
    InstallProgram("[productinformation]\nPRODUCT = \"Alpha\"\n");
    EXPECT_TRUE(GetProductKeyName(name));
    EXPECT_EQ(name, u"Alpha");
    // A file without the value names "1.0"; a missing file reads nothing.
    WriteIni(m_Temp.Path() / "empty.ini", "[ProductInformation]\nProduct=\n");
    EXPECT_TRUE(ReadProductKeyName(quillora::testing::WinPath(m_Temp.Path() / "empty.ini"), name));
    EXPECT_EQ(name, u"1.0");
    name = u"kept";
    EXPECT_FALSE(ReadProductKeyName(quillora::testing::WinPath(m_Temp.Path() / "no.ini"), name));
    EXPECT_EQ(name, u"kept");
    // An empty name matches any file; a file without the value matches no name.
    const std::string empty = quillora::testing::NarrowWinPath(m_Temp.Path() / "empty.ini");
    EXPECT_TRUE(IniHasProductName(empty, u""));
    EXPECT_FALSE(IniHasProductName(empty, u"1.0"));
}

TEST_F(LocationsTest, WorkFolderEmptiesTempButKeepsItsSubfolders) {
    InstallProgram("");
    WriteFile(DriveC("Program Files/Quillora/Temp/old.tmp"), "x");
    fs::create_directories(DriveC("Program Files/Quillora/Temp/keep"));
    wstring folder;
    ASSERT_TRUE(GetWorkFolder(u"C:\\Program Files\\Quillora", folder));
    EXPECT_EQ(folder, u"C:\\Program Files\\Quillora\\Temp");
    EXPECT_FALSE(fs::exists(DriveC("Program Files/Quillora/Temp/old.tmp")));
    EXPECT_TRUE(fs::is_directory(DriveC("Program Files/Quillora/Temp/keep")));
    // A missing one is created.
    fs::create_directories(DriveC("Fresh"));
    ASSERT_TRUE(GetWorkFolder(u"C:\\Fresh\\", folder));
    EXPECT_EQ(folder, u"C:\\Fresh\\Temp");
    EXPECT_TRUE(fs::is_directory(DriveC("Fresh/Temp")));
}

TEST_F(LocationsTest, PrivateWorkFolderWhenTempCannotBeMade) {
    InstallProgram("");
    // The base folder does not exist, so "Temp" cannot be created in it.
    wstring folder;
    ASSERT_TRUE(GetWorkFolder(u"C:\\Missing", folder));
    EXPECT_EQ(folder, u"C:\\Windows\\Temp\\PennaTemp");
    const fs::path penna = DriveC("Windows/Temp/PennaTemp");
    struct stat info {};
    ASSERT_EQ(0, lstat(penna.c_str(), &info));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Its files are removed on the next call.
    WriteFile(penna / "left.tmp", "x");
    ASSERT_TRUE(GetWorkFolder(u"C:\\Missing", folder));
    EXPECT_FALSE(fs::exists(penna / "left.tmp"));

    // A link planted under the name is never used or emptied through.
    fs::remove_all(penna);
    fs::create_directories(m_Temp.Path() / "victim");
    WriteFile(m_Temp.Path() / "victim" / "precious", "keep me");
    fs::create_directory_symlink(m_Temp.Path() / "victim", penna);
    EXPECT_FALSE(GetWorkFolder(u"C:\\Missing", folder));
    EXPECT_TRUE(fs::exists(m_Temp.Path() / "victim" / "precious"));
}

TEST_F(LocationsTest, NetworkEditionUsesThePrivateFolder) {
    InstallProgram("[ProductInformation]\nNE2000=99\n");
    fs::create_directories(DriveC("Base"));
    wstring folder;
    ASSERT_TRUE(GetWorkFolder(u"C:\\Base", folder));
    EXPECT_EQ(folder, u"C:\\Windows\\Temp\\PennaTemp");
    EXPECT_FALSE(fs::exists(DriveC("Base/Temp")));
    // Without a root set, the network edition finds none for a drive kind other than 4.
    MountDisk('D', "cdrom", kAlphaDisk);
    std::string root = "x";
    EXPECT_FALSE(GetProductRootA(root, 0));
    EXPECT_EQ(root, "");
}

TEST_F(LocationsTest, ToolFoldersAtADriveRoot) {
    // A drive's root lists no "." and "..": every entry is a candidate.
    const fs::path tools = m_Temp.Path() / "tools";
    WriteFile(tools / "a" / "tool.ini", "");
    fs::create_directories(tools / "b");
    fs::create_directories(tools / "c" / "gfx");
    WriteFile(tools / "c" / "gfx" / "tool.ini", "");
    ASSERT_TRUE(plat::fs::MapDrive('T', tools.string()));
    SetGraphicsFolders(u"gfx", u"");

    struct Step {
        bool m_bResult;
        wstring m_Name;
        wstring m_IniPath;
    };
    const Step steps[] = {
        {true, u"a", u"T:\\a\\tool.ini"},      {false, u"b", u""},
        {true, u"c", u"T:\\c\\gfx\\tool.ini"}, {false, u"", u""},
        {true, u"a", u"T:\\a\\tool.ini"},  // the search starts again
    };
    for (const Step& step : steps) {
        wstring iniPath, name;
        EXPECT_EQ(NextToolFolder(u"T:\\", iniPath, name), step.m_bResult);
        if (!step.m_Name.empty()) {
            EXPECT_EQ(name, step.m_Name);
        }
        EXPECT_EQ(iniPath, step.m_IniPath);
    }
}

TEST_F(LocationsTest, GraphicsFilesInLanguageAndSubfolders) {
    InstallProgram("");
    WriteIni(DriveC("Program Files/Quillora/Engine.ini"),
             "[Graphics]\nSplashPath=art\nLibraryPath=art\n");
    WriteFile(DriveC("Program Files/Quillora/art/fr/splash.bmp"), "fr");
    WriteFile(DriveC("Program Files/Quillora/art/splash.bmp"), "plain");
    // A file only on the disk is found relative to the product root.
    const fs::path disk = MountDisk('D', "cdrom", "[ProductInformation]\nProduct=1.0\n");
    WriteFile(disk / "graphics" / "leaf.bmp", "disk");
    SetGraphicsFolders(u"", u"fr");
    wstring language;
    ASSERT_TRUE(GetLanguageFolder(language));
    EXPECT_EQ(language, u"fr");

    std::string path;
    EXPECT_TRUE(FindGraphicsFile("splash.bmp", path, "Graphics", "SplashPath"));
    EXPECT_EQ(path, "C:\\Program Files\\Quillora\\art\\fr\\splash.bmp");
    // Another key never uses the language folder.
    EXPECT_TRUE(FindGraphicsFile("splash.bmp", path, "Graphics", "LibraryPath"));
    EXPECT_EQ(path, "C:\\Program Files\\Quillora\\art\\splash.bmp");
    EXPECT_TRUE(FindGraphicsFile("leaf.bmp", path, "Graphics", "LeafviewPath"));
    EXPECT_EQ(path, "D:\\graphics\\leaf.bmp");
    EXPECT_FALSE(FindGraphicsFile("none.bmp", path, "Graphics", "LeafviewPath"));
    EXPECT_EQ(path, "D:\\graphics\\none.bmp");
    EXPECT_GE(
        GraphicsPathLength("splash.bmp", "Graphics", "SplashPath"),
        static_cast<int>(std::string("C:\\Program Files\\Quillora\\art\\fr\\splash.bmp").size()));
}

// Each place is looked at once per search (the program's folder and the product root may
// give one path), and nothing missing is remembered: a file made after a search that did not
// find it is found by the next one, the program's folder before the product root.
TEST_F(LocationsTest, AGraphicsFileMadeAfterAFailedSearchIsFound) {
    InstallProgram("");
    const fs::path disk = MountDisk('D', "cdrom", "[ProductInformation]\nProduct=1.0\n");
    std::string path;
    EXPECT_FALSE(FindGraphicsFile("late.bmp", path, "Graphics", "LeafviewPath"));
    EXPECT_EQ(path, "D:\\graphics\\late.bmp");
    WriteFile(disk / "graphics" / "late.bmp", "disk");
    EXPECT_TRUE(FindGraphicsFile("late.bmp", path, "Graphics", "LeafviewPath"));
    EXPECT_EQ(path, "D:\\graphics\\late.bmp");
    WriteFile(DriveC("Program Files/Quillora/graphics/late.bmp"), "program");
    EXPECT_TRUE(FindGraphicsFile("late.bmp", path, "Graphics", "LeafviewPath"));
    EXPECT_EQ(path, "C:\\Program Files\\Quillora\\graphics\\late.bmp");
}

TEST_F(LocationsTest, MachineFolders) {
    wstring folder;
    ASSERT_TRUE(GetTempFolder(folder));
    EXPECT_EQ(folder, u"C:\\Windows\\Temp");
    ASSERT_TRUE(GetWindowsFolder(folder));
    EXPECT_EQ(folder, u"C:\\Windows");
    ASSERT_TRUE(GetSystemFolder(folder));
    EXPECT_EQ(folder, u"C:\\Windows\\System32");
    EXPECT_EQ(GetPlatformName(), u"PC");
    SetEnginePath(u"C:\\Engine");
    ASSERT_TRUE(GetEnginePath(folder));
    EXPECT_EQ(folder, u"C:\\Engine");
}

}  // namespace
