// The book compiler on the media fixture book: the adder's compile road (full-text collection,
// query tables, media query table and sorted tree built when missing, nothing when present), its
// failures and cancels, the tree pass, the query names it refuses, and a search of the words of
// the compiled book through the full-text handler.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/CompilerTestSupport.h"
#include "compiler/DbfReadTestSupport.h"
#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruText.h"
#include "library/KrdBookAdder.h"
#include "library/KrdBookDO.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "platform/fulltext/FullTextTestSupport.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::AppendIndexFixtureItems;
using quillora::testing::DelveDocumentCount;
using quillora::testing::IndexFixtureItem;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

constexpr char16_t kBookIsbn[] = u"0-00-000001-X";

// One query type of the book's query-type table.
struct QueryTypeRow {
    const char16_t* m_pQueryName;
    std::uint8_t m_Code;
};

// The query types of the tests: MEDIA and AUTHOR have tables, TITLE and TEXT do not.
const std::vector<QueryTypeRow>& BookQueryTypes() {
    static const std::vector<QueryTypeRow> s_Rows = {
        {u"MEDIA", 4}, {u"AUTHOR", 1}, {u"TITLE", 5}, {u"TEXT", 6}};
    return s_Rows;
}

// Items of the tests: words to search for, and items placed inside other items' pages whose
// names sort before and after every other name.
const std::vector<IndexFixtureItem>& RoadItems() {
    static const std::vector<IndexFixtureItem> s_Items = {
        {40, 0, 1, u"Quokka notes", u"<p>The quokka smiles at the librarian.</p>"},
        {41, 4, 1, u"Aaa embedded first", u"<p>Wombat inside another page.</p>"},
        {42, 5, 1, u"Zzz second medium last", u"<p>Wombat again.</p>"},
    };
    return s_Items;
}

// Everything a compiler reports, in order.
struct Report {
    enum Kind { kMessage, kProgress };
    Kind m_Kind;
    std::int32_t m_lNumber;  // the message number or the progress phase
    std::array<std::int32_t, 5> m_Values{};
    std::string m_Text;  // a message's first text
};

class CompileRoadTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(AppendIndexFixtureItems(m_Library, RoadItems(), error)) << error;
        WriteQueryTypes(BookQueryTypes());
        KrdQryControlVerity::ResetForTest();
        if (WithFullTextControl()) {
            // The library's full-text control, over the configuration made before it opened.
            ASSERT_TRUE(m_Library.OpenComponents(7));
            ASSERT_NE(m_Library.GetQryControl(), nullptr);
        }
    }
    // The full-text configuration with the book's language, in the data folder (the library
    // finds it there by the data file of its name).
    void BeforeLibraryOpens() override {
        fs::create_directories(DataFolder() / "QryConfig" / "Verity" / "english");
        quillora::testing::WriteFileBytes(DataFolder() / "QryConfig.dbf", "");
    }
    // Whether the library gets its full-text control (opened as the reader opens it, it has
    // none).
    virtual bool WithFullTextControl() const { return true; }
    void TearDown() override {
        KrdQryControlVerity::ResetForTest();
        MediaFixtureBookTest::TearDown();
    }

    // Replaces the book's query-type table by one of the rows.
    void WriteQueryTypes(const std::vector<QueryTypeRow>& in_Rows) {
        wstring path;
        ASSERT_TRUE(Book()->GetKindPath(path, KrdLibraryKind::kTemplateQueryTable,
                                        KrdPathLocation::kDataOrSecondary, true));
        KrdQryTypeTable types;
        types.Attach(path, 1, nullptr);
        ASSERT_TRUE(types.DefineSecondaryFields());
        KrdTable& table = *types.GetTable();
        for (const QueryTypeRow& row : in_Rows) {
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", row.m_pQueryName) == 0 &&
                        table.AssignString("QRYNAME", row.m_pQueryName) == 0 &&
                        table.AssignByte("QRYTYPE", KrdKindByte::Copied(row.m_Code)) == 0 &&
                        table.Append() == 0);
        }
    }

    // A progress callback that records every report and answers with in_Answer.
    KrdProgressCallback Recorder(std::function<bool(const Report&)> in_Answer = nullptr) {
        return [this, in_Answer](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                 std::int32_t e) {
            m_Reports.push_back({Report::kProgress, c, {a, b, c, d, e}, {}});
            return in_Answer ? in_Answer(m_Reports.back()) : true;
        };
    }
    // The compiler of the adder's road, with a recording message callback.
    std::unique_ptr<KrdBookCompiler> MakeCompiler(KrdProgressCallback in_Progress) {
        auto pCompiler = std::make_unique<KrdBookCompiler>();
        pCompiler->SetProgressCallback(std::move(in_Progress));
        pCompiler->SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_pText1, const wstring*,
                                             const wstring*, KrdMessageKind) {
            m_Reports.push_back(
                {Report::kMessage, in_lNumber, {}, in_pText1 ? NarrowText(*in_pText1) : ""});
            return 0;
        });
        const wstring folder = WinPath(BookFolder());
        pCompiler->SetFolders(wstring(), folder, folder, 1);
        EXPECT_TRUE(pCompiler->CreateBook(WinPath(ProgramFolder()), &m_Library, -1, true, false));
        pCompiler->ReadLibraryEntry(nullptr);
        return pCompiler;
    }
    std::unique_ptr<KrdBookAdder> MakeAdder(KrdProgressCallback in_Progress) {
        auto pAdder = std::make_unique<KrdBookAdder>(&m_Library);
        pAdder->SetBook(kBookIsbn, 1);
        pAdder->SetProgress(std::move(in_Progress));
        return pAdder;
    }

    // The phases of the progress reports, each run of one phase once; the message numbers.
    std::vector<std::int32_t> Phases() const {
        std::vector<std::int32_t> phases;
        for (const Report& report : m_Reports) {
            if (report.m_Kind == Report::kProgress &&
                (phases.empty() || phases.back() != report.m_lNumber)) {
                phases.push_back(report.m_lNumber);
            }
        }
        return phases;
    }
    std::vector<std::int32_t> Messages() const {
        std::vector<std::int32_t> numbers;
        for (const Report& report : m_Reports) {
            if (report.m_Kind == Report::kMessage) {
                numbers.push_back(report.m_lNumber);
            }
        }
        return numbers;
    }

    fs::path CollectionFolder() const { return BookFolder() / "query"; }
    // The full-text control's last failure.
    std::string LastFailure() const {
        auto* pControl = dynamic_cast<KrdQryControlVerity*>(m_Library.GetQryControl());
        return pControl != nullptr ? pControl->GetLastFailure().Message() : "no control";
    }
    bool HasTable(const char* in_pName) const {
        return fs::exists(BookFolder() / (std::string(in_pName) + ".dbf"));
    }
    // Whether the collection holds the item as a document.
    bool IsIndexed(std::uint32_t in_lID) {
        auto* pControl = dynamic_cast<KrdQryControlVerity*>(m_Library.GetQryControl());
        plat::fulltext::Collection* pCollection = nullptr;
        if (pControl == nullptr || !pControl->GetBookCollection(Book(), false, pCollection)) {
            return false;
        }
        // The compiler's book has no library id (-1), yet its documents carry the key the
        // library's own book of that ISBN gives: updates and highlights find them.
        return static_cast<bool>(
            pCollection->FindDocument(KrdQryControlVerity::MakeDocumentKey(Book(), in_lID)));
    }
    // The ids the full-text handler finds for a word, through the book's hit source.
    std::set<std::uint32_t> Search(const wstring& in_Word) {
        return quillora::testing::FullTextIds(m_Library, Book(), in_Word);
    }

    std::vector<Report> m_Reports;
};

