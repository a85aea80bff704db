// The web-page item of the briefcase on the fixture library: its location by type, id and flags,
// sameness and order, its record, the freeze of a page from the test's own HTTP server into the
// item's folder under "BinderImports", copies between items, and the removal of local copies,
// which never reaches beyond the item's own folder whatever its URL names.
#include "pages/KrdUrlMediaDO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "storage/KrdTable.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::HttpTestServer;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::Reply;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// Every file under the folder with its bytes, by path relative to it, leaving out one subfolder.
std::map<std::string, std::string> FilesUnder(const fs::path& in_Folder,
                                              const fs::path& in_Except) {
    // The map is a snapshot to be compared whole: a file that was added, removed, renamed or
    // changed in its bytes makes two snapshots differ.
    std::map<std::string, std::string> files;
    // This form of the iterator throws when the folder does not exist, so a wrong path fails the
    // test instead of giving an empty map that would compare equal to another empty one.
    for (auto it = fs::recursive_directory_iterator(in_Folder);
         it != fs::recursive_directory_iterator(); ++it) {
        // The iterator has to be told not to descend before it is advanced; the loop's increment,
        // which still runs after the continue, then steps over the whole subfolder. An empty
        // in_Except equals no entry, so nothing is left out.
        if (it->path() == in_Except) {
            it.disable_recursion_pending();
            continue;
        }
        // Folders themselves are not recorded, so a new but empty folder does not show in a
        // comparison.
        if (it->is_regular_file()) {
            files[fs::relative(it->path(), in_Folder).string()] = ReadFileBytes(it->path());
        }
    }
    return files;
}

// A web page (type 9) with that id (0: none) and URL.
std::unique_ptr<KrdUrlMediaDO> Item(std::uint32_t in_lID, const wstring& in_URL) {
    auto pItem = std::make_unique<KrdUrlMediaDO>();
    pItem->SetURL(in_URL);
    // With 0 no id is set at all, so GetID(nullptr, false) stays null. That is the state the cases
    // "without id" need, and it differs from holding an id of value 0.
    if (in_lID != 0) {
        pItem->SetID(KrdBinderID(in_lID));
    }
    return pItem;
}

// Fixture for items on the library of the base class. Ids come from two sources: cases that need
// just a folder name choose a number themselves, while cases that need a stored record take the
// number the briefcase's tree gives. The folders expected on disk are composed here and not asked
// from the item, so an item that locates the wrong folder is noticed.
class UrlMediaTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // briefcase pointer without checking it again.
        ASSERT_NE(m_Library.GetBriefCase(), nullptr);
    }

    fs::path ImportsFolder() const { return DataFolder() / "BinderImports"; }
    fs::path ItemFolder(std::uint32_t in_lID) const {
        return ImportsFolder() / std::to_string(in_lID);
    }

    // A frozen item (type 16) of the library with that id (0: none).
    std::unique_ptr<KrdUrlMediaDO> Frozen(std::uint32_t in_lID, const wstring& in_URL = u"") {
        // The item gets type 16 and the library, and the "BinderImports" folder is made when
        // missing, but no page is written. A test that needs a local copy creates it with
        // WritePage under the same id.
        std::unique_ptr<KrdUrlMediaDO> pItem = Item(in_lID, in_URL);
        pItem->MarkFrozen(&m_Library, u"Frozen page");
        return pItem;
    }

    // Inserts the item as the last child of the briefcase's root; the id the tree gives it.
    std::uint32_t AddToBriefcase(KrdUrlMediaDO& io_Item) {
        // The data source is taken from the library and has to be handed back with ReleaseDS on
        // each path, also when the cast or the insertion fails; hence the single return at the
        // end.
        KrdDS* pSource = m_Library.CreateDS(KrdDSType::kBriefcase, nullptr);
        auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource);
        EXPECT_NE(pTree, nullptr);
        std::uint32_t lID = 0;
        if (pTree != nullptr) {
            std::unique_ptr<KrdDO> pRoot = pTree->GetRoot();
            auto* pParent = dynamic_cast<KrdHierarchicalDO*>(pRoot.get());
            EXPECT_NE(pParent, nullptr);
            // Positions count from 1: under a root with three children the new one goes to
            // position 4, under an empty root to position 1.
            if (pParent != nullptr &&
                pTree->InsertChild(*pParent, io_Item, pParent->GetNumChildren() + 1)) {
                // The insertion gives the item its id, which is read back from the item itself.
                // When anything before this fails the answer stays 0, which callers test as the
                // sign of failure.
                lID = io_Item.GetID(nullptr, false)->GetValue();
            }
        }
        // pRoot was made by this source and is already destroyed here, since its scope ended with
        // the block above.
        m_Library.ReleaseDS(pSource);
        return lID;
    }

    bool DeleteFromBriefcase(std::uint32_t in_lID) {
        KrdDS* pSource = m_Library.CreateDS(KrdDSType::kBriefcase, nullptr);
        auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource);
        // The deletion goes through the stored record and not through an item object the test may
        // still hold. That is what makes the tree run PrepareRemoval, and with it the removal of
        // the local copy.
        const bool bDeleted = pTree != nullptr && pTree->DeleteSubtree(in_lID);
        m_Library.ReleaseDS(pSource);
        return bDeleted;
    }

    static void WritePage(const fs::path& in_Folder, const std::string& in_Text) {
        fs::create_directories(in_Folder);
        WriteFileBytes(in_Folder / "Index.html", in_Text);
    }
};

