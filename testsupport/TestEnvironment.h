// Test support: every test that touches files works in a fresh temporary folder and with
// QUILLORA_PREFIX set to a fresh folder of its own, so that no test reads or writes a
// user's real state and tests can run side by side (ctest -j).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillora::testing {

// A folder under the system's temporary folder, created empty and removed with all its
// content when the object dies.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // A path inside the folder (not created).
    std::filesystem::path operator/(const std::string& in_Name) const { return m_Path / in_Name; }

private:
    std::filesystem::path m_Path;
};

// Sets QUILLORA_PREFIX to a fresh folder for its lifetime, and XDG_DATA_HOME and XDG_CACHE_HOME
// to folders inside it; restores the old values after.
class ScopedPrefix {
public:
    ScopedPrefix();
    ~ScopedPrefix();
    ScopedPrefix(const ScopedPrefix&) = delete;
    ScopedPrefix& operator=(const ScopedPrefix&) = delete;

    const std::filesystem::path& Path() const { return m_Folder.Path(); }

private:
    struct SavedVariable {
        const char* m_pName;
        bool m_bHadOld;
        std::string m_OldValue;
    };
    TempFolder m_Folder;
    std::vector<SavedVariable> m_Saved;
};

// Base fixture: a temporary folder and a private prefix for each test.
class FileTest : public ::testing::Test {
protected:
    std::filesystem::path TempPath(const std::string& in_Name) const { return m_Temp / in_Name; }

    ScopedPrefix m_Prefix;
    TempFolder m_Temp;
};

// Result of a child process run by RunCommand.
struct CommandResult {
    int m_lExitCode = -1;  // exit status, or -1 when the command could not run or was killed
    std::string m_Output;  // what it wrote to standard output and standard error
};

// Runs argv[0] (looked up on PATH when it has no slash) with the given arguments, without a
// shell, and collects its output. Tools from Debian packages are run with the system
// interpreters (/usr/bin/python3, /usr/bin/perl), never the first python3 on PATH.
CommandResult RunCommand(const std::vector<std::string>& in_Argv);

// A small file system (tmpfs of in_Size, "3m") mounted on a folder, made when missing, for a
// test of a full disk; unmounted again when the object goes. Mounting needs the right to mount:
// a test skips when IsMounted is false (Why says what mount answered).
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& in_Folder, const std::string& in_Size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool IsMounted() const { return m_bMounted; }
    const std::string& Why() const { return m_Why; }

private:
    std::string m_Folder;
    bool m_bMounted = false;
    std::string m_Why;
};

// Writes bytes to a file, replacing it; fails the current test on error.
void WriteFileBytes(const std::filesystem::path& in_Path, const std::string& in_Bytes);
// Reads a whole file; fails the current test on error.
std::string ReadFileBytes(const std::filesystem::path& in_Path);

}  // namespace quillora::testing
