#include "compiler/KrdMasterHtmlFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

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

TEST_F(MasterHtmlFileTest, ArticlesComeInListOrderAcrossFiles) {
    Write("FileList.txt", "  one.htm \r\n\r\ntwo.htm\r\n");
    Write("one.htm",
          "head line\r\n<!Article=1>\r\n<!Keywords=a>\r\n<!>\r\n<p>First</p>\r\n\r\n"
          "<!ARTICLE= 2 >\r\nSecond\r\n");
    Write("two.htm", "<!article=3>\nThird\n");
    KrdMasterHtmlFile list;
    EXPECT_TRUE(list.IsNoFileOpen());
    EXPECT_FALSE(list.IsArticleNumber(1));
    ASSERT_TRUE(list.Load(Folder()));
    EXPECT_TRUE(list.IsNoFileOpen());

    ASSERT_TRUE(list.OpenNextFile());
    EXPECT_FALSE(list.IsNoFileOpen());
    EXPECT_TRUE(list.IsArticleNumber(1));
    EXPECT_FALSE(list.IsArticleNumber(2));
    // The lines up to the next marker, empty ones too, each with CR LF.
    EXPECT_EQ(Article(list), "<!Keywords=a>\r\n<!>\r\n<p>First</p>\r\n\r\n");
    EXPECT_TRUE(list.IsArticleNumber(2));
    EXPECT_EQ(Article(list), "Second\r\n");
    EXPECT_TRUE(list.IsNoFileOpen());  // read to its end
    EXPECT_FALSE(list.IsArticleNumber(2));

    ASSERT_TRUE(list.OpenNextFile());
    EXPECT_TRUE(list.IsArticleNumber(3));
    EXPECT_EQ(Article(list), "Third\r\n");
    EXPECT_FALSE(list.OpenNextFile());  // the list is exhausted
    EXPECT_EQ(Article(list), "");
}

TEST_F(MasterHtmlFileTest, MissingListAndFilesThatCannotBeOpened) {
    KrdMasterHtmlFile list;
    EXPECT_FALSE(list.Load(Folder()));
    EXPECT_FALSE(list.OpenNextFile());

    Write("FileList.txt", "missing.htm\nempty.htm\n");
    Write("empty.htm", "no marker at all\n");
    ASSERT_TRUE(list.Load(Folder()));
    EXPECT_FALSE(list.OpenNextFile());  // missing: the list moves past it
    ASSERT_TRUE(list.OpenNextFile());   // a file without any article opens and ends at once
    EXPECT_TRUE(list.IsNoFileOpen());
    EXPECT_FALSE(list.IsArticleNumber(0));
    EXPECT_FALSE(list.OpenNextFile());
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
