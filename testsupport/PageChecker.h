// The page checker of the tests: generated HTML pages read by python readers that share
// nothing with the product's own HTML code (check_page.py beside this file).
//
// A page passes when every element that is not void is closed in the order it was opened, no
// tag gives an attribute twice and no "**" placeholder is left outside a page marker
// ("<!**name**>"). With in_bNoScript, html5lib also reads the page as a browser does, and it
// must hold no script element; a title asks the same, and the title must be part of the
// page's visible text. With in_bParseErrors, html5lib must report no parse error but the
// missing document type and the "<!" markers of the page frame. With in_bFiles, every picture
// the page names (a "src" or "background" that is a file address or a relative path) must be
// an existing file that is not empty.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quillora::testing {

// Checks the page file (8-bit text, code page 1252); the failure message holds the checker's
// report, one problem a line.
::testing::AssertionResult PageIsWellFormed(const std::filesystem::path& in_Page,
                                            const std::optional<std::string>& in_Title = {},
                                            bool in_bNoScript = false, bool in_bParseErrors = false,
                                            bool in_bFiles = false);

// Writes the page bytes to in_File and checks that file.
::testing::AssertionResult PageTextIsWellFormed(const std::filesystem::path& in_File,
                                                const std::string& in_Page,
                                                const std::optional<std::string>& in_Title = {},
                                                bool in_bNoScript = false,
                                                bool in_bParseErrors = false,
                                                bool in_bFiles = false);

}  // namespace quillora::testing
