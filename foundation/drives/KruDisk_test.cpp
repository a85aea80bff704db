/*
 * Checks both drive kinds against a fake machine whose mounts stand for drive letters. Each test
 * mounts its drives, then searches through CreateDisk or through an object made directly, and
 * compares letters, status values and listings. Since the findings are process-wide, one object's
 * search shows in another of the same kind, and several tests rely on that. The order of calls
 * within a test therefore matters.
 */
#include "foundation/drives/KruDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/config/ConfigTestSupport.h"
#include "foundation/drives/KruCDRW.h"
#include "foundation/drives/KruIomega.h"
#include "platform/module/Library.h"
#include "platform/removable/RemovableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::FakeMachine;
using quillora::testing::FakeMount;

class DiskTest : public quillora::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // Findings left by an earlier test in this process would otherwise answer FindDrive
        // without looking at this test's mounts.
        ResetDisksForTest();
        InstallProgram("");
    }
    void TearDown() override {
        ResetDisksForTest();
        ConfigTest::TearDown();
    }

    // The removable-drive library beside the program.
    void InstallDriveLibrary() {
        // The program folder gets a link to the library that lies beside the test executable, so
        // the lookup and the loading run for real against the fake mounts.
        fs::create_symlink(plat::module::ExecutableFolder().Value() / "libioReady.so",
                           DriveC("Program Files/Quillora/libioReady.so"));
    }

    // The two forms differ in file system as well as in mount option, so the tests cover both udf
    // and iso9660 as CD file systems.
    static FakeMount Cd(char in_cLetter, bool in_bWritable) {
        FakeMount cd;
        cd.m_cLetter = in_cLetter;
        cd.m_FileSystem = in_bWritable ? "udf" : "iso9660";
        cd.m_Options = in_bWritable ? "rw" : "ro";
        cd.m_Vendor = "HL-DT-ST";
        return cd;
    }
    // The vendor text is padded to eight characters, the width of a SCSI vendor field. The label
    // carries the letter, so Zip('F') is labelled "ZIPF".
    static FakeMount Zip(char in_cLetter, bool in_bMedium = true) {
        FakeMount zip;
        zip.m_cLetter = in_cLetter;
        zip.m_Vendor = "IOMEGA  ";
        zip.m_bMedium = in_bMedium;
        zip.m_Label = std::string("ZIP") + in_cLetter;
        return zip;
    }

    // Members of the base class are constructed first, so m_Temp is ready when this path is built
    // from it.
    FakeMachine m_Machine{m_Temp.Path() / "machine"};
};

