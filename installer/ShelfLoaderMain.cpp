// The installer's program: takes its user-interface options off the command line, starts the
// interface, runs the application object and returns its exit status (ShelfLoaderExitStatus.h).
//
//   ShelfLoader [--ui=windowed|headless] [--answers=FILE] [--disks=FOLDER,...] STAGE SOURCE PRODUCT
//   [MB [OPTION [CDLESS]]]
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "installer/CShelfLoaderApp.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/ShelfLoaderExitStatus.h"
#include "platform/ui/StopRequest.h"
#include "platform/ui/UiOptions.h"
#include "platform/ui/UiSession.h"
#include "platform/ui/wx/WindowedSession.h"

namespace {

constexpr char kUsage[] =
    "ShelfLoader [--ui=windowed|headless] [--answers=FILE] [--disks=FOLDER,...] STAGE SOURCE "
    "PRODUCT [MB [OPTION [CDLESS]]]";

// Whether the options before the stage word ask for the usage.
bool AsksForHelp(const std::vector<std::string>& in_Arguments) {
    for (std::size_t i = 1; i < in_Arguments.size(); ++i) {
        if (in_Arguments[i] == "--help" || in_Arguments[i] == "-h") {
            return true;
        }
        if (in_Arguments[i].rfind("--", 0) != 0) {
            return false;
        }
    }
    return false;
}

int ExitCode(ShelfLoaderExitStatus in_Status) {
    return static_cast<int>(in_Status);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    if (AsksForHelp(arguments)) {
        std::cout << "usage: " << kUsage << "\n";
        return ExitCode(ShelfLoaderExitStatus::kDone);
    }
    plat::Result<plat::ui::UiOptions> options = plat::ui::TakeUiOptions(arguments);
    if (!options) {
        std::cerr << "ShelfLoader: " << options.Message() << "\n";
        return ExitCode(ShelfLoaderExitStatus::kRefused);
    }
    plat::Result<std::unique_ptr<plat::ui::UiSession>> session =
        options->m_Kind == plat::ui::UiKind::Headless
            ? plat::Result<std::unique_ptr<plat::ui::UiSession>>(plat::ui::StartHeadlessSession(
                  std::cout, options->m_Script, options->m_DiskFolders))
            : plat::ui::StartWindowedSession(argc, argv, &KrgResourceLibrary::CurrentDialogLayout);
    if (!session) {
        std::cerr << "ShelfLoader: " << session.Message() << "\n";
        return ExitCode(ShelfLoaderExitStatus::kFailed);
    }
    // Ctrl-C and SIGTERM end the run as Cancel does: the book in hand undone, the drive map put
    // back, the status "cancelled".
    plat::ui::CatchStopRequests();
    try {
        CShelfLoaderApp app;
        return ExitCode(app.Run(arguments));
    } catch (const std::exception& error) {
        // Nothing of the flow ends here by design: this is a fault of the program itself.
        std::cerr << "ShelfLoader: " << error.what() << "\n";
        return ExitCode(ShelfLoaderExitStatus::kFailed);
    }
}
