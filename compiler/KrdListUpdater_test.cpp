// The list updaters over a small book of the product's tree and view-data tables: the checks
// of article links and embedded-media markers with their messages, the back-reference and
// embedded lists they keep, and the removal of every entry that points at an object that goes
// away (never an entry that only shows its digits).
#include "compiler/KrdListUpdater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/ListBookTestSupport.h"

namespace {

// Article links: each is checked against the tree (and, with an anchor, against the target's
// view data); a valid link to this book's object puts the object into the target's REFLIST
// once; a link into another book is accepted and leaves every list alone.
TEST_F(ListUpdaterTest, ArticleLinksAreCheckedAndKeepTheBackReferences) {
    struct Case {
        const char* m_pWhat;
        std::u16string m_Text;
        bool m_bValid;
        std::vector<ListMessage> m_Messages;
        std::vector<std::uint32_t> m_RefsOf11;
        std::vector<std::uint32_t> m_RefsOf10;
    };
    const Case cases[] = {
        {"empty", u"", true, {}, {}, {}},
        {"no link", u"<p>plain text naming 000000011</p>", true, {}, {}, {}},
        {"a link", u"see <A HREF=\"ql:000000011\">Eleven</A>", true, {}, {10}, {}},
        {"two links, one entry",
         u"<A HREF=\"ql:000000011\">a</A> <A HREF=\"ql:000000011\">b</A>",
         true,
         {},
         {10},
         {}},
        {"further attributes after a blank",
         u"<A HREF=\"ql:000000011 class=list\">Eleven</A>",
         true,
         {},
         {10},
         {}},
        {"an id the tree does not hold",
         u"<A HREF=\"ql:000000099\">x</A>",
         false,
         {{81, Ten(10) + "|" + Ten(99)}},
         {},
         {}},
        {"the object itself",
         u"<A HREF=\"ql:000000010\">self</A>",
         false,
         {{81, Ten(10) + "|" + Ten(10)}},
         {},
         {}},
        {"the object itself at an anchor it has",
         u"<A HREF=\"ql:000000010;target=here\">self</A>",
         true,
         {},
         {},
         {10}},
        {"an anchor the target lacks",
         u"<A HREF=\"ql:000000011;target=here\">x</A>",
         false,
         {{82, Ten(10) + "|" + Ten(11) + "|here"}},
         {},
         {}},
        {"another book", u"<A HREF=\"ql:000000099;isbn=0-00-000002-8\">x</A>", true, {}, {}, {}},
        {"a malformed link", u"<A HREF=\"ql:000000011;isbn=\">x</A>", false, {}, {}, {}},
        {"a bad link among good ones",
         u"<A HREF=\"ql:000000099\">x</A><A HREF=\"ql:000000011\">y</A>",
         false,
         {{81, Ten(10) + "|" + Ten(99)}},
         {10},
         {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_pWhat);
        SetTreeList(11, "REFLIST", {});
        SetTreeList(10, "REFLIST", {});
        m_Messages.clear();
        KrdMEListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_EQ(item.m_bValid, updater.AddReferences(item.m_Text, 10, false));
        EXPECT_EQ(item.m_Messages, m_Messages);
        EXPECT_EQ(item.m_RefsOf11, TreeList(11, "REFLIST"));
        EXPECT_EQ(item.m_RefsOf10, TreeList(10, "REFLIST"));
    }

    // Removing the references takes the object out again; an absent one changes nothing.
    SetTreeList(11, "REFLIST", ListIdBytes({12, 10, 13}));
    {
        KrdMEListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_TRUE(updater.RemoveReferences(u"<A HREF=\"ql:000000011\">x</A>", 10));
    }
    EXPECT_EQ((std::vector<std::uint32_t>{12, 13}), TreeList(11, "REFLIST"));
    {
        KrdMEListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_TRUE(updater.RemoveReferences(u"<A HREF=\"ql:000000011\">x</A>", 10));
    }
    EXPECT_EQ((std::vector<std::uint32_t>{12, 13}), TreeList(11, "REFLIST"));

    // With back references off the links are checked, the lists left alone.
    m_Messages.clear();
    KrdMEListUpdater updater(&m_Book, nullptr);
    updater.SetNoBackReferences(true);
    EXPECT_FALSE(updater.AddReferences(
        u"<A HREF=\"ql:000000014\">x</A><A HREF=\"ql:000000098\">y</A>", 10, false));
    EXPECT_EQ((std::vector<std::uint32_t>{}), TreeList(14, "REFLIST"));
    EXPECT_TRUE(m_Messages.empty());  // no compiler, no message
}

// A back-reference list the tree holds in a form this layer did not write (another program's
// memo, its first bytes no length of it) is refused: the link's back reference fails, and the
// list is neither read as empty nor written over.
TEST_F(ListUpdaterTest, AReferenceListTheTableRefusesIsLeftAsItIs) {
    std::int32_t lRecord = 0;
    {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, Base("tree"));
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(11, "ID", true));
        lRecord = pTree->GetRecordNumber();
    }
    const std::vector<std::uint8_t> foreign = {0, 0, 1, 0, 'n', 'o', 't', 'e'};
    krd::testing::StoreRawMemo(TempPath("tree"), lRecord, "REFLIST", foreign);
    {
        KrdMEListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_FALSE(updater.AddReferences(u"<A HREF=\"ql:000000011\">x</A>", 10, false));
    }
    plat::xbase::Context context;
    auto pFile = plat::xbase::DataFile::Open(context, TempPath("tree"));
    ASSERT_NE(nullptr, pFile);
    ASSERT_EQ(plat::xbase::EngineResult::kOk, pFile->Go(lRecord));
    std::vector<std::uint8_t> stored;
    ASSERT_EQ(plat::xbase::EngineResult::kOk, pFile->ReadMemo(*pFile->Field("REFLIST"), stored));
    EXPECT_EQ(foreign, stored);
}

