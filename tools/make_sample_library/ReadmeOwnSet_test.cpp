// The README's "Installing your own set", followed as a person follows it: its commands, as
// written there, run in a fresh home folder (its build/bin the programs of this build), and
// what the text says they print is what they print.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;

constexpr char kSection[] = "### Installing your own set";
// A line of a README code block begins with four blanks.
constexpr char kCodeIndent[] = "    ";

// The section's text, from its heading to the next heading.
std::string OwnSetSection() {
    const std::string readme = ReadFileBytes(QUILLORA_README);
    const std::size_t lStart = readme.find(kSection);
    if (lStart == std::string::npos) {
        return {};
    }
    const std::size_t lEnd = readme.find("\n#", lStart + 1);
    return readme.substr(lStart, lEnd == std::string::npos ? std::string::npos : lEnd - lStart);
}

// The lines of the section's first code block, without their indent.
std::vector<std::string> OwnSetCommands(const std::string& in_Section) {
    std::vector<std::string> commands;
    std::istringstream lines(in_Section);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kCodeIndent, 0) == 0) {
            commands.push_back(line.substr(sizeof kCodeIndent - 1));
        } else if (!commands.empty()) {
            break;
        }
    }
    return commands;
}

class ReadmeOwnSetTest : public quillora::testing::FileTest {};

TEST_F(ReadmeOwnSetTest, TheStepsRunAsWrittenAndPrintWhatTheTextSays) {
    const std::string section = OwnSetSection();
    ASSERT_FALSE(section.empty()) << "no \"" << kSection << "\" in " << QUILLORA_README;
    const std::vector<std::string> commands = OwnSetCommands(section);
    ASSERT_FALSE(commands.empty()) << section;

    // What the text says the steps print, in the order they print it; each is said in the
    // section, and the section's own set asks for its second disk by the swap table's name.
    const std::vector<std::string> said = {"Your choice was recorded", "Quillora Sample Disk 2",
                                           "2 books installed, 0 books left as they were.",
                                           "library: 2 books on 2 shelves"};
    for (const std::string& text : said) {
        EXPECT_NE(section.find(text), std::string::npos) << text << " in\n" << section;
    }

    // A fresh home whose build/bin is this build's programs; the steps run from there, each
    // stopping the script when it fails.
    const fs::path home = TempPath("home");
    fs::create_directories(home / "build");
    fs::create_directory_symlink(fs::read_symlink("/proc/self/exe").parent_path(),
                                 home / "build" / "bin");
    std::string script = "set -euo pipefail\ncd \"$HOME\"\n";
    for (const std::string& command : commands) {
        script += command + "\n";
    }
    const CommandResult result =
        RunCommand({"/usr/bin/env", "HOME=" + home.string(), "/bin/bash", "-c", script});
    ASSERT_EQ(result.m_lExitCode, 0) << script << "\n" << result.m_Output;
    std::size_t lAt = 0;
    for (const std::string& text : said) {
        lAt = result.m_Output.find(text, lAt);
        ASSERT_NE(lAt, std::string::npos) << text << " in\n" << result.m_Output;
    }
    // Two books make two disks.
    EXPECT_TRUE(fs::exists(home / "my-set" / "disk2"));
    EXPECT_FALSE(fs::exists(home / "my-set" / "disk3"));
}

}  // namespace
