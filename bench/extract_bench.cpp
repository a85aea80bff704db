// Extracts two archives with the compression library and with "unzip", and prints
//   extract ours <seconds> unzip <seconds> ratio <ours/unzip>
// The archives are the two shapes book archives take: 20,000 small entries in one folder, and
// a few large entries. Each side extracts both archives into fresh folders; several rounds
// run and the best round counts, so that a cold cache or a stray pause does not decide.
//
// Usage: extract_bench [small entries] [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/compress/CompressApi.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Text that compresses about as well as a book's tables do.
std::string SmallFile(int in_lIndex) {
    // Sizes run from 200 to 3,999 bytes and depend only on the index, so each run packs the same
    // data: index 10 gives 200 + 3970 % 3800 = 370.
    const std::size_t lSize = 200 + (static_cast<std::size_t>(in_lIndex) * 397) % 3800;
    std::string text;
    while (text.size() < lSize) {
        text += "record " + std::to_string(in_lIndex) + " of the book, line " +
                std::to_string(text.size()) + "\n";
    }
    // The loop adds whole lines and so can overshoot; the cut brings the text to exactly lSize.
    text.resize(lSize);
    return text;
}

// A large file, half of it incompressible (pictures), half text.
std::string LargeFile(std::size_t in_lSize, unsigned in_lSeed) {
    // A fixed seed makes the same bytes on every run, which keeps the archive sizes comparable
    // between runs.
    std::mt19937 random(in_lSeed);
    std::string bytes(in_lSize, '\0');
    for (std::size_t i = 0; i < in_lSize / 2; ++i) {
        bytes[i] = static_cast<char>(random());
    }
    for (std::size_t i = in_lSize / 2; i < in_lSize; ++i) {
        // Each letter repeats for seven bytes and the alphabet starts again after 182, so this
        // half compresses very well.
        bytes[i] = static_cast<char>('a' + (i / 7) % 26);
    }
    return bytes;
}

// Packs the files of in_Folder into in_Archive. Once the archive is open, it is closed whether or
// not a step failed, and the result is the status from before the close.
bool Pack(const fs::path& in_Folder, const fs::path& in_Archive) {
    if (cxOpenArchive(in_Archive.c_str(), CX_MODE_READ_WRITE) != CX_OK) {
        return false;
    }
    int lStatus = cxAdd((in_Folder.string() + "/*.*").c_str());
    if (lStatus == CX_OK) {
        lStatus = cxProcessArchive();
    }
    cxCloseArchive();
    return lStatus == CX_OK;
}

bool Extract(const fs::path& in_Archive, const fs::path& in_Folder) {
    if (cxOpenArchive(in_Archive.c_str(), CX_MODE_READ_WRITE) != CX_OK) {
        return false;
    }
    int lStatus = cxExtract((in_Folder.string() + "/*.*").c_str(), in_Folder.c_str());
    if (lStatus == CX_OK) {
        lStatus = cxProcessArchive();
    }
    cxCloseArchive();
    return lStatus == CX_OK;
}

// Runs in_Body once and returns its wall time. The steady clock does not jump when the system time
// is set. The body hands its results back through captured references.
template <class Body>
double Seconds(Body in_Body) {
    const auto start = std::chrono::steady_clock::now();
    in_Body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int lSmall = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int lRounds = argc > 2 ? std::atoi(argv[2]) : 3;

    quillora::testing::ScopedPrefix prefix;
    quillora::testing::TempFolder temp;
    cxInit();
    const fs::path smallSource = temp / "small";
    fs::create_directories(smallSource);
    for (int i = 0; i < lSmall; ++i) {
        quillora::testing::WriteFileBytes(smallSource / ("entry" + std::to_string(i) + ".txt"),
                                          SmallFile(i));
    }
    const fs::path largeSource = temp / "large";
    fs::create_directories(largeSource);
    // The index doubles as the seed, so the four files of 40 MiB differ in their random halves.
    for (unsigned i = 0; i < 4; ++i) {
        quillora::testing::WriteFileBytes(largeSource / ("part" + std::to_string(i) + ".bin"),
                                          LargeFile(std::size_t{40} << 20, i));
    }
    const fs::path archives[] = {temp / "small.zip", temp / "large.zip"};
    if (!Pack(smallSource, archives[0]) || !Pack(largeSource, archives[1])) {
        std::fprintf(stderr, "extract_bench: packing the archives failed\n");
        return 1;
    }
    // The rounds read only the archives, so the sources, over 160 MiB, can go before the timing
    // starts.
    fs::remove_all(smallSource);
    fs::remove_all(largeSource);

    // Both start far above any real time, so the first round replaces them.
    double ours = 1e9, unzip = 1e9;
    for (int lRound = 0; lRound < lRounds; ++lRound) {
        bool bOk = true;
        const double lOurs = Seconds([&] {
            for (int a = 0; a < 2; ++a) {
                const fs::path target =
                    temp / ("ours" + std::to_string(lRound) + "-" + std::to_string(a));
                // Making the folder counts towards our time, as unzip makes its own -d folder
                // within its timed run.
                fs::create_directories(target);
                // Extract stands before bOk so that the second archive is still extracted after a
                // failure of the first, while bOk stays false.
                bOk = Extract(archives[a], target) && bOk;
            }
        });
        if (!bOk) {
            std::fprintf(stderr, "extract_bench: extraction failed\n");
            return 1;
        }
        ours = std::min(ours, lOurs);
        quillora::testing::CommandResult result;
        const double lUnzip = Seconds([&] {
            for (int a = 0; a < 2; ++a) {
                const fs::path target =
                    temp / ("unzip" + std::to_string(lRound) + "-" + std::to_string(a));
                // With -o unzip overwrites without asking, so it cannot stop at a prompt; -q keeps
                // the listing of 20,000 names out of the timing.
                result = quillora::testing::RunCommand(
                    {"/usr/bin/unzip", "-q", "-o", archives[a].string(), "-d", target.string()});
                // Stopping here keeps the failed result for the check below; the next archive
                // would overwrite it.
                if (result.m_lExitCode != 0) {
                    break;
                }
            }
        });
        if (result.m_lExitCode != 0) {
            std::fprintf(stderr, "extract_bench: unzip failed: %s\n", result.m_Output.c_str());
            return 1;
        }
        unzip = std::min(unzip, lUnzip);
        // Rebuilds the folder names used above, such as ours0-1 and unzip0-1 for round 0. The
        // removal is outside both timings and keeps the disk use to one round.
        for (const char* side : {"ours", "unzip"}) {
            for (int a = 0; a < 2; ++a) {
                fs::remove_all(temp / (side + std::to_string(lRound) + "-" + std::to_string(a)));
            }
        }
    }
    cxCleanup();
    // A ratio below 1 means that the library was faster than unzip.
    std::printf("extract ours %.3f unzip %.3f ratio %.2f\n", ours, unzip, ours / unzip);
    return 0;
}
