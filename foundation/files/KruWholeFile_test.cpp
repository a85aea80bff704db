/*
 * Runs the whole-file helpers on real files in the fixture's temporary folder. Test support
 * functions, not the helpers under test, prepare the files and read back what was written, so an
 * error in reading cannot hide one in writing. WinPath and NarrowWinPath give a path in the wide
 * or narrow form that a helper takes. Two tests also count the folder's entries afterwards, to
 * show that writing leaves no temporary file behind.
 */
#include "foundation/files/KruWholeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using quillora::testing::NarrowWinPath;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

namespace {

// Adds nothing to FileTest; it gives these tests a suite name of their own.
class WholeFileTest : public quillora::testing::FileTest {};

TEST_F(WholeFileTest, ReadTextFileWidensEveryByte) {
    // The explicit length of 5 keeps the zero byte and the "z" after it, which a plain literal
    // would lose. The line end has to come back as two units, since no text mode is involved.
    WriteFileBytes(TempPath("t"), std::string("\xE9\r\n\0z", 5));
    wstring text = u"old";
    EXPECT_TRUE(ReadTextFile(WinPath(TempPath("t")), text));
    EXPECT_EQ(text, wstring(u"\u00E9\r\n\0z", 5));
    // Longer than a block of 1024 bytes.
    std::string big(3000, 'a');
    // The two marks sit just past the first 1,024 bytes and at the very end, so a byte lost or
    // repeated on the way would move them.
    big[1024] = 'b';
    big[2999] = '\xFF';
    WriteFileBytes(TempPath("big"), big);
    EXPECT_TRUE(ReadTextFile(WinPath(TempPath("big")), text));
    ASSERT_EQ(text.size(), 3000u);
    EXPECT_EQ(text[1024], u'b');
    EXPECT_EQ(text[2999], u'\u00FF');
    // An empty file gives an empty text; a missing one leaves the text alone.
    WriteFileBytes(TempPath("empty"), "");
    // The text still holds the 3,000 units of the read before, so an empty result shows that
    // reading replaces the text and does not append.
    EXPECT_TRUE(ReadTextFile(WinPath(TempPath("empty")), text));
    EXPECT_EQ(text, u"");
    text = u"kept";
    EXPECT_FALSE(ReadTextFile(WinPath(TempPath("missing")), text));
    EXPECT_EQ(text, u"kept");
}

// The steps build on one file: it is created empty, grows to 5,000 bytes and shrinks to 3. The
// count of one entry holds only while the test puts no other file in the folder.
TEST_F(WholeFileTest, WritingReplacesTheWholeFile) {
    const fs::path path = TempPath("w");
    EXPECT_TRUE(WriteTextToFile(WinPath(path), u""));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);

    // The writer's chunks are 2,048 bytes, so 5,000 leaves a short last chunk of 904. The marked
    // unit is its final one and must come out as the single byte 0xE9.
    wstring text(5000, u'x');
    text[4999] = u'\u00E9';
    EXPECT_TRUE(WriteTextToFile(WinPath(path), text));
    std::string expected(5000, 'x');
    expected[4999] = '\xE9';
    EXPECT_EQ(ReadFileBytes(path), expected);

    // Over a longer file exactly the new bytes remain.
    EXPECT_TRUE(WriteBytesToFile(WinPath(path), "abc", 3));
    EXPECT_EQ(ReadFileBytes(path), "abc");
    // No temporary sibling is left.
    std::size_t lEntries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Temp.Path())) {
        ++lEntries;
    }
    EXPECT_EQ(lEntries, 1u);
    // A file in a folder that does not exist cannot be written.
    EXPECT_FALSE(WriteBytesToFile(WinPath(TempPath("nofolder") / "w"), "abc", 3));
}

