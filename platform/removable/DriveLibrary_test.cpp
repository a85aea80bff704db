#include "platform/removable/DriveLibrary.h"

#include <gtest/gtest.h>

#include "platform/fs/DriveCTest.h"
#include "platform/fs/PathMap.h"
#include "platform/module/Library.h"
#include "platform/removable/IoReadyApi.h"
#include "platform/removable/RemovableTestSupport.h"

namespace plat::removable {
namespace {

using quillora::testing::FakeMachine;
using quillora::testing::FakeMount;

class DriveLibraryTest : public fs::DriveCTest {
protected:
    // The Windows form of the build's folder, where libioReady.so is built.
    static std::string BuildFolder() {
        return fs::ToWindowsPath(module::ExecutableFolder()->string()).Value();
    }

    std::shared_ptr<const DriveLibrary> Loaded() {
        Result<std::shared_ptr<const DriveLibrary>> library = DriveLibrary::LoadFrom(BuildFolder());
        EXPECT_TRUE(library) << library.Message();
        return library ? *library : nullptr;
    }

    FakeMachine m_Machine{TempPath("machine")};
};

TEST_F(DriveLibraryTest, TheLibraryIsLoadedOnlyFromTheFolderGiven) {
    EXPECT_TRUE(DriveLibrary::IsInFolder(BuildFolder()));
    EXPECT_TRUE(DriveLibrary::IsInFolder(BuildFolder() + "\\"));
    EXPECT_FALSE(DriveLibrary::IsInFolder("C:\\"));
    EXPECT_EQ(DriveLibrary::LoadFrom("C:\\").Code(), ErrorCode::NotFound);
    // A file of the name that is no library.
    quillora::testing::WriteFileBytes(Host("libioReady.so"), "not a library");
    EXPECT_EQ(DriveLibrary::LoadFrom("C:\\").Code(), ErrorCode::Corrupt);
}

TEST_F(DriveLibraryTest, DrivesAnswerFromTheMountTableAndSysfs) {
    FakeMount stick;
    stick.m_cLetter = 'E';
    stick.m_Label = "BOOKS";
    m_Machine.Mount(stick);
    FakeMount zip;
    zip.m_cLetter = 'F';
    zip.m_Vendor = "Iomega";
    zip.m_bMedium = false;
    m_Machine.Mount(zip);
    std::shared_ptr<const DriveLibrary> pLibrary = Loaded();
    ASSERT_TRUE(pLibrary);

    std::unique_ptr<LibraryDrive> pStick = pLibrary->OpenDrive('e');
    ASSERT_TRUE(pStick);
    // A removable drive that is not an Iomega drive has family 0.
    EXPECT_EQ(pStick->GetFamily(), 0);
    EXPECT_FALSE(pStick->IsIomegaDrive());
    EXPECT_EQ(pStick->GetFamilyText(), "");
    EXPECT_EQ(pStick->GetRootPath(), "E:\\");
    EXPECT_EQ(pStick->GetLabelText(), "BOOKS");
    EXPECT_TRUE(pStick->HasDisk());
    EXPECT_EQ(pStick->GetDiskState(), kIoDiskReady);
    EXPECT_TRUE(pStick->IsRemovable());
    std::uint32_t lLow = 0;
    std::uint32_t lHigh = 0;
    pStick->GetDiskFreeSpace(lLow, lHigh);
    EXPECT_GT((std::uint64_t{lHigh} << 32) | lLow, 0u);
    EXPECT_EQ(pStick->MakeNonRemovable(true), kIoErrorNotSupported);
    EXPECT_EQ(pStick->MakeRemovable(true), kIoErrorNotSupported);
    // Not a device of the host: the eject request cannot be made.
    EXPECT_EQ(pStick->Eject(), kIoErrorFailed);
    EXPECT_EQ(pStick->GetIcon(1), 0u);

    std::unique_ptr<LibraryDrive> pZip = pLibrary->OpenDrive('F');
    ASSERT_TRUE(pZip);
    EXPECT_EQ(pZip->GetFamily(), kIoFamilyIomega);
    EXPECT_TRUE(pZip->IsIomegaDrive());
    EXPECT_EQ(pZip->GetFamilyText(), "Iomega");
    EXPECT_EQ(pZip->GetSubFamily(), 0);
    EXPECT_FALSE(pZip->HasDisk());
    EXPECT_EQ(pZip->GetDiskState(), kIoDiskNone);
    pZip->GetDiskFreeSpace(lLow, lHigh);
    EXPECT_EQ(lLow, 0u);
    EXPECT_EQ(lHigh, 0u);

    // Drives that are not mapped, or letters that are none.
    EXPECT_EQ(pLibrary->OpenDrive('Q')->GetFamily(), 0);
    EXPECT_FALSE(pLibrary->OpenDrive('Q')->HasDisk());
    EXPECT_EQ(pLibrary->OpenDrive('1'), nullptr);

    // The library stays loaded after the caller lets go of it, and is loaded once.
    pLibrary.reset();
    EXPECT_EQ(pStick->GetRootPath(), "E:\\");
    EXPECT_EQ(Loaded().get(), Loaded().get());
}

}  // namespace
}  // namespace plat::removable