// Embedded-media markers: checked against the tree; with collect the targets become the
// object's own EMBEDLIST (on the object's record, not on the last target's), and an object
// without view data gets message 41.
TEST_F(ListUpdaterTest, MarkersAreCheckedAndWrittenAsTheObjectsEmbeddedList) {
    struct Case {
        const char* m_pWhat;
        std::uint32_t m_lObject;
        std::u16string m_Text;
        bool m_bValid;
        std::vector<ListMessage> m_Messages;
        std::vector<std::uint32_t> m_Embedded;
    };
    const Case cases[] = {
        {"empty: nothing written", 10, u"", true, {}, {5}},
        {"no marker: an empty list", 10, u"<p>000000013</p>", true, {}, {}},
        {"two markers", 10, u"<!EMBEDDED=000000013>x<!EMBEDDED=000000014>", true, {}, {13, 14}},
        {"the same marker twice",
         10,
         u"<!EMBEDDED=000000013><!EMBEDDED=000000013>",
         true,
         {},
         {13}},
        {"the object itself",
         10,
         u"<!EMBEDDED=000000010>",
         false,
         {{80, Ten(10) + "|" + Ten(10)}},
         {10}},
        {"an id the tree does not hold",
         10,
         u"<!EMBEDDED=000000099>",
         false,
         {{80, Ten(10) + "|" + Ten(99)}},
         {99}},
        {"an object without view data", 11, u"<!EMBEDDED=000000013>", false, {{41, Ten(11)}}, {5}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_pWhat);
        SetTreeList(item.m_lObject, "EMBEDLIST", ListIdBytes({5}));
        SetTreeList(13, "EMBEDLIST", {});
        SetTreeList(14, "EMBEDLIST", {});
        m_Messages.clear();
        KrdAmiListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_EQ(item.m_bValid, updater.AddReferences(item.m_Text, item.m_lObject, true));
        EXPECT_EQ(item.m_Messages, m_Messages);
        EXPECT_EQ(item.m_Embedded, TreeList(item.m_lObject, "EMBEDLIST"));
        EXPECT_TRUE(TreeList(13, "EMBEDLIST").empty());
        EXPECT_TRUE(TreeList(14, "EMBEDLIST").empty());
    }
}

