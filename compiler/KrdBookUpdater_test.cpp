// The book updater on the media fixture book with the library's full-text control: the rename
// of a compiled book rewrites its root article's record, that article's document in the
// collection and the library entry's NAME, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
#include "platform/fulltext/FullTextTestSupport.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "tools/testsupport/MediaFixtureBook.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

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
                        table.AssignByte("QRYTYPE", code) == 0 && table.Append() == 0);
        }
    }

    // The book compiled as the adder compiles it (collection, query tables, media query table).
    void CompileBook() {
        KrdBookAdder adder(&m_Library);
        adder.SetBook(u"0-00-000001-X", 1);
        ASSERT_TRUE(adder.CompileBook(0));
    }
    // A compiler of the installed book as the compile road makes it (no library id).
    std::unique_ptr<KrdBookCompiler> MakeCompiler() {
        auto pCompiler = std::make_unique<KrdBookCompiler>();
        const wstring folder = WinPath(BookFolder());
        pCompiler->SetFolders(wstring(), folder, folder, 1);
        EXPECT_TRUE(pCompiler->CreateBook(WinPath(ProgramFolder()), &m_Library, -1, true, false));
        pCompiler->ReadLibraryEntry(nullptr);
        return pCompiler;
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
        auto* pControl = dynamic_cast<KrdQryControlVerity*>(m_Library.GetQryControl());
        KrdQryHandlerVerity handler(Book(), pControl);
        std::unique_ptr<KrdDS> pSource(Book()->CreateDS(3, nullptr));
        handler.SetDataSource(pSource.get());
        EXPECT_TRUE(handler.Open());
        KrdQryTypeDO text;
        wstring typesPath;
        EXPECT_TRUE(Book()->GetKindPath(typesPath, KrdLibraryKind::kTemplateQueryTable,
                                        KrdPathLocation::kDataOrSecondary, true));
        std::unique_ptr<KrdTable> pTypes = OpenExistingTable(1, typesPath);
        for (pTypes->Top(nullptr); !pTypes->IsEof() && text.GetQueryName() != u"TEXT";
             pTypes->Skip(nullptr, 1)) {
            text.ReadRecord(*pTypes);
        }
        pTypes.reset();
        KrdQryStringDO word;
        word.SetName(in_Word);
        KrdQueryCondition condition(&word, text, KrdQueryCondition::kNoConnector, false);
        KrdQuery query;
        query.AddCondition(&condition);
        std::set<std::uint32_t> ids;
        if (!handler.RunQuery(query)) {
            return ids;
        }
        std::uint8_t score = 0;
        for (std::unique_ptr<KrdDO> pHit = handler.FirstResult(score); pHit;
             pHit = handler.NextResult(score)) {
            const KrdDOID* pID = pHit->GetID(nullptr, false);
            ids.insert(pID != nullptr ? pID->GetValue() : 0);
        }
        return ids;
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

}  // namespace
