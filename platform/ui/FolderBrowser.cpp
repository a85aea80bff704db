#include "platform/ui/FolderBrowser.h"

#include <mutex>
#include <utility>

namespace plat::ui {

namespace {

// The browser of a run without a user interface: nobody can pick a folder.
class NoFolderBrowser : public FolderBrowser {
public:
    std::optional<std::filesystem::path> ChooseFolder(const std::string&) override {
        return std::nullopt;
    }
};

std::mutex s_BrowserMutex;
std::shared_ptr<FolderBrowser> s_pBrowser;

}  // namespace

std::shared_ptr<FolderBrowser> ActiveFolderBrowser() {
    static const std::shared_ptr<FolderBrowser> s_pNone = std::make_shared<NoFolderBrowser>();
    std::lock_guard<std::mutex> lock(s_BrowserMutex);
    return s_pBrowser ? s_pBrowser : s_pNone;
}

std::shared_ptr<FolderBrowser> InstallFolderBrowser(std::shared_ptr<FolderBrowser> in_pBrowser) {
    std::lock_guard<std::mutex> lock(s_BrowserMutex);
    return std::exchange(s_pBrowser, std::move(in_pBrowser));
}

}  // namespace plat::ui