TEST_F(WholeFileTest, AFailedWriteKeepsTheOldFile) {
    // A read-only file cannot be replaced; its content stays.
    const fs::path path = TempPath("ro");
    WriteFileBytes(path, "old");
    // The mark comes after the old content is written, since the file can no longer be written
    // normally once it is read-only.
    quillora::testing::MakeReadOnly(path);
    EXPECT_FALSE(WriteBytesToFile(WinPath(path), "new", 3));
    EXPECT_EQ(ReadFileBytes(path), "old");
    std::size_t lEntries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Temp.Path())) {
        ++lEntries;
    }
    // The one entry is the old file: the failed attempt left no temporary sibling next to it.
    EXPECT_EQ(lEntries, 1u);
}

TEST_F(WholeFileTest, ReadWholeFileA) {
    // The value 99 is put back before the second failing call, so each 0 seen below was set by the
    // call just made.
    std::uint32_t lSize = 99;
    WriteFileBytes(TempPath("empty"), "");
    EXPECT_EQ(ReadWholeFileA(NarrowWinPath(TempPath("empty")), &lSize), nullptr);
    EXPECT_EQ(lSize, 0u);
    lSize = 99;
    EXPECT_EQ(ReadWholeFileA(NarrowWinPath(TempPath("missing")), &lSize), nullptr);
    EXPECT_EQ(lSize, 0u);
    WriteFileBytes(TempPath("data"), std::string("a\0b\r\n", 5));
    std::unique_ptr<char[]> buffer = ReadWholeFileA(NarrowWinPath(TempPath("data")), &lSize);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(lSize, 5u);
    // Six bytes are compared although the size is 5, so that the zero after the data is checked
    // too.
    EXPECT_EQ(std::memcmp(buffer.get(), "a\0b\r\n\0", 6), 0);
}

TEST_F(WholeFileTest, ReadFileTextAReadsInTextMode) {
    struct TextCase {
        std::string m_Content;
        int m_lLength;
        std::string m_Expected;
    };
    const TextCase cases[] = {
        {"abcdefghijkl", 10, "abcdefghi"},
        {"a\r\nb\r\n", 100, "a\nb\n"},
        {std::string("ab\0cd", 5), 100, "ab"},  // stops before a zero byte
        {"abc", 1, ""},
        {"", 10, ""},
    };
    for (const TextCase& c : cases) {
        WriteFileBytes(TempPath("t"), c.m_Content);
        char buffer[100];
        // Without a terminating zero from the helper, the string compared below would run on into
        // the "Z" characters.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_TRUE(ReadFileTextA(NarrowWinPath(TempPath("t")), buffer, c.m_lLength));
        EXPECT_EQ(std::string(buffer), c.m_Expected);
    }
    char buffer[4] = "xy";
    EXPECT_FALSE(ReadFileTextA(NarrowWinPath(TempPath("missing")), buffer, 4));
    // The file "t" still exists from the last row, so this call fails because of its length of 0
    // alone. Neither failing call may touch the buffer, not even to write a zero.
    EXPECT_FALSE(ReadFileTextA(NarrowWinPath(TempPath("t")), buffer, 0));
    EXPECT_EQ(std::string(buffer), "xy");
}

TEST_F(WholeFileTest, ReadFolderTextFilesTakesTheLastListedFirst) {
    const fs::path folder = TempPath("t");
    fs::create_directories(folder / "sub.txt");  // a folder that matches reads nothing
    WriteFileBytes(folder / "a.txt", "A");
    WriteFileBytes(folder / "b.txt", "B");
    WriteFileBytes(folder / "c.htm", "C");
    wstring text = u"start:";
    // The folder is passed with its final "\" because the helper joins the names straight to it.
    // "start:" shows that the texts are appended, and "c.htm" is left out by its suffix.
    ReadFolderTextFiles(u".txt", WinPath(folder) + u"\\", text);
    EXPECT_EQ(text, u"start:BA");
    // A missing folder adds nothing, and the text from the call before stays.
    ReadFolderTextFiles(u".txt", WinPath(TempPath("missing")) + u"\\", text);
    EXPECT_EQ(text, u"start:BA");
}

}  // namespace
