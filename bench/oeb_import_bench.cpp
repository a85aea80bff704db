// Benchmark of the Open eBook import's content walk against lxml. Four lines:
//   oeb-5mb ours <s> lxml <s> ratio <ours/lxml>
//       one 5 MB XHTML document with 5,000 headings and 2,000 images
//   oeb-500docs ours <s> lxml <s> ratio <ours/lxml>
//       a package of 500 documents (about 10 KB each, 10 headings and 2 images each)
//   oeb-scale ours <s> four-1000docs <s> ratio <ours/four-1000docs>
//       a package of 4,000 such documents against four imports of a package of 1,000: near 1
//       when the import's cost grows linearly with the package
//   oeb-scale-document ours <s> five-1mb <s> ratio <ours/five-1mb>
//       the 5 MB document against five imports of a 1 MB one (1,000 headings, 400 images)
// "Ours" is the content walk as the tree table drives it: Open, MoveNext, every field of every
// article, with the anchors table collected in the working folder, no tree tables. The
// reference (/usr/bin/python3 with python3-lxml, bench/oeb_import_reference.py) parses the
// same files with libxml2, which also finds the headings and images, gathers each heading's
// text and reads the src of every img, timed in the script: the parse doing the same work,
// with no Python loop over every element. Each side runs three times in turns; the best time
// counts. Our side runs in this process, so its later rounds are warm: each run of the
// reference likewise times kReferenceRounds rounds in its one process, the best counting.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "compiler/KrdOEBBookContent.h"
#include "foundation/KruText.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdRegisterTableTypes.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

// The rounds each run of the reference times in its one process.
constexpr int kReferenceRounds = 3;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("oeb_import_bench", in_bOk, in_pWhat);
}

wstring Windows(const fs::path& in_Path) {
    const auto path = plat::fs::ToWindowsPath(in_Path.string());
    Check(static_cast<bool>(path), "path");
    return WidenText(*path);
}

const char kFiller[] =
    "<p>The river runs past the <i>old mill</i> and under the bridge, where the water is "
    "slow and deep; <a href=\"#top\">back</a> to the start of the chapter.</p>\n";

