// The book updater on the media fixture book with the library's full-text control: numbered
// packets applied in order or, on a failure or cancel, not at all; the rename of a compiled
// book, which rewrites its root article's record, that article's document in the collection
// and the library entry's NAME, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/CompilerTestSupport.h"
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdBookUpdater.h"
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
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

// One record of a packet's tree: the item, its parent, the item after which a new one goes,
// the update action (1 new, 2 removed, 3 changed), its placement and version.
struct PacketRow {
    std::uint32_t m_lID;
    std::uint32_t m_lParent;
    std::uint32_t m_lPredecessor;
    std::uint8_t m_Action;
    std::uint8_t m_Placement;
    std::uint16_t m_wVersion;
    const char16_t* m_pName;
};

// The book tree's tags as a tree table leaves them when it is created: every tag but
// "MEDIADBID", which the first re-index adds.
class CreatedTreeTags : public KrdTreeTable {
public:
    void DefineTags() override {
        KrdTable* pTable = GetTable();
        EXPECT_EQ(0, pTable->AddTag("ID", "ID", ".NOT. DELETED()", true, false, false));
        EXPECT_EQ(0, pTable->AddTag("TREE", "PARENTID + CHILDNUM", ".NOT. DELETED()", false, false,
                                    false));
        EXPECT_EQ(0, pTable->AddTag("NAME", "NAMESORT", nullptr, false, false, true));
    }
};

// A table made under the letters collation: after it, the thread's settings give new tags
// that collation.
class LettersTable : public KrdQLTable {
public:
    bool CreateTable() override {
        static const KrdFieldSpec kFields[] = {{"NAME", 'C', 20}};
        return CreateTableWithFields(*this, kFields);
    }
    std::uint8_t GetCreationOption() const override { return 1; }
    void DefineTags() override {
        EXPECT_EQ(0, GetTable()->AddTag("NAME", "NAME", nullptr, false, false, false));
    }
};

class BookUpdaterTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        WriteTextQueryType();
        KrdQryControlVerity::ResetForTest();
        ASSERT_TRUE(m_Library.OpenComponents(7));
        ASSERT_NE(m_Library.GetQryControl(), nullptr);
    }
    void BeforeLibraryOpens() override {
        fs::create_directories(DataFolder() / "QryConfig" / "Verity" / "english");
        quillora::testing::WriteFileBytes(DataFolder() / "QryConfig.dbf", "");
    }
    void TearDown() override {
        KrdQryControlVerity::ResetForTest();
        MediaFixtureBookTest::TearDown();
    }

    // The book's query types: MEDIA (a table) and TEXT (the full text).
    void WriteTextQueryType() {
        wstring path;
        ASSERT_TRUE(Book()->GetKindPath(path, KrdLibraryKind::kTemplateQueryTable,
                                        KrdPathLocation::kDataOrSecondary, true));
        KrdQryTypeTable types;
        types.Attach(path, 1, nullptr);
        ASSERT_TRUE(types.DefineSecondaryFields());
        KrdTable& table = *types.GetTable();
        for (const auto& [pName, code] :
             {std::pair<const char16_t*, std::uint8_t>{u"MEDIA", 4}, {u"TEXT", 6}}) {
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", pName) == 0 &&
                        table.AssignString("QRYNAME", pName) == 0 &&
                        table.AssignByte("QRYTYPE", KrdKindByte::Copied(code)) == 0 &&
                        table.Append() == 0);
        }
    }

    // The book compiled as the adder compiles it (collection, query tables, media query table).
    void CompileBook() {
        KrdBookAdder adder(&m_Library);
        adder.SetBook(u"0-00-000001-X", 1);
        ASSERT_TRUE(adder.CompileBook(0));
    }
    // A compiler of the installed book as the compile road makes it (no library id).
    std::unique_ptr<KrdBookCompiler> MakeCompiler(std::int32_t in_lBookId = -1) {
        auto pCompiler = std::make_unique<KrdBookCompiler>();
        const wstring folder = WinPath(BookFolder());
        pCompiler->SetFolders(wstring(), folder, folder, 1);
        EXPECT_TRUE(
            pCompiler->CreateBook(WinPath(ProgramFolder()), &m_Library, in_lBookId, true, false));
        pCompiler->ReadLibraryEntry(nullptr);
        return pCompiler;
    }

    // Writes the packet's tree "tree" + N in the book folder, one record per row in UPDTSEQ
    // order.
    void WritePacketTree(const std::string& in_Number, const std::vector<PacketRow>& in_Rows) {
        {
            KrdTreeTable schema;
            schema.SetUpdateFlag(true);
            schema.Attach(WinPath(BookFolder() / ("tree" + in_Number)), 1, nullptr);
            ASSERT_TRUE(schema.CreateTable());
        }
        std::unique_ptr<KrdTable> pTable =
            OpenExistingTable(1, WinPath(BookFolder() / ("tree" + in_Number)));
        ASSERT_NE(pTable, nullptr);
        std::uint32_t lSequence = 1;
        for (const PacketRow& row : in_Rows) {
            ASSERT_TRUE(
                pTable->AppendStart() == 0 && pTable->Blank() == 0 &&
                pTable->AssignUInt32("ID", row.m_lID) == 0 &&
                pTable->AssignString("NAME", row.m_pName) == 0 &&
                pTable->AssignUInt32("PARENTID", row.m_lParent) == 0 &&
                pTable->AssignUInt32("CHILDNUM", row.m_lPredecessor) == 0 &&
                pTable->AssignUInt32("NUMCHILD", 0) == 0 &&
                pTable->AssignByte("MOTYPE", row.m_Placement) == 0 &&
                pTable->AssignByte("MEDIATYP", StoredMediaType(KrdMediaType::kText)) == 0 &&
                pTable->AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                pTable->AssignByte("HTMLLEVEL", 2) == 0 &&
                pTable->AssignInt16("VERSION", static_cast<std::int16_t>(row.m_wVersion)) == 0 &&
                pTable->AssignString("DUPLICAT", u"0") == 0 &&
                pTable->AssignUInt32("UPDTSEQ", lSequence++) == 0 &&
                pTable->AssignByte("UPDTACTION", row.m_Action) == 0 && pTable->Append() == 0)
                << row.m_lID;
        }
        ASSERT_EQ(pTable->Flush(), 0);
    }
    // Writes "attributes" + N with one NAME/VALUE row.
    void WritePacketAttribute(const std::string& in_Number, const wstring& in_Name,
                              const wstring& in_Value) {
        const fs::path source = BookFolder() / "attributes";
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            if (fs::exists(source.string() + pExtension)) {
                fs::copy_file(source.string() + pExtension,
                              (BookFolder() / ("attributes" + in_Number)).string() + pExtension);
            }
        }
        std::unique_ptr<KrdTable> pTable =
            OpenExistingTable(1, WinPath(BookFolder() / ("attributes" + in_Number)));
        ASSERT_NE(pTable, nullptr);
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            ASSERT_EQ(pTable->DeleteRecord(-1), 0);
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        ASSERT_EQ(pTable->Pack(), 0);
        ASSERT_TRUE(pTable->AppendStart() == 0 && pTable->Blank() == 0 &&
                    pTable->AssignString("NAME", in_Name) == 0 &&
                    pTable->AssignString("VALUE", in_Value) == 0 && pTable->Append() == 0 &&
                    pTable->Flush() == 0);
    }
    // VALUE of the book's attribute ("<none>" without one).
    std::string Attribute(const wstring& in_Name) {
        std::unique_ptr<KrdTable> pTable =
            OpenExistingTable(1, WinPath(BookFolder() / "attributes"));
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && pTable && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            wstring name;
            wstring value;
            EXPECT_EQ(0, pTable->GetString("NAME", name));
            name.erase(name.find_last_not_of(u' ') + 1);
            if (name == in_Name) {
                EXPECT_EQ(0, pTable->GetString("VALUE", value));
                return NarrowText(value);
            }
        }
        return "<none>";
    }

    // The ids under the parent in the order of their CHILDNUM.
    std::vector<std::uint32_t> Children(std::uint32_t in_lParent) {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
        std::map<std::uint32_t, std::uint32_t> byPosition;
        for (std::int16_t sAt = pTree->Top("ID"); sAt == 0 && !pTree->IsEof();
             sAt = pTree->Skip("ID", 1)) {
            std::uint32_t lID = 0;
            std::uint32_t lParent = 0;
            std::uint32_t lPosition = 0;
            EXPECT_EQ(0, pTree->GetUInt32("ID", lID));
            EXPECT_EQ(0, pTree->GetUInt32("PARENTID", lParent));
            EXPECT_EQ(0, pTree->GetUInt32("CHILDNUM", lPosition));
            if (lParent == in_lParent) {
                byPosition[lPosition] = lID;
            }
        }
        EXPECT_TRUE(pTree->IsEof()) << "the walk stopped on a failed step";
        std::vector<std::uint32_t> ids;
        for (const auto& [lPosition, lID] : byPosition) {
            ids.push_back(lID);
        }
        return ids;
    }
    std::uint32_t NumChild(std::uint32_t in_lID) {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
        std::uint32_t lCount = 0;
        if (pTree->SeekUInt32(in_lID, "ID", true) != 0 ||
            pTree->GetUInt32("NUMCHILD", lCount) != 0) {
            return 0xFFFF;
        }
        return lCount;
    }
    // Every live tree record as "id parent childnum numchild name", in id order.
    std::vector<std::string> TreeDump() {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
        std::vector<std::string> rows;
        for (std::int16_t sAt = pTree->Top("ID"); sAt == 0 && !pTree->IsEof();
             sAt = pTree->Skip("ID", 1)) {
            std::uint32_t lValues[4] = {};
            const char* pFields[4] = {"ID", "PARENTID", "CHILDNUM", "NUMCHILD"};
            std::string row;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(0, pTree->GetUInt32(pFields[i], lValues[i]));
                row += std::to_string(lValues[i]) + " ";
            }
            wstring name;
            EXPECT_EQ(0, pTree->GetString("NAME", name));
            rows.push_back(row + NarrowText(name));
        }
        EXPECT_TRUE(pTree->IsEof()) << "the walk stopped on a failed step";
        return rows;
    }
    // The article ids of the briefcase entries of the fixture book.
    std::set<std::uint32_t> BinderArticles() {
        wstring path;
        m_Library.GetKindPath(path, KrdLibraryKind::kBriefcaseTable, KrdPathLocation::kDataOnly,
                              false);
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        std::set<std::uint32_t> ids;
        for (std::int16_t sAt = pTable->Top("ID"); sAt == 0 && pTable && !pTable->IsEof();
             sAt = pTable->Skip("ID", 1)) {
            std::uint32_t lBook = 0;
            std::uint32_t lArticle = 0;
            EXPECT_EQ(0, pTable->GetUInt32("BOOKID", lBook));
            EXPECT_EQ(0, pTable->GetUInt32("MOID", lArticle));
            if (lBook == quillora::testing::kFixtureBookID) {
                ids.insert(lArticle);
            }
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        return ids;
    }
    // The collection and the query tables of the book as its updater's compiler makes them
    // (the book's library id).
    void BuildCollection() {
        std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(1);
        ASSERT_TRUE(pCompiler->BuildFullTextIndex());
        ASSERT_TRUE(pCompiler->BuildQueryTables());
        ASSERT_TRUE(pCompiler->BuildMediaQueryTable());
    }
    long DocumentCount() { return quillora::testing::DelveDocumentCount(BookFolder() / "query"); }
    // An updater of the installed book with the default options but the archive expansion.
    std::unique_ptr<KrdBookUpdater> MakeUpdater(KrdLibrary& io_Library) {
        auto pUpdater = std::make_unique<KrdBookUpdater>(&io_Library);
        pUpdater->SetBook(u"0-00-000001-X", quillora::testing::kFixtureBookID);
        pUpdater->SetOptions(KrdBookUpdater::kDefaultOptions & ~KrdBookUpdater::kExpandArchive);
        return pUpdater;
    }
    // The root gets two more children (40, 41): its children are 2, 3, 4, 40, 41.
    void GiveRootFiveChildren() {
        std::string error;
        ASSERT_TRUE(quillora::testing::AppendIndexFixtureItems(
            m_Library,
            {{40, 1, 9, u"Quokka corner", u"<p>x</p>"}, {41, 1, 9, u"Reading hours", u"<p>y</p>"}},
            error))
            << error;
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
        ASSERT_TRUE(pTree->SeekUInt32(1, "ID", true) == 0 &&
                    pTree->AssignUInt32("NUMCHILD", 5) == 0 && pTree->Flush() == 0);
    }
    // The number of the packet after the last one applied.
    std::string NextPacketNumber() {
        const std::string version = Attribute(u"Update Version #");
        return std::to_string(version == "<none>" ? 1 : std::stoi(version) + 1);
    }
    // Every record of the media query table as "media type:list length".
    std::vector<std::string> MediaTableDump() {
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, WinPath(BookFolder() / "MEDIA"));
        std::vector<std::string> rows;
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && pTable && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            std::uint32_t lType = 0;
            EXPECT_EQ(0, pTable->GetUInt32("ID", lType));
            rows.push_back(std::to_string(lType) + ":" +
                           std::to_string(pTable->GetFieldLength("IDLIST")));
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        return rows;
    }
    bool HasPiece(const std::string& in_Name) {
        return fs::exists(BookFolder() / (in_Name + ".dbf"));
    }

    // NAME of the tree record of the id ("<none>" without one).
    std::string TreeName(std::uint32_t in_lID) {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
        wstring name;
        if (!pTree || pTree->SeekUInt32(in_lID, "ID", true) != 0 ||
            pTree->GetString("NAME", name) != 0) {
            return "<none>";
        }
        std::string text = NarrowText(name);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    std::string EntryName() {
        std::unique_ptr<KrdTable> pEntry = OpenExistingTable(1, WinPath(BookFolder() / "libentry"));
        wstring name;
        if (!pEntry || pEntry->Top(nullptr) != 0 || pEntry->GetString("NAME", name) != 0) {
            return "<none>";
        }
        std::string text = NarrowText(name);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // The ids the collection gives for a word of the full text.
    std::set<std::uint32_t> Search(const wstring& in_Word) {
        return quillora::testing::FullTextIds(m_Library, Book(), in_Word);
    }
};

// A rename writes the root article's NAME, re-indexes that one document (the new name's word
// is found, an earlier name's word no longer, the page's own words still), and writes the
// library entry's NAME; the other articles and the number of documents stay.
TEST_F(BookUpdaterTest, ARenameRewritesTheRootArticleItsDocumentAndTheLibraryEntry) {
    ASSERT_NO_FATAL_FAILURE(CompileBook());
    ASSERT_EQ(Search(u"handbook"), (std::set<std::uint32_t>{1}));
    ASSERT_TRUE(Search(u"platypus").empty());
    const std::string before2 = TreeName(2);
    const long lDocuments = quillora::testing::DelveDocumentCount(BookFolder() / "query");

    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    EXPECT_TRUE(pCompiler->RenameBook(u"Platypus Almanac"));
    EXPECT_EQ(TreeName(1), "Platypus Almanac");
    EXPECT_EQ(TreeName(2), before2);
    EXPECT_EQ(EntryName(), "Platypus Almanac");
    EXPECT_EQ(Search(u"platypus"), (std::set<std::uint32_t>{1}));
    EXPECT_EQ(quillora::testing::DelveDocumentCount(BookFolder() / "query"), lDocuments);

    // A second rename: the first name's word leaves the document.
    EXPECT_TRUE(pCompiler->RenameBook(u"Wombat Almanac"));
    EXPECT_EQ(Search(u"wombat"), (std::set<std::uint32_t>{1}));
    EXPECT_TRUE(Search(u"platypus").empty());
    EXPECT_EQ(Search(u"handbook"), (std::set<std::uint32_t>{1}));
    EXPECT_EQ(quillora::testing::DelveDocumentCount(BookFolder() / "query"), lDocuments);
}

// An article id that the tree does not hold: false, and neither the tree nor the library
// entry is written.
TEST_F(BookUpdaterTest, ARenameOfAMissingArticleWritesNothing) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    const std::string tree = quillora::testing::ReadFileBytes(BookFolder() / "tree.dbf");
    const std::string entry = quillora::testing::ReadFileBytes(BookFolder() / "libentry.dbf");
    EXPECT_FALSE(pCompiler->RenameRootArticle(999, u"Nowhere"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(BookFolder() / "tree.dbf"), tree);
    EXPECT_EQ(quillora::testing::ReadFileBytes(BookFolder() / "libentry.dbf"), entry);
}

// Two packets applied in order. The first removes "Shelving" (3) with its children (8, 9)
// and their binder entries, inserts two top-level articles as one block (P after the fourth
// child, Q after the first: listed P, then Q), adds an article under "Lending" after "Loan
// slip" and an embedded item, and changes "Loan slip" (whose blank VERSION reads 0x2020: the
// change carries a higher one); the second changes Q and an attribute.
// The tree, the collection and the update number follow; the pieces go.
TEST_F(BookUpdaterTest, TwoPacketsApplyInOrder) {
    ASSERT_NO_FATAL_FAILURE(GiveRootFiveChildren());
    ASSERT_EQ(Children(1), (std::vector<std::uint32_t>{2, 3, 4, 40, 41}));
    ASSERT_NO_FATAL_FAILURE(BuildCollection());
    const long lDocuments = DocumentCount();
    ASSERT_GT(lDocuments, 0);
    ASSERT_EQ(BinderArticles(), (std::set<std::uint32_t>{3, 8}));

    WritePacketTree("1", {{3, 1, 2, 2, 2, 9, u"Shelving"},
                          {60, 1, 40, 1, 1, 1, u"Pelican page"},
                          {61, 1, 2, 1, 1, 1, u"Quail page"},
                          {62, 4, 10, 1, 2, 1, u"Library card"},
                          {63, 2, 0, 1, 4, 1, u"Inline note"},
                          {10, 4, 1, 3, 2, 9000, u"Loan slip revised"}});
    WritePacketTree("2", {{61, 1, 2, 3, 1, 2, u"Quetzal page"}});
    WritePacketAttribute("2", u"Publisher", u"Shelf Press");

    std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
    EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
    pUpdater.reset();

    // Removals first (3 goes), then the block: P after 40, Q after 2.
    EXPECT_EQ(Children(1), (std::vector<std::uint32_t>{2, 61, 4, 40, 60, 41}));
    EXPECT_EQ(NumChild(1), 6u);
    EXPECT_EQ(TreeName(3), "<none>");
    EXPECT_EQ(TreeName(8), "<none>");
    EXPECT_EQ(TreeName(9), "<none>");
    EXPECT_EQ(BinderArticles(), (std::set<std::uint32_t>{}));
    const std::vector<std::uint32_t> lending = Children(4);
    ASSERT_GE(lending.size(), 2u);
    EXPECT_EQ(lending[0], 10u);
    EXPECT_EQ(lending[1], 62u);
    EXPECT_EQ(NumChild(4), 11u);
    EXPECT_EQ(TreeName(10), "Loan slip revised");
    EXPECT_EQ(TreeName(61), "Quetzal page");
    EXPECT_EQ(TreeName(63), "Inline note");
    EXPECT_EQ(NumChild(63), 0xFFFFFFFFu);
    EXPECT_EQ(Attribute(u"Publisher"), "Shelf Press");
    EXPECT_EQ(Attribute(u"Update Version #"), "2");
    for (const char* pPiece : {"tree1", "tree2", "attributes2"}) {
        EXPECT_FALSE(HasPiece(pPiece)) << pPiece;
    }
    EXPECT_FALSE(fs::exists(BookFolder() / "UpdateBackup"));

    // The collection: 3 and 8 went (9 is a second medium, never a document), 60, 61 and 62
    // came; the embedded item is no document.
    EXPECT_EQ(DocumentCount(), lDocuments - 2 + 3);
    EXPECT_EQ(Search(u"pelican"), (std::set<std::uint32_t>{60}));
    EXPECT_EQ(Search(u"quetzal"), (std::set<std::uint32_t>{61}));
    EXPECT_TRUE(Search(u"quail").empty());
    EXPECT_EQ(Search(u"revised"), (std::set<std::uint32_t>{10}));
    EXPECT_TRUE(Search(u"inline").empty());
}

// A packet that fails after its removals ran (an insert whose predecessor lies under another
// parent), or whose tree pass is cancelled through the progress callback, leaves the tree,
// the attributes, the briefcase and the collection as they were and keeps its pieces; once
// repaired (or not cancelled) the next run applies it.
TEST_F(BookUpdaterTest, AFailedPacketLeavesTheBookAsItWasAndAppliesLater) {
    ASSERT_NO_FATAL_FAILURE(BuildCollection());
    struct Case {
        const char* m_pWhat;
        std::uint32_t m_lPredecessor;  // of the new item 70 under "Cataloguing"
        bool m_bCancel;
    };
    const Case cases[] = {{"predecessor under another parent", 10, false},
                          {"cancel in the tree records", 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        const std::vector<std::string> tree = TreeDump();
        const std::set<std::uint32_t> binder = BinderArticles();
        const std::vector<std::string> media = MediaTableDump();
        const long lDocuments = DocumentCount();
        const std::string version = Attribute(u"Update Version #");
        const std::string number = NextPacketNumber();
        WritePacketTree(number, {{3, 1, 2, 2, 2, 9, u"Shelving"},
                                 {70, 2, c.m_lPredecessor, 1, 1, 1, u"Heron page"}});
        int lStarts = 0;
        std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
        EXPECT_FALSE(pUpdater->UpdateBook(
            [&](std::int32_t a, std::int32_t, std::int32_t in_lPhase, std::int32_t, std::int32_t) {
                lStarts += in_lPhase == 6 && a == 1 ? 1 : 0;
                // The second pass that starts at 1 is the one over the tree records.
                return !(c.m_bCancel && lStarts >= 2 && in_lPhase == 0);
            }));
        pUpdater.reset();
        EXPECT_EQ(TreeDump(), tree);
        EXPECT_EQ(BinderArticles(), binder);
        EXPECT_EQ(MediaTableDump(), media);
        EXPECT_EQ(DocumentCount(), lDocuments);
        EXPECT_EQ(Attribute(u"Update Version #"), version);
        EXPECT_TRUE(HasPiece("tree" + number));
        EXPECT_FALSE(fs::exists(BookFolder() / "UpdateBackup"));

        if (!c.m_bCancel) {
            // The repair: the new item goes after "Index card", under its own parent.
            fs::remove(BookFolder() / ("tree" + number + ".dbf"));
            fs::remove(BookFolder() / ("tree" + number + ".cdx"));
            fs::remove(BookFolder() / ("tree" + number + ".fpt"));
            WritePacketTree(number,
                            {{3, 1, 2, 2, 2, 9, u"Shelving"}, {70, 2, 6, 1, 1, 1, u"Heron page"}});
        }
        pUpdater = MakeUpdater(m_Library);
        EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
        pUpdater.reset();
        EXPECT_EQ(Attribute(u"Update Version #"), number);
        EXPECT_EQ(TreeName(3), "<none>");
        EXPECT_EQ(Children(2), (std::vector<std::uint32_t>{5, 6, 70, 7}));
        EXPECT_EQ(Search(u"heron"), (std::set<std::uint32_t>{70}));
        EXPECT_FALSE(HasPiece("tree" + number));
        // The next case starts from the applied packet: the article comes back.
        if (!c.m_bCancel) {
            std::unique_ptr<KrdBookUpdater> pUndo = MakeUpdater(m_Library);
            WritePacketTree(std::to_string(std::stoi(number) + 1),
                            {{70, 2, 0, 2, 1, 9, u"Heron page"}});
            EXPECT_TRUE(pUndo->UpdateBook(nullptr));
        }
    }
}

// An installed item whose VERSION is blank (two blanks, as other xBase tools leave a new
// record's fields; it reads as 8224) is at version 0, so an ordinary change packet replaces
// it; an item at a later version than the packet's keeps its own.
TEST_F(BookUpdaterTest, ABlankItemVersionCountsAsZero) {
    ASSERT_NO_FATAL_FAILURE(BuildCollection());
    struct Case {
        const char* m_pWhat;
        const char16_t* m_pInstalledVersion;  // the field's two bytes
        std::uint16_t m_wPacketVersion;
        const char* m_pName;  // the item's name after the run
    };
    const Case cases[] = {
        {"a blank version", u"  ", 2, "Loan slip revised"},
        {"a later version", u"\x05\x00", 3, "Loan slip revised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        {
            std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
            ASSERT_TRUE(pTree->SeekUInt32(10, "ID", true) == 0 &&
                        pTree->AssignString("VERSION", wstring(c.m_pInstalledVersion, 2)) == 0 &&
                        pTree->Flush() == 0);
        }
        const std::string number = NextPacketNumber();
        WritePacketTree(
            number, {{10, 4, 1, 3, 2, c.m_wPacketVersion,
                      c.m_wPacketVersion == 2 ? u"Loan slip revised" : u"Loan slip once more"}});
        std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
        EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
        pUpdater.reset();
        EXPECT_EQ(Attribute(u"Update Version #"), number);
        EXPECT_EQ(TreeName(10), c.m_pName);
    }
    EXPECT_EQ(Search(u"revised"), (std::set<std::uint32_t>{10}));
}

// A process that died during a packet left its backup folder: the next run puts the tables
// back before it applies anything, as the backup's list says (a table listed "+" comes back, one
// listed "-" was made by the packet and goes; a name that leads out of the book is not
// followed), and removes the folder. A backup without its list was left before any table was
// touched (the list is written last): the folder goes and the tables stay as they are.
TEST_F(BookUpdaterTest, ABackupLeftByADeadProcessIsPutBackAtTheStartOfTheNextRun) {
    struct Case {
        const char* m_pWhat;
        bool m_bList;
        const char* m_pName;  // the name of item 10 after the run
    };
    const Case cases[] = {
        {"with its list", true, "Loan slip"},
        {"without its list", false, "Loan slip changed"},
    };
    const fs::path backup = BookFolder() / "UpdateBackup";
    const fs::path outside = BookFolder().parent_path() / "outside.dbf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        ASSERT_EQ(TreeName(10), "Loan slip");
        // The backup as BackUpTables makes it, then the packet's changes that were cut short.
        fs::create_directories(backup);
        for (const fs::directory_entry& entry : fs::directory_iterator(BookFolder())) {
            if (entry.path().stem() == "tree") {
                fs::copy_file(entry.path(), backup / entry.path().filename());
            }
        }
        if (c.m_bList) {
            quillora::testing::WriteFileBytes(backup / "tables.txt",
                                              "+tree\n-Made\n+..\\outside\n-..\\outside\n");
        }
        quillora::testing::WriteFileBytes(BookFolder() / "Made.dbf", "made by the packet");
        quillora::testing::WriteFileBytes(outside, "kept");
        {
            std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
            ASSERT_TRUE(pTree->SeekUInt32(10, "ID", true) == 0 &&
                        pTree->AssignString("NAME", u"Loan slip changed") == 0 &&
                        pTree->Flush() == 0);
        }

        std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
        EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
        pUpdater.reset();
        EXPECT_EQ(TreeName(10), c.m_pName);
        EXPECT_FALSE(fs::exists(backup));
        EXPECT_EQ(fs::exists(BookFolder() / "Made.dbf"), !c.m_bList);
        EXPECT_EQ(quillora::testing::ReadFileBytes(outside), "kept");
        fs::remove(BookFolder() / "Made.dbf");
        // The next case starts from the book as it was.
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
        ASSERT_TRUE(pTree->SeekUInt32(10, "ID", true) == 0 &&
                    pTree->AssignString("NAME", u"Loan slip") == 0 && pTree->Flush() == 0);
    }
}

// Effects of a packet that fail after its tables were committed (its fonts cannot go in: the
// program's fonts folder is a file) are recorded: the run answers false with the packet's
// tables and update number in place and its pieces kept; the next run, with the folder
// repaired, completes them first (the font goes in, the pieces go, the collection takes the
// change) and then applies the next packet.
TEST_F(BookUpdaterTest, EffectsThatFailAfterThePacketIsCommittedCompleteOnTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(BuildCollection());
    const std::string number = NextPacketNumber();
    const std::string next = std::to_string(std::stoi(number) + 1);
    WritePacketTree(number, {{10, 4, 1, 3, 2, 9000, u"Loan slip revised"}});
    const fs::path fonts = BookFolder() / ("Fonts" + number);
    fs::create_directories(fonts);
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "Packet.ttf");
    const fs::path programFonts = ProgramFolder() / "Fonts";
    const fs::path aside = ProgramFolder() / "Fonts.aside";
    if (fs::exists(programFonts)) {
        fs::rename(programFonts, aside);
    }
    quillora::testing::WriteFileBytes(programFonts, "a file where the fonts folder belongs");

    std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
    EXPECT_FALSE(pUpdater->UpdateBook(nullptr));
    pUpdater.reset();
    EXPECT_EQ(Attribute(u"Update Version #"), number);
    EXPECT_EQ(TreeName(10), "Loan slip revised");
    EXPECT_TRUE(HasPiece("tree" + number));
    EXPECT_TRUE(fs::exists(fonts / "Packet.ttf"));
    EXPECT_FALSE(fs::exists(BookFolder() / "UpdateBackup"));

    fs::remove(programFonts);
    if (fs::exists(aside)) {
        fs::rename(aside, programFonts);
    }
    WritePacketAttribute(next, u"Publisher", u"Shelf Press");
    pUpdater = MakeUpdater(m_Library);
    EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
    pUpdater.reset();
    EXPECT_TRUE(fs::exists(programFonts / "Packet.ttf"));
    EXPECT_FALSE(fs::exists(fonts));
    EXPECT_FALSE(HasPiece("tree" + number));
    EXPECT_EQ(Attribute(u"Update Version #"), next);
    EXPECT_EQ(Attribute(u"Publisher"), "Shelf Press");
    EXPECT_EQ(TreeName(10), "Loan slip revised");
    EXPECT_EQ(Search(u"revised"), (std::set<std::uint32_t>{10}));
}

