#include "platform/ui/FolderBrowser.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/ScriptedFolderBrowser.h"

namespace plat::ui {
namespace {

TEST(FolderBrowserTest, WithoutABrowserEveryBrowseIsCancelled) {
    std::shared_ptr<FolderBrowser> pBefore = InstallFolderBrowser(nullptr);
    EXPECT_EQ(ActiveFolderBrowser()->ChooseFolder("Pick"), std::nullopt);
    InstallFolderBrowser(pBefore);
}

TEST(FolderBrowserTest, AnswersFromTheScriptAndKeepsThePrompts) {
    auto pScript = std::make_shared<ScriptedFolderBrowser>(
        std::vector<ScriptedFolderBrowser::Answer>{"/media/cdrom", std::nullopt, "/srv/books"});
    std::shared_ptr<FolderBrowser> pBefore = InstallFolderBrowser(pScript);

    EXPECT_EQ(ActiveFolderBrowser()->ChooseFolder("First"), std::filesystem::path("/media/cdrom"));
    EXPECT_EQ(ActiveFolderBrowser()->ChooseFolder("Choose the \xE9 folder"), std::nullopt);
    EXPECT_FALSE(pScript->IsFinished());
    EXPECT_EQ(ActiveFolderBrowser()->ChooseFolder("Third"), std::filesystem::path("/srv/books"));
    EXPECT_TRUE(pScript->IsFinished());
    try {
        ActiveFolderBrowser()->ChooseFolder("One too many");
        ADD_FAILURE() << "a browse beyond the script was answered";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("One too many"), std::string::npos);
    }
    EXPECT_EQ(pScript->Prompts(), (std::vector<std::string>{"First", "Choose the \xE9 folder",
                                                            "Third", "One too many"}));

    EXPECT_EQ(InstallFolderBrowser(pBefore), pScript);
}

}  // namespace
}  // namespace plat::ui
