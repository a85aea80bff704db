// Copies a tree of 10,000 small files, and a tree of a few files of 100 MB, with
// CopyFolderTree and with "cp -r", and prints
//   copy ours <seconds> cp <seconds> ratio <ours/cp>
//   copy-large ours <seconds> cp <seconds> ratio <ours/cp>
// Each side runs several rounds into a fresh target and the best round counts, so that a
// cold cache or a stray pause of the machine does not decide the ratio.
//
// Usage: copy_bench [files] [rounds] [large files]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/files/KruFolderTree.h"
#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFilesPerFolder = 100;

// Folders of kFilesPerFolder files each, two levels deep, of 100 to 4,000 bytes.
void MakeTree(const fs::path& in_Root, int in_lFiles) {
    for (int i = 0; i < in_lFiles; ++i) {
        const int lFolder = i / kFilesPerFolder;
        const fs::path folder =
            in_Root / ("group" + std::to_string(lFolder / 10)) / ("set" + std::to_string(lFolder));
        if (i % kFilesPerFolder == 0) {
            fs::create_directories(folder);
        }
        const std::size_t lSize = 100 + (static_cast<std::size_t>(i) * 397) % 3900;
        quillora::testing::WriteFileBytes(folder / ("file" + std::to_string(i) + ".txt"),
                                          std::string(lSize, static_cast<char>('a' + i % 26)));
    }
}

bool CountProgress(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    return true;
}

template <class Body>
double Seconds(Body in_Body) {
    const auto start = std::chrono::steady_clock::now();
    in_Body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Copies in_Source with both sides lRounds times into fresh targets; false when a copy fails.
bool Measure(const fs::path& in_Source, const fs::path& in_Temp, int in_lRounds,
             const std::string& in_Tag, double& io_Ours, double& io_Cp) {
    const auto windowsSource = plat::fs::ToWindowsPath(in_Source.string());
    if (!windowsSource) {
        std::fprintf(stderr, "copy_bench: %s\n", windowsSource.Message().c_str());
        return false;
    }
    const wstring sourcePath(windowsSource->begin(), windowsSource->end());
    io_Ours = 1e9;
    io_Cp = 1e9;
    for (int lRound = 0; lRound < in_lRounds; ++lRound) {
        const fs::path oursTarget = in_Temp / (in_Tag + "ours" + std::to_string(lRound));
        const auto windowsTarget = plat::fs::ToWindowsPath(oursTarget.string());
        const wstring targetPath(windowsTarget->begin(), windowsTarget->end());
        std::int32_t lCounter = 0;
        bool bOk = true;
        io_Ours = std::min(io_Ours, Seconds([&] {
                               bOk = CopyFolderTree(sourcePath, targetPath, 0, CountProgress, 0,
                                                    &lCounter);
                           }));
        if (!bOk) {
            std::fprintf(stderr, "copy_bench: CopyFolderTree failed\n");
            return false;
        }
        const fs::path cpTarget = in_Temp / (in_Tag + "cp" + std::to_string(lRound));
        quillora::testing::CommandResult result;
        io_Cp = std::min(io_Cp, Seconds([&] {
                             result = quillora::testing::RunCommand(
                                 {"/bin/cp", "-r", in_Source.string(), cpTarget.string()});
                         }));
        if (result.m_lExitCode != 0) {
            std::fprintf(stderr, "copy_bench: cp -r failed: %s\n", result.m_Output.c_str());
            return false;
        }
        fs::remove_all(oursTarget);
        fs::remove_all(cpTarget);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int lFiles = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lRounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int lLarge = argc > 3 ? std::atoi(argv[3]) : 3;

    quillora::testing::ScopedPrefix prefix;
    quillora::testing::TempFolder temp;
    const fs::path source = temp / "source";
    MakeTree(source, lFiles);
    double ours = 0, cp = 0;
    if (!Measure(source, temp.Path(), lRounds, "small-", ours, cp)) {
        return 1;
    }
    std::printf("copy ours %.3f cp %.3f ratio %.2f\n", ours, cp, ours / cp);
    std::fflush(stdout);
    fs::remove_all(source);

    const fs::path large = temp / "large";
    fs::create_directories(large);
    for (int i = 0; i < lLarge; ++i) {
        std::string bytes(std::size_t{100} << 20, '\0');
        for (std::size_t b = 0; b < bytes.size(); b += 4096) {
            bytes[b] = static_cast<char>(i + b / 4096);
        }
        quillora::testing::WriteFileBytes(large / ("volume" + std::to_string(i) + ".bin"), bytes);
    }
    if (!Measure(large, temp.Path(), lRounds, "large-", ours, cp)) {
        return 1;
    }
    std::printf("copy-large ours %.3f cp %.3f ratio %.2f\n", ours, cp, ours / cp);
    return 0;
}
