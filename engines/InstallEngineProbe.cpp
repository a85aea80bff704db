// A child process for the install engine's tests: it runs the install stage over a prepared
// product swap table with headless callbacks and prints what the engine tells them, one line
// each:
//   book <ISBN> <action>        the book callback's notice of a record
//   disk <number>               the disk-swap callback asked for a disk
//   error <message> <name>      the error callback
//   result <0|1>                Run's result
//   left out <ISBN> <reason>    after the result, each book the run left out: "given-up" (its
//                               disk was given up) or "no-disk" (on no disk of the set)
//   exception <code> <message>  a KruException that passed through the engine
//
//   install_engine_probe <drive> <product> [--give-up N] [--cancel-at-half ISBN]
//                        [--kill-at-half ISBN] [--file-size-limit BYTES]
//                        [--fail-writes-after BYTES] [--kill-at POINT[:N]]
//
// <drive> is a host path to a symbolic link that stands for the drive: the disk prompter
// points it at the sibling folder "disk<N>" for disk N, as a user puts disk N in. --give-up N
// answers the prompt for disk N with no. --cancel-at-half and --kill-at-half act once the
// book's copy has passed the middle of its total: the first cancels (the sink calls Cancel
// and answers false), the second kills the process with SIGKILL. --file-size-limit sets
// RLIMIT_FSIZE (with SIGXFSZ ignored), so that every write beyond it fails as on a full disk.
// --fail-writes-after makes every write of the file layer fail with "no space" once that many
// bytes have been written, as a disk that fills up during the run. --kill-at sets the engine's
// kill hook (QUILLORA_INSTALL_KILL_AT): the process kills itself the N-th time a book reaches
// the point. The prompter tells whether
// a disk is in the drive by the name of the folder the link points at ("disk<N>").
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engines/KreInstallEngine.h"
#include "engines/KreInstallRecord.h"
#include "engines/KreInstallSinks.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "installer/KrdRegisterAllTypes.h"
#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "platform/fs/File.h"
#include "platform/module/Library.h"

