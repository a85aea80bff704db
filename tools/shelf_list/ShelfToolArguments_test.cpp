// The shelf tools' folder arguments as a person gives them: a folder whose name the system's
// paths cannot hold is refused with the name, the reason and the way round it, before anything
// is opened or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;

class ShelfToolArgumentsTest : public quillora::testing::FileTest {
protected:
    static fs::path Tool(const char* in_pName) {
        return fs::read_symlink("/proc/self/exe").parent_path() / in_pName;
    }
};

TEST_F(ShelfToolArgumentsTest, AFolderNameWithoutACodePageFormIsRefusedWithTheWayRound) {
    // "書庫": no letter of it has a code page 1252 form.
    const std::string name = "\xE6\x9B\xB8\xE5\xBA\xAB";
    const fs::path product = TempPath("product");
    fs::create_directories(product);
    const fs::path named = TempPath(name);
    fs::create_directories(named);
    struct Case {
        const char* m_pTool;
        fs::path m_Product;
        fs::path m_Output;  // empty: the tool takes none
        fs::path m_Refused;
    };
    const Case cases[] = {
        {"shelf_pages", product, named / "pages", named / "pages"},
        {"shelf_list", named, {}, named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pTool);
        std::vector<std::string> argv = {Tool(c.m_pTool).string(), c.m_Product.string()};
        if (!c.m_Output.empty()) {
            argv.push_back(c.m_Output.string());
        }
        const CommandResult result = RunCommand(argv);
        EXPECT_EQ(result.m_lExitCode, 2) << result.m_Output;
        for (const std::string& expected :
             {std::string(c.m_pTool) + ": " + c.m_Refused.string() +
                  " cannot be a folder of the system: the name \"" + name + "\"",
              std::string("has no code page 1252 form"),
              std::string("rename that folder, or map a drive letter to the folder"),
              std::string("for instance E:\\")}) {
            EXPECT_NE(result.m_Output.find(expected), std::string::npos) << expected << " in\n"
                                                                         << result.m_Output;
        }
    }
    EXPECT_FALSE(fs::exists(named / "pages"));
}

}  // namespace
