// The media list check pass over the small list book: each kind of problem gives its numbered
// message and the pass goes on, the options choose the checks and the lists kept, and only a
// cancel through the progress callback ends the walk early.
#include "compiler/KrdMediaListPass.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "compiler/ListBookTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

// A library whose media table (per-book kind 12 without a book folder) lies in the test's
// folder.
class PassLibrary : public KrdLibrary {
public:
    bool GetBookKindPath(wstring& io_Path, std::int32_t in_lKind, wstring in_BookFolder,
                         std::int32_t in_lLocation, bool in_bNoCheck) override {
        if (in_lKind == Kind::kMediaDBTable && in_BookFolder.empty()) {
            io_Path = m_MediaPath;
            return !m_MediaPath.empty();
        }
        return KrdLibrary::GetBookKindPath(io_Path, in_lKind, in_BookFolder, in_lLocation,
                                           in_bNoCheck);
    }

    wstring m_MediaPath;
};

// The progress reports: current, total, phase.
using PassProgress = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// The list book with a problem of every kind:
//   - 12 declares three children, of which only the first and the third (20, 22) exist;
//   - 13's text links to 11 (valid) and 99 (no such object) and embeds 14 (valid) and 98
//     (no such object);
//   - 10's second view-data reference names media record 500, which has format 0;
//   - 14's first medium lies in the media table as record 600 (its MEDIADBID; VIEWDATA is 0,
//     as the build writes it), which does not exist; its second is record 501 (VIEWDATA2),
//     which has a format;
//   - 1, 11, 15 and 1000000012 have no view data at all, 12 only in the book's update.
// The embedded list keeps every marker the text holds, the bad one too, as the embedded-media
// updater writes it.
// The book's view data of the first location is the table the list updaters know as kind 15.
class MediaListPassTest : public ListUpdaterTest {
protected:
    void SetUp() override {
        ListUpdaterTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_Book.m_Paths[Kind::kViewdataTable * 10 + KrdPathLocation::kDataOnly] = Base("viewdata");
        m_Library.m_MediaPath = Base("media");
        m_Book.UseLibrary(&m_Library);

        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, Base("tree"));
        ASSERT_TRUE(pTree);
        // The list book's objects declare no children (a blank count would read as spaces).
        for (std::uint32_t lID : kTreeIDs) {
            ASSERT_EQ(0, pTree->SeekUInt32(lID, "ID", true));
            ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", lID == 12 ? 3 : 0));
            ASSERT_EQ(0, pTree->AssignUInt32("MEDIADBID", lID == 14 ? 600 : 0));
            ASSERT_EQ(0, pTree->Flush());
        }
        for (std::uint32_t lChild : {1u, 3u}) {
            ASSERT_TRUE(pTree->AppendStart() == 0 && pTree->Blank() == 0 &&
                        pTree->AssignUInt32("ID", 19 + lChild) == 0 &&
                        pTree->AssignUInt32("PARENTID", 12) == 0 &&
                        pTree->AssignUInt32("CHILDNUM", lChild) == 0 &&
                        pTree->AssignUInt32("NUMCHILD", 0) == 0 &&
                        pTree->AssignString("NAME", u"child") == 0 && pTree->Append() == 0);
        }
        ASSERT_EQ(0, pTree->Close());

        std::unique_ptr<KrdTable> pView = OpenExistingTable(1, Base("viewdata"));
        ASSERT_TRUE(pView);
        ASSERT_EQ(0, pView->SeekUInt32(13, "ID", true));
        ASSERT_EQ(0, pView->AssignString("VIEWDATA",
                                         u"<A HREF=\"ql:000000011\">Eleven</A> "
                                         u"<A HREF=\"ql:000000099\">Gone</A> "
                                         u"<!EMBEDDED=000000014> <!EMBEDDED=000000098>"));
        ASSERT_EQ(0, pView->SeekUInt32(10, "ID", true));
        ASSERT_EQ(0, pView->AssignByte("LOCATION2", 1));
        ASSERT_EQ(0, pView->AssignUInt32("VIEWDATA2", 500));
        for (std::uint32_t lID : {20u, 22u}) {
            ASSERT_TRUE(pView->AppendStart() == 0 && pView->Blank() == 0 &&
                        pView->AssignUInt32("ID", lID) == 0 &&
                        pView->AssignString("VIEWDATA", u"<p>child</p>") == 0 &&
                        pView->AssignByte("FORMAT", 8) == 0 &&
                        pView->AssignByte("LOCATION", 3) == 0 && pView->Append() == 0);
        }
        ASSERT_EQ(0, pView->Close());