// New top-level articles go in as one block whatever order of predecessors the packet gives:
// Y after X after the second child (listed Y, X), and P after the fourth child, Q after the
// first (listed P, Q).
TEST_F(BookUpdaterTest, NewTopLevelArticlesGoInAsOneBlock) {
    ASSERT_NO_FATAL_FAILURE(GiveRootFiveChildren());
    struct Case {
        const char* m_pWhat;
        std::vector<PacketRow> m_Rows;
        std::vector<std::uint32_t> m_Children;
    };
    const Case cases[] = {
        {"a chain through a new item",
         {{81, 1, 80, 1, 1, 1, u"Y page"}, {80, 1, 3, 1, 1, 1, u"X page"}},
         {2, 3, 80, 81, 4, 40, 41}},
        {"two gaps",
         {{82, 1, 40, 1, 1, 1, u"P page"}, {83, 1, 2, 1, 1, 1, u"Q page"}},
         {2, 83, 3, 4, 40, 82, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        const std::string number = NextPacketNumber();
        WritePacketTree(number, c.m_Rows);
        std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
        pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
        EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
        pUpdater.reset();
        EXPECT_EQ(Children(1), c.m_Children);
        EXPECT_EQ(NumChild(1), 7u);
        // Back to the five children for the next case.
        std::vector<PacketRow> undo;
        for (const PacketRow& row : c.m_Rows) {
            undo.push_back({row.m_lID, 1, 0, 2, 1, 9, row.m_pName});
        }
        WritePacketTree(std::to_string(std::stoi(number) + 1), undo);
        pUpdater = MakeUpdater(m_Library);
        pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
        EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
        EXPECT_EQ(Children(1), (std::vector<std::uint32_t>{2, 3, 4, 40, 41}));
    }
}

// New top-level articles whose predecessors name each other in a cycle have no place: the
// packet is refused whole, with the reason, and the book stays as it was.
TEST_F(BookUpdaterTest, NewTopLevelArticlesWhosePredecessorsFormACycleAreRefused) {
    ASSERT_NO_FATAL_FAILURE(GiveRootFiveChildren());
    const std::vector<std::string> tree = TreeDump();
    const std::string version = Attribute(u"Update Version #");
    const std::string number = NextPacketNumber();
    WritePacketTree(number, {{80, 1, 81, 1, 1, 1, u"X page"},
                             {81, 1, 82, 1, 1, 1, u"Y page"},
                             {82, 1, 80, 1, 1, 1, u"Z page"}});
    std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
    pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
    EXPECT_FALSE(pUpdater->UpdateBook(nullptr));
    EXPECT_NE(pUpdater->GetStatus().Message().find("cycle"), std::string::npos)
        << pUpdater->GetStatus().Message();
    pUpdater.reset();
    EXPECT_EQ(TreeDump(), tree);
    EXPECT_EQ(Children(1), (std::vector<std::uint32_t>{2, 3, 4, 40, 41}));
    EXPECT_EQ(Attribute(u"Update Version #"), version);
    EXPECT_TRUE(HasPiece("tree" + number));
}

// New articles whose parents form a cycle, or that name a parent neither the book nor the
// packet holds, have no place: the packet is refused whole, and GetStatus says why.
TEST_F(BookUpdaterTest, NewArticlesWithoutAParentToGoUnderAreRefusedWithTheReason) {
    ASSERT_NO_FATAL_FAILURE(GiveRootFiveChildren());
    struct Case {
        const char* m_pWhat;
        std::vector<PacketRow> m_Rows;
        const char* m_pReason;
    };
    const Case cases[] = {
        {"a cycle of parents",
         {{80, 81, 0, 1, 1, 1, u"X page"},
          {81, 82, 0, 1, 1, 1, u"Y page"},
          {82, 80, 0, 1, 1, 1, u"Z page"}},
         "cycle"},
        {"a parent nowhere", {{80, 999, 0, 1, 1, 1, u"X page"}}, "999"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        const std::vector<std::string> tree = TreeDump();
        const std::string number = NextPacketNumber();
        WritePacketTree(number, test.m_Rows);
        std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
        pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
        EXPECT_FALSE(pUpdater->UpdateBook(nullptr));
        EXPECT_NE(pUpdater->GetStatus().Message().find(test.m_pReason), std::string::npos)
            << pUpdater->GetStatus().Message();
        pUpdater.reset();
        EXPECT_EQ(TreeDump(), tree);
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(BookFolder() / ("tree" + number + pExtension));
        }
    }
}

// A removed item whose view data names files outside the book folder deletes none of them;
// the file of the book folder that another removed item names goes.
TEST_F(BookUpdaterTest, ARemovedItemDeletesNoFileOutsideTheBook) {
    const fs::path outside1 = BookFolder().parent_path().parent_path() / "outside.jpg";
    const fs::path outside2 = BookFolder().parent_path() / "outside.jpg";
    quillora::testing::WriteFileBytes(outside1, "kept");
    quillora::testing::WriteFileBytes(outside2, "kept");
    ASSERT_TRUE(fs::exists(BookFolder() / "reading.jpg"));
    WritePacketTree("1",
                    {{18, 4, 9, 2, 3, 9, u"Stray picture"}, {13, 4, 4, 2, 3, 9, u"Reading room"}});
    std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
    pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
    EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
    pUpdater.reset();
    EXPECT_EQ(TreeName(18), "<none>");
    EXPECT_EQ(quillora::testing::ReadFileBytes(outside1), "kept");
    EXPECT_EQ(quillora::testing::ReadFileBytes(outside2), "kept");
    EXPECT_FALSE(fs::exists(BookFolder() / "reading.jpg"));
}

// A packet that removes items has the book's tree re-indexed after the removals: the index
// holds every tag of the tree table (a tree as its creation left it gains "MEDIADBID"), keeps
// the collation its file records though the thread's settings give new tags the letters
// collation, and lists each live record once under "ID", where every seek lands on its own.
TEST_F(BookUpdaterTest, RemovalsReindexTheTreeUnderItsOwnCollation) {
    constexpr std::size_t kCollationByte = 499;
    const fs::path treeIndex = BookFolder() / "tree.cdx";
    {
        CreatedTreeTags created;
        created.Attach(WinPath(BookFolder() / "tree"), 1, nullptr);
        ASSERT_TRUE(created.Reindex(false));
    }
    ASSERT_EQ(0, quillora::testing::ReadFileBytes(treeIndex).at(kCollationByte));
    {
        LettersTable letters;
        letters.Attach(WinPath(m_Root / "letters"), 1, nullptr);
        ASSERT_TRUE(letters.CreateTable());
    }
    WritePacketTree("1", {{18, 4, 9, 2, 3, 9, u"Stray picture"}});
    std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
    pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
    EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
    pUpdater.reset();
    EXPECT_EQ(TreeName(18), "<none>");

    EXPECT_EQ(0, quillora::testing::ReadFileBytes(treeIndex).at(kCollationByte));
    std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(BookFolder() / "tree"));
    ASSERT_NE(pTree, nullptr);
    std::set<std::string> tags;
    for (std::unique_ptr<KrdTagInfo> pTag = pTree->FirstTag(); pTag; pTag = pTree->NextTag()) {
        tags.insert(pTag->m_Name);
    }
    EXPECT_EQ(tags, (std::set<std::string>{"ID", "TREE", "NAME", "MEDIADBID", "UMDBID", "MEDIA"}));
    std::multiset<std::uint32_t> live;
    for (std::int16_t sAt = pTree->Top(nullptr); sAt == 0 && !pTree->IsEof();
         sAt = pTree->Skip(nullptr, 1)) {
        std::uint32_t lID = 0;
        EXPECT_EQ(0, pTree->GetUInt32("ID", lID));
        live.insert(lID);
    }
    EXPECT_TRUE(pTree->IsEof()) << "the walk stopped on a failed step";
    std::multiset<std::uint32_t> listed;
    for (std::int16_t sAt = pTree->Top("ID"); sAt == 0 && !pTree->IsEof();
         sAt = pTree->Skip("ID", 1)) {
        std::uint32_t lID = 0;
        EXPECT_EQ(0, pTree->GetUInt32("ID", lID));
        listed.insert(lID);
    }
    EXPECT_TRUE(pTree->IsEof()) << "the walk stopped on a failed step";
    EXPECT_EQ(listed, live);
    EXPECT_FALSE(live.empty());
    for (std::uint32_t lID : live) {
        std::uint32_t lFound = 0;
        EXPECT_EQ(0, pTree->SeekUInt32(lID, "ID", true)) << lID;
        EXPECT_EQ(0, pTree->GetUInt32("ID", lFound));
        EXPECT_EQ(lID, lFound);
    }
}

// A library that has not loaded the book: the applied packet is reported as applied (there is
// no loaded book to bring up to date).
TEST_F(BookUpdaterTest, AnUpdateOfABookTheLibraryHasNotLoadedAnswersTrue) {
    WritePacketAttribute("1", u"Publisher", u"Shelf Press");
    KrdLibrary reader;
    const wstring secondary =
        wstring(1, static_cast<char16_t>(quillora::testing::kFixtureDiskDrive)) + u":\\Data\\";
    ASSERT_TRUE(
        reader.Open(WinPath(ProgramFolder()), WinPath(m_Root / "User"), 5, nullptr, &secondary));
    ASSERT_EQ(reader.GetBookOfID(quillora::testing::kFixtureBookID), nullptr);
    std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(reader);
    pUpdater->SetOptions(pUpdater->GetOptions() & ~KrdBookUpdater::kMakeHandler);
    EXPECT_TRUE(pUpdater->UpdateBook(nullptr));
    pUpdater.reset();
    EXPECT_EQ(Attribute(u"Publisher"), "Shelf Press");
    EXPECT_EQ(Attribute(u"Update Version #"), "1");
}

// A packet that comes as an archive is expanded into the book folder and applied, and the
// library entry it brought is gone afterwards; an archive with an entry whose name leaves the
// folder is refused whole: nothing is written outside, the book keeps its attributes and the
// packet is not applied.
TEST_F(BookUpdaterTest, APacketArchiveIsExpandedIntoTheBookOrRefusedWhole) {
    quillora::testing::KeepCompressionLibrariesLoaded();
    const std::string zip =
        "import os, sys, zipfile\n"
        "book, entry, archive = sys.argv[1], sys.argv[2], sys.argv[3]\n"
        "hostile = sys.argv[4] == '1'\n"
        "z = zipfile.ZipFile(archive, 'w')\n"
        "for folder, prefix in ((book, 'attributes1.'), (entry, 'libentry.')):\n"
        "    for name in sorted(os.listdir(folder)):\n"
        "        if name.lower().startswith(prefix):\n"
        "            z.write(os.path.join(folder, name), name)\n"
        "if hostile:\n"
        "    z.writestr('../escaped.txt', 'outside')\n"
        "z.close()\n";
    // The archive brings the book's library entry, as an update archive does.
    const fs::path entry = TempPath("entry");
    fs::create_directories(entry);
    for (const fs::directory_entry& file : fs::directory_iterator(BookFolder())) {
        if (file.path().stem() == "libentry") {
            fs::copy_file(file.path(), entry / file.path().filename());
        }
    }
    ASSERT_FALSE(fs::is_empty(entry));
    for (const bool bHostile : {true, false}) {
        SCOPED_TRACE(bHostile ? "hostile archive" : "plain archive");
        WritePacketAttribute("1", u"Publisher", u"Shelf Press");
        const fs::path archive = TempPath(bHostile ? "hostile.qxb" : "packet.qxb");
        const quillora::testing::CommandResult made =
            quillora::testing::RunCommand({"/usr/bin/python3", "-c", zip, BookFolder().string(),
                                           entry.string(), archive.string(), bHostile ? "1" : "0"});
        ASSERT_EQ(made.m_lExitCode, 0) << made.m_Output;
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(BookFolder() / (std::string("attributes1") + pExtension));
        }

        std::unique_ptr<KrdBookUpdater> pUpdater = MakeUpdater(m_Library);
        pUpdater->SetOptions((pUpdater->GetOptions() | KrdBookUpdater::kExpandArchive) &
                             ~KrdBookUpdater::kMakeHandler);
        const wstring source = WinPath(archive);
        ASSERT_TRUE(static_cast<KrdBookOperator&>(*pUpdater).Prepare(&source));
        EXPECT_EQ(pUpdater->UpdateBook(nullptr), !bHostile);
        pUpdater.reset();

        EXPECT_FALSE(fs::exists(BookFolder().parent_path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists(BookFolder() / "attributes1.dbf"));
        EXPECT_FALSE(fs::exists(BookFolder() / "libentry.dbf") && !bHostile);
        for (const fs::directory_entry& entry :
             fs::directory_iterator(BookFolder().parent_path())) {
            EXPECT_EQ(entry.path().filename().string().find(BookFolder().filename().string() + "."),
                      std::string::npos)
                << entry.path();  // no staging or set-aside folder left
        }
        EXPECT_EQ(Attribute(u"Publisher"), bHostile ? "<none>" : "Shelf Press");
        EXPECT_EQ(Attribute(u"Update Version #"), bHostile ? "<none>" : "1");
    }
}

}  // namespace