TEST_F(DiskTest, TheRewritableCdDriveIsTheFirstCdDriveWithAWritableRoot) {
    // D comes before E in the scan but is read-only, so the search has to pass over it and go on.
    m_Machine.Mount(Cd('D', false));
    const fs::path e = m_Machine.Mount(Cd('E', true));
    fs::create_directories(e / "QuilloraBooks" / "Book1");
    WriteFile(e / "QuilloraBooks" / "list.txt", "x");

    std::unique_ptr<KruDisk> pDisk = CreateDisk(kDiskKindCDRW);
    ASSERT_TRUE(pDisk);
    char cLetter = 'x';
    EXPECT_EQ(pDisk->FindDrive(cLetter), kFindFound);
    EXPECT_EQ(cLetter, 'E');
    EXPECT_TRUE(pDisk->IsDriveLetter('E'));
    EXPECT_TRUE(pDisk->HasMedium());
    EXPECT_EQ(pDisk->GetMediumState(), 1);
    EXPECT_GT(pDisk->GetFreeBytes(), 0u);
    wstring root = u"old";
    pDisk->GetDriveRoot(root);
    EXPECT_EQ(root, u"E:\\QuilloraBooks");
    std::vector<wstring> names = {u"stale"};
    EXPECT_TRUE(pDisk->ListBookFolder(names));
    // Sorted so that the test does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wstring>{u"Book1", u"list.txt"}));

    // Another object of the kind answers the found drive at once, without a new scan (which
    // would now refuse E, whose root has become read-only).
    fs::permissions(e, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    KruCDRW other;
    EXPECT_EQ(other.FindDrive(cLetter), kFindFound);
    EXPECT_EQ(cLetter, 'E');
    // Only the letter is remembered; the medium is probed again, so the same drive is now found
    // and yet not writable.
    EXPECT_FALSE(other.HasMedium());
    other.SetLockState(1);
    EXPECT_EQ(pDisk->GetLockState(), 1);
}

TEST_F(DiskTest, OnlyAPressedCdIsReportedOnceUntilTheSearchIsReset) {
    m_Machine.Mount(Cd('D', false));
    KruCDRW disk;
    char cLetter = 'x';
    EXPECT_EQ(disk.FindDrive(cLetter), kFindOnlyPressedCd);
    EXPECT_EQ(cLetter, 0);
    // The scan is not repeated, and that a pressed CD was seen is not kept, so the second answer
    // is the plain kFindNone.
    EXPECT_EQ(disk.FindDrive(cLetter), kFindNone);
    wstring root = u"old";
    disk.GetDriveRoot(root);
    EXPECT_EQ(root, u"");
    std::vector<wstring> names = {u"stale"};
    EXPECT_FALSE(disk.ListBookFolder(names));
    // The list is emptied even when the call fails, so no stale name survives.
    EXPECT_TRUE(names.empty());
    disk.ResetSearch();
    EXPECT_EQ(disk.FindDrive(cLetter), kFindOnlyPressedCd);
    EXPECT_FALSE(disk.HasMedium());
    EXPECT_EQ(disk.GetFreeBytes(), 0u);
}

TEST_F(DiskTest, WithoutTheLibraryThereIsNoIomegaDrive) {
    m_Machine.Mount(Zip('F'));
    EXPECT_EQ(CreateDisk(kDiskKindIomega), nullptr);
    EXPECT_EQ(CreateDisk(7), nullptr);
    // Made directly, since CreateDisk gives no object here. Without an opened drive each query
    // falls back to its fixed answer.
    KruIomega disk;
    char cLetter = 'x';
    EXPECT_EQ(disk.FindDrive(cLetter), kFindNoLibrary);
    EXPECT_EQ(cLetter, 0);
    EXPECT_EQ(disk.GetFamily(), 0);
    EXPECT_EQ(disk.GetRootPath(), "");
    EXPECT_EQ(disk.GetMediumState(), 0);
    EXPECT_EQ(disk.GetLockState(), 2);
    EXPECT_EQ(disk.Eject(), kDiskFailed);
    EXPECT_EQ(disk.MakeNonRemovable(true), kDiskFailed);
    EXPECT_FALSE(disk.Lock());
    // The lookup is made once per process: a library put there later is not seen.
    InstallDriveLibrary();
    EXPECT_EQ(CreateDisk(kDiskKindIomega), nullptr);
}

TEST_F(DiskTest, TheIomegaDriveIsFoundThroughTheLibraryFromDriveCOn) {
    InstallDriveLibrary();
    m_Machine.Mount(Zip('B'));  // never examined
    // The stick keeps the default vendor. Its letter lies before F, so the scan must open it and
    // refuse it.
    FakeMount stick;
    stick.m_cLetter = 'E';
    m_Machine.Mount(stick);
    m_Machine.Mount(Zip('F'));

    std::unique_ptr<KruDisk> pDisk = CreateDisk(kDiskKindIomega);
    ASSERT_TRUE(pDisk);
    char cLetter = 0;
    EXPECT_EQ(pDisk->FindDrive(cLetter), kFindFound);
    EXPECT_EQ(cLetter, 'F');
    wstring root;
    pDisk->GetDriveRoot(root);
    EXPECT_EQ(root, u"F:\\QuilloraBooks");

    // The found letter is shared but the opened drive is not, so this new object has to attach
    // before it can answer.
    KruIomega zip;
    ASSERT_TRUE(zip.Attach('F'));
    EXPECT_TRUE(zip.IsIomegaDrive());
    EXPECT_NE(zip.GetFamily(), 0);
    EXPECT_FALSE(zip.IsFamily512());
    EXPECT_EQ(zip.GetFamilyText(), "Iomega");
    EXPECT_EQ(zip.GetRootPath(), "F:\\");
    EXPECT_EQ(zip.GetLabelText(), "ZIPF");
    EXPECT_TRUE(zip.HasMedium());
    EXPECT_EQ(zip.GetMediumState(), 1);
    EXPECT_EQ(zip.GetLockState(), 0);
    EXPECT_GT(zip.GetFreeBytes(), 0u);
    // The medium cannot be locked: the library says so, which counts as locked enough.
    EXPECT_EQ(zip.MakeNonRemovable(true), kDiskNotSupported);
    EXPECT_TRUE(zip.Lock());
    EXPECT_EQ(zip.Eject(), kDiskFailed);  // no device of the host behind the test's drive

    // A drive that the library does not know as its own.
    ASSERT_TRUE(zip.Attach('E'));
    EXPECT_FALSE(zip.IsIomegaDrive());
    bool bSawCd = false;
    EXPECT_FALSE(zip.IsCandidateDrive('E', bSawCd));
    EXPECT_FALSE(bSawCd);
}

TEST_F(DiskTest, AnIomegaDriveWithoutADiskAndOneOnlyInDriveB) {
    InstallDriveLibrary();
    m_Machine.Mount(Zip('B'));
    m_Machine.Mount(Zip('G', false));
    KruIomega zip;
    ASSERT_TRUE(zip.Attach('G'));
    EXPECT_FALSE(zip.HasMedium());
    EXPECT_EQ(zip.GetMediumState(), 2);
    EXPECT_EQ(zip.GetLockState(), 2);
    EXPECT_EQ(zip.GetFreeBytes(), 0u);

    // With G gone only B is left, which the scan skips. Attaching G earlier stored no letter, so
    // FindDrive really searches here.
    EXPECT_TRUE(plat::fs::UnmapDrive('G'));
    char cLetter = 'x';
    EXPECT_EQ(zip.FindDrive(cLetter), kFindNone);
    EXPECT_EQ(cLetter, 0);
}

}  // namespace
