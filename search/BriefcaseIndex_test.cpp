// Frozen web pages in the briefcase's full-text collection (a real Xapian database in the
// library's "BinderImports\query"): a page frozen from the test's own HTTP server is indexed
// from its saved "Index.html", found by a search, copied into a second item, unfrozen, and its
// record deleted; each step shows in the collection, and nothing is written outside
// "BinderImports".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/KruText.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdUrlMediaDO.h"
#include "platform/fulltext/FullText.h"
#include "search/IndexDocumentReader.h"
#include "search/KrdQryControlVerity.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::HttpTestServer;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::Reply;
using quillora::testing::WriteFileBytes;

// Every file below the folder with its bytes, leaving out one subfolder.
std::map<std::string, std::string> FilesOutside(const fs::path& in_Folder,
                                                const fs::path& in_Except) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(in_Folder);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == in_Except) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            files[fs::relative(it->path(), in_Folder).string()] = ReadFileBytes(it->path());
        }
    }
    return files;
}

class BriefcaseIndexTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        KrdQryControlVerity::ResetForTest();
        // The library finds its query configuration by the table's file; the kit's locales
        // lie beside it.
        fs::create_directories(DataFolder() / "QryConfig" / "Verity" / "english");
        WriteFileBytes(DataFolder() / "QryConfig.dbf", "");
        m_Library.ClearPathCache();
        ASSERT_TRUE(m_Library.OpenComponents(7));
        m_pControl = dynamic_cast<KrdQryControlVerity*>(m_Library.GetQryControl());
        ASSERT_NE(m_pControl, nullptr);
        m_Server.Serve("/otters.html",
                       Reply(200,
                             "<html><head><title>Otters</title></head><body><p>Otters "
                             "swim in quicksilver rivers.</p></body></html>"));
        // A page in UTF-8 that says so, with words beyond ASCII.
        m_Server.Serve("/creme.html",
                       Reply(200,
                             "<html><head><meta charset=\"utf-8\"><title>Cr\xc3\xa8me</title>"
                             "</head><body><p>Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                             "e at the "
                             "caf\xc3\xa9 \xe2\x82\xac 5 \xe6\x97\xa5.</p></body></html>"));
    }
    void TearDown() override {
        if (m_pControl != nullptr) {
            m_pControl->CloseBookCollection(m_Library.GetBriefCase());
        }
        KrdQryControlVerity::ResetForTest();
        MediaFixtureBookTest::TearDown();
    }

    fs::path ImportsFolder() const { return DataFolder() / "BinderImports"; }

    // A web page of the briefcase, inserted as the last child of its root.
    std::unique_ptr<KrdUrlMediaDO> AddPage(const std::string& in_Path, const wstring& in_Name) {
        auto pItem = std::make_unique<KrdUrlMediaDO>();
        pItem->SetURL(WidenText(m_Server.Url(in_Path)));
        pItem->SetName(in_Name);
        pItem->SetOwner(&m_Library);
        KrdDS* pSource = m_Library.CreateDS(KrdDSType::kBriefcase, nullptr);
        auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource);
        std::unique_ptr<KrdDO> pRoot = pTree != nullptr ? pTree->GetRoot() : nullptr;
        auto* pParent = dynamic_cast<KrdHierarchicalDO*>(pRoot.get());
        const bool bInserted = pParent != nullptr &&
                               pTree->InsertChild(*pParent, *pItem, pParent->GetNumChildren() + 1);
        m_Library.ReleaseDS(pSource);
        EXPECT_TRUE(bInserted);
        return pItem;
    }
    // Writes the item's record again (as the reader stores a frozen page's new type).
    bool Store(KrdUrlMediaDO& io_Item) {
        KrdDS* pSource = m_Library.CreateDS(KrdDSType::kBriefcase, nullptr);
        auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource);
        const bool bStored = pTree != nullptr && pTree->UpdateDO(io_Item);
        m_Library.ReleaseDS(pSource);
        return bStored;
    }
    bool DeleteRecord(std::uint32_t in_lID) {
        KrdDS* pSource = m_Library.CreateDS(KrdDSType::kBriefcase, nullptr);
        auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource);
        const bool bDeleted = pTree != nullptr && pTree->DeleteSubtree(in_lID);
        m_Library.ReleaseDS(pSource);
        return bDeleted;
    }

    static std::uint32_t IdOf(KrdUrlMediaDO& io_Item) {
        return io_Item.GetID(nullptr, false)->GetValue();
    }
    static std::string KeyOf(std::uint32_t in_lID) {
        char key[16];
        std::snprintf(key, sizeof key, "%010u", in_lID);
        return std::string(key) + "BinderImports";
    }

    // The keys of the briefcase documents that hold the word, in sort order.
    std::vector<std::string> Search(const std::string& in_Word) {
        std::vector<std::string> keys;
        plat::fulltext::Collection* pCollection = nullptr;
        if (!m_pControl->GetBookCollection(m_Library.GetBriefCase(), false, pCollection)) {
            ADD_FAILURE() << m_pControl->GetLastFailure().Message();
            return keys;
        }
        plat::fulltext::SearchRequest request;
        request.m_Query = in_Word;
        request.m_Parser = plat::fulltext::QueryParserKind::kFreeText;
        auto search = pCollection->NewSearch(request);
        if (!search) {
            ADD_FAILURE() << search.GetStatus().Message();
            return keys;
        }
        plat::fulltext::Search& running = **search;
        for (auto step = running.Step(); step && *step; step = running.Step()) {
        }
        for (std::uint32_t k = 0; k < running.Info().m_lHitsKept; ++k) {
            auto hit = running.Hit(k);
            auto key = hit ? running.DocumentKey(hit->m_lDocument) : plat::Result<std::string>("");
            keys.push_back(key ? *key : std::string("?"));
        }
        return keys;
    }
    // A short field of the briefcase document of the key; "<none>" when there is no such
    // document.
    std::string FieldOf(const std::string& in_Key, std::string_view in_Field) {
        plat::fulltext::Collection* pCollection = nullptr;
        if (!m_pControl->GetBookCollection(m_Library.GetBriefCase(), false, pCollection)) {
            return "<none>";
        }
        auto document = pCollection->FindDocument(in_Key);
        auto value = document ? pCollection->FieldValue(*document, in_Field)
                              : plat::Result<std::string>(document.GetStatus());
        return value ? *value : "<none>";
    }
    std::uint32_t DocumentCount() {
        plat::fulltext::Collection* pCollection = nullptr;
        if (!m_pControl->GetBookCollection(m_Library.GetBriefCase(), false, pCollection)) {
            return 0;
        }
        auto count = pCollection->DocumentCount();
        return count ? *count : 0;
    }

    HttpTestServer m_Server;
    KrdQryControlVerity* m_pControl = nullptr;
};