        std::unique_ptr<KrdTable> pDisk = OpenExistingTable(1, Base("diskview"));
        ASSERT_TRUE(pDisk);
        ASSERT_EQ(0, pDisk->SeekUInt32(14, "ID", true));
        ASSERT_EQ(0, pDisk->AssignByte("LOCATION", 1));
        ASSERT_EQ(0, pDisk->AssignUInt32("VIEWDATA", 0));
        ASSERT_EQ(0, pDisk->AssignByte("LOCATION2", 1));
        ASSERT_EQ(0, pDisk->AssignUInt32("VIEWDATA2", 501));
        ASSERT_EQ(0, pDisk->Close());

        // The media records: only their id and format matter here.
        KrdViewdataTable media;
        media.Attach(Base("media"), 1, nullptr);
        ASSERT_TRUE(media.CreateTable());
        KrdTable& records = *media.GetTable();
        for (const auto& [lID, cFormat] : {std::pair{500u, 0}, std::pair{501u, 5}}) {
            ASSERT_TRUE(records.AppendStart() == 0 && records.Blank() == 0 &&
                        records.AssignUInt32("ID", lID) == 0 &&
                        records.AssignByte("FORMAT", static_cast<std::uint8_t>(cFormat)) == 0 &&
                        records.Append() == 0);
        }
        ASSERT_EQ(0, records.Close());

        m_Compiler.SetProgressCallback([this](std::int32_t in_lCurrent, std::int32_t in_lTotal,
                                              std::int32_t in_lPhase, std::int32_t, std::int32_t) {
            m_Progress.emplace_back(in_lCurrent, in_lTotal, in_lPhase);
            return in_lPhase != KrdMediaListPass::kProgressPhase || in_lCurrent != m_lStopAt;
        });
    }

    // One pass with the options in KrdBookCompiler::UpdateLists' order.
    bool RunPass(bool in_bAllLists, bool in_bEmbeddedList, bool in_bChildren, bool in_bTexts,
                 bool in_bEmbeddedLink, bool in_bArticleLink, bool in_bViewdata) {
        m_Messages.clear();
        m_Progress.clear();
        KrdMediaListPass pass(&m_Compiler);
        pass.SetOptions(in_bAllLists, in_bEmbeddedList, in_bChildren, in_bTexts, in_bEmbeddedLink,
                        in_bArticleLink, in_bViewdata);
        return pass.Run(&m_Book, KrdBookCompiler::kTableType);
    }

    PassLibrary m_Library;
    std::vector<PassProgress> m_Progress;
    // The object number at which the progress callback answers false (0: never).
    std::int32_t m_lStopAt = 0;
};

// The objects in record order: the eight of the list book, then 12's two children.
constexpr std::int32_t kObjectCount = 10;

std::vector<ListMessage> PassMessages(std::vector<ListMessage> in_Problems) {
    std::vector<ListMessage> messages = {{KrdMediaListPass::kStartMessage, ""}};
    messages.insert(messages.end(), in_Problems.begin(), in_Problems.end());
    messages.push_back({KrdMediaListPass::kEndMessage, ""});
    return messages;
}