// The road on a book with nothing built: the collection (phase 1), the query tables (2), the
// media query table (9) and the tree pass (11), in that order; then, with everything present,
// nothing at all; the repair answers the road's result.
TEST_F(CompileRoadTest, TheRoadBuildsWhatIsMissingInOrderAndNothingWhenPresent) {
    ASSERT_FALSE(fs::exists(CollectionFolder()));
    std::unique_ptr<KrdBookAdder> pAdder = MakeAdder(Recorder());
    EXPECT_TRUE(pAdder->CompileBook(0));
    EXPECT_EQ(Phases(), (std::vector<std::int32_t>{1, 2, 9, 11}));
    EXPECT_TRUE(fs::exists(CollectionFolder()));
    EXPECT_FALSE(fs::exists(BookFolder() / "query.building"));
    EXPECT_GT(DelveDocumentCount(CollectionFolder()), 0);
    EXPECT_TRUE(HasTable("MEDIA"));
    EXPECT_TRUE(HasTable("AUTHOR"));
    EXPECT_FALSE(HasTable("TITLE"));
    EXPECT_FALSE(HasTable("TEXT"));
    // The sort keys of the tree: the names in lower case.
    std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
    ASSERT_NE(pTree, nullptr);
    ASSERT_EQ(0, pTree->SeekUInt32(40, "ID", true));
    wstring sortKey;
    EXPECT_EQ(0, pTree->GetString("NAMESORT", sortKey));
    EXPECT_EQ(NarrowText(sortKey).substr(0, 12), "quokka notes");
    pTree.reset();

    // The media query table lists the items of each media type.
    std::unique_ptr<KrdTable> pMedia = OpenExistingTable(1, WinPath(BookFolder() / "MEDIA"));
    ASSERT_NE(pMedia, nullptr);
    std::uint32_t lListed = 0;
    for (std::int16_t sAt = pMedia->Top(nullptr); sAt == 0 && !pMedia->IsEof();
         sAt = pMedia->Skip(nullptr, 1)) {
        lListed += pMedia->GetFieldLength("IDLIST");
    }
    EXPECT_TRUE(pMedia->IsEof()) << "the walk stopped on a failed step";
    EXPECT_GT(lListed, 0u);
    pMedia.reset();

    const auto written = fs::last_write_time(BookFolder() / "MEDIA.dbf");
    m_Reports.clear();
    EXPECT_TRUE(pAdder->CompileBook(0));
    EXPECT_TRUE(m_Reports.empty());
    EXPECT_EQ(fs::last_write_time(BookFolder() / "MEDIA.dbf"), written);
    EXPECT_TRUE(pAdder->RepairBook(0, false));
}

class CompileRoadWithoutControlTest : public CompileRoadTest {
protected:
    bool WithFullTextControl() const override { return false; }
};

// The road's steps, run on a compiler that listens to messages, speak in the road's order:
// the book (11, a notification), the collection (17, 151), the query tables (18, 152), the
// media query table (46, 153) and the tree pass (54, 154).
TEST_F(CompileRoadTest, TheStepsOfTheRoadSpeakInItsOrder) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder());
    EXPECT_TRUE(pCompiler->BuildFullTextIndex());
    EXPECT_FALSE(pCompiler->QueryTablesExist());
    pCompiler->DeleteQueryTables(WinPath(BookFolder()));
    EXPECT_TRUE(pCompiler->BuildQueryTables());
    EXPECT_TRUE(pCompiler->QueryTablesExist());
    EXPECT_TRUE(pCompiler->BuildMediaQueryTable());
    EXPECT_TRUE(pCompiler->BuildTreeTable());
    EXPECT_EQ(Messages(), (std::vector<std::int32_t>{11, 17, 151, 18, 152, 46, 153, 54, 154}));
    EXPECT_EQ(Phases(), (std::vector<std::int32_t>{1, 2, 9, 11}));
}