TEST_F(UrlMediaTest, LocationFollowsTypeIdLibraryAndFlags) {
    const wstring url = u"http://example.org/a.htm";
    const wstring folder = WinPath(ItemFolder(123));
    struct Case {
        const char* m_pLabel;
        bool m_bFrozen;
        std::uint32_t m_lID;
        bool m_bLibrary;
        bool m_bUrlOnly;
        bool m_bWithIndexFile;
        wstring m_Expected;
    };
    // The first two rows differ in in_bWithIndexFile alone: id 123 gives "...\BinderImports\123",
    // then the same with "\Index.html". Each of the other four lacks one condition for a local
    // copy (the flag asks for the URL, no id, no library, not frozen) and so ends at the URL.
    const Case cases[] = {
        {"frozen, folder", true, 123, true, false, false, folder},
        {"frozen, page", true, 123, true, false, true, folder + u"\\Index.html"},
        {"frozen, URL only", true, 123, true, true, true, url},
        {"frozen without id", true, 0, true, false, true, url},
        {"frozen without library", true, 123, false, false, true, url},
        {"web page with id", false, 123, true, false, true, url},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        std::unique_ptr<KrdUrlMediaDO> pItem = Item(c.m_lID, url);
        if (c.m_bFrozen) {
            // Given no library, MarkFrozen can find no folder but still sets type 16, so the row
            // tests a frozen item whose copy cannot be located. Its answer is therefore not
            // checked here.
            pItem->MarkFrozen(c.m_bLibrary ? &m_Library : nullptr, u"page");
        } else {
            pItem->SetOwner(&m_Library);
        }
        // The old text shows that GetLocation replaces the string and does not append to it.
        wstring location = u"old";
        pItem->GetLocation(location, c.m_bUrlOnly, c.m_bWithIndexFile);
        EXPECT_EQ(location, c.m_Expected);
    }
    // The owner may be the briefcase: its library locates the copy.
    std::unique_ptr<KrdUrlMediaDO> pOwned = Frozen(123, url);
    KrdUrlMediaDO viaBriefcase(*pOwned);
    viaBriefcase.SetOwner(nullptr);
    viaBriefcase.SetOwner(m_Library.GetBriefCase());
    wstring location;
    viaBriefcase.GetLocation(location, false, false);
    // The test writes no folder 123: the location is built from the id and does not depend on a
    // saved page being there.
    EXPECT_EQ(location, folder);
}

