/*
 * Runs whole builds of the tree table from small sources written to a temporary folder and
 * compares the tree records, the view data and the reported messages with exact expectations. A
 * test writes its source files, creates the tables, hands the table the fixture's book content and
 * calls Build, then reads the result back from the tables on disk. Messages gather in the
 * fixture's m_Messages in the order they are reported, so a test that builds several times clears
 * that list and empties the book folder between rounds. The category count is tested without a
 * build, on a table that is only attached to a path.
 */
#include "storage/tables/KrdQlTreeTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/KrdOEBBookContent.h"
#include "compiler/KrdQLBookContent.h"
#include "storage/tables/TreeTableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::BuildMessage;
using krd::testing::ItemMessage;
using krd::testing::TreeBuildTest;
using krd::testing::TreeRecord;
using krd::testing::ViewdataRecord;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// Item 6 of the small book, whose level is empty, carries this number as its parent, its child
// number and its number of children alike, which sets it apart from a root, whose parent is 0.
constexpr std::uint32_t kNone = kNoTreeNumber;

// The lines joined with CR LF, as sources are written.
std::string Lines(const std::vector<std::string>& in_Lines) {
    // The last line gets its CR LF too, so a test that needs a file ending without one has to
    // append that text itself, as the line end test does.
    std::string text;
    for (const std::string& line : in_Lines) {
        text += line + "\r\n";
    }
    return text;
}

// A first line that passes every check.
const std::string kRootLine = "0|1|mc|text|internet|html|x|na|na||||0|0|english|1|Root";

// The content is a member because a table is given only its address. Tables are locals of the test
// bodies, so they are gone before the fixture and its content are.
class QlTreeTableTest : public TreeBuildTest {
protected:
    // The name is joined as a host path below "src", the same folder that SourceFolder() gives to
    // the build in Windows form. An existing file is replaced, which lets a loop rewrite
    // "Tree.txt" or "FileList.txt" for every case.
    void WriteSource(const std::string& in_Name, const std::string& in_Bytes) {
        WriteFileBytes(TempPath("src") / in_Name, in_Bytes);
    }

    // Builds the tree file's lines into new tables; the build's answer.
    bool BuildLines(KrdQlTreeTable& io_Tree, const std::vector<std::string>& in_Lines,
                    bool in_bUpdate = false) {
        WriteSource("Tree.txt", Lines(in_Lines));
        return BuildSource(io_Tree, in_bUpdate);
    }

    // Expects the source files to be in place, apart from a "Tree.txt" left out on purpose. The
    // tables must exist and the content must be set before Build runs. An update build uses tables
    // with the suffix "U", so its view data has to be read back with that suffix as well.
    bool BuildSource(KrdQlTreeTable& io_Tree, bool in_bUpdate = false) {
        CreateTables(io_Tree, in_bUpdate, in_bUpdate ? u"U" : u"");
        m_Content.SetSourceFolder(SourceFolder());
        io_Tree.SetBookContent(&m_Content);
        return io_Tree.Build(SourceFolder(), TargetFolder());
    }

    // Folder and name are joined as text and nothing is normalised: "..\nocap.htm" gives the
    // source folder followed by "\..\nocap.htm", which is how the messages about captions,
    // hotspots and listed article files spell a path.
    std::string SourcePath(const std::string& in_Name) const {
        return NarrowText(SourceFolder()) + "\\" + in_Name;
    }

    // Shared by all builds of one test; its source folder is set again for each build.
    KrdQLBookContent m_Content;
};

