#include "foundation/files/KrdInputFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

namespace {

std::vector<std::string> AllLines(KrdInputFile& io_Input) {
    std::vector<std::string> lines;
    while (io_Input.ReadLine()) {
        lines.push_back(NarrowText(io_Input.GetLine()));
    }
    return lines;
}

std::vector<std::string> AllTokens(KrdInputFile& io_Input) {
    std::vector<std::string> tokens;
    wstring token;
    while (io_Input.NextToken(token)) {
        tokens.push_back(NarrowText(token));
    }
    EXPECT_EQ(token, u"");
    return tokens;
}

class InputFileTest : public quillora::testing::FileTest {};

TEST_F(InputFileTest, LinesFromFileAndFromText) {
    const std::string longLine(1200, 'q');
    struct Case {
        std::string m_Input;
        std::vector<std::string> m_Lines;
    };
    const Case cases[] = {
        {"a|b\n\nc\n", {"a|b", "c"}},
        {"x\r\ny", {"x", "y"}},
        {"x", {"x"}},
        {"\r\n\r\n1\r\n\r\n2\r\n", {"1", "2"}},
        {longLine + "\r\nnext\r\n", {longLine, "next"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Input.substr(0, 20));
        KrdInputFile fromText;
        ASSERT_TRUE(fromText.SetText(c.m_Input.c_str()));
        EXPECT_EQ(AllLines(fromText), c.m_Lines);
        EXPECT_FALSE(fromText.ReadLine());

        WriteFileBytes(TempPath("dump.txt"), c.m_Input);
        KrdInputFile fromFile;
        ASSERT_TRUE(fromFile.Open(WinPath(TempPath("dump.txt"))));
        EXPECT_EQ(AllLines(fromFile), c.m_Lines);
        EXPECT_FALSE(fromFile.ReadLine());
    }
}

TEST_F(InputFileTest, CarriageReturnsAwayFromALineEnd) {
    // From the file, text mode removes only the CR of a CR LF pair.
    WriteFileBytes(TempPath("cr.txt"), "a\rb\r\nc\r");
    KrdInputFile fromFile;
    ASSERT_TRUE(fromFile.Open(WinPath(TempPath("cr.txt"))));
    EXPECT_EQ(AllLines(fromFile), (std::vector<std::string>{"a\rb", "c\r"}));
    // From a text, a CR before the LF or at the very end goes; one inside a line stays, also
    // at the 511th byte of a long line.
    std::string longLine(1200, 'z');
    longLine[510] = '\r';
    const std::string text = "a\rb\r\n" + longLine + "\r\nc\r";
    KrdInputFile fromText;
    fromText.SetText(text.c_str());
    EXPECT_EQ(AllLines(fromText), (std::vector<std::string>{"a\rb", longLine, "c"}));
}

TEST_F(InputFileTest, OpenAnswersWhetherTheFileCanBeRead) {
    KrdInputFile input;
    // A failed Open says why, naming the file.
    EXPECT_FALSE(input.Open(WinPath(TempPath("missing.txt"))));
    EXPECT_FALSE(input.ReadLine());
    EXPECT_EQ(input.GetLastStatus().Code(), plat::ErrorCode::NotFound);
    EXPECT_NE(input.GetLastStatus().Message().find("missing.txt"), std::string::npos);
    // A folder exists but is no file to read.
    EXPECT_FALSE(input.Open(WinPath(m_Temp.Path())));
    EXPECT_EQ(input.GetLastStatus().Code(), plat::ErrorCode::IsFolder);
    EXPECT_NE(input.GetLastStatus().Message().find(m_Temp.Path().string()), std::string::npos);
    // The name is found in any letter case.
    WriteFileBytes(TempPath("Dump.TXT"), "row\n");
    ASSERT_TRUE(input.Open(WinPath(TempPath("dump.txt"))));
    EXPECT_TRUE(input.GetLastStatus().IsOk());
    EXPECT_TRUE(input.ReadLine());
    input.Close();
    EXPECT_FALSE(input.ReadLine());
    // A file wins over a text given as well.
    ASSERT_TRUE(input.Open(WinPath(TempPath("Dump.TXT"))));
    input.SetText("text\n");
    EXPECT_EQ(AllLines(input), std::vector<std::string>{"row"});
}

TEST(InputFileTokens, TokensOfALine) {
    struct Case {
        std::string m_Line;
        std::string m_Delimiter;
        std::vector<std::string> m_Tokens;
    };
    const Case cases[] = {
        {"a|b", "|", {"a", "b"}}, {"a||b", "|", {"a", "", "b"}}, {"a|", "|", {"a"}},
        {"a|   ", "|", {"a"}},    {"a|  b", "|", {"a", "b"}},    {" a |b", "|", {"a", "b"}},
        {"a\tb", "|", {"a\tb"}},  {"1\t2", "\t", {"1", "2"}},    {"1\t\t2\t", "\t", {"1", "", "2"}},
        {"|x", "|", {"", "x"}},   {"  |  ", "|", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Line);
        KrdInputFile input;
        ASSERT_TRUE(input.SetDelimiter(WidenText(c.m_Delimiter)));
        input.SetText(c.m_Line.c_str());
        ASSERT_TRUE(input.ReadLine());
        EXPECT_EQ(AllTokens(input), c.m_Tokens);
    }
}

TEST(InputFileTokens, PeekReadTokensAndRestOfLine) {
    KrdInputFile input;
    wstring token;
    // No line read yet.
    EXPECT_FALSE(input.NextToken(token));
    input.SetText("a|b|c\na|b c |\nx|y\n");

    ASSERT_TRUE(input.ReadLine());
    EXPECT_TRUE(input.PeekToken(token));
    EXPECT_EQ(token, u"a");
    EXPECT_TRUE(input.NextToken(token));
    EXPECT_EQ(token, u"a");
    input.SetText("a|b|c\na|b c |\nx|y\n");
    ASSERT_TRUE(input.ReadLine());
    wstring joined;
    EXPECT_TRUE(input.ReadTokens(3, joined));
    EXPECT_EQ(joined, u"a| b| c");

    ASSERT_TRUE(input.ReadLine());
    EXPECT_TRUE(input.NextToken(token));
    wstring rest;
    EXPECT_TRUE(input.RestOfLine(rest));
    EXPECT_EQ(rest, u"b c |");
    EXPECT_TRUE(input.RestOfLine(rest));
    EXPECT_EQ(rest, u"");
    EXPECT_FALSE(input.NextToken(token));

    // Missing tokens are added empty.
    ASSERT_TRUE(input.ReadLine());
    EXPECT_TRUE(input.ReadTokens(4, joined));
    EXPECT_EQ(joined, u"x| y| | ");
}

// With the tab option, a tab and the delimiter both split; each form of a line, and the two
// mixed, give the same tokens. Without it a tab stays inside the token.
TEST(InputFileTokens, TabAlsoSplitsWhenAsked) {
    struct Case {
        std::string m_Line;
        std::vector<std::string> m_Tokens;
    };
    const Case cases[] = {
        {"Name|text|A value", {"Name", "text", "A value"}},
        {"Name\ttext\tA value", {"Name", "text", "A value"}},
        {"Name\ttext|A value", {"Name", "text", "A value"}},
        {"Name\t\tvalue", {"Name", "", "value"}},
        {"Name|\tvalue", {"Name", "", "value"}},
        {"Name\t", {"Name"}},
        {"Name \t kind", {"Name", "kind"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Line);
        KrdInputFile input;
        input.SetTabAlsoSplits(true);
        input.SetText(c.m_Line.c_str());
        ASSERT_TRUE(input.ReadLine());
        EXPECT_EQ(AllTokens(input), c.m_Tokens);
    }
    KrdInputFile plain;
    plain.SetText("Name\ttext|A value");
    ASSERT_TRUE(plain.ReadLine());
    EXPECT_EQ(AllTokens(plain), (std::vector<std::string>{"Name\ttext", "A value"}));
}

TEST(InputFileTokens, DelimiterMustBeOneCharacter) {
    KrdInputFile input;
    EXPECT_FALSE(input.SetDelimiter(u""));
    EXPECT_FALSE(input.SetDelimiter(u"||"));
    input.SetText("a|b;c");
    ASSERT_TRUE(input.ReadLine());
    EXPECT_EQ(AllTokens(input), (std::vector<std::string>{"a", "b;c"}));
}

}  // namespace