// A package in the folder: documents d0 .. d(n-1) with the headings and images given each,
// each document filled with text to about in_lDocumentBytes; images p0 .. are items of their
// own. Answers the documents' paths.
std::vector<fs::path> WritePackage(const fs::path& in_Folder, int in_lDocuments,
                                   int in_lHeadingsEach, int in_lImagesEach,
                                   std::size_t in_lDocumentBytes) {
    fs::create_directories(in_Folder / "img");
    std::string manifest;
    std::string spine;
    std::vector<fs::path> documents;
    int lImage = 0;
    for (int d = 0; d < in_lDocuments; ++d) {
        const std::string name = "d" + std::to_string(d) + ".xhtml";
        manifest += "<item id=\"d" + std::to_string(d) + "\" href=\"" + name +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"d" + std::to_string(d) + "\"/>\n";
        std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
            "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Document " +
            std::to_string(d) + "</title></head><body>\n";
        const std::size_t lPerHeading =
            in_lDocumentBytes / static_cast<std::size_t>(std::max(1, in_lHeadingsEach));
        int lImagesLeft = in_lImagesEach;
        for (int h = 0; h < in_lHeadingsEach; ++h) {
            const int lLevel = 1 + (h % 3);
            const std::string level = std::to_string(lLevel);
            text += "<h" + level + "><a name=\"s" + std::to_string(h) + "\">Section " +
                    std::to_string(h) + "</a></h" + level + ">\n";
            const std::size_t lSectionEnd = text.size() + lPerHeading;
            // The images spread evenly over the headings.
            const int lImagesHere =
                lImagesLeft * (h + 1) / in_lHeadingsEach - lImagesLeft * h / in_lHeadingsEach;
            for (int i = 0; i < lImagesHere; ++i, ++lImage) {
                const std::string image = "p" + std::to_string(lImage);
                text += "<p><img src=\"img/" + image + ".gif\" alt=\"Picture " +
                        std::to_string(lImage) + "\" width=\"10\" height=\"10\"/></p>\n";
                manifest += "<item id=\"" + image + "\" href=\"img/" + image +
                            ".gif\" media-type=\"image/gif\"/>\n";
                std::ofstream(in_Folder / "img" / (image + ".gif"), std::ios::binary) << "GIF89a";
            }
            while (text.size() < lSectionEnd) {
                text += kFiller;
            }
        }
        text += "</body></html>\n";
        std::ofstream(in_Folder / name, std::ios::binary) << text;
        documents.push_back(in_Folder / name);
    }
    std::ofstream(in_Folder / "book.opf", std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<package><metadata><dc:title>Bench</dc:title></metadata>\n"
        << "<manifest>\n"
        << manifest << "</manifest>\n<spine>\n"
        << spine << "</spine></package>\n";
    return documents;
}

// One content walk of the package; its wall time.
double RunOurs(const fs::path& in_Package, const fs::path& in_Work) {
    fs::remove_all(in_Work);
    fs::create_directories(in_Work);
    const Clock::time_point start = Clock::now();
    KrdOEBBookContent content;
    content.SetSourceFolder(Windows(in_Package));
    content.SetWorkingFolder(Windows(in_Work));
    Check(content.Open(), "open");
    std::size_t lArticles = 0;
    std::size_t lBytes = 0;
    while (content.MoveNext()) {
        ++lArticles;
        lBytes += content.GetLevel() + content.GetID() + content.GetMOType() +
                  KindNumber(content.GetMediaType()) + content.GetFormat() +
                  content.GetHtmlLevel() + static_cast<std::size_t>(content.GetLocation()) +
                  content.IsViewInFile();
        lBytes += content.GetName().size() + content.GetCaption().size() +
                  content.GetViewText().size() + content.GetViewFile().size();
    }
    const double lSeconds = Seconds(start);
    Check(lArticles > 1 && lBytes > 0, "articles");
    return lSeconds;
}

double RunLxml(const std::vector<fs::path>& in_Documents, int in_lRounds) {
    std::vector<std::string> argv = {"/usr/bin/python3", OEB_IMPORT_REFERENCE,
                                     std::to_string(in_lRounds)};
    for (const fs::path& document : in_Documents) {
        argv.push_back(document.string());
    }
    const quillora::testing::CommandResult result = quillora::testing::RunCommand(argv);
    Check(result.m_lExitCode == 0, "the lxml reference (python3-lxml)");
    return std::strtod(result.m_Output.c_str(), nullptr);
}

// Ours and lxml over one package, each three times in turns; the best of each.
std::pair<double, double> Compare(const fs::path& in_Package, const fs::path& in_Work,
                                  const std::vector<fs::path>& in_Documents) {
    double ours = 1e9;
    double lxml = 1e9;
    for (int lRound = 0; lRound < 3; ++lRound) {
        if (lRound % 2 == 0) {
            ours = std::min(ours, RunOurs(in_Package, in_Work));
            lxml = std::min(lxml, RunLxml(in_Documents, kReferenceRounds));
        } else {
            lxml = std::min(lxml, RunLxml(in_Documents, kReferenceRounds));
            ours = std::min(ours, RunOurs(in_Package, in_Work));
        }
    }
    return {ours, lxml};
}

// Our import of the large package against in_lTimes imports of the small one, three rounds
// in turns; the best of each (the small ones summed within a round).
std::pair<double, double> Scale(const fs::path& in_Large, const fs::path& in_Small, int in_lTimes,
                                const fs::path& in_Work) {
    double large = 1e9;
    double small = 1e9;
    for (int lRound = 0; lRound < 3; ++lRound) {
        large = std::min(large, RunOurs(in_Large, in_Work));
        double sum = 0;
        for (int i = 0; i < in_lTimes; ++i) {
            sum += RunOurs(in_Small, in_Work);
        }
        small = std::min(small, sum);
    }
    return {large, small};
}

}  // namespace

int main() {
    RegisterTableTypes();
    const fs::path folder =
        fs::temp_directory_path() / ("oeb_import_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    ResetThreadTableState(1);

    const auto print = [](const char* in_pMeasure, const std::pair<double, double>& in_Times,
                          const char* in_pReference) {
        std::printf("%s ours %.6f %s %.6f ratio %.2f\n", in_pMeasure, in_Times.first, in_pReference,
                    in_Times.second, in_Times.first / in_Times.second);
        std::fflush(stdout);
    };
    const std::vector<fs::path> big = WritePackage(folder / "big", 1, 5000, 2000, 5000000);
    print("oeb-5mb", Compare(folder / "big", folder / "work", big), "lxml");

    const std::vector<fs::path> many = WritePackage(folder / "many", 500, 10, 2, 10000);
    print("oeb-500docs", Compare(folder / "many", folder / "work", many), "lxml");

    // The package scale: one import of 4,000 documents against four of 1,000.
    WritePackage(folder / "thousand", 1000, 10, 2, 10000);
    WritePackage(folder / "fourthousand", 4000, 10, 2, 10000);
    print("oeb-scale", Scale(folder / "fourthousand", folder / "thousand", 4, folder / "work"),
          "four-1000docs");
    fs::remove_all(folder / "fourthousand");

    WritePackage(folder / "small", 1, 1000, 400, 1000000);
    print("oeb-scale-document", Scale(folder / "big", folder / "small", 5, folder / "work"),
          "five-1mb");
    fs::remove_all(folder);
    return 0;
}