// The compiler's book takes the display name of the library's book of its id; without an id,
// or with one the library does not hold, it stays unnamed.
TEST_F(CompileRoadTest, TheCompiledBookTakesTheNameOfTheLoadedBookOfItsId) {
    const wstring folder = WinPath(BookFolder());
    struct Case {
        std::int32_t m_lId;
        wstring m_Name;
    };
    const Case cases[] = {{-1, u""}, {99, u""}, {1, Book()->GetDisplayName()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_lId);
        KrdBookCompiler compiler;
        compiler.SetFolders(wstring(), folder, folder, 1);
        ASSERT_TRUE(
            compiler.CreateBook(WinPath(ProgramFolder()), &m_Library, c.m_lId, true, false));
        ASSERT_NE(compiler.GetBook(), nullptr);
        ASSERT_NE(compiler.GetBook()->GetBookDO(), nullptr);
        EXPECT_EQ(compiler.GetBook()->GetBookDO()->GetName(), c.m_Name);
        EXPECT_EQ(compiler.GetBook()->GetBookDO()->GetTempName(), u"Basic");
    }
    EXPECT_FALSE(Book()->GetDisplayName().empty());
}

// A copy of a compiled book leaves out what a compile rebuilds: the tree's and view data's
// indexes, the collection, the query tables and "Temp"; the collection can be compacted.
TEST_F(CompileRoadTest, ACopyOfTheCompiledBookLeavesOutWhatACompileRebuilds) {
    ASSERT_TRUE(MakeAdder(Recorder())->CompileBook(0));
    fs::create_directories(BookFolder() / "Temp");
    quillora::testing::WriteFileBytes(BookFolder() / "Temp" / "scratch", "x");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder());
    m_Reports.clear();
    EXPECT_TRUE(pCompiler->OptimizeFullTextIndex());
    EXPECT_EQ(Messages(), (std::vector<std::int32_t>{0}));

    const fs::path copy = m_Root / "copy";
    EXPECT_TRUE(pCompiler->CopyCompiledBook(WinPath(copy)));
    for (const char* pKept : {"tree.dbf", "viewdata.dbf", "libentry.dbf", "attributes.dbf"}) {
        EXPECT_EQ(fs::exists(copy / pKept), fs::exists(BookFolder() / pKept)) << pKept;
    }
    EXPECT_TRUE(fs::exists(copy / "tree.dbf"));
    for (const char* pLeft :
         {"tree.cdx", "viewdata.cdx", "query", "MEDIA.dbf", "MEDIA.cdx", "AUTHOR.dbf", "Temp"}) {
        EXPECT_FALSE(fs::exists(copy / pLeft)) << pLeft;
    }
    EXPECT_TRUE(fs::exists(BookFolder() / "MEDIA.dbf"));
    EXPECT_TRUE(fs::exists(CollectionFolder()));
}

// A library entry whose TEMPNAME differs from the source's: what the earlier compile made
// under the old set goes (its query tables and its folder of the book); the record takes the
// new name.
TEST_F(CompileRoadTest, AnOlderTemplateSetIsClearedAway) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder());
    ASSERT_TRUE(pCompiler->BuildQueryTables());
    fs::create_directories(BookFolder() / "Basic");
    quillora::testing::WriteFileBytes(BookFolder() / "Basic" / "page.htm", "x");
    KrdBookDO* pRecord = pCompiler->GetBook()->GetBookDO();
    ASSERT_EQ(pRecord->GetTempName(), u"Basic");
    // The compile road's compiler has no source: its source names no template set.
    pCompiler->ReconcileTempName(pRecord);
    EXPECT_FALSE(fs::exists(BookFolder() / "Basic"));
    EXPECT_FALSE(HasTable("MEDIA"));
    EXPECT_FALSE(HasTable("AUTHOR"));
    EXPECT_EQ(pRecord->GetTempName(), u"");
    EXPECT_TRUE(fs::exists(BookFolder() / "tree.dbf"));
}