namespace {

namespace fs = std::filesystem;

wstring WindowsPath(const fs::path& in_Host) {
    wstring path = u"Z:";
    for (char c : in_Host.string()) {
        path.push_back(c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return path;
}

struct Options {
    fs::path m_Drive;
    int m_lGiveUp = 0;
    std::string m_CancelIsbn;
    std::string m_KillIsbn;
};

class ProbeSinks : public KreProgressSink,
                   public KreBookSink,
                   public KreDiskPrompter,
                   public KreErrorSink {
public:
    ProbeSinks(const Options& in_Options, KreInstallEngine& io_Engine)
        : m_Options(in_Options), m_Engine(io_Engine) {}

    bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t, std::int32_t,
                    std::int32_t) override {
        if (in_lTotal <= 0 || in_lPosition < in_lTotal / 2 || in_lPosition == 0) {
            return true;
        }
        if (!m_Options.m_KillIsbn.empty() && m_Book == m_Options.m_KillIsbn) {
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
        if (!m_Options.m_CancelIsbn.empty() && m_Book == m_Options.m_CancelIsbn) {
            m_Engine.Cancel();
            return false;
        }
        return true;
    }
    void OnBook(const KreInstallRecord& in_Record) override {
        m_Book = NarrowText(in_Record.GetISBN());
        std::printf("book %s %d\n", m_Book.c_str(), in_Record.GetAction());
    }
    bool RequestDisk(const wstring&, std::uint16_t in_wDisk, std::int32_t) override {
        std::printf("disk %u\n", static_cast<unsigned>(in_wDisk));
        if (in_wDisk == m_Options.m_lGiveUp) {
            return false;
        }
        std::error_code error;
        fs::remove(m_Options.m_Drive, error);
        fs::create_directory_symlink(
            m_Options.m_Drive.parent_path() / ("disk" + std::to_string(in_wDisk)),
            m_Options.m_Drive, error);
        return !error;
    }
    bool IsDiskInDrive(std::uint16_t in_wDisk) override {
        std::error_code error;
        const fs::path target = fs::read_symlink(m_Options.m_Drive, error);
        return !error && target.filename() == "disk" + std::to_string(in_wDisk);
    }
    void OnError(std::uint8_t in_Message, const wstring& in_Name,
                 const plat::Status& in_Cause) override {
        std::printf("error %u %s\n", static_cast<unsigned>(in_Message),
                    NarrowText(in_Name).c_str());
        if (!in_Cause.IsOk()) {
            std::printf("cause %s\n", in_Cause.Message().c_str());
        }
    }

private:
    const Options& m_Options;
    KreInstallEngine& m_Engine;
    std::string m_Book;
};

int Run(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: install_engine_probe <drive> <product> [options]\n");
        return 2;
    }
    Options options;
    options.m_Drive = argv[1];
    const fs::path product = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--give-up") {
            options.m_lGiveUp = std::atoi(argv[i + 1]);
        } else if (option == "--cancel-at-half") {
            options.m_CancelIsbn = argv[i + 1];
        } else if (option == "--kill-at-half") {
            options.m_KillIsbn = argv[i + 1];
        } else if (option == "--file-size-limit") {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t lLimit = std::strtoull(argv[i + 1], nullptr, 10);
            const rlimit limit{lLimit, lLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                std::printf("the file size limit cannot be set\n");
                return 2;
            }
        } else if (option == "--kill-at") {
            setenv("QUILLORA_INSTALL_KILL_AT", argv[i + 1], 1);
        } else if (option == "--fail-writes-after") {
            plat::fs::File::FailWritesAfterForTesting(std::atoll(argv[i + 1]));
        } else {
            std::printf("unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // The compression libraries stay loaded for the whole process, as in the installer.
    // Kept where the leak check sees them until the process ends.
    static plat::module::Library* s_pKept[2] = {};
    const char* const names[2] = {"DaRuvor.dll", "DaRuvor2.dll"};
    for (int i = 0; i < 2; ++i) {
        plat::Result<plat::module::Library> library = plat::module::Library::Load(names[i]);
        if (!library) {
            std::printf("%s does not load\n", names[i]);
            return 2;
        }
        s_pKept[i] = new plat::module::Library(std::move(library).Value());
    }
    static_cast<void>(s_pKept);
    SetAppFolderFromPath(WindowsPath(product / "ShelfLoader.exe"));
    wstring source = WindowsPath(options.m_Drive);
    SetProductRoot(source);
    // The engine opens the library when it is made: what that throws is reported as well.
    try {
        KrdSwap swap;
        swap.SetFolders(WindowsPath(options.m_Drive), WindowsPath(product));
        KreInstallEngine engine(&swap);
        ProbeSinks sinks(options, engine);
        engine.SetProgressCallback(&sinks);
        engine.SetBookCallback(&sinks);
        engine.SetSwapCallback(&sinks);
        engine.SetErrorCallback(&sinks);
        const bool bResult = engine.Run();
        std::printf("result %d\n", bResult ? 1 : 0);
        for (const KreLeftOutBook& book : engine.GetLeftOutBooks()) {
            const char* pReason = "no-disk";
            if (book.m_Reason == KreLeftOutBook::Reason::kDiskGivenUp) {
                pReason = "given-up";
            } else if (book.m_Reason == KreLeftOutBook::Reason::kCancelled) {
                pReason = "cancelled";
            } else if (book.m_Reason == KreLeftOutBook::Reason::kDiskNotAsked) {
                pReason = "not-asked";
            } else if (book.m_Reason == KreLeftOutBook::Reason::kDiskNotAnswered) {
                pReason = "not-answered";
            }
            std::printf("left out %s %s\n", NarrowText(book.m_Isbn).c_str(), pReason);
        }
    } catch (const KruException& in_Error) {
        std::printf("exception %d %s\n", in_Error.GetCode(),
                    NarrowText(in_Error.GetMessage()).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lCode = Run(argc, argv);
    std::fflush(stdout);
    return lCode;
}
