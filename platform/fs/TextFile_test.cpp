#include "platform/fs/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/DriveCTest.h"

namespace plat::fs {
namespace {

using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;
using TextFileTest = DriveCTest;

TEST_F(TextFileTest, ReadingTurnsCrLfIntoLfAndNothingElse) {
    struct Case {
        std::string m_OnDisk;
        std::string m_Read;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\n\r", "a\rb\n\r"},  // lone CR and bare LF stay
        {"\r\r\n", "\r\n"},
        {"caf\xE9\r\n\x81", "caf\xE9\n\x81"},  // code page bytes unchanged
        {"", ""},
    };
    for (const Case& c : cases) {
        WriteFileBytes(Host("t.txt"), c.m_OnDisk);
        Result<TextFile> file = TextFile::Open("C:\\T.TXT", TextMode::Read);
        ASSERT_TRUE(file) << file.Message();
        std::string text(64, '\0');
        text.resize(*file->Read(text.data(), text.size()));
        EXPECT_EQ(text, c.m_Read);
    }
}

TEST_F(TextFileTest, ACrLfPairSplitAcrossTheBufferIsStillOneLf) {
    // The buffer holds 65536 bytes: put the CR last in it and the LF first in the next fill.
    std::string onDisk(65535, 'x');
    onDisk += "\r\nend";
    WriteFileBytes(Host("big.txt"), onDisk);
    Result<TextFile> file = TextFile::Open("C:\\big.txt", TextMode::Read);
    ASSERT_TRUE(file);
    std::string line;
    ASSERT_TRUE(*file->ReadLine(line));
    EXPECT_EQ(line, std::string(65535, 'x'));
    ASSERT_TRUE(*file->ReadLine(line));
    EXPECT_EQ(line, "end");  // a last line without LF is a line
    EXPECT_FALSE(*file->ReadLine(line));
    EXPECT_EQ(*file->Get(), TextFile::kEndOfFile);
}

// Lines read whole are the text that Get reads, cut at each LF: a CR LF pair ends a line
// as one LF, also when the buffer's fill splits the pair or the line, and a lone CR stays.
TEST_F(TextFileTest, LinesAreTheTextThatGetReadsCutAtEachLf) {
    const std::string full(65536, 'x');
    const std::string almost(65535, 'x');
    const std::string onDisk[] = {
        "a\r\nb\r\n",
        "a\rb\n\r",
        "\r\r\n\n\r\n",
        "no end",
        "ends in CR\r",
        almost + "\r\nnext\r\n",
        almost + "\rY\r\n",
        almost + "\r",
        full + "\r\n" + full + "\n",
        "a\r\n" + almost + "\r\r\n\r\n" + full + full + "\r\nlast",
    };
    for (const std::string& text : onDisk) {
        SCOPED_TRACE(text.size());
        WriteFileBytes(Host("lines.txt"), text);
        Result<TextFile> byCharacter = TextFile::Open("C:\\LINES.TXT", TextMode::Read);
        ASSERT_TRUE(byCharacter) << byCharacter.Message();
        std::vector<std::string> expected(1);
        for (Result<int> next = byCharacter->Get(); *next != TextFile::kEndOfFile;
             next = byCharacter->Get()) {
            if (*next == '\n') {
                expected.emplace_back();
            } else {
                expected.back().push_back(static_cast<char>(*next));
            }
        }
        if (expected.back().empty()) {
            expected.pop_back();  // no line after the last LF
        }
        Result<TextFile> byLine = TextFile::Open("C:\\LINES.TXT", TextMode::Read);
        ASSERT_TRUE(byLine);
        std::vector<std::string> lines;
        std::string line;
        while (*byLine->ReadLine(line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(*byLine->Get(), TextFile::kEndOfFile);
    }
}

TEST_F(TextFileTest, WritingTurnsLfIntoCrLfAndAppendingKeepsTheFile) {
    {
        Result<TextFile> file = TextFile::Open("C:\\out.txt", TextMode::Write);
        ASSERT_TRUE(file) << file.Message();
        ASSERT_TRUE(file->Write("one\ntwo\r\n"));
        ASSERT_TRUE(file->Write(std::string(70000, 'z') + "\n"));  // more than one buffer
        ASSERT_TRUE(file->Close());
    }
    EXPECT_EQ(ReadFileBytes(Host("out.txt")),
              "one\r\ntwo\r\r\n" + std::string(70000, 'z') + "\r\n");
    {
        Result<TextFile> file = TextFile::Open("C:\\OUT.TXT", TextMode::Append);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write("three\n"));
    }  // the destructor writes the rest
    const std::string all = ReadFileBytes(Host("out.txt"));
    EXPECT_EQ(all.substr(all.size() - 10), "z\r\nthree\r\n");
}

TEST_F(TextFileTest, MisuseAndFailures) {
    EXPECT_EQ(TextFile::Open("C:\\none.txt", TextMode::Read).Code(), ErrorCode::NotFound);
    WriteFileBytes(Host("r.txt"), "r");
    Result<TextFile> reader = TextFile::Open("C:\\r.txt", TextMode::Read);
    ASSERT_TRUE(reader);
    EXPECT_THROW((void)reader->Write("x"), UsageError);
    Result<TextFile> full = TextFile::Open("Z:\\dev\\full", TextMode::Append);
    ASSERT_TRUE(full) << full.Message();
    ASSERT_TRUE(full->Write("held in the buffer\n"));
    EXPECT_EQ(full->Close().Code(), ErrorCode::DiskFull);
}

}  // namespace
}  // namespace plat::fs
