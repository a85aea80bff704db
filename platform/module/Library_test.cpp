#include "platform/module/Library.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/testsupport/TestEnvironment.h"

namespace plat::module {
namespace {

// The message of the LibraryError that in_Action throws, or "" when it throws none.
template <typename Action>
std::string ErrorOf(Action in_Action) {
    try {
        in_Action();
    } catch (const LibraryError& error) {
        return error.what();
    }
    return "";
}

TEST(LibraryTest, MapsTheSystemsNamesToHostNames) {
    struct Case {
        const char* m_Name;
        const char* m_HostName;
    };
    const Case cases[] = {
        {"DaRuvor.dll", "libDaRuvor.so"},   {"DaRuvor2.dll", "libDaRuvor2.so"},
        {"KERNEL32.DLL", "libKERNEL32.so"}, {"ioReady.Dll", "libioReady.so"},
        {"SLRes", "libSLRes.so"},           {"a.b.dll", "liba.b.so"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostLibraryName(c.m_Name), c.m_HostName) << c.m_Name;
    }
    for (const char* pBad :
         {"", ".dll", "..\\evil.dll", "C:\\Windows\\x.dll", "../x.dll", "/lib/x"}) {
        EXPECT_NE(ErrorOf([&] { HostLibraryName(pBad); }), "") << pBad;
    }
}

TEST(LibraryTest, LoadsTheLibraryBesideTheProgramFirst) {
    Library library("ModuleFixture.dll");
    EXPECT_EQ(library.LoadedFrom(), (ExecutableFolder() / "libModuleFixture.so").string());
    EXPECT_EQ(library.Bind<int()>("FixtureAnswer")(), 42);
    EXPECT_STREQ(library.Bind<const char*()>("FixturePlace")(), "beside");

    Library moved(std::move(library));
    EXPECT_EQ(moved.Bind<int()>("FixtureAnswer")(), 42);
    EXPECT_NE(ErrorOf([&] { library.FindEntry("FixtureAnswer"); }), "");  // moved from
}

// Runs the probe program with in_LibraryPath as LD_LIBRARY_PATH (the loader reads it once,
// at the start of a process).
quillora::testing::CommandResult RunProbe(const std::string& in_LibraryPath,
                                          const std::string& in_Name) {
    return quillora::testing::RunCommand({"/usr/bin/env", "LD_LIBRARY_PATH=" + in_LibraryPath,
                                          (ExecutableFolder() / "platform_module_probe").string(),
                                          in_Name});
}

TEST(LibraryTest, LoadsFromTheLibraryPathWhenNoneIsBesideTheProgram) {
    const std::string kPathFolder = (ExecutableFolder() / "module-path").string();
    quillora::testing::CommandResult pathOnly = RunProbe(kPathFolder, "ModulePathOnly.dll");
    EXPECT_EQ(pathOnly.m_lExitCode, 0) << pathOnly.m_Output;
    EXPECT_EQ(pathOnly.m_Output, "libModulePathOnly.so path\n");

    // The library path never wins over the file beside the program.
    quillora::testing::CommandResult beside = RunProbe(kPathFolder, "ModuleFixture.dll");
    EXPECT_EQ(beside.m_lExitCode, 0) << beside.m_Output;
    EXPECT_EQ(beside.m_Output, (ExecutableFolder() / "libModuleFixture.so").string() + " beside\n");

    quillora::testing::CommandResult notOnPath = RunProbe("", "ModulePathOnly.dll");
    EXPECT_EQ(notOnPath.m_lExitCode, 1);
    EXPECT_NE(notOnPath.m_Output.find("\"ModulePathOnly.dll\""), std::string::npos)
        << notOnPath.m_Output;
}

TEST(LibraryTest, NamesTheLibraryOrEntryPointThatFails) {
    std::string lMissing = ErrorOf([] { Library library("NoSuchLibrary.dll"); });
    EXPECT_NE(lMissing.find("\"NoSuchLibrary.dll\""), std::string::npos) << lMissing;
    EXPECT_NE(lMissing.find("libNoSuchLibrary.so"), std::string::npos) << lMissing;

    // A broken file beside the program is an error, not a reason to look elsewhere.
    std::string lBroken = ErrorOf([] { Library library("ModuleBroken.dll"); });
    EXPECT_NE(lBroken.find("\"ModuleBroken.dll\""), std::string::npos) << lBroken;
    EXPECT_NE(lBroken.find((ExecutableFolder() / "libModuleBroken.so").string()), std::string::npos)
        << lBroken;

    Library library("ModuleFixture.dll");
    std::string lNoEntry = ErrorOf([&] { library.FindEntry("GetDiskFreeSpaceExA"); });
    EXPECT_NE(lNoEntry.find("\"ModuleFixture.dll\""), std::string::npos) << lNoEntry;
    EXPECT_NE(lNoEntry.find("\"GetDiskFreeSpaceExA\""), std::string::npos) << lNoEntry;
}

}  // namespace
}  // namespace plat::module
