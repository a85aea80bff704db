// What the benchmarks over the sample library share: host paths in the Windows form the library
// takes, opening the sample library written at a root, and writing over it inside one sample step.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/BenchRows.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/PathMap.h"

namespace bench {

inline wstring WindowsPath(const char* in_pProgram, const std::filesystem::path& in_Path) {
    const auto path = plat::fs::ToWindowsPath(in_Path.string());
    CheckStep(in_pProgram, static_cast<bool>(path), "path");
    return WidenText(*path);
}

// Opens the sample library written at in_Root in in_lMode, with its disk as the secondary folder.
inline bool OpenSampleLibrary(const char* in_pProgram, KrdLibrary& io_Library,
                              const std::filesystem::path& in_Root, int in_lMode) {
    const wstring secondary = WindowsPath(in_pProgram, in_Root / "Disk" / "Data") + u"\\";
    return io_Library.Open(WindowsPath(in_pProgram, in_Root / "Program"),
                           WindowsPath(in_pProgram, in_Root / "User"), in_lMode, nullptr,
                           &secondary);
}

// Writes the sample library at in_Root, lets in_Write change it through the library opened in
// mode 5 inside one sample step, then releases the files. Ends the run on a failure.
inline void WriteOverSampleLibrary(const char* in_pProgram, const std::filesystem::path& in_Root,
                                   const std::function<void(KrdLibrary&)>& in_Write) {
    SampleLibraryCounts counts;
    std::string error;
    CheckStep(in_pProgram, MakeSampleLibrary(in_Root.string(), false, counts, error),
              "sample library");
    std::string failure;
    const bool bWritten = RunSampleStep(
        [&] {
            KrdLibrary library;
            OpenSampleLibrary(in_pProgram, library, in_Root, 5);
            in_Write(library);
        },
        failure);
    if (!bWritten) {
        std::fprintf(stderr, "%s: %s\n", in_pProgram, failure.c_str());
    }
    CheckStep(in_pProgram, bWritten, "writing over the sample library");
    ReleaseSampleFiles(WindowsPath(in_pProgram, in_Root));
}

}  // namespace bench
