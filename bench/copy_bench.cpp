// Copies a tree of 10,000 small files with CopyFolderTree and with "cp -r", and prints
//   copy ours <seconds> cp <seconds> ratio <ours/cp>
// Each side runs several rounds into a fresh target and the best round counts, so that a
// cold cache or a stray pause of the machine does not decide the ratio.
//
// Usage: copy_bench [files] [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/files/KruFolderTree.h"
#include "platform/fs/PathMap.h"
#include "tools/testsupport/TestEnvironment.h"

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

}  // namespace

int main(int argc, char** argv) {
    const int lFiles = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lRounds = argc > 2 ? std::atoi(argv[2]) : 3;

    quillora::testing::ScopedPrefix prefix;
    quillora::testing::TempFolder temp;
    const fs::path source = temp / "source";
    MakeTree(source, lFiles);
    const auto windowsSource = plat::fs::ToWindowsPath(source.string());
    if (!windowsSource) {
        std::fprintf(stderr, "copy_bench: %s\n", windowsSource.Message().c_str());
        return 1;
    }
    const wstring sourcePath(windowsSource->begin(), windowsSource->end());

    double ours = 1e9, cp = 1e9;
    for (int lRound = 0; lRound < lRounds; ++lRound) {
        const fs::path oursTarget = temp / ("ours" + std::to_string(lRound));
        const auto windowsTarget = plat::fs::ToWindowsPath(oursTarget.string());
        const wstring targetPath(windowsTarget->begin(), windowsTarget->end());
        std::int32_t lCounter = 0;
        bool bOk = true;
        ours = std::min(ours, Seconds([&] {
                            bOk = CopyFolderTree(sourcePath, targetPath, 0, CountProgress, 0,
                                                 &lCounter);
                        }));
        if (!bOk) {
            std::fprintf(stderr, "copy_bench: CopyFolderTree failed\n");
            return 1;
        }
        const fs::path cpTarget = temp / ("cp" + std::to_string(lRound));
        quillora::testing::CommandResult result;
        cp = std::min(cp, Seconds([&] {
                          result = quillora::testing::RunCommand(
                              {"/bin/cp", "-r", source.string(), cpTarget.string()});
                      }));
        if (result.m_lExitCode != 0) {
            std::fprintf(stderr, "copy_bench: cp -r failed: %s\n", result.m_Output.c_str());
            return 1;
        }
    }
    std::printf("copy ours %.3f cp %.3f ratio %.2f\n", ours, cp, ours / cp);
    return 0;
}
