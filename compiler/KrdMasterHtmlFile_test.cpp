#include "compiler/KrdMasterHtmlFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

class MasterHtmlFileTest : public quillora::testing::FileTest {
protected:
    void SetUp() override { std::filesystem::create_directories(TempPath("book")); }
    void Write(const std::string& in_Name, const std::string& in_Bytes) {
        WriteFileBytes(TempPath("book") / in_Name, in_Bytes);
    }
    wstring Folder() const { return WinPath(TempPath("book")); }

    static std::string Article(KrdMasterHtmlFile& io_List) {
        wstring text;
        io_List.ReadArticleText(text);
        return NarrowText(text);
    }
};

TEST_F(MasterHtmlFileTest, ArticlesComeInTreeOrderAcrossFiles) {
    Write("FileList.txt", "  one.htm \r\n\r\ntwo\r\n");
    Write("one.htm",
          "<!Article=5>\r\n<!Keywords=a>\r\n\r\n<p>Fifth</p>\r\n"
          "<h1>before</h1><!Article=7>\r\n<p>Seventh, " +
              std::string(2000, 's') + "</p>\r\n");
    Write("two.htm", "<!Article=9>\nNinth\n<!Article=10>");
    KrdMasterHtmlFile list;
    EXPECT_TRUE(list.IsNoFileOpen());
    EXPECT_FALSE(list.IsArticleNumber(0));
    ASSERT_TRUE(list.Load(Folder()));
    EXPECT_TRUE(list.IsNoFileOpen());

    // The caller's walk over the items 5, 7, 9 and 10 as the tree table walks them.
    struct Item {
        std::uint32_t m_lId;
        bool m_bOpensFile;
        std::string m_Text;  // golden text: lines with CR LF, empty lines skipped
    };
    const Item items[] = {
        {5, true, "<!Keywords=a>\r\n<p>Fifth</p>\r\n"},
        // A marker anywhere on the line; the number is read from position 10 on.
        {7, false, "<p>Seventh, " + std::string(2000, 's') + "</p>\r\n"},
        {9, true, "Ninth\r\n"},
        // A marker on the file's last line: an empty text, and the file's end.
        {10, false, ""},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.m_lId);
        EXPECT_EQ(list.IsNoFileOpen(), item.m_bOpensFile);
        if (list.IsNoFileOpen()) {
            ASSERT_TRUE(list.OpenNextFile());
        }
        EXPECT_TRUE(list.IsMarkerLine());
        if (item.m_lId == 7) {
            // "<h1>before</h1><!Article=7>": position 10 holds no number.
            EXPECT_EQ(list.GetArticleNumber(), 0u);
            EXPECT_FALSE(list.IsArticleNumber(7));
        } else {
            EXPECT_TRUE(list.IsArticleNumber(item.m_lId));
        }
        EXPECT_EQ(Article(list), item.m_Text);
    }
    EXPECT_TRUE(list.IsNoFileOpen());
    EXPECT_FALSE(list.OpenNextFile());  // the list is exhausted
    EXPECT_EQ(Article(list), "");
}

TEST_F(MasterHtmlFileTest, MarkerLinesAndTheirNumbers) {
    struct Case {
        const char* m_pFirstLine;
        bool m_bMarker;
        std::uint32_t m_lNumber;
    };
    const Case cases[] = {
        {"<!Article=12>", true, 12},
        {"<!Article=4294967295>", true, 4294967295u},
        {"<!Article=12", true, 12},  // no ">": to the line's end
        {"<!Article=12> x > y", true, 12},
        {"  <!Article=12>", true, 0},  // leading blanks: position 10 is no number
        {"<!ARTICLE=12>", false, 12},  // not the marker as written, same position
        {"<!Article= 12 >", true, 0},
        {"<!Article=x>", true, 0},
        {"0123456789000000003 head", false, 0},
        {"head line 77", false, 77},  // no marker: the number of its position 10
        {"ab>defghij42", false, 42},  // its ">" before position 10: to the end
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pFirstLine);
        Write("a.htm", std::string(test.m_pFirstLine) + "\r\ntext\r\n");
        KrdMasterHtmlFile list;
        list.SetFolder(Folder());
        ASSERT_TRUE(list.OpenFile(u"a.htm"));
        EXPECT_FALSE(list.IsNoFileOpen());
        EXPECT_EQ(list.IsMarkerLine(), test.m_bMarker);
        EXPECT_EQ(list.GetArticleNumber(), test.m_lNumber);
        EXPECT_TRUE(list.IsArticleNumber(test.m_lNumber));
    }
    // Another marker text.
    Write("b.htm", "<!Topic=3>\r\none\r\n<!Article=4>\r\n<!Topic=5>\r\n");
    KrdMasterHtmlFile list;
    list.SetFolder(Folder());
    list.SetMarker(u"<!Topic=");
    ASSERT_TRUE(list.OpenFile(u"b"));  // without extension: b.htm
    EXPECT_TRUE(list.IsMarkerLine());
    EXPECT_EQ(Article(list), "one\r\n<!Article=4>\r\n");
}

TEST_F(MasterHtmlFileTest, MissingListAndFilesThatCannotBeOpened) {
    KrdMasterHtmlFile list;
    EXPECT_FALSE(list.Load(Folder()));
    EXPECT_FALSE(list.OpenNextFile());

    Write("FileList.txt", "missing.htm\nempty.htm\nnone.htm\n");
    Write("empty.htm", "\r\n\r\n");
    Write("none.htm", "no marker at all\n");
    ASSERT_TRUE(list.Load(Folder()));
    // The earlier failed advance moved past the first name: the index is not reset by Load.
    ASSERT_TRUE(list.OpenNextFile());  // empty.htm: opens, and holds no line
    EXPECT_TRUE(list.IsNoFileOpen());
    EXPECT_FALSE(list.IsArticleNumber(0));
    // A first line that is no marker gives the walk that line's number, so the item fails.
    ASSERT_TRUE(list.OpenNextFile());
    EXPECT_FALSE(list.IsMarkerLine());
    EXPECT_FALSE(list.IsArticleNumber(1));
    EXPECT_FALSE(list.OpenNextFile());

    // A second list appends to the first.
    KrdMasterHtmlFile twice;
    ASSERT_TRUE(twice.Load(Folder()));
    ASSERT_TRUE(twice.Load(Folder()));
    const bool opens[] = {false, true, true, false, true, true};
    for (bool bOpens : opens) {
        EXPECT_EQ(twice.OpenNextFile(), bOpens);
    }
    EXPECT_FALSE(twice.OpenNextFile());
}

TEST_F(MasterHtmlFileTest, ListedNamesThatLeaveTheFolderAreNeverOpened) {
    // A real article file beside the book's folder, reachable through "..".
    WriteFileBytes(TempPath("outside.htm"), "<!Article=1>\nsecret\n");
    const std::string outside = TempPath("outside.htm").string();
    std::string windowsOutside = "Z:";
    for (char c : outside) {
        windowsOutside.push_back(c == '/' ? '\\' : c);
    }
    Write("FileList.txt", "..\\outside.htm\n" + windowsOutside + "\nsub/../../outside.htm\n");
    KrdMasterHtmlFile list;
    ASSERT_TRUE(list.Load(Folder()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list.OpenNextFile()) << i;
        EXPECT_TRUE(list.IsNoFileOpen());
    }
}

}  // namespace