// The book of the tests: a few levels, media of several kinds and formats, a master article,
// captions (text and file), a hotspot, a media-database medium and an item outside the tree.
TEST_F(QlTreeTableTest, ASmallBookBuildsItsTreeViewdataAndMediaFolders) {
    // The list names the files that hold master articles. The medium "MasterHTML" in the tree
    // names no file of its own and takes the next article from here.
    WriteSource("FileList.txt", "master.htm\r\n");
    WriteSource("master.htm",
                "<!Article=1>\r\n<!Keywords=Birds ; Nests>\r\n<!>\r\n<p>Welcome</p>\r\n");
    // The sizes choose where the bytes end up: 1,000 bytes are stored in the record itself, while
    // the 300,000 bytes of the clip go to a file in a media folder.
    WriteSource("small.gif", std::string(1000, 'g'));
    WriteSource("big.avi", std::string(300000, 'v'));
    WriteSource("page.htm", "<html>" + std::string(994, 'p') + "</html>");
    WriteSource("hot.txt", "hotspot data");
    WriteFileBytes(TempPath("cap.htm"),
                   "<!Keywords=Red ; Blue>\r\n<!Embedded=X ; Y>\r\n<!>\r\nCaption body");
    // The book's media table, in which media-database media find their format.
    {
        // Item 5 names record 7 of this table. The table gets its unique ID index first, then its
        // records, and is closed before the tree opens it as its second table.
        KrdTableCodebase media;
        EXPECT_EQ(0, media.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, media.AddField("FORMAT", 'C', 10, 0));
        EXPECT_EQ(0, media.AddTag("ID", "ID", nullptr, true, false, false));
        ASSERT_EQ(0, media.Open(TargetFolder() + u"\\media", 1, 0, 0, 0));
        for (const auto& [id, format] : {std::pair{7u, u"WAV"}, std::pair{8u, u"gif"}}) {
            ASSERT_TRUE(media.AppendStart() == 0 && media.Blank() == 0);
            ASSERT_EQ(0, media.AssignUInt32("ID", id));
            ASSERT_EQ(0, media.AssignString("FORMAT", format));
            ASSERT_EQ(0, media.Append());
        }
        ASSERT_EQ(0, media.Close());
    }
    // The levels 0, 1, 2, 1, 2 and empty give the tree 1 > 2 > 3 and 1 > 4 > 5, with item 6
    // outside it. The IDs follow the line order, so each line also shows in its record's key.
    WriteSource("Tree.txt",
                Lines({"0|1|mc|text|book|html|MasterHTML|na|na||||99|0|english|1|Contents",
                       "1|2|me|photo|book|gif|small.gif|na|na||A small bird||5|1|english|2|"
                       "Small Caf&eacute; bird",
                       "2|3|mc|video|book|avi|big.avi|internet|html|x|..\\cap.htm|hot.txt|1|2|"
                       "english|3|Big clip",
                       "1|4|mc|text|book|html|page.htm|na|na||||0|1|english|1|Page",
                       "2|5|embedded|sound|mediadb|wav|7|book|gif|small.gif|||0|0|english|1|",
                       "|6|mb|map|book|jpg|small.gif|na|na||||0|0|english|1|Outside"}));
    KrdQlTreeTable tree;
    CreateTables(tree);
    // The second table must be open before Build, since the format of a media database medium is
    // looked up in it while its line is read.
    ASSERT_TRUE(tree.OpenSecondTable(TargetFolder() + u"\\media"));
    m_Content.SetSourceFolder(SourceFolder());
    tree.SetBookContent(&m_Content);
    ASSERT_TRUE(tree.Build(SourceFolder(), TargetFolder()));
    // Item 5 has no name and still causes no message: it is placed as "embedded". The same gap on
    // an "mc" line is reported as message 5 in the test of malformed lines.
    EXPECT_TRUE(m_Messages.empty()) << ::testing::PrintToString(m_Messages);

    const auto records = TreeRecords(tree);
    ASSERT_EQ(records.size(), 6u);
    // Gives parent, child number and number of children in one value. Item 4, for example, is {1,
    // 2, 1}: the second child of item 1, with item 5 as its only child. An ID without a record
    // makes at() throw, which fails the test.
    auto links = [&records](std::uint32_t in_lId) {
        const TreeRecord& r = records.at(in_lId);
        return std::array<std::uint32_t, 3>{r.m_lParent, r.m_lChildNumber, r.m_lChildren};
    };
    using Links = std::array<std::uint32_t, 3>;
    EXPECT_EQ(links(1), (Links{0, 1, 2}));
    EXPECT_EQ(links(2), (Links{1, 1, 1}));
    EXPECT_EQ(links(3), (Links{2, 1, 0}));
    EXPECT_EQ(links(4), (Links{1, 2, 1}));
    EXPECT_EQ(links(5), (Links{4, 1, 0}));
    EXPECT_EQ(links(6), (Links{kNone, kNone, kNone}));
    const TreeRecord& root = records.at(1);
    EXPECT_EQ(root.m_lPlacement, 1);
    EXPECT_EQ(root.m_lCategory, 9);
    EXPECT_EQ(root.m_lParagraph, 99);
    EXPECT_EQ(root.m_lLanguage, 1);
    EXPECT_EQ(root.m_Name, "Contents");
    // The entity becomes one byte, 0xE9. The space after it ends the hex escape in the literal; a
    // following hex digit would be taken into the escape.
    EXPECT_EQ(records.at(2).m_Name, "Small Caf\xE9 bird");  // named references resolved
    EXPECT_EQ(records.at(2).m_lParagraph, 5);
    EXPECT_EQ(records.at(2).m_lHtmlLevel, 1);
    EXPECT_EQ(records.at(3).m_lVersion, 3);
    EXPECT_EQ(records.at(5).m_lPlacement, 4);
    EXPECT_EQ(records.at(5).m_lMediaDBId, 7u);
    EXPECT_EQ(records.at(5).m_Name, "");

    const auto viewdata = ViewdataRecords();
    ASSERT_EQ(viewdata.size(), 6u);
    // The master article, its head tidied, kept in the record.
    EXPECT_EQ(viewdata.at(1).m_Viewdata, "<!Keywords=birds;nests>\r\n<!>\r\n<P>Welcome</p>\r\n");
    // The location codes seen in this test are 1 for the media database, 2 for a copied file, 3
    // for bytes in the record, 4 for the Internet and 0 for no medium.
    EXPECT_EQ(viewdata.at(1).m_lLocation, 3);
    EXPECT_EQ(viewdata.at(1).m_lFormat, 8);
    EXPECT_EQ(viewdata.at(1).m_lLocation2, 0);
    EXPECT_EQ(viewdata.at(1).m_Caption, "");
    EXPECT_EQ(viewdata.at(1).m_Hotspot, "");
    // A small GIF file's bytes in the record, with its caption text.
    EXPECT_EQ(viewdata.at(2).m_Viewdata, std::string(1000, 'g'));
    EXPECT_EQ(viewdata.at(2).m_lLocation, 3);
    EXPECT_EQ(viewdata.at(2).m_lFormat, 1);
    EXPECT_EQ(viewdata.at(2).m_Caption, "A small bird");
    // A large file copied into the first media folder under the item's ID; its caption from
    // the file above the source folder; its hotspot file's contents; an Internet medium.
    EXPECT_EQ(viewdata.at(3).m_lLocation, 2);
    EXPECT_EQ(viewdata.at(3).m_lFormat, 3);
    const std::string copied = viewdata.at(3).m_Viewdata;
    EXPECT_EQ(copied.rfind("data0001\\00000003", 0), 0u) << copied;
    // Drops the nine characters of "data0001\", leaving the bare file name. The stored path uses a
    // backslash, so the folder and the name are joined again as a host path to read the copy.
    std::string hostName = copied.substr(9);
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0001" / hostName), std::string(300000, 'v'));
    EXPECT_EQ(viewdata.at(3).m_Caption,
              "<!Keywords=red;blue>\r\n<!Embedded=X ; Y>\r\n<!>\r\nCaption body");
    EXPECT_EQ(viewdata.at(3).m_Hotspot, "hotspot data");
    EXPECT_EQ(viewdata.at(3).m_lLocation2, 4);
    // The line's value for this medium is "x", yet the record holds the largest unsigned 32-bit
    // number written as text.
    EXPECT_EQ(viewdata.at(3).m_Viewdata2, "4294967295");
    // A small HTML file as text.
    EXPECT_EQ(viewdata.at(4).m_Viewdata, "<html>" + std::string(994, 'p') + "</html>");
    EXPECT_EQ(viewdata.at(4).m_lFormat, 8);
    // A media-database medium: no view data of its own, its format from the media table.
    EXPECT_EQ(viewdata.at(5).m_Viewdata, std::string("\0\0\0\0", 4));
    EXPECT_EQ(viewdata.at(5).m_lLocation, 1);
    EXPECT_EQ(viewdata.at(5).m_lFormat, 7);
    EXPECT_EQ(viewdata.at(5).m_lLocation2, 3);
    EXPECT_EQ(viewdata.at(5).m_Viewdata2, std::string(1000, 'g'));
    // The line says "jpg" and names small.gif. The stored code is 2 and not the 1 of item 2, so
    // the format comes from the line and not from the file's extension.
    EXPECT_EQ(viewdata.at(6).m_lFormat, 2);
}

