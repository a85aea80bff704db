// The install stage of a whole disk set against copying its books by hand: the sample disk set
// of 30 books on three disks with 300 MiB of pages spread over them (make_diskset --books 30
// --scale 300), every book installed in full by the install engine into a fresh product
// folder (the disks swapped through a drive link as the engine asks), against "cp -r" of the
// same book folders into a fresh folder on the same volume (and "unzip" of any book archive
// the install would expand; the sample books are folders, so there is none). Each warm; seven
// rounds, the side that goes first taking turns, and each side's best round counts, in
// processor time, so that a round slowed by other work on a shared machine does not decide the
// figure.
//
//   install_bench [MB of pages] [books]
//
// Prints: install ours <seconds> cp+unzip <seconds> ratio <ours/reference>
// Fails (exit 1) when the run fails or a step of the reference fails.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "engines/KreInstallEngine.h"
#include "engines/KreInstallSinks.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "installer/KrdRegisterAllTypes.h"
#include "installer/KrdSwap.h"
#include "platform/fs/PathMap.h"
#include "storage/TableTestSupport.h"
#include "tools/make_sample_library/SampleDiskSet.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using bench::Seconds;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("install_bench", in_bOk, in_pWhat);
}

wstring WindowsPath(const fs::path& in_Path) {
    const auto path = plat::fs::ToWindowsPath(in_Path.string());
    Check(static_cast<bool>(path), "path");
    return WidenText(*path);
}

// Puts the asked disk in the drive (a link beside the disks).
class DriveSwapper : public KreDiskPrompter {
public:
    explicit DriveSwapper(fs::path in_Drive) : m_Drive(std::move(in_Drive)) {}
    bool RequestDisk(const wstring&, std::uint16_t in_wDisk, std::int32_t) override {
        PutIn(in_wDisk);
        return true;
    }
    void PutIn(int in_lDisk) const {
        fs::remove(m_Drive);
        fs::create_directory_symlink(m_Drive.parent_path() / ("disk" + std::to_string(in_lDisk)),
                                     m_Drive);
    }

private:
    fs::path m_Drive;
};

class ErrorCount : public KreErrorSink {
public:
    void OnError(std::uint8_t in_Message, const wstring& in_Name,
                 const plat::Status& in_Cause) override {
        std::fprintf(stderr, "install_bench: message %u for %s%s%s\n",
                     static_cast<unsigned>(in_Message), NarrowText(in_Name).c_str(),
                     in_Cause.IsOk() ? "" : ": ", in_Cause.Message().c_str());
        ++m_lErrors;
    }
    int m_lErrors = 0;
};

constexpr int kRounds = 7;

// The processor time (user and system) of this process and of its children that ended: both
// sides count processor time, not wall time, so that other work on a shared machine does not
// decide the figures (the copies by hand run in child processes).
double ProcessorSeconds() {
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage usage {};
        ::getrusage(who, &usage);
        for (const timeval& time : {usage.ru_utime, usage.ru_stime}) {
            seconds += static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
        }
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const std::uint32_t lPagesMB = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 300;
    const int lBooks = argc > 2 ? std::atoi(argv[2]) : 30;
    Check(lBooks > 0 && lBooks <= kMaxDiskSetBooks, "the number of books");

    quillora::testing::ScopedPrefix prefix;
    quillora::testing::TempFolder temp;
    SampleDiskSetOptions options;
    options.m_lBooks = lBooks;
    options.m_lScaleMB = lPagesMB;
    SampleLibraryCounts counts;
    std::string error;
    const fs::path set = temp / "set";
    Check(MakeSampleDiskSet(set.string(), options, counts, error), "the disk set");
    const fs::path pristine = temp / "pristine-product";
    fs::copy(set / "product", pristine, fs::copy_options::recursive);
    const fs::path drive = set / "drive";
    DriveSwapper swapper(drive);

    // Warm: every disk read once before any round.
    for (int lDisk = 1; lDisk <= kDiskSetDisks; ++lDisk) {
        const fs::path disk = set / ("disk" + std::to_string(lDisk));
        Check(quillora::testing::RunCommand(
                  {"/bin/cp", "-r", disk.string(), (temp / "warm").string()})
                      .m_lExitCode == 0,
              "the warming copy");
        fs::remove_all(temp / "warm");
    }

    const auto install = [&] {
        // A fresh product folder; every book chosen in full.
        const fs::path product = set / "product";
        fs::remove_all(product);
        fs::copy(pristine, product, fs::copy_options::recursive);
        swapper.PutIn(1);
        SetAppFolderFromPath(WindowsPath(product / "ShelfLoader.exe"));
        wstring root = WindowsPath(drive);
        SetProductRoot(root);
        {
            KrdSwap swap;
            swap.SetFolders(WindowsPath(drive), WindowsPath(product));
            swap.BuildTable();
            Check(swap.SetInstallLevel(2), "the install level");
        }
        krd::testing::EndThreadTables();
        ErrorCount errors;
        double seconds = 0;
        {
            const double start = ProcessorSeconds();
            KrdSwap swap;
            swap.SetFolders(WindowsPath(drive), WindowsPath(product));
            KreInstallEngine engine(&swap);
            engine.SetSwapCallback(&swapper);
            engine.SetErrorCallback(&errors);
            Check(engine.Run(), "the install run");
            seconds = ProcessorSeconds() - start;
        }
        krd::testing::EndThreadTables();
        Check(errors.m_lErrors == 0, "no book reported");
        return seconds;
    };
    // The reference: the same book folders copied by hand.
    const auto copyByHand = [&] {
        const fs::path target = set / "by-hand";
        fs::create_directories(target);
        const double start = ProcessorSeconds();
        for (int lDisk = 1; lDisk <= kDiskSetDisks; ++lDisk) {
            const fs::path books = set / ("disk" + std::to_string(lDisk)) / "Data" / "Books";
            for (const auto& entry : fs::directory_iterator(books)) {
                if (!entry.is_directory()) {
                    continue;
                }
                Check(quillora::testing::RunCommand({"/bin/cp", "-r", entry.path().string(),
                                                     (target / entry.path().filename()).string()})
                              .m_lExitCode == 0,
                      "cp -r");
                for (const auto& file : fs::directory_iterator(entry.path())) {
                    if (file.path().extension() == ".zip") {
                        Check(quillora::testing::RunCommand(
                                  {"/usr/bin/unzip", "-q", "-o", file.path().string(), "-d",
                                   (target / entry.path().filename()).string()})
                                      .m_lExitCode == 0,
                              "unzip");
                    }
                }
            }
        }
        const double seconds = ProcessorSeconds() - start;
        fs::remove_all(target);
        return seconds;
    };
    double dOurs = 1e9;
    double dReference = 1e9;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        if (lRound % 2 == 0) {
            dOurs = std::min(dOurs, install());
            dReference = std::min(dReference, copyByHand());
        } else {
            dReference = std::min(dReference, copyByHand());
            dOurs = std::min(dOurs, install());
        }
    }
    std::printf("install ours %.3f cp+unzip %.3f ratio %.2f\n", dOurs, dReference,
                dOurs / dReference);
    return 0;
}