// Without a full-text control the collection cannot be built: the road fails at once and the
// query tables are not touched.
TEST_F(CompileRoadWithoutControlTest, AFailedCollectionEndsTheRoadWithoutTouchingTheQueryTables) {
    quillora::testing::WriteFileBytes(BookFolder() / "AUTHOR.dbf", "an older table");
    EXPECT_FALSE(MakeAdder(Recorder())->CompileBook(0));
    EXPECT_FALSE(fs::exists(CollectionFolder()));
    EXPECT_FALSE(fs::exists(BookFolder() / "query.building"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(BookFolder() / "AUTHOR.dbf"), "an older table");
    EXPECT_FALSE(HasTable("MEDIA"));
    for (const Report& report : m_Reports) {
        EXPECT_NE(report.m_lNumber, 2) << "no query table was built";
    }
}

// A cancel while documents are indexed leaves the collection there was (here: the complete
// one of a first build); the next build starts with its continue flag set and runs to the end.
TEST_F(CompileRoadTest, ACancelledIndexKeepsThePreviousCollectionAndTheNextBuildCompletes) {
    bool bCancel = false;
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(
        Recorder([&](const Report& in_Report) { return !(bCancel && in_Report.m_lNumber == 1); }));
    ASSERT_TRUE(pCompiler->BuildFullTextIndex());
    const long lDocuments = DelveDocumentCount(CollectionFolder());
    ASSERT_GT(lDocuments, 0);
    // The previous collection is told apart by a document the next builds do not make.
    quillora::testing::WriteFileBytes(CollectionFolder() / "marker", "previous");

    bCancel = true;
    m_Reports.clear();
    EXPECT_FALSE(pCompiler->BuildFullTextIndex());
    EXPECT_FALSE(pCompiler->GetContinue());
    EXPECT_EQ(quillora::testing::ReadFileBytes(CollectionFolder() / "marker"), "previous");
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), lDocuments);
    EXPECT_FALSE(fs::exists(BookFolder() / "query.building"));
    EXPECT_EQ(Messages(), (std::vector<std::int32_t>{17, 151}));

    bCancel = false;
    m_Reports.clear();
    EXPECT_TRUE(pCompiler->BuildFullTextIndex());
    EXPECT_FALSE(fs::exists(CollectionFolder() / "marker"));
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), lDocuments);
    ASSERT_FALSE(m_Reports.empty());
    const Report& last = m_Reports[m_Reports.size() - 2];  // before message 151
    EXPECT_EQ(last.m_Values[0], last.m_Values[1]);
}

// Items placed inside another item's page (placements 4 and 5), whose names sort first, in
// the middle and last, never become documents; the others do.
TEST_F(CompileRoadTest, ItemsInsideOtherPagesAreNeverIndexed) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder());
    ASSERT_TRUE(pCompiler->BuildFullTextIndex()) << LastFailure();
    for (const std::uint32_t lID : {41u, 6u, 9u, 42u}) {
        EXPECT_FALSE(IsIndexed(lID)) << lID;
    }
    for (const std::uint32_t lID : {1u, 5u, 40u}) {
        EXPECT_TRUE(IsIndexed(lID)) << lID;
    }
}

// A cancelled query-table build leaves no tables, so that the next road builds them again.
TEST_F(CompileRoadTest, ACancelledQueryTableBuildLeavesNoTablesAndTheNextRoadRebuildsThem) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder([](const Report& in_Report) {
        return !(in_Report.m_lNumber == 2 && in_Report.m_Values[0] > 3);
    }));
    m_Reports.clear();
    EXPECT_FALSE(pCompiler->BuildQueryTables());
    EXPECT_FALSE(HasTable("MEDIA"));
    EXPECT_FALSE(HasTable("AUTHOR"));
    EXPECT_FALSE(pCompiler->QueryTablesExist());
    const std::vector<std::int32_t> messages = Messages();
    EXPECT_EQ(messages.front(), 18);
    EXPECT_EQ(messages.back(), 152);
    pCompiler.reset();

    // On the road: the media query table is not built, the tree pass runs all the same, and
    // the road fails.
    m_Reports.clear();
    EXPECT_FALSE(MakeAdder(Recorder([](const Report& in_Report) {
                     return !(in_Report.m_lNumber == 2 && in_Report.m_Values[0] > 3);
                 }))->CompileBook(0));
    EXPECT_EQ(Phases(), (std::vector<std::int32_t>{1, 2, 11}));
    EXPECT_FALSE(HasTable("MEDIA"));

    m_Reports.clear();
    EXPECT_TRUE(MakeAdder(Recorder())->CompileBook(0));
    EXPECT_EQ(Phases(), (std::vector<std::int32_t>{2, 9, 11}));
    EXPECT_TRUE(HasTable("MEDIA"));
    EXPECT_TRUE(HasTable("AUTHOR"));
}