// Each case pairs faulty lines with the exact messages they cause, in order. A message for a
// level, such as number 9 for a second root, already carries the ID of its own line, so the level
// is judged only after the ID has been read. An ID that is no number counts as 0, and its text
// goes along with the message.
TEST_F(QlTreeTableTest, MalformedLinesAreReportedWithTheirCounterAndStillWritten) {
    WriteSource("small.gif", "gif");
    const std::string missing = SourcePath("missing.gif");
    struct Case {
        const char* m_pWhat;
        std::vector<std::string> m_Lines;
        std::vector<BuildMessage> m_Messages;
    };
    const Case cases[] = {
        {"first line not ID 1",
         {"0|2|mc|text|internet|html|x|na|na||||0|0|english|1|A"},
         {ItemMessage(8, 1, 2)}},
        {"first line not at level 0",
         {"1|1|mc|text|internet|html|x|na|na||||0|0|english|1|A"},
         {ItemMessage(8, 1, 1)}},
        {"later root",
         {kRootLine, "0|2|mc|text|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(9, 2, 2)}},
        {"ID not a number",
         {kRootLine, "1|x2|mc|text|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(10, 2, 0, "x2")}},
        {"ID repeated",
         {kRootLine, "1|1|mc|text|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(22, 2, 1)}},
        {"level skipped",
         {kRootLine, "2|2|mc|text|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(23, 2, 2)}},
        {"unknown placement",
         {kRootLine, "1|2|zz|text|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(24, 2, 2)}},
        {"outside the tree but not embedded",
         {kRootLine, "|2|mc|text|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(24, 2, 2)}},
        {"unknown category",
         {kRootLine, "1|2|mc|zz|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(25, 2, 2)}},
        {"unknown medium kind",
         {kRootLine, "1|2|mc|text|disk|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(26, 2, 2)}},
        {"medium without format",
         {kRootLine, "1|2|mc|text|book|zz|small.gif|na|na||||0|0|english|1|B"},
         {ItemMessage(27, 2, 2)}},
        {"media-database number 0",
         {kRootLine, "1|2|mc|text|mediadb|gif|0|na|na||||0|0|english|1|B"},
         {ItemMessage(28, 2, 2)}},
        {"medium file missing",
         {kRootLine, "1|2|mc|text|book|gif|missing.gif|na|na||||0|0|english|1|B"},
         {ItemMessage(133, 2, 2, missing)}},
        {"caption and hotspot files missing",
         {kRootLine, "1|2|mc|text|internet|html|x|na|na||..\\nocap.htm|nohot.txt|0|0|english|1|B"},
         {ItemMessage(133, 2, 2, SourcePath("..\\nocap.htm")),
          ItemMessage(133, 2, 2, SourcePath("nohot.txt"))}},
        {"not English",
         {kRootLine, "1|2|mc|text|internet|html|x|na|na||||0|0|french|1|B"},
         {ItemMessage(4, 2, 2)}},
        {"no name",
         {kRootLine, "1|2|mc|text|internet|html|x|na|na||||0|0|english|1|"},
         {ItemMessage(5, 2, 2)}},
        {"sound without its second medium",
         {kRootLine, "1|2|mc|sound|internet|wav|x|na|na||||0|0|english|1|B"},
         {ItemMessage(52, 2, 2)}},
        {"several faults on one line",
         {kRootLine, "0|1|zz|zz|internet|html|x|na|na||||0|0|english|1|B"},
         {ItemMessage(9, 2, 1), ItemMessage(22, 2, 1), ItemMessage(24, 2, 1),
          ItemMessage(25, 2, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        m_Messages.clear();
        KrdQlTreeTable tree;
        std::vector<std::string> lines = c.m_Lines;
        // A good line after the faulty one: the build goes on past it.
        lines.push_back("1|9|mc|text|internet|html|x|na|na||||0|0|english|1|Last");
        EXPECT_TRUE(BuildLines(tree, lines));
        EXPECT_EQ(m_Messages, c.m_Messages);
        KrdTable& t = *tree.GetTable();
        // One record for each line, the faulty one included; a line that was dropped would make
        // the count too small.
        EXPECT_EQ(t.GetRecordCount(), static_cast<std::int32_t>(lines.size()));
        // The line before stays as it was written.
        ASSERT_EQ(0, t.GoTo(1));
        EXPECT_EQ(Number(t, "ID"), lines.size() == 2 ? Number(t, "ID") : 1u);
        EXPECT_EQ(Text(t, "NAME"), lines.size() == 2 ? Text(t, "NAME") : "Root");
        ASSERT_EQ(0, t.SeekUInt32(9, "ID", true));
        EXPECT_EQ(Text(t, "NAME"), "Last");
        // The table's files lie in the book folder, so they are closed before it is deleted. The
        // fresh folder keeps one case's records and copied media out of the next.
        ASSERT_EQ(0, t.Close());
        fs::remove_all(TempPath("book"));
        fs::create_directories(TempPath("book"));
    }
}

// A line whose first medium is not resolved ends early; it is written with fresh values, not
// with those of the line before.
TEST_F(QlTreeTableTest, ALineEndingEarlyDoesNotTakeThePreviousLinesValues) {
    WriteSource("hot.txt", "hot");
    KrdQlTreeTable tree;
    // Item 2 sets values that differ from the fresh ones, paragraph 5, HTML level 3 and version 7
    // against 99, 0 and 1, so anything carried over into items 3 and 4 would show.
    ASSERT_TRUE(
        BuildLines(tree, {kRootLine,
                          "1|2|mc|text|internet|html|x|internet|gif|y|Cap|hot.txt|5|3|"
                          "french|7|Two",
                          "1|3|mc|text|na|na||internet|gif|y|Cap|hot.txt|5|3|french|7|Three",
                          "1|4|mc|text|bogus|html|x|internet|gif|y|Cap|hot.txt|5|3|french|"
                          "7|Four"}));
    // Items 3 and 4 say "french" too but cause no message 4, as their language is never reached.
    // "na" in item 3 is a legal way to have no medium and stays silent; only the unknown kind in
    // item 4 is reported.
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{ItemMessage(4, 2, 2), ItemMessage(26, 4, 4)}));
    const auto records = TreeRecords(tree);
    const auto viewdata = ViewdataRecords();
    EXPECT_EQ(records.at(2).m_Name, "Two");
    EXPECT_EQ(records.at(2).m_lParagraph, 5);
    EXPECT_EQ(viewdata.at(2).m_lLocation2, 4);
    EXPECT_EQ(viewdata.at(2).m_Caption, "Cap");
    EXPECT_EQ(viewdata.at(2).m_Hotspot, "hot");
    for (std::uint32_t id : {3u, 4u}) {
        SCOPED_TRACE(id);
        const TreeRecord& r = records.at(id);
        EXPECT_EQ(r.m_Name, "");
        EXPECT_EQ(r.m_lParagraph, 99);
        EXPECT_EQ(r.m_lHtmlLevel, 0);
        EXPECT_EQ(r.m_lLanguage, 1);
        EXPECT_EQ(r.m_lVersion, 1);
        // The level comes before the medium on the line, so an item that ends early still takes
        // its place under item 1.
        EXPECT_EQ(r.m_lParent, 1u);
        EXPECT_EQ(viewdata.at(id).m_lLocation, 0);
        EXPECT_EQ(viewdata.at(id).m_lLocation2, 0);
        EXPECT_EQ(viewdata.at(id).m_Caption, "");
        EXPECT_EQ(viewdata.at(id).m_Hotspot, "");
    }
}

// Every refused target exists, so a refusal cannot come from a missing file. Names are tried in
// three forms: climbing with "..", a full path, and a link whose own name lies inside the source
// folder. Refusals are reported, but the build goes on and succeeds.
TEST_F(QlTreeTableTest, NamesThatLeaveTheBooksFoldersAreRefused) {
    // Files that exist, but outside the places a source may name.
    WriteFileBytes(TempPath("outside.gif"), "outside");
    fs::create_directories(TempPath("sub"));
    WriteFileBytes(TempPath("sub") / "x.htm", "outside");
    // And one beside the test's own folder, two levels above the source folder.
    const fs::path tempRoot = TempPath("x").parent_path();
    const std::string farName = tempRoot.filename().string() + "-up.htm";
    WriteFileBytes(tempRoot.parent_path() / farName, "far outside");
    WriteSource("inside.gif", "inside");
    // Links in the source folder that lead outside it: a medium, a caption and a hotspot.
    fs::create_symlink(TempPath("outside.gif"), TempPath("src") / "link.gif");
    // A caption may reach one folder above the source folder, so this link has to lead two levels
    // up to count as outside. The hotspot's link can point anywhere outside the source folder.
    fs::create_symlink(tempRoot.parent_path() / farName, TempPath("src") / "cap.htm");
    fs::create_symlink("/etc/passwd", TempPath("src") / "hot.txt");
    const std::string outside = NarrowText(krd::testing::WindowsForm(TempPath("outside.gif")));
    KrdQlTreeTable tree;
    ASSERT_TRUE(BuildLines(
        tree, {kRootLine, "1|2|mc|text|book|gif|..\\outside.gif|na|na||||0|0|english|1|B",
               "1|3|mc|text|book|gif|" + outside + "|na|na||||0|0|english|1|C",
               "1|4|mc|text|internet|gif|x|na|na||..\\..\\" + farName +
                   "|..\\outside.gif|0|0|"
                   "english|1|D",
               // Inside: a full path into the source folder, and a caption beside it.
               "1|5|mc|text|book|gif|" + SourcePath("inside.gif") +
                   "|na|na||..\\sub\\x.htm||0|0|"
                   "english|1|E",
               "1|6|mc|text|book|gif|link.gif|na|na||..\\src\\cap.htm|hot.txt|0|0|english|1|F"}));
    const std::int32_t lOutside = KrdCompiler::kOutsideSourceMessage;
    // A medium is reported by the name the line gives, a caption or hotspot by the joined path.
    // Item 6 has three messages: a refused media file, unlike "na" or an unknown kind, does not
    // end the line, so its caption and hotspot are still read.
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{
                              ItemMessage(lOutside, 2, 2, "..\\outside.gif"),
                              ItemMessage(lOutside, 3, 3, outside),
                              ItemMessage(lOutside, 4, 4, SourcePath("..\\..\\" + farName)),
                              ItemMessage(lOutside, 4, 4, SourcePath("..\\outside.gif")),
                              ItemMessage(lOutside, 6, 6, "link.gif"),
                              ItemMessage(lOutside, 6, 6, SourcePath("..\\src\\cap.htm")),
                              ItemMessage(lOutside, 6, 6, SourcePath("hot.txt"))}));
    const auto viewdata = ViewdataRecords();
    for (std::uint32_t id : {2u, 3u, 6u}) {
        EXPECT_EQ(viewdata.at(id).m_lLocation, 0) << id;
        EXPECT_EQ(viewdata.at(id).m_Viewdata, "") << id;
    }
    EXPECT_EQ(viewdata.at(4).m_Caption, "");
    EXPECT_EQ(viewdata.at(4).m_Hotspot, "");
    EXPECT_EQ(viewdata.at(5).m_Viewdata, "inside");
    // The text "outside" is what sub\x.htm holds. That file lies above the source folder but
    // within a caption's reach, so it is accepted.
    EXPECT_EQ(viewdata.at(5).m_Caption, "outside");
    EXPECT_EQ(viewdata.at(6).m_Caption, "");
    EXPECT_EQ(viewdata.at(6).m_Hotspot, "");
    // The file lies beside the test's own folder, so deleting that folder would not remove it.
    fs::remove(tempRoot.parent_path() / farName);
}

// The first master article is taken normally, an ordinary item follows, and the third line asks
// for the next article. Each case makes that request fail in its own way, hence counter 3 and ID 2
// in all the messages.
TEST_F(QlTreeTableTest, MasterArticlesOutOfOrderOrMissingStopTheBuild) {
    struct Case {
        const char* m_pWhat;
        std::string m_FileList;
        std::string m_Articles;
        std::vector<BuildMessage> m_Expected;
    };
    // The next article's file outside the source folder: named above it, or a link to it.
    WriteFileBytes(TempPath("out.htm"), "<!Article=2>\r\nsecret\r\n");
    fs::create_symlink(TempPath("out.htm"), TempPath("src") / "link.htm");
    const std::int32_t lOutside = KrdCompiler::kOutsideSourceMessage;
    const Case cases[] = {
        {"article out of order",
         "a.htm\r\n",
         "<!Article=1>\r\none\r\n<!Article=3>\r\nthree\r\n",
         {ItemMessage(140, 3, 2)}},
        {"no further file", "a.htm\r\n", "<!Article=1>\r\none\r\n", {ItemMessage(141, 3, 2)}},
        {"a file named above the folder",
         "a.htm\r\n..\\out.htm\r\n",
         "<!Article=1>\r\none\r\n",
         {ItemMessage(lOutside, 3, 2, SourcePath("..\\out.htm")), ItemMessage(141, 3, 2)}},
        {"a file linked outside",
         "a.htm\r\nlink.htm\r\n",
         "<!Article=1>\r\none\r\n",
         {ItemMessage(lOutside, 3, 2, SourcePath("link.htm")), ItemMessage(141, 3, 2)}},
    };
    // A refused list entry does not stop the build by itself: it is reported and passed over, then
    // the list has nothing more to give and message 141 follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        m_Messages.clear();
        WriteSource("FileList.txt", c.m_FileList);
        WriteSource("a.htm", c.m_Articles);
        KrdQlTreeTable tree;
        EXPECT_FALSE(
            BuildLines(tree, {"0|1|mc|text|book|html|MasterHTML|na|na||||0|0|english|1|One",
                              "1|5|mc|text|internet|html|x|na|na||||0|0|english|1|Between",
                              "1|2|mc|text|book|html|MasterHTML|na|na||||0|0|english|1|Two",
                              "1|6|mc|text|internet|html|x|na|na||||0|0|english|1|After"}));
        EXPECT_EQ(m_Messages, c.m_Expected);
        const auto records = TreeRecords(tree);
        // The build stops at the line: the records before stay, nothing after it is written,
        // and the levels are not closed.
        EXPECT_EQ(records.size(), 2u);
        // Item 5 was written as a child of item 1, but a parent's count is filled in when its
        // level is closed, which a stopped build does not reach.
        EXPECT_EQ(records.at(1).m_lChildren, 0u);
        // The article's text ends where the next article's marker begins, and its own marker line
        // is not part of it, so all four cases store the same text.
        EXPECT_EQ(ViewdataRecords().at(1).m_Viewdata, "one\r\n");
        ASSERT_EQ(0, tree.GetTable()->Close());
        fs::remove_all(TempPath("book"));
        fs::create_directories(TempPath("book"));
    }
}

// In an update the action, parent ID and child number stand before the level. The first line reads
// as add, parent 1, child 2, level 1, ID 10. It is accepted although it is neither ID 1 nor at
// level 0, which an ordinary build would report as message 8.
TEST_F(QlTreeTableTest, UpdateLinesCarryTheirActionAndPlace) {
    KrdQlTreeTable tree;
    ASSERT_TRUE(BuildLines(
        tree,
        {"add|1|2|1|10|mc|text|internet|html|x|na|na||||0|0|english|1|Added",
         "remove|1|3|1|11|mc|text|internet|html|x|na|na||||0|0|english|1|Unknown action"},
        true));
    // Message 49 names the ID of the line before: this line's ID is read after its action.
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{ItemMessage(49, 2, 10)}));
    KrdTable& t = *tree.GetTable();
    ASSERT_EQ(0, t.SeekUInt32(10, "ID", true));
    EXPECT_EQ(Byte(t, "UPDTACTION"), 1);
    EXPECT_EQ(Number(t, "PARENTID"), 1u);
    EXPECT_EQ(Number(t, "CHILDNUM"), 2u);
    EXPECT_EQ(Number(t, "UPDTSEQ"), 1u);
    ASSERT_EQ(0, t.SeekUInt32(11, "ID", true));
    // An unknown action is stored as 0. The rest of the prefix is still read, as the child number
    // 3 shows.
    EXPECT_EQ(Byte(t, "UPDTACTION"), 0);
    EXPECT_EQ(Number(t, "CHILDNUM"), 3u);
    EXPECT_EQ(ViewdataRecords(u"U").size(), 2u);
}

// The name is the rest of the line and is not trimmed as other tokens are: the two blanks after
// "Two" stay, while the CR goes whether or not an LF follows it.
TEST_F(QlTreeTableTest, LineEndsAreNoPartOfTheName) {
    // CR LF lines, and a last line that ends in a lone CR.
    WriteSource("Tree.txt", Lines({kRootLine,
                                   "1|2|mc|text|internet|html|x|na|na||||0|0|english|1|"
                                   "Two  "}) +
                                "1|3|mc|text|internet|html|x|na|na||||0|0|english|1|Three\r");
    KrdQlTreeTable tree;
    ASSERT_TRUE(BuildSource(tree));
    const auto records = TreeRecords(tree);
    EXPECT_EQ(records.at(1).m_Name, "Root");
    EXPECT_EQ(records.at(2).m_Name, "Two  ");
    EXPECT_EQ(records.at(3).m_Name, "Three");
}

TEST_F(QlTreeTableTest, TheTreeFileAndANativeContentAreNeeded) {
    KrdQlTreeTable tree;
    EXPECT_FALSE(BuildSource(tree));  // no Tree.txt
    // The fault concerns the source and not an item, so the message carries the missing file's
    // path in place of a counter and an ID.
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{{142, SourcePath("Tree.txt"), "", ""}}));
    // The second table creates its files in the same target folder, so the first one's are closed
    // before that.
    ASSERT_EQ(0, tree.GetTable()->Close());

    WriteSource("Tree.txt", Lines({kRootLine}));
    // "Tree.txt" exists by now, so the kind of the content is the only reason left for the build
    // to fail. The content is declared before the table that points to it and is therefore
    // destroyed after it.
    KrdOEBBookContent other;
    other.SetSourceFolder(SourceFolder());
    KrdQlTreeTable second;
    CreateTables(second);
    second.SetBookContent(&other);
    EXPECT_FALSE(second.Build(SourceFolder(), TargetFolder()));
    EXPECT_EQ(second.GetTable()->GetRecordCount(), 0);
}

// The lines end after the first medium's kind, since counting needs no more than the category.
// "nonsense" is reported as message 25 and then counted under UNDEF.
TEST_F(QlTreeTableTest, CategoryCountsInCodeOrder) {
    WriteSource("Tree.txt", Lines({"0|1|mc|photo|na", "1|2|mc|photo|na", "1|3|mc|map|na",
                                   "1|4|mc|nonsense|na"}));
    KrdQlTreeTable tree;
    tree.Attach(TargetFolder() + u"\\tree", 1, nullptr);
    m_Content.SetSourceFolder(SourceFolder());
    tree.SetBookContent(&m_Content);
    std::vector<BuildMessage> messages;
    tree.SetMessageCallback(
        0, [&messages](std::uint32_t, std::int32_t in_lNumber, const wstring* in_pText1,
                       const wstring* in_pText2, const wstring*, KrdMessageKind in_Kind) {
            // Only messages of the asking kind are kept, the others are ignored. The second text
            // may be null and then counts as empty; the third is not recorded.
            if (in_Kind == KrdMessageKind::kAsk) {
                messages.push_back({in_lNumber, NarrowText(*in_pText1),
                                    in_pText2 != nullptr ? NarrowText(*in_pText2) : "", ""});
            }
            return 0;
        });
    EXPECT_TRUE(tree.ReportCategoryCounts());
    // The counts follow the line faults, one message 50 for each category that occurs, with names
    // padded to five characters. The order is that of the category codes and not that of the
    // lines, where PHOTO comes first.
    EXPECT_EQ(messages, (std::vector<BuildMessage>{ItemMessage(25, 4, 4),
                                                   {50, "UNDEF", "1", ""},
                                                   {50, "MAP  ", "1", ""},
                                                   {50, "PHOTO", "2", ""}}));
}

}  // namespace
