/*
 * Builds tree tables from lists of items made up in memory and checks what ends in the tree table,
 * the viewdata table, the media folders and the message list. Items go into a content class, which
 * the fixture hands to the table under test; the build opens that content once, steps through it
 * and asks for the values of the current item. The checks then read the written records and files
 * back. Messages collect in the fixture, so a test that expects none also proves that the build
 * stayed quiet. The last test leaves the build aside and checks a text conversion alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/KrdBookContent.h"
#include "platform/fs/File.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/TreeTableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::BuildMessage;
using krd::testing::ItemMessage;
using krd::testing::TreeBuildTest;
using krd::testing::TreeRecord;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// One item as a book content answers it.
struct ContentItem {
    std::uint16_t m_wLevel = 0;
    std::uint32_t m_lId = 0;
    // In the tests below, 2 puts the medium in a numbered file, 3 keeps its bytes in the viewdata
    // record and 4 stores a media number as text.
    std::uint8_t m_Location = 0;
    std::uint8_t m_Format = 0;
    wstring m_Text;
    wstring m_Path;
    bool m_bFromFile = false;
    wstring m_Name = u"item";
    std::uint8_t m_Placement = 1;
    std::uint8_t m_Category = 9;
    wstring m_Caption;
};

// A book content over a list of items.
class ListContent : public KrdBookContent {
public:
    explicit ListContent(std::vector<ContentItem> in_Items)
        : KrdBookContent(kNativeContent), m_Items(std::move(in_Items)) {}

    // The position goes to -1, one before the first item, so a MoveNext must come before any
    // getter. The counter lets a test prove that a build opens its content exactly once.
    bool Open() override {
        ++m_lStarts;
        m_lCurrent = -1;
        return true;
    }
    // Steps first and compares after: with two items the answers are true at 0, true at 1 and
    // false at 2.
    bool MoveNext() override { return ++m_lCurrent < static_cast<int>(m_Items.size()); }
    std::uint16_t GetLevel() override { return Item().m_wLevel; }
    std::uint32_t GetID() override { return Item().m_lId; }
    std::int32_t GetMOType() override { return Item().m_Placement; }
    KrdMediaType GetMediaType() override { return MediaTypeFromStored(Item().m_Category); }
    std::uint8_t GetFormat() override { return Item().m_Format; }
    wstring GetName() override { return Item().m_Name; }
    wstring GetCaption() override { return Item().m_Caption; }
    // Fixed for all items; the record test expects this 2 in the tree record.
    std::uint8_t GetHtmlLevel() override { return 2; }
    wstring GetViewText() override { return Item().m_Text; }
    std::int32_t GetLocation() override { return Item().m_Location; }
    wstring GetViewFile() override { return Item().m_Path; }
    bool IsViewInFile() override { return Item().m_bFromFile; }

    int m_lStarts = 0;

private:
    // Before the first MoveNext the cast turns -1 into a huge index, and after the last item the
    // index equals the size. In both cases at() throws instead of reading outside the list.
    const ContentItem& Item() const { return m_Items.at(static_cast<std::size_t>(m_lCurrent)); }

    std::vector<ContentItem> m_Items;
    int m_lCurrent = -1;
};

// Items with IDs 1, 2, ... at the levels given.
std::vector<ContentItem> AtLevels(const std::vector<std::uint16_t>& in_Levels) {
    std::vector<ContentItem> items;
    for (std::uint16_t w : in_Levels) {
        ContentItem item;
        item.m_wLevel = w;
        // The size is taken before the item is added, so the first item gets 0 + 1 = 1. The ID is
        // thus always the vector index plus one, which the tests use to pick items.
        item.m_lId = static_cast<std::uint32_t>(items.size() + 1);
        items.push_back(item);
    }
    return items;
}

class TreeTableBuildTest : public TreeBuildTest {
protected:
    // Builds the items into new tables; the build's answer.
    bool BuildItems(KrdTreeTable& io_Tree, std::vector<ContentItem> in_Items,
                    bool in_bUpdate = false, const wstring& in_Suffix = u"") {
        // Creating the tables comes first because the build writes into them; the content must
        // also be set before Build, which answers false without one.
        CreateTables(io_Tree, in_bUpdate, in_Suffix);
        m_pContent = std::make_unique<ListContent>(std::move(in_Items));
        io_Tree.SetBookContent(m_pContent.get());
        return io_Tree.Build(SourceFolder(), TargetFolder());
    }

    // Kept in the fixture because the table gets only a raw pointer, and tests read the content
    // after BuildItems returns. A second BuildItems call destroys the earlier content, so the tree
    // of the first call must not be built again with it.
    std::unique_ptr<ListContent> m_pContent;
};

constexpr std::uint32_t kNoTree = kNoTreeNumber;

TEST_F(TreeTableBuildTest, ParentsAndChildNumbersFollowTheLevels) {
    struct Case {
        const char* m_pWhat;
        std::vector<std::uint16_t> m_Levels;
        // Parent, child number and number of children of the items 1, 2, ...
        std::vector<std::array<std::uint32_t, 3>> m_Links;
        std::vector<BuildMessage> m_Messages;
    };
    // A root has parent 0, and roots are numbered among themselves: in the last case item 3 is
    // root number 2. In the case with levels 300 and 256, items 2 and 4 get no tree numbers and
    // are not counted, so items 3 and 5 become children 1 and 2 of item 1.
    const Case cases[] = {
        {"two children", {0, 1, 1}, {{0, 1, 2}, {1, 1, 0}, {1, 2, 0}}, {}},
        {"a level closes when a shallower item comes",
         {0, 1, 2, 1},
         {{0, 1, 2}, {1, 1, 1}, {2, 1, 0}, {1, 2, 0}},
         {}},
        {"deep levels close at the end",
         {0, 1, 2, 3, 1, 2},
         {{0, 1, 2}, {1, 1, 1}, {2, 1, 1}, {3, 1, 0}, {1, 2, 1}, {5, 1, 0}},
         {}},
        // A skipped level: the item's parent is the never-set entry of that level.
        {"skipped level", {0, 2}, {{0, 1, 0}, {0, 1, 0}}, {ItemMessage(23, 2, 2)}},
        {"items outside the tree leave the levels alone",
         {0, 300, 1, 256, 1},
         {{0, 1, 2},
          {kNoTree, kNoTree, kNoTree},
          {1, 1, 0},
          {kNoTree, kNoTree, kNoTree},
          {1, 2, 0}},
         {}},
        {"several roots", {0, 1, 0, 1}, {{0, 1, 1}, {1, 1, 0}, {0, 2, 1}, {3, 1, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        // The fixture lives through all cases, so messages of the case before would otherwise
        // count in this one.
        m_Messages.clear();
        KrdTreeTable tree;
        ASSERT_TRUE(BuildItems(tree, AtLevels(c.m_Levels)));
        EXPECT_EQ(m_pContent->m_lStarts, 1);
        const auto records = TreeRecords(tree);
        ASSERT_EQ(records.size(), c.m_Links.size());
        // Records are keyed by ID from 1 while the expected links are indexed from 0, hence the id
        // - 1 below.
        for (std::uint32_t id = 1; id <= c.m_Links.size(); ++id) {
            const TreeRecord& r = records.at(id);
            EXPECT_EQ((std::array<std::uint32_t, 3>{r.m_lParent, r.m_lChildNumber, r.m_lChildren}),
                      c.m_Links[id - 1])
                << "item " << id;
        }
        EXPECT_EQ(m_Messages, c.m_Messages);
        // The next case creates its tables in the same folder. The table is closed before the
        // folder is removed, since Windows does not normally delete files that are still open.
        ASSERT_EQ(0, tree.GetTable()->Close());
        fs::remove_all(TempPath("book"));
        fs::create_directories(TempPath("book"));
    }
}

TEST_F(TreeTableBuildTest, RecordsCarryTheItemsValues) {
    std::vector<ContentItem> items = AtLevels({0, 1});
    items[1].m_Name = wstring(3000, u'n');  // a name has no width: the memo keeps it whole
    // Placement and category differ from the defaults 1 and 9, so a build that ignored the item's
    // own values would fail the checks.
    items[1].m_Placement = 4;
    items[1].m_Category = 6;
    items[1].m_Caption = u"A caption";
    items[1].m_Location = 3;
    items[1].m_Format = 8;
    items[1].m_Text = u"<html>text</html>";
    KrdTreeTable tree;
    ASSERT_TRUE(BuildItems(tree, items));
    const auto records = TreeRecords(tree);
    const TreeRecord& r = records.at(2);
    EXPECT_EQ(r.m_lPlacement, 4);
    EXPECT_EQ(r.m_lCategory, 6);
    EXPECT_EQ(r.m_lObjectType, 4);
    EXPECT_EQ(r.m_lParagraph, 99);  // the base build reads no paragraph number, language or version
    EXPECT_EQ(r.m_lHtmlLevel, 2);
    EXPECT_EQ(r.m_lLanguage, 1);
    EXPECT_EQ(r.m_lVersion, 1);
    EXPECT_EQ(r.m_lMediaDBId, 0u);
    EXPECT_EQ(r.m_lDuplicate, 1);
    EXPECT_EQ(r.m_Name, std::string(3000, 'n'));
    EXPECT_EQ(Text(*tree.GetTable(), "NAMESORT"), "");
    const auto viewdata = ViewdataRecords();
    ASSERT_EQ(viewdata.size(), 2u);
    EXPECT_EQ(viewdata.at(2).m_Caption, "A caption");
    EXPECT_EQ(viewdata.at(2).m_Viewdata, "<html>text</html>");
    EXPECT_EQ(viewdata.at(2).m_lFormat, 8);
    EXPECT_EQ(viewdata.at(2).m_lLocation, 3);
    EXPECT_EQ(viewdata.at(2).m_lLocation2, 0);
    // Item 1 kept its default location, so the values of item 2 must not show up in its record.
    EXPECT_EQ(viewdata.at(1).m_lLocation, 0);
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(TreeTableBuildTest, MediaFilesFillNumberedFoldersOf256) {
    WriteFileBytes(TempPath("src") / "clip.bin", "movie bytes");
    std::vector<ContentItem> items = AtLevels(std::vector<std::uint16_t>(258, 1));
    // One root with 257 children: two more items than a folder of 256 can take.
    items[0].m_wLevel = 0;
    for (ContentItem& item : items) {
        item.m_Location = 2;
        item.m_Format = 8;
        item.m_Text = u"text of " + WidenText(std::to_string(item.m_lId));
    }
    // Item 26 copies its file; format 4 has the extension "mov". HTML (8) has none here: the
    // settings file that would name it is absent.
    items[25].m_bFromFile = true;
    items[25].m_Format = 4;
    items[25].m_Path = SourceFolder() + u"\\clip.bin";
    // Item 27's file is missing: reported, and still counted in its folder.
    items[26].m_bFromFile = true;
    items[26].m_Format = 4;
    items[26].m_Path = SourceFolder() + u"\\gone.bin";
    KrdTreeTable tree;
    ASSERT_TRUE(BuildItems(tree, items));
    // The file name is the item's ID as eight hexadecimal digits: 26 is 1A, 256 is 100 and 257 is
    // 101.
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0001" / "0000001A.mov"), "movie bytes");
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0001" / "00000001"), "text of 1");
    EXPECT_FALSE(fs::exists(TempPath("book") / "data0001" / "0000001B.mov"));
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0001" / "00000100"), "text of 256");
    // Item 257 opens the second folder only because the missing file of item 27 took a place.
    // Without it, item 257 would be the 256th and land in data0001.
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0002" / "00000101"), "text of 257");
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0002" / "00000102"), "text of 258");
    const auto viewdata = ViewdataRecords();
    // The record holds the path relative to the book folder, with a backslash, and not the bytes
    // of the file.
    EXPECT_EQ(viewdata.at(26).m_Viewdata, "data0001\\0000001A.mov");
    EXPECT_EQ(viewdata.at(26).m_lLocation, 2);
    EXPECT_EQ(viewdata.at(26).m_lFormat, 4);
    EXPECT_EQ(viewdata.at(257).m_Viewdata, "data0002\\00000101");
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{ItemMessage(
                              133, 27, 27, NarrowText(SourceFolder()) + "\\gone.bin")}));
}

TEST_F(TreeTableBuildTest, MediaKeptInTheTableOrOnTheInternet) {
    // The length is given because the data has a zero byte inside; without it the string would end
    // after "GIF89a". The same 8 bytes must come back from the table, so the path into the memo
    // may not treat them as ended text.
    WriteFileBytes(TempPath("src") / "small.gif", std::string("GIF89a\0\x01", 8));
    std::vector<ContentItem> items = AtLevels({0, 1, 1, 1});
    items[1].m_Location = 3;
    items[1].m_bFromFile = true;
    items[1].m_Format = 1;
    items[1].m_Path = SourceFolder() + u"\\small.gif";
    items[2].m_Location = 3;
    items[2].m_bFromFile = true;
    items[2].m_Path = SourceFolder() + u"\\missing.gif";
    items[3].m_Location = 4;
    items[3].m_Format = 8;
    KrdTreeTable tree;
    ASSERT_TRUE(BuildItems(tree, items));
    const auto viewdata = ViewdataRecords();
    EXPECT_EQ(viewdata.at(2).m_Viewdata, std::string("GIF89a\0\x01", 8));
    EXPECT_EQ(viewdata.at(2).m_lFormat, 1);
    // The base build reads no media number: an Internet medium carries the unset one.
    EXPECT_EQ(viewdata.at(4).m_Viewdata, "4294967295");
    EXPECT_EQ(viewdata.at(4).m_lLocation, 4);
    // The missing file of item 3 is reported but does not fail the build, as for a medium kept in
    // a folder. The message differs, though: number 3 with the word "media" here, 133 with the
    // path there.
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{ItemMessage(3, 3, 3, "media")}));
}

// The build lists its records in the tables' indexes only at its end: afterwards every tag
// of both tables lists exactly their records, a seek by ID finds every item in both, and a
// seek by parent and child number finds every item of the tree.
TEST_F(TreeTableBuildTest, EveryTagOfTheBuiltTablesFindsEveryItem) {
    constexpr std::uint32_t kItems = 2000;
    std::vector<std::uint16_t> levels = {0};
    const std::uint16_t kSteps[] = {1, 2, 3, 2, 1, 300};  // one item outside the tree each turn
    while (levels.size() < kItems) {
        // The root is already in the list, so size - 1 starts the steps at index 0. Items 2 to 7
        // get levels 1, 2, 3, 2, 1 and 300, and item 8 starts again at 1.
        levels.push_back(kSteps[(levels.size() - 1) % std::size(kSteps)]);
    }
    std::vector<ContentItem> items = AtLevels(levels);
    for (ContentItem& item : items) {
        // 7919 shares no factor with 2000, so the 2000 names are all different and do not come in
        // ID order: item 1 gets 1919 and item 2 gets 1838.
        item.m_Name = u"item " + WidenText(std::to_string(item.m_lId * 7919 % kItems));
        item.m_Location = 4;  // on the Internet: no files to write
        item.m_Format = 8;
    }
    KrdTreeTable tree;
    ASSERT_TRUE(BuildItems(tree, items));
    KrdTable& t = *tree.GetTable();
    EXPECT_EQ(t.CheckIndex(), 0) << t.GetLastStatus().Message();
    const auto records = TreeRecords(tree);
    ASSERT_EQ(records.size(), kItems);
    for (const auto& [lId, record] : records) {
        ASSERT_EQ(t.SeekUInt32(lId, "ID", true), 0) << lId;
        ASSERT_EQ(Number(t, "ID"), lId);
        // Items outside the tree share the same parent and child number, so a seek by that pair
        // could not tell one from another.
        if (record.m_lParent == kNoTree) {
            continue;
        }
        // The seek takes signed numbers. Parents and child numbers here are at most 2000, so the
        // casts change nothing.
        ASSERT_EQ(t.SeekInt32Pair(static_cast<std::int32_t>(record.m_lParent),
                                  static_cast<std::int32_t>(record.m_lChildNumber), "TREE", true),
                  0)
            << lId;
        // A seek that answers 0 shows only that some record has the key; the ID proves it is the
        // right one.
        ASSERT_EQ(Number(t, "ID"), lId);
    }
    KrdTableCodebase viewdata;
    ASSERT_EQ(0, viewdata.Open(TargetFolder() + u"\\viewdata", 0, 0, 0, 0));
    EXPECT_EQ(viewdata.CheckIndex(), 0) << viewdata.GetLastStatus().Message();
    for (std::uint32_t lId = 1; lId <= kItems; ++lId) {
        ASSERT_EQ(viewdata.SeekUInt32(lId, "ID", true), 0) << lId;
        ASSERT_EQ(Number(viewdata, "ID"), lId);
    }
    ASSERT_EQ(0, viewdata.Close());
}

TEST_F(TreeTableBuildTest, UpdateModeWritesTheUpdateFieldsAndSuffixedNames) {
    std::vector<ContentItem> items = AtLevels({0, 5});
    items[1].m_Location = 2;
    items[1].m_Format = 8;
    items[1].m_Text = u"new";
    KrdTreeTable tree;
    ASSERT_TRUE(BuildItems(tree, items, true, u"S"));
    // The suffix "S" shows up as "-US" in the folder name, and the viewdata record must name the
    // same folder.
    EXPECT_EQ(ReadFileBytes(TempPath("book") / "data0001-US" / "00000002"), "new");
    const auto viewdata = ViewdataRecords(u"S");
    EXPECT_EQ(viewdata.at(2).m_Viewdata, "data0001-US\\00000002");
    KrdTable& t = *tree.GetTable();
    ASSERT_EQ(0, t.SeekUInt32(2, "ID", true));
    EXPECT_EQ(Number(t, "UPDTSEQ"), 2u);
    EXPECT_EQ(Byte(t, "UPDTACTION"), 0);
    EXPECT_EQ(Byte(t, "DOTYPE"), 11);
    // The base content has no update links: the unset numbers stand.
    EXPECT_EQ(Number(t, "PARENTID"), kNoTree);
    EXPECT_EQ(Number(t, "CHILDNUM"), kNoTree);
    EXPECT_EQ(Number(t, "NUMCHILD"), 0u);
    EXPECT_TRUE(m_Messages.empty());  // no levels are checked in update mode
}

TEST_F(TreeTableBuildTest, AnUpdateSuffixThatWouldLeaveTheBookIsRefused) {
    for (const wstring& suffix : {wstring(u"\\..\\..\\x"), wstring(u"/x"), wstring(u"a:b")}) {
        KrdTreeTable tree;
        std::vector<ContentItem> items = AtLevels({0});
        items[0].m_Location = 2;
        items[0].m_Format = 8;
        // The tables are created with an empty suffix and the bad one is set afterwards, so it is
        // Build that has to refuse it.
        CreateTables(tree, true, u"");
        ListContent content(items);
        tree.SetBookContent(&content);
        tree.SetUpdateSuffix(suffix);
        EXPECT_FALSE(tree.Build(SourceFolder(), TargetFolder()));
        // The refusal comes before the first record is written.
        EXPECT_EQ(tree.GetTable()->GetRecordCount(), 0);
        ASSERT_EQ(0, tree.GetTable()->Close());
    }
    EXPECT_FALSE(fs::exists(TempPath("x")));
}

TEST_F(TreeTableBuildTest, CancelAndMissingContent) {
    KrdTreeTable tree;
    CreateTables(tree);
    EXPECT_FALSE(tree.Build(SourceFolder(), TargetFolder()));  // no content set

    ListContent content(AtLevels({0, 1}));
    tree.SetBookContent(&content);
    std::vector<std::array<std::int32_t, 3>> progress;
    tree.SetProgressCallback(
        [&progress](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t, std::int32_t) {
            progress.push_back({a, b, c});
            // The first call has c = 6 and goes on. The call {1, 0, 0} gets false. The build still
            // sends {1, 1, 0}, and the true it gets for that does not restart it.
            return c != 0 || b != 0 || a == 0;  // stops at the first item
        });
    EXPECT_FALSE(tree.Build(SourceFolder(), TargetFolder()));
    EXPECT_EQ(tree.GetTable()->GetRecordCount(), 0);
    // The two failed builds together leave a single message, 155.
    EXPECT_EQ(m_Messages, (std::vector<BuildMessage>{{155, "", "", ""}}));
    EXPECT_EQ(progress,
              (std::vector<std::array<std::int32_t, 3>>{{0, 0, 6}, {1, 0, 0}, {1, 1, 0}}));
}

// A tree table whose build finds the disk full when its batches end: the records it held
// cannot be written.
class FullDiskAtTheEndTree : public KrdTreeTable {
public:
    void EndBuild() override {
        // The limit is static, so it holds for every file written through this class until it is
        // reset. With 0 the next write already fails; -1 lifts the limit, without which later
        // tests would fail too.
        plat::fs::File::FailWritesAfterForTesting(0);
        KrdTreeTable::EndBuild();
        plat::fs::File::FailWritesAfterForTesting(-1);
    }
};

// A full disk when the build's records reach the files fails the build, with the table and the
// cause; a build that ends well reports no failure.
TEST_F(TreeTableBuildTest, AFullDiskAtTheEndFailsTheBuildWithTheTableAndTheCause) {
    KrdTreeTable tree;
    ASSERT_TRUE(BuildItems(tree, AtLevels({0, 1, 1})));
    // The same three items on a disk with room come first, so the failure below can only come from
    // the write limit.
    EXPECT_TRUE(tree.GetLastFailure().IsOk()) << tree.GetLastFailure().Message();

    FullDiskAtTheEndTree full;
    EXPECT_FALSE(BuildItems(full, AtLevels({0, 1, 1})));
    const plat::Status& failure = full.GetLastFailure();
    EXPECT_EQ(failure.Code(), plat::ErrorCode::DiskFull) << failure.Message();
    EXPECT_NE(failure.Message().find("tree"), std::string::npos) << failure.Message();
}

TEST_F(TreeTableBuildTest, NormaliseMarkerValues) {
    // In the second case the Keywords value becomes lower case and loses the spaces around its
    // semicolon, while the Embedded value and the body text keep theirs. In the third, the entity
    // and the accented letters turn into plain ones, and the semicolon that ends the entity is not
    // taken as a separator. The empty word between two semicolons stays, giving "a;;b". Opening
    // paragraph tags become upper case, closing ones do not.
    const std::pair<std::string, std::string> cases[] = {
        {"<p>a</p><!>", "<P>a</p><!>"},
        {"<!Keywords=Birds ; Nests>\r\n<!Embedded=A ; B>\r\n<!>\r\n<p>Body ; x",
         "<!Keywords=birds;nests>\r\n<!Embedded=A ; B>\r\n<!>\r\n<P>Body ; x"},
        {"<!Title= The Caf&eacute; \xC9t\xE9 >\r\n<!Words=a ;  ; b>\r\n<!>",
         "<!Title=the cafe ete>\r\n<!Words=a;;b>\r\n<!>"},
        // No closing marker: only the paragraph tags change.
        {"<!Keywords=A ; B><p>", "<!Keywords=A ; B><P>"},
        // A marker without "=" before the head's end ends the scan; the body stays as it is.
        {"<!Title>\r\n<!>\r\n<b>x=1</b>", "<!Title>\r\n<!>\r\n<b>x=1</b>"},
    };
    for (const auto& [in, expected] : cases) {
        wstring text = WidenText(in);
        // The text is changed in place, so each case works on its own widened copy and the input
        // stays intact for the failure message.
        KrdTreeTable::NormaliseMarkerValues(text);
        EXPECT_EQ(NarrowText(text), expected) << in;
    }
}

}  // namespace
