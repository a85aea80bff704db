// make_sample_library <folder> [--fresh]: writes the sample library into the folder and prints
// one line with the counts of what it wrote.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/make_sample_library/SampleLibrary.h"

int main(int argc, char** argv) {
    const bool bFresh = argc == 3 && std::strcmp(argv[2], "--fresh") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !bFresh)) {
        std::fprintf(stderr, "usage: make_sample_library <folder> [--fresh]\n");
        return 2;
    }
    SampleLibraryCounts counts;
    std::string error;
    if (!MakeSampleLibrary(argv[1], bFresh, counts, error)) {
        std::fprintf(stderr, "make_sample_library: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample library: %d folders, %d tables, %d files\n", counts.m_lFolders,
                counts.m_lTables, counts.m_lFiles);
    return 0;
}