TEST_F(BriefcaseIndexTest, FrozenPagesAreIndexedSearchedCopiedAndUnfrozen) {
    std::unique_ptr<KrdUrlMediaDO> pPage = AddPage("/otters.html", u"Otters");
    std::unique_ptr<KrdUrlMediaDO> pCopy = AddPage("/otters.html", u"Otters again");
    const std::uint32_t lPage = IdOf(*pPage);
    const std::uint32_t lCopy = IdOf(*pCopy);
    const std::map<std::string, std::string> before = FilesOutside(m_Root, ImportsFolder());

    bool bCancelled = false;
    ASSERT_TRUE(pPage->Freeze(bCancelled, nullptr, nullptr, 0));
    pPage->MarkFrozen(&m_Library, u"Otters");
    EXPECT_TRUE(fs::exists(ImportsFolder() / std::to_string(lPage) / "Index.html"));
    EXPECT_TRUE(fs::is_directory(ImportsFolder() / "query"));
    EXPECT_EQ(Search("quicksilver"), std::vector<std::string>{KeyOf(lPage)});

    // Copied into another item (as a binder's add does): both are found.
    pCopy->MarkFrozen(&m_Library, u"Otters again");
    ASSERT_TRUE(pCopy->CopyToBinderImports(*pPage));
    EXPECT_EQ(Search("quicksilver").size(), 2u);
    EXPECT_EQ(FilesOutside(m_Root, ImportsFolder()), before);
    ASSERT_TRUE(Store(*pCopy));
    const std::map<std::string, std::string> stored = FilesOutside(m_Root, ImportsFolder());

    // Unfrozen: the copy goes, and the item leaves the collection.
    ASSERT_TRUE(pPage->Unfreeze(nullptr));
    EXPECT_FALSE(fs::exists(ImportsFolder() / std::to_string(lPage)));
    EXPECT_EQ(Search("quicksilver"), std::vector<std::string>{KeyOf(lCopy)});
    EXPECT_EQ(FilesOutside(m_Root, ImportsFolder()), stored);

    // Deleting the other item's record removes its copy and its document.
    ASSERT_TRUE(DeleteRecord(lCopy));
    EXPECT_FALSE(fs::exists(ImportsFolder() / std::to_string(lCopy)));
    EXPECT_TRUE(Search("quicksilver").empty());
    EXPECT_EQ(DocumentCount(), 0u);
}

