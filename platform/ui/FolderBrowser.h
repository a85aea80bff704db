// The folder browser: the dialog in which the user picks a folder of the file system.
//
// The system asks for a folder through the browser that is installed for the process: the
// installer's GUI installs the window a user sees, tests install a ScriptedFolderBrowser.
// While none is installed (a run without a user interface), every browse is cancelled.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {

class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;

    // Shows the browser with in_Prompt (code page 1252 text) above the folder tree, starting
    // at the top of the file system and offering folders only. Returns the host path of the
    // folder the user picked, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> ChooseFolder(const std::string& in_Prompt) = 0;
};

// The browser installed for the process (never null); shared, so that a browse still running
// keeps its browser alive when another is installed meanwhile.
std::shared_ptr<FolderBrowser> ActiveFolderBrowser();

// Installs in_pBrowser for the process (nullptr: none, every browse is cancelled) and returns
// the one installed before, so that a test can put it back.
std::shared_ptr<FolderBrowser> InstallFolderBrowser(std::shared_ptr<FolderBrowser> in_pBrowser);

}  // namespace plat::ui
