// A full copy of a generated book of about 300 MB into the library, as the installer makes it:
// the sample disk set's book with large page files in its data folders, a large view-data memo
// file at its top and thousands of small files. The book adder's CopyBookFolder (with a
// counting progress callback, into its staged folder, then the commit) against "cp -r" of the
// same folder on the same file system, each warm, the median of three rounds.
//
//   book_copy_bench [MB of pages] [small files]
//
// Prints: book-copy ours <seconds> cp <seconds> ratio <ours/cp>
// Fails (exit 1) when a copy fails or the progress ever leaves more than 4 MiB unreported.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchRows.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/KruFileUtils.h"
#include "installer/KrdRegisterAllTypes.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "library/KrdBookAdder.h"
#include "library/KrdLibrary.h"
#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using bench::Seconds;

constexpr std::int64_t kMaxProgressGap = std::int64_t{4} << 20;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("book_copy_bench", in_bOk, in_pWhat);
}

wstring WindowsPath(const fs::path& in_Path) {
    const auto path = plat::fs::ToWindowsPath(in_Path.string());
    Check(static_cast<bool>(path), "path");
    return WidenText(*path);
}

// The counting progress callback: the number of calls and the widest gap between two reports.
struct ProgressCount {
    std::int64_t m_lCalls = 0;
    std::int64_t m_lLast = 0;
    std::int64_t m_lWidestGap = 0;
};
ProgressCount g_Progress;

bool CountProgress(std::int32_t in_lCopied, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t) {
    ++g_Progress.m_lCalls;
    g_Progress.m_lWidestGap = std::max(g_Progress.m_lWidestGap, in_lCopied - g_Progress.m_lLast);
    g_Progress.m_lLast = in_lCopied;
    return true;
}

// Adds to the book a view-data memo file of 32 MiB and in_lFiles small files of 1 to 16 KiB in
// sub-folders of 200.
void AddFiles(const fs::path& in_Book, int in_lFiles) {
    std::string large(std::size_t{32} << 20, '\0');
    for (std::size_t i = 0; i < large.size(); i += 4096) {
        large[i] = static_cast<char>(i / 4096);
    }
    quillora::testing::WriteFileBytes(in_Book / "viewdata.fpt", large);
    for (int i = 0; i < in_lFiles; ++i) {
        const fs::path folder = in_Book / "ExternalFiles" / ("part" + std::to_string(i / 200));
        if (i % 200 == 0) {
            fs::create_directories(folder);
        }
        const std::size_t lSize = 1024 + (static_cast<std::size_t>(i) * 7919) % (15 * 1024);
        quillora::testing::WriteFileBytes(folder / ("note" + std::to_string(i) + ".htm"),
                                          std::string(lSize, static_cast<char>('a' + i % 26)));
    }
}

double Median(std::array<double, 3> in_Values) {
    std::sort(in_Values.begin(), in_Values.end());
    return in_Values[1];
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const std::uint32_t lPagesMB = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 220;
    const int lSmallFiles = argc > 2 ? std::atoi(argv[2]) : 6000;

    quillora::testing::ScopedPrefix prefix;
    quillora::testing::TempFolder temp;
    SampleDiskSetOptions options;
    options.m_lBooks = 1;
    options.m_lScaleMB = lPagesMB;
    SampleLibraryCounts counts;
    std::string error;
    Check(MakeSampleDiskSet((temp / "set").string(), options, counts, error), "the disk set");
    const fs::path diskData = temp / "set" / "disk1" / "Data";
    const std::string isbn = NarrowText(SampleDiskSetBooks(options).front().m_Isbn);
    const fs::path source = diskData / "Books" / isbn;
    AddFiles(source, lSmallFiles);
    const std::uint32_t lTotal = FolderTreeSize(WindowsPath(source));

    const fs::path product = temp / "set" / "product";
    const fs::path books = product / "Data" / "Books";
    fs::create_directories(temp / "user");
    SetAppFolderFromPath(WindowsPath(product / "ShelfLoader.exe"));
    KrdLibrary library;
    const wstring secondary = WindowsPath(diskData) + u"\\";
    Check(library.Open(WindowsPath(product), WindowsPath(temp / "user"), 4, nullptr, &secondary),
          "the library's open");

    // Warm: the source is read once before any round.
    Check(
        quillora::testing::RunCommand({"/bin/cp", "-r", source.string(), (temp / "warm").string()})
                .m_lExitCode == 0,
        "the warming copy");
    fs::remove_all(temp / "warm");

    std::array<double, 3> ours{};
    std::array<double, 3> cp{};
    for (std::size_t lRound = 0; lRound < ours.size(); ++lRound) {
        g_Progress = ProgressCount();
        {
            KrdBookAdder adder(&library);
            adder.SetArchive(false);
            adder.SetProgress(&CountProgress);
            const wstring sourcePath = WindowsPath(source) + u"\\";
            Check(adder.Begin(&sourcePath), "Begin");
            adder.FindBookInLibrary(1);
            std::int32_t lCounter = 0;
            const auto start = bench::Clock::now();
            Check(adder.CopyBookFolder(true, lTotal, &lCounter), "CopyBookFolder");
            Check(adder.CommitBookFolder(), "the commit");
            ours[lRound] = Seconds(start);
        }
        Check(g_Progress.m_lWidestGap <= kMaxProgressGap, "progress at least every 4 MiB");
        fs::remove_all(books / isbn);

        const fs::path cpTarget = books / "cp-copy";
        const auto start = bench::Clock::now();
        const quillora::testing::CommandResult result =
            quillora::testing::RunCommand({"/bin/cp", "-r", source.string(), cpTarget.string()});
        cp[lRound] = Seconds(start);
        Check(result.m_lExitCode == 0, "cp -r");
        fs::remove_all(cpTarget);
    }
    const double lOurs = Median(ours);
    const double lCp = Median(cp);
    std::printf("book-copy ours %.3f cp %.3f ratio %.2f\n", lOurs, lCp, lOurs / lCp);
    return 0;
}