TEST_F(UrlMediaTest, SamenessOrderAndTypeFromLocation) {
    struct Case {
        const char* m_pLabel;
        KrdDOType m_lFirstType;
        std::uint32_t m_lFirstID;
        const char16_t* m_pFirstURL;
        KrdDOType m_lSecondType;
        std::uint32_t m_lSecondID;
        const char16_t* m_pSecondURL;
        bool m_bSame;
    };
    const KrdDOType kWeb = KrdDOType::kUrlMedia;
    const KrdDOType kFrozen = KrdDOType::kLocalUrlMedia;
    const Case cases[] = {
        {"web pages of one URL", kWeb, 1, u"http://a/x", kWeb, 2, u"http://a/x", true},
        {"web pages of two URLs", kWeb, 1, u"http://a/x", kWeb, 1, u"http://a/y", false},
        {"frozen pages by id", kFrozen, 5, u"http://a/x", kFrozen, 5, u"http://b/z", true},
        {"frozen pages of two ids", kFrozen, 5, u"http://a/x", kFrozen, 6, u"http://a/x", false},
        {"frozen pages without ids", kFrozen, 0, u"http://a/x", kFrozen, 0, u"http://a/x", false},
        {"web page and frozen page", kWeb, 5, u"http://a/x", kFrozen, 5, u"http://a/x", false},
        // The other's URL lies in the imports folder: it is a frozen page.
        {"a web page whose URL names the imports", kFrozen, 5, u"x", kWeb, 5,
         u"C:\\Data\\binderIMPORTS\\5\\Index.html", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        std::unique_ptr<KrdUrlMediaDO> pFirst = Item(c.m_lFirstID, c.m_pFirstURL);
        std::unique_ptr<KrdUrlMediaDO> pSecond = Item(c.m_lSecondID, c.m_pSecondURL);
        if (c.m_lFirstType == kFrozen) {
            // A null library is enough here, because sameness needs the type and the id but no
            // folder.
            pFirst->MarkFrozen(nullptr, u"");
        }
        if (c.m_lSecondType == kFrozen) {
            pSecond->MarkFrozen(nullptr, u"");
        }
        // The direction matters, since it is the argument whose type is settled from its URL. In
        // the last row the second item starts as type 9, its URL contains "binderIMPORTS" and it
        // becomes type 16; both ids are 5, so the items are the same although the first one's URL
        // is "x".
        EXPECT_EQ(pFirst->IsSame(*pSecond), c.m_bSame);
    }
    KrdUrlMediaDO mixedCase;
    mixedCase.SetURL(u"file:///C|/Lib/Data/BINDERimports/7/Index.html");
    EXPECT_EQ(mixedCase.GetMediaType(), KrdMediaType::kUrl);
    // SetURL alone leaves the type at 9, as the check above shows; the type changes when this is
    // called. The search is for the folder's name in any case, so the forward slashes and the "|"
    // of this URL do not matter.
    EXPECT_EQ(mixedCase.UpdateTypeFromLocation(), KrdDOType::kLocalUrlMedia);
    EXPECT_EQ(mixedCase.GetMediaType(), KrdMediaType::kFrozenPage);
    EXPECT_EQ(mixedCase.GetMediaFormat(), 0);
    EXPECT_EQ(mixedCase.GetPlacement(), 0);
    EXPECT_EQ(mixedCase.GetAncestors(), nullptr);

    // Equal in the media order, the URLs decide, a prefix first.
    std::unique_ptr<KrdUrlMediaDO> pShort = Item(1, u"http://a/x");
    std::unique_ptr<KrdUrlMediaDO> pLong = Item(1, u"http://a/xy");
    EXPECT_EQ(pShort->Compare(*pLong, false), kDOBefore);
    EXPECT_EQ(pLong->Compare(*pShort, false), kDOAfter);
    EXPECT_EQ(pShort->Compare(*pShort->Clone(), false), kDOEqual);

    // Only a briefcase-item id is taken.
    KrdUrlMediaDO item;
    EXPECT_FALSE(item.SetID(KrdLocalMOID(4)));
    // The refused id leaves nothing behind, and asking without in_bCreate makes none. The next
    // call does create one, with the placeholder value 0xFFFFFFFF, which the accepted SetID then
    // replaces.
    EXPECT_EQ(item.GetID(nullptr, false), nullptr);
    EXPECT_EQ(item.GetID(nullptr, true)->GetValue(), 0xFFFFFFFFu);
    EXPECT_TRUE(item.SetID(KrdBinderID(4)));
    EXPECT_EQ(item.GetID(nullptr, false)->GetValue(), 4u);
}

TEST_F(UrlMediaTest, TheRecordKeepsUrlDescriptionTypeAndName) {
    KrdUrlMediaDO page;
    page.SetURL(u"http://example.org/river.html");
    page.SetDescription(u"Long rivers");
    page.SetName(u"Rivers");
    // The mark has to come before the insertion, because the type is stored with the record at
    // that moment.
    page.MarkFrozen(&m_Library, u"Rivers");
    const std::uint32_t lID = AddToBriefcase(page);
    ASSERT_NE(lID, 0u);

    KrdUrlMediaDO read(*m_Library.GetBriefCase(), KrdBinderID(lID));
    EXPECT_EQ(read.GetURL(), u"http://example.org/river.html");
    EXPECT_EQ(read.GetDescription(), u"Long rivers");
    EXPECT_EQ(read.GetName(), u"Rivers");
    // The URL does not name "BinderImports", so type 16 can come only from the stored "DOTYPE".
    EXPECT_EQ(read.GetDOType(), KrdDOType::kLocalUrlMedia);
    EXPECT_EQ(read.GetID(nullptr, false)->GetValue(), lID);
    EXPECT_EQ(read.GetItemLibrary(), nullptr);  // until an owner is given

    KrdUrlMediaDO missing(*m_Library.GetBriefCase(), KrdBinderID(9999));
    EXPECT_EQ(missing.GetURL(), u"");
    EXPECT_EQ(missing.GetID(nullptr, false), nullptr);

    // An item without id takes the id of the table's current record.
    std::unique_ptr<KrdTable> pTable = m_Library.GetBriefCase()->OpenTable();
    ASSERT_TRUE(pTable);
    // SeekUInt32 answers 0 when the record is found, and makes it the current one. The seek must
    // come before WriteRecord: an item without an id adopts the id of whichever record is current,
    // so at another position it would take a different item's id.
    ASSERT_EQ(0, pTable->SeekUInt32(lID, "ID", true));
    KrdUrlMediaDO unnamed;
    unnamed.SetURL(u"http://example.org/other.html");
    EXPECT_TRUE(unnamed.WriteRecord(*pTable));
    ASSERT_NE(unnamed.GetID(nullptr, false), nullptr);
    EXPECT_EQ(unnamed.GetID(nullptr, false)->GetValue(), lID);
}

TEST_F(UrlMediaTest, RemovalTakesOnlyTheItemsOwnFolder) {
    // A folder that a URL may name, and a neighbour of the item's folder.
    const fs::path victim = DataFolder() / "Books" / "0-00-000001-X";
    const std::map<std::string, std::string> before = FilesUnder(victim, fs::path());
    // An empty snapshot would make the later comparisons pass without proving anything.
    ASSERT_FALSE(before.empty());
    WritePage(ItemFolder(41), "<p>forty-one</p>");
    WritePage(ItemFolder(42), "<p>forty-two</p>");

    struct Case {
        const char* m_pLabel;
        bool m_bFrozen;
        std::uint32_t m_lID;
        bool m_bLibrary;
        bool m_bResult;
        bool m_bFolderGone;
    };
    // The rows share folder 41 and depend on their order. The first three must leave it in place,
    // the fourth removes it, and the fifth finds it gone and still answers true, because the
    // answer tells whether the folder is gone, not whether this call removed it.
    const Case cases[] = {
        {"web page", false, 41, true, true, false},
        {"frozen without id", true, 0, true, true, false},
        {"frozen without library", true, 41, false, false, false},
        {"frozen with id", true, 41, true, true, true},
        {"frozen whose folder is gone", true, 41, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        // Each item's URL is the path of the victim folder, so code that located the copy by URL
        // would delete a book's files and change the snapshot.
        std::unique_ptr<KrdUrlMediaDO> pItem = Item(c.m_lID, WinPath(victim));
        if (c.m_bFrozen) {
            pItem->MarkFrozen(c.m_bLibrary ? &m_Library : nullptr, u"page");
        }
        EXPECT_EQ(pItem->DeleteLocalCopy(), c.m_bResult);
        EXPECT_EQ(!fs::exists(ItemFolder(41)), c.m_bFolderGone);
        EXPECT_EQ(FilesUnder(victim, fs::path()), before);
        EXPECT_TRUE(fs::exists(ItemFolder(42) / "Index.html"));
    }

    // Deleting a frozen item's record removes its copy, and only its own.
    KrdUrlMediaDO page;
    page.SetURL(WinPath(ItemFolder(42)));
    page.MarkFrozen(&m_Library, u"page");
    const std::uint32_t lID = AddToBriefcase(page);
    ASSERT_NE(lID, 0u);
    // The page can be written only now, since the folder is named by the id that the insertion
    // gave.
    WritePage(ItemFolder(lID), "<p>saved</p>");
    ASSERT_TRUE(DeleteFromBriefcase(lID));
    EXPECT_FALSE(fs::exists(ItemFolder(lID)));
    EXPECT_TRUE(fs::exists(ItemFolder(42) / "Index.html"));
    EXPECT_TRUE(fs::exists(ImportsFolder()));
}

TEST_F(UrlMediaTest, FreezeSavesThePageIntoTheItemsFolderAndNothingElse) {
    HttpTestServer server;
    server.Serve("/page.html", Reply(200,
                                     "<html><head><title>Otters</title></head><body><p>Otters swim."
                                     "</p><img src=\"otter.gif\"></body></html>"));
    server.Serve("/otter.gif", Reply(200, "GIF89a-bytes"));
    server.Serve("/slow.html", Reply(200, std::string(64 * 1024, 'x')));
    const wstring url = WidenText(server.Url("/page.html"));

    std::unique_ptr<KrdUrlMediaDO> pItem = Item(0, url);
    pItem->SetName(u"Otters");
    // Starting from true shows that Freeze clears the flag itself, even when it gives up at once
    // for want of an id.
    bool bCancelled = true;
    EXPECT_FALSE(pItem->Freeze(bCancelled, &m_Library, nullptr, 0));  // no id yet
    EXPECT_FALSE(bCancelled);
    const std::uint32_t lID = AddToBriefcase(*pItem);
    ASSERT_NE(lID, 0u);

    // Taken after the insertion, which changes the briefcase's own table. From here on a freeze
    // may change files under "BinderImports" and nowhere else below the test's root.
    const std::map<std::string, std::string> before = FilesUnder(m_Root, ImportsFolder());
    ASSERT_TRUE(pItem->Freeze(bCancelled, &m_Library, nullptr, 0));
    EXPECT_FALSE(bCancelled);
    EXPECT_EQ(pItem->GetDOType(), KrdDOType::kUrlMedia);  // the caller stores the new type
    const std::string page = ReadFileBytes(ItemFolder(lID) / "Index.html");
    EXPECT_NE(page.find("Otters swim."), std::string::npos);
    EXPECT_EQ(FilesUnder(m_Root, ImportsFolder()), before);
    // The local folder carries a trailing "\", unlike the folder that GetLocation returns.
    EXPECT_EQ(pItem->GetLocalFolder(), WinPath(ItemFolder(lID)) + u"\\");

    // A failed freeze leaves the item unindexed: its next removal leaves the index alone and
    // re-arms the switch, which belongs to this item only.
    std::unique_ptr<KrdUrlMediaDO> pMissing = Item(500, WidenText(server.Url("/gone.html")));
    std::unique_ptr<KrdUrlMediaDO> pOther = Frozen(501);
    // The server was given no "/gone.html", so the page cannot be fetched. That is a failure and
    // not a cancel, hence the flag stays false.
    EXPECT_FALSE(pMissing->Freeze(bCancelled, &m_Library, nullptr, 0));
    EXPECT_FALSE(bCancelled);
    EXPECT_FALSE(pMissing->IsIndexedOnRemoval());
    EXPECT_TRUE(pOther->IsIndexedOnRemoval());
    // The failed freeze left the item at type 9, for which DeleteLocalCopy answers true at once
    // and does not touch the switch. Marking it frozen lets the removal get as far as re-arming
    // it.
    pMissing->MarkFrozen(&m_Library, u"gone");
    EXPECT_TRUE(pMissing->DeleteLocalCopy());
    EXPECT_TRUE(pMissing->IsIndexedOnRemoval());

    // A freeze the user stops reports the cancel.
    std::unique_ptr<KrdUrlMediaDO> pStopped = Item(502, WidenText(server.Url("/slow.html")));
    // A progress callback that returns false asks the freeze to stop.
    auto stop = [](std::uint32_t, std::uint32_t, std::uint32_t) { return false; };
    EXPECT_FALSE(pStopped->Freeze(bCancelled, &m_Library, stop, 0));
    EXPECT_TRUE(bCancelled);
}

TEST_F(UrlMediaTest, CopiesUnfreezeAndMarks) {
    WritePage(ItemFolder(5), "<p>five</p>");
    WriteFileBytes(ItemFolder(5) / "picture.gif", "GIF");
    WritePage(ItemFolder(6), "<p>old six</p>");

    std::unique_ptr<KrdUrlMediaDO> pSource = Frozen(5);
    std::unique_ptr<KrdUrlMediaDO> pCopy = Frozen(6);
    // Folder 6 already holds an older "Index.html" and no picture, so this one copy covers both
    // overwriting a file and adding one.
    ASSERT_TRUE(pCopy->CopyToBinderImports(*pSource));
    EXPECT_EQ(ReadFileBytes(ItemFolder(6) / "Index.html"), "<p>five</p>");
    EXPECT_EQ(ReadFileBytes(ItemFolder(6) / "picture.gif"), "GIF");
    EXPECT_EQ(ReadFileBytes(ItemFolder(5) / "Index.html"), "<p>five</p>");

    // A copy onto itself loses nothing; items without ids copy nothing.
    EXPECT_TRUE(pSource->CopyToBinderImports(*pSource));
    EXPECT_EQ(ReadFileBytes(ItemFolder(5) / "Index.html"), "<p>five</p>");
    std::unique_ptr<KrdUrlMediaDO> pNoID = Frozen(0);
    EXPECT_FALSE(pNoID->CopyToBinderImports(*pSource));
    EXPECT_FALSE(pSource->CopyToBinderImports(*pNoID));
    // A source without a copy fails the copy.
    std::unique_ptr<KrdUrlMediaDO> pEmpty = Frozen(7);
    // Item 7 is marked frozen but has no folder on disk, so there is nothing to copy from and the
    // call must not report success.
    EXPECT_FALSE(Frozen(8)->CopyToBinderImports(*pEmpty));

    // Unfreeze: only a frozen item, and then its copy goes.
    std::unique_ptr<KrdUrlMediaDO> pWeb = Item(6, u"http://a/x");
    // The item has id 6, whose folder exists, but it is of type 9: the type decides, and the
    // folder must survive.
    EXPECT_FALSE(pWeb->Unfreeze(&m_Library));
    EXPECT_TRUE(fs::exists(ItemFolder(6)));
    // With a null argument the item keeps using the library it got from MarkFrozen.
    EXPECT_TRUE(pCopy->Unfreeze(nullptr));
    EXPECT_EQ(pCopy->GetDOType(), KrdDOType::kUrlMedia);
    EXPECT_FALSE(fs::exists(ItemFolder(6)));
    EXPECT_TRUE(fs::exists(ItemFolder(5)));

    // Marks: the imports folder is made when missing.
    fs::remove_all(ImportsFolder());
    // The folder was removed behind the library's back. Without clearing the cache, a remembered
    // path could be taken for an existing folder, which would then not be made again.
    m_Library.ClearPathCache();
    KrdUrlMediaDO marked;
    // This item has no id, and MarkFrozen needs none: it works with the "BinderImports" folder
    // itself and not with an item's folder in it.
    EXPECT_TRUE(marked.MarkFrozen(&m_Library, u"Kept"));
    EXPECT_TRUE(fs::is_directory(ImportsFolder()));
    EXPECT_EQ(marked.GetDOType(), KrdDOType::kLocalUrlMedia);
    EXPECT_EQ(marked.GetName(), u"Kept");
    EXPECT_TRUE(marked.MarkUnfrozen(u"Plain"));
    EXPECT_EQ(marked.GetDOType(), KrdDOType::kUrlMedia);
    EXPECT_EQ(marked.GetName(), u"Plain");
    KrdUrlMediaDO labelled;
    labelled.SetLabel(u"note");
    wstring label;
    EXPECT_EQ(KrdUrlMediaDO(labelled).GetLabel(label), u"note");
}

}  // namespace