// A query name that is no plain name is reported and left alone: no table is made or deleted
// beside the book's folder.
TEST_F(CompileRoadTest, AQueryNameThatLeavesTheFolderIsRefused) {
    WriteQueryTypes({{u"MEDIA", 4}, {u"../x", 1}, {u"..\\y", 1}});
    const fs::path outside = BookFolder().parent_path();
    quillora::testing::WriteFileBytes(outside / "x.dbf", "kept");
    quillora::testing::WriteFileBytes(outside / "y.dbf", "kept");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder());
    m_Reports.clear();
    pCompiler->DeleteQueryTables(WinPath(BookFolder()));
    EXPECT_TRUE(pCompiler->BuildQueryTables());
    EXPECT_TRUE(HasTable("MEDIA"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(outside / "x.dbf"), "kept");
    EXPECT_EQ(quillora::testing::ReadFileBytes(outside / "y.dbf"), "kept");
    std::set<std::string> refused;
    for (const Report& report : m_Reports) {
        if (report.m_Kind == Report::kMessage &&
            report.m_lNumber == KrdBookCompiler::kRefusedNameMessage) {
            refused.insert(report.m_Text);
        }
    }
    EXPECT_EQ(refused, (std::set<std::string>{"../x", "..\\y"}));
}

// The tree pass: a sort key longer than 80 characters is reported with the record's id and
// written all the same; one of exactly 80 is not reported.
TEST_F(CompileRoadTest, TheTreePassReportsSortKeysLongerThanTheField) {
    const std::u16string name80(80, u'b');
    const std::u16string name81(81, u'c');
    std::string error;
    ASSERT_TRUE(AppendIndexFixtureItems(
        m_Library, {{50, 0, 1, name80.c_str(), u""}, {51, 0, 1, name81.c_str(), u""}}, error))
        << error;
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(Recorder());
    m_Reports.clear();
    EXPECT_TRUE(pCompiler->BuildTreeTable());
    EXPECT_EQ(Messages(), (std::vector<std::int32_t>{54, 53, 154}));
    for (const Report& report : m_Reports) {
        if (report.m_Kind == Report::kMessage && report.m_lNumber == 53) {
            EXPECT_EQ(report.m_Text, "0000000051");
        }
        if (report.m_Kind == Report::kProgress) {
            EXPECT_EQ(report.m_lNumber, 11);
        }
    }
    // A false progress answer ends the pass with false.
    std::unique_ptr<KrdBookCompiler> pCancelled =
        MakeCompiler(Recorder([](const Report& in_Report) { return in_Report.m_Values[0] < 3; }));
    EXPECT_FALSE(pCancelled->BuildTreeTable());
}

// The words of the compiled book are found through the full-text handler; items inside other
// pages are not.
TEST_F(CompileRoadTest, ASearchFindsTheWordsOfTheCompiledBook) {
    ASSERT_TRUE(MakeAdder(Recorder())->CompileBook(0));
    EXPECT_EQ(Search(u"quokka"), (std::set<std::uint32_t>{40}));
    EXPECT_TRUE(Search(u"wombat").empty());
}

// A point at which the kill tests cut the road: the hook's variable and its point.
struct RoadKillPoint {
    const char* m_pVariable;
    const char* m_pPoint;
};
constexpr const char* kRoadHook = "QUILLORA_COMPILE_KILL_AT";
constexpr const char* kTableHook = "QUILLORA_TABLE_KILL_AT";