// A frozen page is indexed as it was saved: its words in the character set it declares (the
// accented words found as a reader types them), under its own title and as a frozen page.
TEST_F(BriefcaseIndexTest, AFrozenPageIsFoundAsSavedByItsWordsTitleAndType) {
    std::unique_ptr<KrdUrlMediaDO> pPage = AddPage("/creme.html", u"Cr\u00e8me page");
    const std::uint32_t lPage = IdOf(*pPage);
    bool bCancelled = false;
    ASSERT_TRUE(pPage->Freeze(bCancelled, nullptr, nullptr, 0));
    pPage->MarkFrozen(&m_Library, u"Cr\u00e8me page");
    const std::vector<std::string> found{KeyOf(lPage)};
    EXPECT_EQ(Search("br\xfbl\xe9"
                     "e"),
              found);  // code page 1252, as the reader asks
    EXPECT_EQ(Search("caf\xe9"), found);
    EXPECT_EQ(Search("\x80"), std::vector<std::string>{});  // a sign is no word
    EXPECT_EQ(FieldOf(KeyOf(lPage), "MEDIA"), "16");
    EXPECT_NE(FieldOf(KeyOf(lPage), "TITLE").find("page"), std::string::npos)
        << FieldOf(KeyOf(lPage), "TITLE");
}

TEST_F(BriefcaseIndexTest, AFailedFreezeSparesOnlyItsOwnItemsIndexOnRemoval) {
    std::unique_ptr<KrdUrlMediaDO> pGood = AddPage("/otters.html", u"Otters");
    std::unique_ptr<KrdUrlMediaDO> pBad = AddPage("/missing.html", u"Missing");
    bool bCancelled = true;
    ASSERT_TRUE(pGood->Freeze(bCancelled, &m_Library, nullptr, 0));
    EXPECT_FALSE(pBad->Freeze(bCancelled, &m_Library, nullptr, 0));
    EXPECT_FALSE(bCancelled);
    ASSERT_EQ(Search("quicksilver").size(), 1u);

    // The other item's removal still takes it out of the index.
    pGood->MarkFrozen(&m_Library, u"Otters");
    ASSERT_TRUE(pGood->Unfreeze(nullptr));
    EXPECT_TRUE(Search("quicksilver").empty());
    pBad->MarkFrozen(&m_Library, u"Missing");
    EXPECT_TRUE(pBad->Unfreeze(nullptr));
    EXPECT_TRUE(pBad->IsIndexedOnRemoval());
}

TEST_F(BriefcaseIndexTest, TheTextOfAnItemIsReadFromItsOwnFolderOnly) {
    // The item's folder holds the page as ".html" and a second file as ".htm"; an item without
    // a folder has no text, whatever its URL names. An item with a saved copy is a frozen page.
    const fs::path folder = ImportsFolder() / "12";
    fs::create_directories(folder);
    WriteFileBytes(folder / "Index.html", "<p>Saved <b>heron</b> page</p>");
    WriteFileBytes(folder / "frame.htm", "<p>Framed kingfisher</p>");
    IndexDocumentReader reader(m_Library.GetBriefCase(), 12);
    const std::string text(reader.Select("TEXT").Value());
    EXPECT_NE(text.find("<MEDIA>XXX16XXX</MEDIA>"), std::string::npos) << text;
    EXPECT_NE(text.find("heron"), std::string::npos) << text;
    EXPECT_NE(text.find("kingfisher"), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
    EXPECT_LT(text.find("</ST>"), text.find("heron")) << text;

    IndexDocumentReader missing(m_Library.GetBriefCase(), 13);
    EXPECT_EQ(missing.Select("TEXT").Value(), "");
}

}  // namespace
