// What a tree build says about what it could not write or read: a value its viewdata table
// refuses fails the build with that table named, and an HTML medium of 0 bytes is reported
// with its path instead of becoming an empty article in silence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/KrdQLBookContent.h"
#include "storage/KrdCompiler.h"
#include "storage/tables/KrdQlTreeTable.h"
#include "storage/tables/TreeTableTestSupport.h"

namespace {

using krd::testing::BuildMessage;
using krd::testing::ItemMessage;
using krd::testing::TreeBuildTest;
using quillora::testing::WriteFileBytes;

const std::string kFirstLine = "0|1|mc|text|internet|html|x|na|na||||0|0|english|1|Root";

class TreeTableWritesTest : public TreeBuildTest {
protected:
    void WriteTree(const std::vector<std::string>& in_Lines) {
        std::string text;
        for (const std::string& line : in_Lines) {
            text += line + "\r\n";
        }
        WriteFileBytes(TempPath("src") / "Tree.txt", text);
    }

    bool Build(KrdQlTreeTable& io_Tree) {
        m_Content.SetSourceFolder(SourceFolder());
        io_Tree.SetBookContent(&m_Content);
        return io_Tree.Build(SourceFolder(), TargetFolder());
    }

    KrdQLBookContent m_Content;
};

TEST_F(TreeTableWritesTest, AnEmptyHtmlMediumIsReportedWithItsPath) {
    WriteFileBytes(TempPath("src") / "empty.htm", "");
    WriteFileBytes(TempPath("src") / "page.htm", "<p>Words</p>");
    WriteTree({kFirstLine, "1|2|mc|text|book|html|empty.htm|na|na||||0|0|english|1|Empty",
               "1|3|mc|text|book|html|page.htm|na|na||||0|0|english|1|Full"});
    KrdQlTreeTable tree;
    CreateTables(tree);
    ASSERT_TRUE(Build(tree)) << tree.GetLastFailure().Message();
    const std::string path = NarrowText(SourceFolder()) + "\\empty.htm";
    EXPECT_EQ(
        m_Messages,
        (std::vector<BuildMessage>{ItemMessage(KrdCompiler::kEmptyHtmlMediumMessage, 2, 2, path)}));
    // The item stays in the tree, with no text; the next one has its own.
    const auto viewdata = ViewdataRecords();
    ASSERT_EQ(viewdata.size(), 3u);
    EXPECT_EQ(viewdata.at(2).m_Viewdata, "");
    EXPECT_EQ(viewdata.at(3).m_Viewdata, "<p>Words</p>");
}

TEST_F(TreeTableWritesTest, AValueTheViewdataTableRefusesFailsTheBuildNamingTheTable) {
    WriteTree({kFirstLine, "1|2|mc|text|internet|html|x|na|na||||0|0|english|1|Second"});
    KrdQlTreeTable tree;
    tree.Attach(TargetFolder() + u"\\tree", 1, nullptr);
    ASSERT_TRUE(tree.CreateTable());
    // A viewdata table without the CAPTION field: every item's caption is refused.
    {
        KrdTableCodebase viewdata;
        for (const char* pField : {"ID", "VIEWDATA", "HOTSPOT", "VIEWDATA2"}) {
            EXPECT_EQ(0, viewdata.AddField(pField, pField[0] == 'I' ? 'C' : 'M',
                                           pField[0] == 'I' ? 4 : 10, 0));
        }
        for (const char* pField : {"FORMAT", "LOCATION", "FORMAT2", "LOCATION2"}) {
            EXPECT_EQ(0, viewdata.AddField(pField, 'C', 1, 0));
        }
        EXPECT_EQ(0, viewdata.AddTag("ID", "ID", nullptr, false, false, false));
        ASSERT_EQ(0, viewdata.Open(TargetFolder() + u"\\viewdata", 1, 0, 0, 0));
        ASSERT_EQ(0, viewdata.Close());
    }
    EXPECT_FALSE(Build(tree));
    const plat::Status& failure = tree.GetLastFailure();
    EXPECT_FALSE(failure.IsOk());
    EXPECT_NE(failure.Message().find("viewdata"), std::string::npos) << failure.Message();
}

}  // namespace