// The fixed points of every phase of the road at which the kill tests cut it: a few records
// into each phase and at its end, and inside each re-index of the road, when the old index is
// gone and the new one not yet made. The road's start re-indexes the tree of a book it has
// not completed: the tree pass's re-index is the second.
const RoadKillPoint kRoadKillPoints[] = {
    {kRoadHook, "index-document:2"},  {kRoadHook, "index-built"},
    {kRoadHook, "query-record:3"},    {kRoadHook, "query-built"},
    {kRoadHook, "media-hit:2"},       {kRoadHook, "media-built"},
    {kRoadHook, "tree-record:3"},     {kTableHook, "reindex-tree"},
    {kTableHook, "reindex-tree:2"},   {kRoadHook, "tree-reindexed"},
    {kTableHook, "reindex-viewdata"}, {kRoadHook, "tree-built"},
};

// Runs the compile road in a process of its own (compile_road_probe) over the fixture's
// library, killed at the point when one is given. Answers its exit status (-1: killed).
int RunRoadProcess(const fs::path& in_Root, const RoadKillPoint* in_pKillPoint = nullptr) {
    if (in_pKillPoint != nullptr) {
        setenv(in_pKillPoint->m_pVariable, in_pKillPoint->m_pPoint, 1);
    }
    const quillora::testing::CommandResult result = quillora::testing::RunCommand(
        {COMPILE_ROAD_PROBE, NarrowText(WinPath(in_Root / "Program")),
         NarrowText(WinPath(in_Root / "User")),
         std::string(1, quillora::testing::kFixtureDiskDrive) + ":\\Data\\",
         NarrowText(wstring(kBookIsbn))});
    unsetenv(kRoadHook);
    unsetenv(kTableHook);
    EXPECT_TRUE(result.m_Output.empty()) << result.m_Output;
    return result.m_lExitCode;
}

// Each tag of a compound index with the records it lists in its order, and the collation its
// header records (byte 499), read by Perl's XBase::Index.
const char* const kTagsInOrder = R"(
use strict;
use XBase::Index;
for my $file (@ARGV) {
    open(my $in, '<:raw', $file) or die "$file: $!";
    seek($in, 499, 0);
    read($in, my $collation, 1) == 1 or die "$file: too short";
    print "$file collation ", ord($collation), "\n";
    my $top = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
    for my $tag (sort $top->tags) {
        my $index = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
        $index->prepare_select;
        my @records;
        while (my ($key, $record) = $index->fetch) { push @records, $record; }
        print "$tag: @records\n";
    }
}
)";

// What the road built, read by independent readers: every record of the query tables and of
// the tree (python3 dbfread), every tag of the tree and view-data indexes in its order (Perl's
// XBase::Index), the collection's document count and terms (xapian-delve), and whether the
// tables open with their indexes and find each record of the tree by its ID.
std::string DumpRoadResult(const fs::path& in_Book) {
    const char* const kScript = R"(
for path in sys.argv[1:]:
    table = DBF(path, parserclass=Raw)
    memos = {f.name for f in table.fields if f.type == 'M'}
    print(os.path.basename(path), len(table))
    for r in table:
        print(sorted((k, memo(v) if k in memos else v) for k, v in r.items()))
)";
    std::string dump = quillora::testing::RunDbfRead(
        kScript, {(in_Book / "MEDIA.dbf").string(), (in_Book / "AUTHOR.dbf").string(),
                  (in_Book / "tree.dbf").string()});
    const quillora::testing::CommandResult tags = quillora::testing::RunCommand(
        {"/usr/bin/perl", "-e", kTagsInOrder, (in_Book / "tree.cdx").string(),
         (in_Book / "viewdata.cdx").string()});
    dump += tags.m_Output + "tags read " + std::to_string(tags.m_lExitCode) + "\n";
    dump += "documents " + std::to_string(DelveDocumentCount(in_Book / "query")) + "\n";
    for (const std::string& term : quillora::testing::Delve(in_Book / "query", {"-1", "-a"})) {
        dump += term + "\n";
    }
    krd::testing::EndThreadTables();
    for (const char* pTable : {"MEDIA", "AUTHOR", "tree", "viewdata"}) {
        std::unique_ptr<KrdTable> pOpen = OpenExistingTable(1, WinPath(in_Book / pTable));
        dump += std::string(pTable) + (pOpen != nullptr ? " opens\n" : " does not open\n");
        if (pOpen == nullptr || std::string(pTable) == "MEDIA" || std::string(pTable) == "AUTHOR") {
            continue;
        }
        // Each record's ID seeks that record.
        for (std::int32_t lRecord = 1; lRecord <= pOpen->GetRecordCount(); ++lRecord) {
            std::uint32_t lId = 0;
            std::uint32_t lFound = 0;
            const bool bFound = pOpen->GoTo(lRecord) == 0 && pOpen->GetUInt32("ID", lId) == 0 &&
                                pOpen->SeekUInt32(lId, "ID", true) == 0 &&
                                pOpen->GetUInt32("ID", lFound) == 0 && lFound == lId;
            if (!bFound) {
                dump += "  the seek for " + std::to_string(lId) + " misses\n";
            }
        }
    }
    krd::testing::EndThreadTables();
    return dump;
}

