#include "platform/module/Library.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/TestEnvironment.h"

namespace plat::module {
namespace {

// The folder of the test program, where the fixtures are built.
std::filesystem::path Folder() {
    return ExecutableFolder().Value();
}

// A library that the test needs loaded.
Library Loaded(std::string_view in_Name) {
    Result<Library> library = Library::Load(in_Name);
    EXPECT_TRUE(library) << library.Message();
    return std::move(library).Value();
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
        EXPECT_EQ(HostLibraryName(c.m_Name).Value(), c.m_HostName) << c.m_Name;
    }
    for (const char* pBad :
         {"", ".dll", "..\\evil.dll", "C:\\Windows\\x.dll", "../x.dll", "/lib/x"}) {
        Result<std::string> bad = HostLibraryName(pBad);
        EXPECT_EQ(bad.Code(), ErrorCode::InvalidName) << pBad;
        EXPECT_NE(bad.Message(), "") << pBad;
        EXPECT_EQ(Library::Load(pBad).Code(), ErrorCode::InvalidName) << pBad;
    }
}

TEST(LibraryTest, LoadsTheLibraryBesideTheProgramFirst) {
    Library library = Loaded("ModuleFixture.dll");
    EXPECT_EQ(library.LoadedFrom(), (Folder() / "libModuleFixture.so").string());
    EXPECT_EQ((*library.Bind<int()>("FixtureAnswer"))(), 42);
    EXPECT_STREQ((*library.Bind<const char*()>("FixturePlace"))(), "beside");

    Library moved(std::move(library));
    EXPECT_EQ((*moved.Bind<int()>("FixtureAnswer"))(), 42);
    EXPECT_THROW((void)library.FindEntry("FixtureAnswer"), UsageError);  // moved from
}

// Runs the probe program with in_LibraryPath as LD_LIBRARY_PATH (the loader reads it once,
// at the start of a process).
quillora::testing::CommandResult RunProbe(const std::string& in_LibraryPath,
                                          const std::string& in_Name) {
    return quillora::testing::RunCommand({"/usr/bin/env", "LD_LIBRARY_PATH=" + in_LibraryPath,
                                          (Folder() / "platform_module_probe").string(), in_Name});
}

TEST(LibraryTest, LoadsFromTheLibraryPathWhenNoneIsBesideTheProgram) {
    const std::string kPathFolder = (Folder() / "module-path").string();
    quillora::testing::CommandResult pathOnly = RunProbe(kPathFolder, "ModulePathOnly.dll");
    EXPECT_EQ(pathOnly.m_lExitCode, 0) << pathOnly.m_Output;
    EXPECT_EQ(pathOnly.m_Output, "libModulePathOnly.so path\n");

    // The library path never wins over the file beside the program.
    quillora::testing::CommandResult beside = RunProbe(kPathFolder, "ModuleFixture.dll");
    EXPECT_EQ(beside.m_lExitCode, 0) << beside.m_Output;
    EXPECT_EQ(beside.m_Output, (Folder() / "libModuleFixture.so").string() + " beside\n");

    quillora::testing::CommandResult notOnPath = RunProbe("", "ModulePathOnly.dll");
    EXPECT_EQ(notOnPath.m_lExitCode, 1);
    EXPECT_NE(notOnPath.m_Output.find("\"ModulePathOnly.dll\""), std::string::npos)
        << notOnPath.m_Output;
}

TEST(LibraryTest, NamesTheLibraryOrEntryPointThatFails) {
    Result<Library> missing = Library::Load("NoSuchLibrary.dll");
    const std::string lMissing = missing.Message();
    EXPECT_EQ(missing.Code(), ErrorCode::NotFound) << lMissing;
    EXPECT_NE(lMissing.find("\"NoSuchLibrary.dll\""), std::string::npos) << lMissing;
    EXPECT_NE(lMissing.find("libNoSuchLibrary.so"), std::string::npos) << lMissing;

    // A broken file beside the program is an error, not a reason to look elsewhere.
    Result<Library> broken = Library::Load("ModuleBroken.dll");
    const std::string lBroken = broken.Message();
    EXPECT_EQ(broken.Code(), ErrorCode::Corrupt) << lBroken;
    EXPECT_NE(lBroken.find("\"ModuleBroken.dll\""), std::string::npos) << lBroken;
    EXPECT_NE(lBroken.find((Folder() / "libModuleBroken.so").string()), std::string::npos)
        << lBroken;

    Library library = Loaded("ModuleFixture.dll");
    Result<void*> noEntry = library.FindEntry("GetDiskFreeSpaceExA");
    const std::string lNoEntry = noEntry.Message();
    EXPECT_EQ(noEntry.Code(), ErrorCode::NotFound) << lNoEntry;
    EXPECT_NE(lNoEntry.find("\"ModuleFixture.dll\""), std::string::npos) << lNoEntry;
    EXPECT_NE(lNoEntry.find("\"GetDiskFreeSpaceExA\""), std::string::npos) << lNoEntry;
    EXPECT_FALSE(library.Bind<int()>("GetDiskFreeSpaceExA"));
}

}  // namespace
}  // namespace plat::module

namespace plat::module {
namespace {

TEST(LibraryTest, LoadsExactlyTheFileItIsGiven) {
    // The path-only fixture, loaded from its folder though no library path names it.
    const std::filesystem::path file = Folder() / "module-path" / "libModulePathOnly.so";
    Result<Library> library = Library::LoadFile(file, "ModulePathOnly.dll");
    ASSERT_TRUE(library) << library.Message();
    EXPECT_EQ(library->LoadedFrom(), file.string());
    EXPECT_STREQ((*library->Bind<const char*()>("FixturePlace"))(), "path");

    Result<Library> missing = Library::LoadFile(Folder() / "nowhere" / "libX.so", "X.dll");
    EXPECT_EQ(missing.Code(), ErrorCode::NotFound);
    EXPECT_NE(missing.Message().find("\"X.dll\""), std::string::npos) << missing.Message();
    EXPECT_EQ(Library::LoadFile(Folder() / "libModuleBroken.so", "ModuleBroken.dll").Code(),
              ErrorCode::Corrupt);
}

}  // namespace
}  // namespace plat::module
