/*
 * Runs the page checker script under python on an HTML file and turns its exit code into a gtest
 * result: 0 is success, any other code a failure that carries the script's output.
 */
#include "testsupport/PageChecker.h"

#include <vector>

#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

::testing::AssertionResult PageIsWellFormed(const std::filesystem::path& in_Page,
                                            const std::optional<std::string>& in_Title,
                                            bool in_bNoScript, bool in_bParseErrors,
                                            bool in_bFiles) {
    std::vector<std::string> argv = {"/usr/bin/python3", QUILLORA_PAGE_CHECKER};
    if (in_bNoScript) {
        argv.push_back("--no-script");
    }
    if (in_bParseErrors) {
        argv.push_back("--parse-errors");
    }
    if (in_bFiles) {
        argv.push_back("--files");
    }
    // Tests whether a title was given, not whether it has text, so an empty title is passed on
    // too. With the title "News" and in_bFiles, the arguments end in --files --title News and the
    // page's path.
    if (in_Title) {
        argv.push_back("--title");
        argv.push_back(*in_Title);
    }
    argv.push_back(in_Page.string());
    const CommandResult result = RunCommand(argv);
    if (result.m_lExitCode == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "page checker (exit " << result.m_lExitCode << "):\n"
                                         << result.m_Output;
}

::testing::AssertionResult PageTextIsWellFormed(const std::filesystem::path& in_File,
                                                const std::string& in_Page,
                                                const std::optional<std::string>& in_Title,
                                                bool in_bNoScript, bool in_bParseErrors,
                                                bool in_bFiles) {
    // The file is not removed here, so a page that failed can still be opened at in_File.
    WriteFileBytes(in_File, in_Page);
    return PageIsWellFormed(in_File, in_Title, in_bNoScript, in_bParseErrors, in_bFiles);
}

}  // namespace quillora::testing
