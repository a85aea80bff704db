// The zone file is written as every file of ours is replaced: whole or not at all.
#include "platform/fulltext/ZoneFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/File.h"
#include "platform/fulltext/FullText.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using plat::fulltext::kDefaultZoneFile;
using plat::fulltext::kZoneFile;
using plat::fulltext::LayDownZoneFile;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

class ZoneFileTest : public quillora::testing::FileTest {
protected:
    std::vector<std::string> StyleEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(TempPath("made") / "Style")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(ZoneFileTest, AWriteCutShortLeavesNoPartOfTheFileAndKeepsTheOldOne) {
    const fs::path zoneFile = TempPath("made") / kZoneFile;
    const std::string styled =
        "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n\telement: high\r\n}\r\n";
    fs::create_directories(TempPath("Styles"));
    WriteFileBytes(TempPath("Styles") / "sTyLe.ZoN", styled);

    // The disk fills up half way through a new zone file: nothing is left under its name.
    plat::fs::File::FailWritesAfterForTesting(10);
    plat::Status failed = LayDownZoneFile(TempPath("made"), {});
    plat::fs::File::FailWritesAfterForTesting(-1);
    EXPECT_EQ(failed.Code(), plat::ErrorCode::DiskFull);
    EXPECT_EQ(StyleEntries(), std::vector<std::string>{});

    ASSERT_TRUE(LayDownZoneFile(TempPath("made"), {}));
    EXPECT_EQ(ReadFileBytes(zoneFile), kDefaultZoneFile);

    // The same half way through replacing it: the old zone file stays whole, no temporary left.
    plat::fs::File::FailWritesAfterForTesting(10);
    failed = LayDownZoneFile(TempPath("made"), TempPath("Styles"));
    plat::fs::File::FailWritesAfterForTesting(-1);
    EXPECT_EQ(failed.Code(), plat::ErrorCode::DiskFull);
    EXPECT_EQ(ReadFileBytes(zoneFile), kDefaultZoneFile);
    EXPECT_EQ(StyleEntries(), std::vector<std::string>{"Style.zon"});

    ASSERT_TRUE(LayDownZoneFile(TempPath("made"), TempPath("Styles")));
    EXPECT_EQ(ReadFileBytes(zoneFile), styled);
    EXPECT_EQ(StyleEntries(), std::vector<std::string>{"Style.zon"});
}

}  // namespace