// The road killed at a fixed point of each phase (the real process, SIGKILL) and run again:
// the rerun completes the book, which then equals the book of an uncut road, table for table
// and in its collection; a road cut before its end is never taken for a complete one. So do
// the indexes that a kill inside a reindex leaves behind.
TEST_F(CompileRoadWithoutControlTest, ARoadKilledAtAnyPointIsCompletedByTheNextRun) {
    krd::testing::EndThreadTables();
    const fs::path pristine = TempPath("pristine");
    fs::copy(BookFolder(), pristine, fs::copy_options::recursive);
    const auto restore = [&] {
        krd::testing::EndThreadTables();
        fs::remove_all(BookFolder());
        fs::copy(pristine, BookFolder(), fs::copy_options::recursive);
    };
    ASSERT_EQ(RunRoadProcess(m_Root), 0);
    const std::string uncut = DumpRoadResult(BookFolder());
    ASSERT_NE(uncut.find("MEDIA.dbf"), std::string::npos) << uncut;
    ASSERT_EQ(uncut.find("does not open"), std::string::npos) << uncut;
    ASSERT_NE(uncut.find("tags read 0"), std::string::npos) << uncut;
    ASSERT_EQ(uncut.find("misses"), std::string::npos) << uncut;
    // The tags of both tables compare key bytes in machine order.
    ASSERT_NE(uncut.find("tree.cdx collation 0"), std::string::npos) << uncut;
    ASSERT_NE(uncut.find("viewdata.cdx collation 0"), std::string::npos) << uncut;

    for (const RoadKillPoint& point : kRoadKillPoints) {
        SCOPED_TRACE(point.m_pPoint);
        restore();
        EXPECT_EQ(RunRoadProcess(m_Root, &point), -1) << "the road did not reach the point";
        EXPECT_FALSE(fs::exists(BookFolder() / KrdBookCompiler::kCompletionMarkName));
        EXPECT_EQ(RunRoadProcess(m_Root), 0);
        EXPECT_TRUE(fs::exists(BookFolder() / KrdBookCompiler::kCompletionMarkName));
        EXPECT_EQ(DumpRoadResult(BookFolder()), uncut);
    }

    // A kill inside a reindex, between the deletion of the old index and the end of the new
    // one, leaves the tree without its index or with a damaged one (as the road's own start
    // leaves it without the mark); a query table's index may be left so as well.
    struct Damage {
        const char* m_pWhat;
        const char* m_pIndex;
        bool m_bRemoved;  // or cut to nothing
    };
    const Damage damages[] = {
        {"the tree's index gone", "tree.cdx", true},
        {"the tree's index cut to nothing", "tree.cdx", false},
        {"a query table's index cut to nothing", "AUTHOR.cdx", false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.m_pWhat);
        krd::testing::EndThreadTables();
        fs::remove(BookFolder() / KrdBookCompiler::kCompletionMarkName);
        if (damage.m_bRemoved) {
            fs::remove(BookFolder() / damage.m_pIndex);
        } else {
            quillora::testing::WriteFileBytes(BookFolder() / damage.m_pIndex, "");
        }
        EXPECT_EQ(RunRoadProcess(m_Root), 0);
        EXPECT_EQ(DumpRoadResult(BookFolder()), uncut);
    }
}

}  // namespace