// Each option set reports exactly the problems of its checks, in the walk's order, and the
// pass answers true however many there were; the lists are kept only as the options say.
TEST_F(MediaListPassTest, EachCheckReportsItsProblemsAndThePassGoesOn) {
    const std::string one = Ten(1), ten = Ten(10), eleven = Ten(11), twelve = Ten(12);
    const std::string thirteen = Ten(13), fourteen = Ten(14), fifteen = Ten(15);
    const std::string big = Ten(1000000012);
    struct Case {
        const char* m_pWhat;
        bool m_bAllLists, m_bEmbeddedList, m_bChildren, m_bTexts, m_bEmbeddedLink, m_bArticleLink,
            m_bViewdata;
        std::vector<ListMessage> m_Problems;
        std::vector<std::uint32_t> m_RefsOf11;
        std::vector<std::uint32_t> m_RefsOf14;
        std::vector<std::uint32_t> m_EmbedOf13;
    };
    // Objects whose text cannot be read: those without any view data, and 14, whose view data
    // lies only at the second location (a disk this book does not have).
    const std::vector<ListMessage> unreadable = {
        {40, one}, {40, eleven}, {40, fourteen}, {40, fifteen}, {40, big}};
    const auto with = [&](std::vector<ListMessage> in_At13) {
        // The unreadable texts of 1 and 11 come before 13's problems, the others after.
        std::vector<ListMessage> all = {unreadable[0], unreadable[1]};
        all.insert(all.end(), in_At13.begin(), in_At13.end());
        all.insert(all.end(), unreadable.begin() + 2, unreadable.end());
        return all;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, false, false, {}, {}, {}, {}},
        {"children",
         false,
         false,
         true,
         false,
         false,
         false,
         false,
         {{38, twelve + "|" + Ten(2)}},
         {},
         {},
         {}},
        {"texts", false, false, false, true, false, false, false, with({}), {}, {}, {}},
        {"article links",
         false,
         false,
         false,
         false,
         false,
         true,
         false,
         with({{81, thirteen + "|" + Ten(99)}}),
         {},
         {},
         {}},
        {"embedded links",
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         with({{80, thirteen + "|" + Ten(98)}}),
         {},
         {},
         {}},
        {"embedded list",
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         with({{80, thirteen + "|" + Ten(98)}}),
         {},
         {},
         {14, 98}},
        {"all lists",
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         with({{81, thirteen + "|" + Ten(99)}, {80, thirteen + "|" + Ten(98)}}),
         {13},
         {13},
         {}},
        {"view data",
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         {{41, one},
          {43, ten + "|" + Ten(500)},
          {41, eleven},
          {41, twelve},
          {42, fourteen + "|" + Ten(600)},
          {41, fifteen},
          {41, big}},
         {},
         {},
         {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_pWhat);
        SetTreeList(11, "REFLIST", {});
        SetTreeList(14, "REFLIST", {});
        SetTreeList(13, "EMBEDLIST", {});
        EXPECT_TRUE(RunPass(item.m_bAllLists, item.m_bEmbeddedList, item.m_bChildren, item.m_bTexts,
                            item.m_bEmbeddedLink, item.m_bArticleLink, item.m_bViewdata));
        EXPECT_EQ(PassMessages(item.m_Problems), m_Messages);
        EXPECT_EQ(item.m_RefsOf11, TreeList(11, "REFLIST"));
        EXPECT_EQ(item.m_RefsOf14, TreeList(14, "REFLIST"));
        EXPECT_EQ(item.m_EmbedOf13, TreeList(13, "EMBEDLIST"));
        // One report per object in phase 8, then the end in phase 0.
        ASSERT_EQ(static_cast<std::size_t>(kObjectCount) + 1, m_Progress.size());
        for (std::int32_t lObject = 1; lObject <= kObjectCount; ++lObject) {
            EXPECT_EQ(PassProgress(lObject, kObjectCount, KrdMediaListPass::kProgressPhase),
                      m_Progress[static_cast<std::size_t>(lObject - 1)]);
        }
        EXPECT_EQ(PassProgress(kObjectCount, kObjectCount, 0), m_Progress.back());
    }
}

// A false answer of the progress callback ends the walk after the current object: the
// objects after it are not checked, no end message, a false answer, the closing report.
TEST_F(MediaListPassTest, ACancelEndsThePassAfterTheCurrentObject) {
    m_lStopAt = 3;  // the third object is 11; 12 (the fourth) would report its missing child
    EXPECT_FALSE(RunPass(false, false, true, false, false, false, true));
    const std::vector<ListMessage> expected = {{KrdMediaListPass::kStartMessage, ""},
                                               {41, Ten(1)},
                                               {43, Ten(10) + "|" + Ten(500)},
                                               {41, Ten(11)}};
    EXPECT_EQ(expected, m_Messages);
    const std::vector<PassProgress> progress = {{1, kObjectCount, 8},
                                                {2, kObjectCount, 8},
                                                {3, kObjectCount, 8},
                                                {kObjectCount, kObjectCount, 0}};
    EXPECT_EQ(progress, m_Progress);
}

// A child count beyond the tree's records (a blank field reads as 0x20202020) is reported once,
// at the first number no tree can hold, and the pass goes on at once.
TEST_F(MediaListPassTest, ADamagedChildCountIsReportedOnce) {
    {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, Base("tree"));
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(11, "ID", true));
        ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", 0x20202020u));
        ASSERT_EQ(0, pTree->Close());
    }
    EXPECT_TRUE(RunPass(false, false, true, false, false, false, false));
    const std::vector<ListMessage> expected =
        PassMessages({{38, Ten(11) + "|" + Ten(kObjectCount + 1)}, {38, Ten(12) + "|" + Ten(2)}});
    EXPECT_EQ(expected, m_Messages);
}

// Without a book there is nothing to walk: false and no message; the compiler's own entry
// answers the same before it has made its book.
TEST_F(MediaListPassTest, WithoutABookThePassAnswersFalse) {
    KrdMediaListPass pass(&m_Compiler);
    EXPECT_FALSE(pass.Run(nullptr, KrdBookCompiler::kTableType));
    KrdMediaListPass orphan(nullptr);
    EXPECT_FALSE(orphan.Run(&m_Book, KrdBookCompiler::kTableType));
    EXPECT_FALSE(m_Compiler.UpdateLists(true, true, true, true, true, true, true));
    EXPECT_TRUE(m_Messages.empty());
}

}  // namespace