// RemoveLink takes out every entry whose target is exactly the object, and nothing else: not
// a ten-digit id that holds the object's nine digits, not a link text that shows them, not a
// link into another book.
TEST_F(ListUpdaterTest, RemoveLinkTakesOutEveryEntryToTheObjectAndNoOther) {
    struct Case {
        const char* m_pWhat;
        bool m_bMarker;
        std::u16string m_Text;
        std::u16string m_Expected;
    };
    const Case cases[] = {
        {"no link", false, u"<p>000000012</p>", u"<p>000000012</p>"},
        {"one link", false, u"a <A HREF=\"ql:000000012\">Twelve</A> b", u"a Twelve b"},
        {"two links", false, u"<A HREF=\"ql:000000012\">x</A>, <A HREF=\"ql:000000012\">y</A>.",
         u"x, y."},
        {"a ten-digit id", false, u"<A HREF=\"ql:1000000012\">Ten digits</A>",
         u"<A HREF=\"ql:1000000012\">Ten digits</A>"},
        {"the digits in another link's text", false,
         u"<A HREF=\"ql:000000011\">see 000000012</A> <A HREF=\"ql:000000012\">it</A>",
         u"<A HREF=\"ql:000000011\">see 000000012</A> it"},
        {"a link into another book", false,
         u"<A HREF=\"ql:000000012;isbn=0-00-000002-8\">there</A>",
         u"<A HREF=\"ql:000000012;isbn=0-00-000002-8\">there</A>"},
        {"a link to an anchor", false, u"<A HREF=\"ql:000000012;target=part\">part</A>!", u"part!"},
        {"further attributes", false, u"<A HREF=\"ql:000000012 class=list\">x</A>", u"x"},
        {"one marker", true, u"a<!EMBEDDED=000000012>b", u"ab"},
        {"two markers", true, u"<!EMBEDDED=000000012>a<!EMBEDDED=000000013><!EMBEDDED=000000012>",
         u"a<!EMBEDDED=000000013>"},
        {"a ten-digit marker", true, u"<!EMBEDDED=1000000012>", u"<!EMBEDDED=1000000012>"},
        {"no marker", true, u"<A HREF=\"ql:000000012\">x</A>", u"<A HREF=\"ql:000000012\">x</A>"},
    };
    KrdMEListUpdater links(&m_Book, &m_Compiler);
    KrdAmiListUpdater markers(&m_Book, &m_Compiler);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_pWhat);
        wstring text = item.m_Text;
        EXPECT_TRUE(item.m_bMarker ? markers.RemoveLink(text, 12) : links.RemoveLink(text, 12));
        EXPECT_EQ(item.m_Expected, text);
    }
    EXPECT_TRUE(m_Messages.empty());
}

// RemoveLinksToObject changes the texts of the referrers: a record of the update's view data in
// place, a record of the book's view data (either location) as a new update record that
// carries the other fields; a referrer without view data is passed over. Without an update
// table the changed texts cannot be kept, and the answer says so.
TEST_F(ListUpdaterTest, RemovingLinksToAnObjectRewritesTheReferrersIntoTheUpdate) {
    WriteView("updview", {{12, u"<A HREF=\"ql:000000011\">a</A>"}});
    WriteView("viewdata", {{13, u"x<A HREF=\"ql:000000011\">b</A>y", u"Thirteen"}});
    WriteView("diskview", {{14, u"<A HREF=\"ql:000000012\">c</A>", u"Fourteen"}});
    const std::vector<std::uint8_t> referrers = ListIdBytes({12, 13, 15, 14, 0, 10});
    {
        KrdMEListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_TRUE(updater.RemoveLinksToObject(11, referrers.data(),
                                                static_cast<std::uint32_t>(referrers.size())));
    }
    EXPECT_EQ("a", ViewField("updview", 12, "VIEWDATA"));
    EXPECT_EQ("xby", ViewField("updview", 13, "VIEWDATA"));
    EXPECT_EQ("Thirteen", ViewField("updview", 13, "CAPTION"));
    EXPECT_EQ("8", ViewField("updview", 13, "FORMAT"));
    EXPECT_EQ("3", ViewField("updview", 13, "LOCATION"));
    EXPECT_EQ("2", ViewField("updview", 13, "LOCATION2"));
    EXPECT_EQ("second", ViewField("updview", 13, "VIEWDATA2"));
    EXPECT_EQ("x<A HREF=\"ql:000000011\">b</A>y", ViewField("viewdata", 13, "VIEWDATA"));
    EXPECT_EQ("-", ViewField("updview", 14, "VIEWDATA"));  // no link to 11: unchanged
    EXPECT_EQ("-", ViewField("updview", 10, "VIEWDATA"));  // after the list's end
    EXPECT_TRUE(m_Messages.empty());

    // The markers' updater likewise, for the disk's record.
    WriteView("diskview", {{14, u"<!EMBEDDED=000000011>c<!EMBEDDED=000000011>", u"Fourteen"}});
    {
        const std::vector<std::uint8_t> one = ListIdBytes({14});
        KrdAmiListUpdater updater(&m_Book, &m_Compiler);
        EXPECT_TRUE(updater.RemoveLinksToObject(11, one.data(), 4));
    }
    EXPECT_EQ("c", ViewField("updview", 14, "VIEWDATA"));
    EXPECT_EQ("Fourteen", ViewField("updview", 14, "CAPTION"));

    // A book that names no update table: nothing can be written, and the answer is false.
    m_Book.m_Paths.erase(Kind::kUpdateViewdataTable);
    const std::vector<std::uint8_t> one = ListIdBytes({13});
    KrdMEListUpdater updater(&m_Book, &m_Compiler);
    EXPECT_FALSE(updater.RemoveLinksToObject(11, one.data(), 4));
    EXPECT_EQ("x<A HREF=\"ql:000000011\">b</A>y", ViewField("viewdata", 13, "VIEWDATA"));
}

}  // namespace
