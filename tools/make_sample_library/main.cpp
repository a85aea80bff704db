// make_sample_library <folder> [--fresh]: writes the sample library into the folder.
// make_sample_library --diskset <folder> [--books N] [--scale MB] [--preinstalled]: writes the
// sample disk set into the folder; the link "make_diskset" starts in that mode and takes the
// same arguments without "--diskset".
// Either prints one line with the counts of what it wrote; "--help" (or "-h") anywhere prints
// the usage and writes nothing. Exit status: 0 done, 1 the writing failed, 2 the arguments
// were refused.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "installer/KrdRegisterAllTypes.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "library/testsupport/SampleLibrary.h"

namespace {

constexpr int kRefused = 2;

constexpr char kUsage[] =
    "usage: make_sample_library <folder> [--fresh]\n"
    "       make_sample_library --diskset <folder> [--books N] [--scale MB] [--preinstalled]\n"
    "       make_diskset <folder> [--books N] [--scale MB] [--preinstalled]\n";

int Usage(const char* in_pTool, const std::string& in_Reason) {
    if (!in_Reason.empty()) {
        std::fprintf(stderr, "%s: %s\n", in_pTool, in_Reason.c_str());
    }
    std::fputs(kUsage, stderr);
    return kRefused;
}

// Whether an argument asks for the usage.
bool AsksForHelp(const std::vector<std::string>& in_Arguments) {
    return std::any_of(in_Arguments.begin(), in_Arguments.end(), [](const std::string& in_Arg) {
        return in_Arg == "--help" || in_Arg == "-h";
    });
}

int Report(const char* in_pTool, bool in_bDone, const char* in_pWhat,
           const SampleLibraryCounts& in_Counts, const std::string& in_Error) {
    if (!in_bDone) {
        std::fprintf(stderr, "%s: %s\n", in_pTool, in_Error.c_str());
        return 1;
    }
    std::printf("%s: %d folders, %d tables, %d files\n", in_pWhat, in_Counts.m_lFolders,
                in_Counts.m_lTables, in_Counts.m_lFiles);
    return 0;
}

// The name the program was started under, without its folder.
std::string_view ProgramName(const char* in_pPath) {
    std::string_view name = in_pPath;
    const std::size_t lSlash = name.find_last_of('/');
    return lSlash == std::string_view::npos ? name : name.substr(lSlash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool bLink = argc > 0 && ProgramName(argv[0]) == "make_diskset";
    const char* const pTool = bLink ? "make_diskset" : "make_sample_library";
    if (AsksForHelp(arguments)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (bLink || (!arguments.empty() && arguments.front() == "--diskset")) {
        if (!bLink) {
            arguments.erase(arguments.begin());
        }
        std::string folder;
        SampleDiskSetOptions options;
        std::string error;
        if (!ParseSampleDiskSetArguments(arguments, folder, options, error)) {
            return Usage(pTool, error);
        }
        SampleLibraryCounts counts;
        const bool bDone = MakeSampleDiskSet(folder, options, counts, error);
        return Report(pTool, bDone, "sample disk set", counts, error);
    }

    // An option it does not know is refused, not taken for the folder's name.
    const bool bFresh = arguments.size() == 2 && arguments[1] == "--fresh";
    if (arguments.empty() || arguments.size() > 2 || (arguments.size() == 2 && !bFresh)) {
        return Usage(pTool, "");
    }
    if (arguments[0].starts_with("-")) {
        return Usage(pTool, "unknown argument \"" + arguments[0] + "\"");
    }
    SampleLibraryCounts counts;
    std::string error;
    const bool bDone = MakeSampleLibrary(arguments[0], bFresh, counts, error);
    return Report(pTool, bDone, "sample library", counts, error);
}
