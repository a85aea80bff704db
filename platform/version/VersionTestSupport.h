// Test support: program files with version resources, built from resource scripts with the
// cross binutils of Debian (binutils-mingw-w64-i686 and -x86-64, installed by tools/setup.sh).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

enum class PeBits { k32, k64 };

// A resource script whose version resource (named in_lName) has the given file and product
// versions, written "a,b,c,d".
inline std::string VersionScript(const std::string& in_FileVersion, const std::string& in_Product,
                                 int in_lName = 1) {
    return std::to_string(in_lName) + " VERSIONINFO\n" + "FILEVERSION " + in_FileVersion + "\n" +
           "PRODUCTVERSION " + in_Product + "\n" +
           "FILEFLAGSMASK 0x3fL\nFILEOS 0x40004L\nFILETYPE 0x2L\n"
           "BEGIN\n"
           "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904b0\"\n    BEGIN\n"
           "      VALUE \"FileVersion\", \"text that is not read\"\n"
           "    END\n  END\n"
           "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\n"
           "END\n";
}

// Builds in_Folder/in_Name.dll from the resource script and answers its host path. Fails
// the current test when a tool fails.
inline std::filesystem::path BuildLibrary(const std::filesystem::path& in_Folder,
                                          const std::string& in_Name, const std::string& in_Script,
                                          PeBits in_Bits) {
    const std::string prefix = in_Bits == PeBits::k64 ? "x86_64-w64-mingw32-" : "i686-w64-mingw32-";
    const std::filesystem::path script = in_Folder / (in_Name + ".rc");
    const std::filesystem::path object = in_Folder / (in_Name + ".o");
    const std::filesystem::path library = in_Folder / (in_Name + ".dll");
    WriteFileBytes(script, in_Script);
    // windres preprocesses with the cross compiler unless told otherwise; cpp is enough.
    const CommandResult windres =
        RunCommand({prefix + "windres", "--preprocessor=cpp", "-i", script.string(), "-O", "coff",
                    "-o", object.string()});
    EXPECT_EQ(windres.m_lExitCode, 0) << windres.m_Output;
    const CommandResult ld = RunCommand(
        {prefix + "ld", "--dll", "-e", "0", "-s", "-o", library.string(), object.string()});
    EXPECT_EQ(ld.m_lExitCode, 0) << ld.m_Output;
    return library;
}

// "Z:\tmp\..." for a host path (drive Z: is the host's root).
inline std::string WindowsFormPath(const std::filesystem::path& in_HostPath) {
    std::string path = "Z:" + in_HostPath.string();
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

}  // namespace quillora::testing
