// Test fixture of the file layer's tests: a private prefix whose default drive map is made
// before each test, and the host paths of names on its C: drive.
#pragma once

#include <string>

#include "platform/fs/DriveMap.h"
#include "testsupport/TestEnvironment.h"

namespace plat::fs {

class DriveCTest : public quillora::testing::FileTest {
protected:
    void SetUp() override { ASSERT_TRUE(DriveMapFolder()); }

    // The host folder of C: and the host path of a name below it ("" gives the folder).
    std::string DriveC() const { return (m_Prefix.Path() / "drive_c").string(); }
    std::string Host(const std::string& in_Name) const {
        return in_Name.empty() ? DriveC() : DriveC() + "/" + in_Name;
    }
};

}  // namespace plat::fs
