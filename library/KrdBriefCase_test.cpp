// The briefcase over the sample library: the book it stands for (kind, identifier, paths,
// search engine), its shared tree and its lists of web pages, web addresses and search hits,
// the removal of a book's or a media object's references, and the upgrade of its table from
// version 1 with the recovery of an interrupted upgrade and the versions it must refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/KrdTagValueListDS.h"
#include "foundation/KruNormalise.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/BookTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/LibraryTreeTestSupport.h"
#include "library/testsupport/SampleContent.h"
#include "preferences/KrdPreferences.h"
#include "storage/tables/KrdBriefCaseTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::ReadTreeNodes;
using quillora::testing::SampleBookTest;
using quillora::testing::TreeShape;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;
using Shape = std::map<std::uint32_t, std::vector<std::uint32_t>>;

// The data, index and memo file of one table. The helpers append each extension to a base path, so
// copying, comparing and removing treat the three as one unit.
const char* const kTableFiles[] = {".dbf", ".cdx", ".fpt"};

// One briefcase record with every field.
struct BriefcaseRecord {
    std::uint32_t m_lId;
    // 0 for the root; otherwise the m_lId of the record directly above.
    std::uint32_t m_lParent;
    // Position among the siblings, counted from 1: entries 2, 7, 8 and 9 under the root carry 1,
    // 2, 3 and 4.
    std::uint32_t m_lChildNumber;
    // Direct children, not all descendants: the root has 4, although nine records lie below it.
    std::uint32_t m_lChildren;
    KrdDOType m_Type;
    std::uint32_t m_lBookId;
    // Means something only together with m_lBookId: 7 is "Mint" in book 1 and "Sage" in book 2.
    std::uint32_t m_lMediaId;
    wstring m_Name;
    wstring m_Description;
    wstring m_Url;
    // Empty in SampleRecords and ignored by WriteBriefcase, which chooses the key itself. A test
    // that compares whole records has to fill it in first.
    wstring m_NameSort;

    // Compares every field, the sort key included, so EXPECT_EQ can check whole vectors of records
    // with their order and length.
    bool operator==(const BriefcaseRecord&) const = default;
};

// The root binder holds the binder "Herbs" (2), an article of book 2 (7), a web address (8)
// and a reference to book 1 (9) with one of its articles below it (10). "Herbs" holds a
// reference to book 1 (3), an article of book 1 (4), a web address (5) and a web page kept as
// a local copy (6).
std::vector<BriefcaseRecord> SampleRecords() {
    // "Zeta site" comes before "Alpha site" here, so a list in record order would differ from one
    // in name order. The description of entry 8 is 320 characters long and the name of entry 9 has
    // accented letters, which the upgrade must carry over unchanged.
    return {
        {1, 0, 1, 4, KrdDOType::kBinder, 0, 0, u"Briefcase", u"", u"", u""},
        {2, 1, 1, 4, KrdDOType::kBinder, 0, 0, u"Herbs", u"Plants that heal", u"", u""},
        {3, 2, 1, 0, KrdDOType::kBook, 1, 0, u"The Librarian's Handbook", u"", u"", u""},
        {4, 2, 2, 0, KrdDOType::kQLMedia, 1, 7, u"Mint", u"", u"", u""},
        {5, 2, 3, 0, KrdDOType::kUrlMedia, 0, 0, u"Zeta site", u"", u"http://example.org/z", u""},
        {6, 2, 4, 0, KrdDOType::kLocalUrlMedia, 0, 0, u"Alpha page", u"", u"", u""},
        {7, 1, 2, 0, KrdDOType::kQLMedia, 2, 7, u"Sage", u"", u"", u""},
        {8, 1, 3, 0, KrdDOType::kUrlMedia, 0, 0, u"Alpha site",
         u"A long description, " + wstring(300, u'x'), u"http://example.org/a", u""},
        {9, 1, 4, 1, KrdDOType::kBook, 1, 0, u"\u00c9chinac\u00e9e notes", u"", u"", u""},
        {10, 9, 1, 0, KrdDOType::kQLMedia, 1, 8, u"Thyme", u"", u"", u""},
    };
}

// Gives each test a briefcase attached to the sample library. The helpers write and read the table
// on disk without going through that briefcase, so a test can prepare any state and then check
// what the briefcase made of it.
class BriefCaseTest : public SampleBookTest {
protected:
    void SetUp() override {
        SampleBookTest::SetUp();
        m_BriefCase.AttachLibrary(&m_Library);
    }

    // A base path without extension; the table's three files are found by appending kTableFiles.
    fs::path BriefcaseBase() const { return DataFolder() / "briefcase"; }
    // Where the upgrade builds its new table before that takes the old one's place. After a
    // finished or a refused upgrade no file may be left here.
    fs::path NewBriefcaseBase() const { return DataFolder() / "briefcasenew"; }

    // Tells the table layer and the library's path cache that files changed behind them.
    void FilesChanged() {
        // The tests call this before touching files as well as after, so that neither layer goes
        // on with what it held from the earlier files.
        ReleaseSampleFiles(WinPath(DataFolder()));
        m_Library.ClearPathCache();
    }

    // Replaces the sample's briefcase by the records, through the table class. With
    // in_bSortKeys each NAMESORT is the sort key of its NAME; else it is left stale, as in a
    // table of version 1.
    void WriteBriefcase(const std::vector<BriefcaseRecord>& in_Records, bool in_bSortKeys) {
        FilesChanged();
        {
            // The inner block destroys this object before the closing FilesChanged, so the writer
            // is gone when a test goes on to use the files.
            KrdBriefCaseTable briefcase;
            briefcase.Attach(WinPath(BriefcaseBase()), 1, nullptr);
            // An ASSERT returns from the function it stands in, so this helper must return void,
            // and the calling test carries on after a failure here.
            ASSERT_TRUE(briefcase.CreateWithFields());
            KrdTable& table = *briefcase.GetTable();
            for (const BriefcaseRecord& record : in_Records) {
                // The stale key is the same text in every record. An upgrade that merely copied
                // NAMESORT would therefore fail the comparison with MakeCompareKey.
                const wstring sortKey =
                    in_bSortKeys ? MakeCompareKey(record.m_Name) : wstring(u"stale");
                // Each call gives 0 on success and && stops at the first failure, so Append is
                // reached only when every field was accepted.
                ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                            table.AssignUInt32("ID", record.m_lId) == 0 &&
                            table.AssignString("NAME", record.m_Name) == 0 &&
                            table.AssignUInt32("PARENTID", record.m_lParent) == 0 &&
                            table.AssignUInt32("NUMCHILD", record.m_lChildren) == 0 &&
                            table.AssignUInt32("CHILDNUM", record.m_lChildNumber) == 0 &&
                            table.AssignByte("DOTYPE", StoredDOType(record.m_Type)) == 0 &&
                            table.AssignUInt32("BOOKID", record.m_lBookId) == 0 &&
                            table.AssignUInt32("MOID", record.m_lMediaId) == 0 &&
                            table.AssignString("DESCRIPT", record.m_Description) == 0 &&
                            table.AssignString("URL", record.m_Url) == 0 &&
                            table.AssignString("NAMESORT", sortKey) == 0 && table.Append() == 0);
            }
        }
        FilesChanged();
    }

    // Every record of the table at the base, in record order.
    static std::vector<BriefcaseRecord> ReadBriefcase(const fs::path& in_Base) {
        std::vector<BriefcaseRecord> records;
        std::unique_ptr<KrdTable> pTable = OpenTable(fs::path(in_Base.string() + ".dbf"));
        // Null in place of a tag walks the records in record order. An error code ends the loop as
        // well, which leaves the list short and makes a comparison with the expected records fail.
        for (int rc = pTable->Top(nullptr); rc == 0 && !pTable->IsEof();
             rc = pTable->Skip(nullptr, 1)) {
            // Zeroed for each record, so a field that cannot be read shows as 0 or empty and not
            // as the value of the record before.
            BriefcaseRecord record{};
            char cType = 0;
            EXPECT_EQ(0, pTable->GetUInt32("ID", record.m_lId));
            EXPECT_EQ(0, pTable->GetUInt32("PARENTID", record.m_lParent));
            EXPECT_EQ(0, pTable->GetUInt32("CHILDNUM", record.m_lChildNumber));
            EXPECT_EQ(0, pTable->GetUInt32("NUMCHILD", record.m_lChildren));
            EXPECT_EQ(0, pTable->GetChar("DOTYPE", cType));
            EXPECT_EQ(0, pTable->GetUInt32("BOOKID", record.m_lBookId));
            EXPECT_EQ(0, pTable->GetUInt32("MOID", record.m_lMediaId));
            EXPECT_EQ(0, pTable->GetString("NAME", record.m_Name));
            EXPECT_EQ(0, pTable->GetString("DESCRIPT", record.m_Description));
            EXPECT_EQ(0, pTable->GetString("URL", record.m_Url));
            EXPECT_EQ(0, pTable->GetString("NAMESORT", record.m_NameSort));
            // The cast to an unsigned byte keeps a stored code above 127 from turning negative
            // where char is signed.
            record.m_Type = DOTypeFromStored(static_cast<std::uint8_t>(cType));
            records.push_back(record);
        }
        return records;
    }

    // The bytes of each file of the table that exists.
    static std::map<std::string, std::string> TableBytes(const fs::path& in_Base) {
        std::map<std::string, std::string> bytes;
        for (const char* pExtension : kTableFiles) {
            const fs::path file(in_Base.string() + pExtension);
            // A missing file gets no entry, so comparing two of these maps reveals a file that
            // appeared or vanished as well as changed bytes.
            if (fs::exists(file)) {
                bytes[pExtension] = ReadFileBytes(file);
            }
        }
        return bytes;
    }

    // One of the three files is enough: a forgotten index or memo counts as a leftover too.
    static bool AnyTableFile(const fs::path& in_Base) { return !TableBytes(in_Base).empty(); }

    static void RemoveTable(const fs::path& in_Base) {
        for (const char* pExtension : kTableFiles) {
            // Removing a file that does not exist is no error for fs::remove, so this also works
            // on a partial table.
            fs::remove(fs::path(in_Base.string() + pExtension));
        }
    }

    void SetStoredVersion(std::int16_t in_sVersion) {
        ASSERT_TRUE(m_Library.GetUserPreferences().SetBriefcaseVersion(in_sVersion));
    }
    // Leaves the version unstored, as a library that never had it.
    void RemoveStoredVersion() {
        // Opens the preference store itself, because the entry has to be absent, not merely set to
        // 1: the getter answers 1 in both cases.
        KrdPreferences store;
        ASSERT_TRUE(store.Open(WinPath(DataFolder() / "preferences")));
        ASSERT_TRUE(store.RemoveEntry(u"BriefcaseVersion", u"1"));
    }
    std::int16_t StoredVersion() { return m_Library.GetUserPreferences().GetBriefcaseVersion(); }

    // Sets nothing but the identifier, which is enough for RemoveBookEntries. In a call such as
    // *BookRecord(1) the temporary pointer keeps the record alive until the whole expression has
    // been evaluated.
    static std::unique_ptr<KrdBookDO> BookRecord(std::uint32_t in_lBookId) {
        auto pBook = std::make_unique<KrdBookDO>();
        pBook->SetID(KrdBookID(in_lBookId));
        return pBook;
    }

    // The names a list source hands out, first to last.
    static std::vector<wstring> NamesOf(KrdDS* in_pSource) {
        std::vector<wstring> names;
        auto* pList = dynamic_cast<KrdListDS*>(in_pSource);
        // ASSERT cannot be used in a function that returns a value, so the null case is recorded
        // here and then skipped by the test below.
        EXPECT_NE(nullptr, pList);
        if (pList != nullptr) {
            // Every step hands over a new object and frees the one before; a null pointer marks
            // the end of the list.
            for (std::unique_ptr<KrdDO> pObject = pList->First(); pObject;
                 pObject = pList->Next()) {
                names.push_back(pObject->GetName());
            }
        }
        return names;
    }

    // A member of the derived class, so it is destroyed before the members of the base fixture and
    // does not outlive the library it is attached to.
    KrdBriefCase m_BriefCase;
};

// The briefcase acts as a book with a reserved identifier but has no book record behind it, so
// callers must expect null from GetBookDO.
TEST_F(BriefCaseTest, StandsForABookOfItsOwn) {
    EXPECT_EQ(3, m_BriefCase.GetBookKind());
    ASSERT_NE(nullptr, m_BriefCase.GetBookID());
    EXPECT_EQ(0xFFFFFFFFu, m_BriefCase.GetBookID()->GetValue());
    // The same pointer both times: the identifier is one lasting object, not a new one for each
    // call.
    EXPECT_EQ(m_BriefCase.GetBookID(), m_BriefCase.GetBookID());
    EXPECT_EQ(nullptr, m_BriefCase.GetBookDO());
    EXPECT_EQ(&m_Library, m_BriefCase.GetLibrary());

    // Template kinds lie in the set "Reference", every other kind in "BinderImports".
    struct PathCase {
        int m_lKind;
        const char16_t* m_pFolder;
    };
    for (const PathCase& test : {PathCase{KrdLibraryKind::kTemplatePreferences, u"Reference"},
                                 PathCase{KrdLibraryKind::kMediaTable, u"BinderImports"}}) {
        SCOPED_TRACE(test.m_lKind);
        wstring ours;
        wstring expected;
        EXPECT_TRUE(m_BriefCase.GetKindPath(ours, test.m_lKind, KrdPathLocation::kDataOnly, true));
        ASSERT_TRUE(m_Library.GetBookKindPath(expected, test.m_lKind, test.m_pFolder,
                                              KrdPathLocation::kDataOnly, true));
        EXPECT_EQ(expected, ours);
        // Equal paths alone would not show that the set folder counts, so it is also looked for as
        // a whole path component.
        EXPECT_NE(wstring::npos, ours.find(wstring(u"\\") + test.m_pFolder + u"\\"));
    }
    wstring query;
    ASSERT_TRUE(m_Library.GetKindPath(query, KrdLibraryKind::kBinderImportsQueryTable,
                                      KrdPathLocation::kDataOnly, true));
    EXPECT_EQ(query, m_BriefCase.GetQueryTablePath(KrdPathLocation::kDataOnly, true));

    KrdBriefCase unattached;
    // Filled beforehand to show that a failed call empties the output and does not leave the old
    // text standing.
    wstring path = u"left over";
    EXPECT_FALSE(unattached.GetKindPath(path, KrdLibraryKind::kMediaTable, 1, true));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(unattached.GetQueryTablePath(1, true).empty());
    EXPECT_EQ(nullptr, unattached.CreateDS(KrdDSType::kBriefcase, nullptr));
    EXPECT_EQ(nullptr, unattached.OpenTable());
    EXPECT_FALSE(unattached.UpgradeTable());
}

TEST_F(BriefCaseTest, TakesTheUsersSearchEngine) {
    EXPECT_EQ(1, m_BriefCase.GetSearchEngineType());
    ASSERT_TRUE(m_Library.GetUserPreferences().SetSearchEngineType(2));
    // The new setting is checked on a briefcase attached after the change; what one attached
    // earlier reports is not tested.
    KrdBriefCase briefcase;
    EXPECT_TRUE(briefcase.AttachLibrary(&m_Library));
    EXPECT_EQ(2, briefcase.GetSearchEngineType());
}

// Follows the share count through a whole life: 1 and 2 as the tree is handed out, 1 and 0 as it
// comes back, then 1 again for a new tree.
TEST_F(BriefCaseTest, TheTreeIsSharedAndOnlyItsOwnSourceCountsItDown) {
    KrdDS* pFirst = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
    ASSERT_NE(nullptr, pFirst);
    auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pFirst);
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(KrdDSType::kBriefcase, pTree->GetDSType());
    EXPECT_EQ(&m_Library, pTree->GetOwner());
    EXPECT_TRUE(pTree->GetPackAfterRemoval());
    std::unique_ptr<KrdDO> pRoot = pTree->GetRoot();
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(KrdDOType::kBinder, pRoot->GetDOType());

    KrdDS* pSecond = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(2u, pFirst->GetShareCount());
    // Another source of type 7 is not the briefcase's: it must not count the shared one down
    // (which would delete the tree under its other holder).
    KrdTagValueListDS stranger(KrdDSType::kBriefcase);
    // The stranger lives on the stack, so the refusal must also leave it undeleted.
    EXPECT_FALSE(m_BriefCase.ReleaseDS(&stranger));
    EXPECT_FALSE(m_BriefCase.ReleaseDS(nullptr));
    EXPECT_EQ(2u, pFirst->GetShareCount());

    // Both pointers name the same tree, so the order of release does not matter. When the count
    // reaches 0 the briefcase must also forget its pointer, or the next request would hand out a
    // deleted tree.
    EXPECT_TRUE(m_BriefCase.ReleaseDS(pSecond));
    EXPECT_TRUE(m_BriefCase.ReleaseDS(pFirst));
    EXPECT_EQ(nullptr, m_BriefCase.GetSharedDS());
    KrdDS* pThird = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
    ASSERT_NE(nullptr, pThird);
    // The address would prove nothing, since the allocator may reuse the memory; a count of 1
    // shows that sharing began afresh.
    EXPECT_EQ(1u, pThird->GetShareCount());
    EXPECT_TRUE(m_BriefCase.ReleaseDS(pThird));

    // A source of a type the briefcase does not make is left to its maker.
    KrdTagValueListDS other(12);
    // Also a stack object: true here means accepted without being deleted.
    EXPECT_TRUE(m_BriefCase.ReleaseDS(&other));
}

TEST_F(BriefCaseTest, ListsItsWebPagesAndAddressesInNameOrder) {
    // The sample's briefcase holds only its root binder: empty lists, not none.
    for (int lType : {KrdDSType::kBinderImports, KrdDSType::kBinderUrls}) {
        KrdDS* pList = m_BriefCase.CreateDS(lType, nullptr);
        ASSERT_NE(nullptr, pList) << lType;
        EXPECT_TRUE(NamesOf(pList).empty());
        EXPECT_TRUE(m_BriefCase.ReleaseDS(pList));
    }

    // Written with real sort keys, because the lists are checked for name order.
    WriteBriefcase(SampleRecords(), true);
    struct ListCase {
        int m_lType;
        std::vector<wstring> m_Names;
    };
    for (const ListCase& test : {ListCase{KrdDSType::kBinderImports, {u"Alpha page"}},
                                 ListCase{KrdDSType::kBinderUrls, {u"Alpha site", u"Zeta site"}}}) {
        SCOPED_TRACE(test.m_lType);
        KrdDS* pList = m_BriefCase.CreateDS(test.m_lType, nullptr);
        ASSERT_NE(nullptr, dynamic_cast<KrdTagValueListDS*>(pList));
        EXPECT_EQ(test.m_lType, pList->GetDSType());
        EXPECT_EQ(&m_Library, pList->GetOwner());
        // Both lists run over this one tag, so the tag alone does not separate web pages from web
        // addresses.
        EXPECT_STREQ("BINDIMP", dynamic_cast<KrdTagValueListDS*>(pList)->GetTagName());
        EXPECT_EQ(test.m_Names, NamesOf(pList));
        // Each request makes a source of its own.
        KrdDS* pAnother = m_BriefCase.CreateDS(test.m_lType, nullptr);
        // Both sources are alive at this point, so different addresses do prove separate objects.
        EXPECT_NE(pList, pAnother);
        EXPECT_TRUE(m_BriefCase.ReleaseDS(pAnother));
        EXPECT_TRUE(m_BriefCase.ReleaseDS(pList));
    }

    KrdDS* pHits = m_BriefCase.CreateDS(KrdDSType::kBriefcaseHits, nullptr);
    ASSERT_NE(nullptr, dynamic_cast<KrdQueryDS*>(pHits));
    EXPECT_EQ(KrdDSType::kBriefcaseHits, pHits->GetDSType());
    EXPECT_EQ(&m_Library, pHits->GetOwner());
    ASSERT_NE(nullptr, pHits->GetBookID());
    // Compared by value, as the source may hold an identifier object of its own.
    EXPECT_EQ(m_BriefCase.GetBookID()->GetValue(), pHits->GetBookID()->GetValue());
    EXPECT_NE(nullptr, pHits->GetTable());
    // No search has been run, so the source exists with no hits in it.
    EXPECT_EQ(0u, dynamic_cast<KrdQueryDS*>(pHits)->GetCount(nullptr, nullptr));
    EXPECT_TRUE(m_BriefCase.ReleaseDS(pHits));

    for (int lType : {0, 1, 2, 3, 5, 9, 20, 24, 25}) {
        EXPECT_EQ(nullptr, m_BriefCase.CreateDS(lType, nullptr)) << lType;
    }
    KrdBookDO record;
    // Null even for the type the briefcase makes when no book record is passed.
    EXPECT_EQ(nullptr, m_BriefCase.CreateDS(KrdDSType::kBriefcase, &record, nullptr));
    EXPECT_EQ(nullptr, m_BriefCase.CreateChildDS(&record, nullptr));
}

TEST_F(BriefCaseTest, WithoutATableThereAreNoSourcesAndNoBookRemoval) {
    FilesChanged();
    RemoveTable(BriefcaseBase());
    // The copy in the secondary data folder must go too, because the tree is found there when the
    // user's folder has none.
    RemoveTable(DiskData() / "briefcase");
    FilesChanged();
    for (int lType : {KrdDSType::kBriefcase, KrdDSType::kBinderImports, KrdDSType::kBinderUrls,
                      KrdDSType::kBriefcaseHits}) {
        EXPECT_EQ(nullptr, m_BriefCase.CreateDS(lType, nullptr)) << lType;
    }
    EXPECT_EQ(nullptr, m_BriefCase.OpenTable());
    // The two removals differ without a table: removing a book reports failure, while removing a
    // media object counts as done.
    EXPECT_FALSE(m_BriefCase.RemoveBookEntries(*BookRecord(1)));
    EXPECT_TRUE(m_BriefCase.RemoveMediaObjectEntries(7, 1));
}

TEST_F(BriefCaseTest, RemovingABookTakesEveryReferenceWithWhatLiesBelowIt) {
    WriteBriefcase(SampleRecords(), true);
    // Held across the removal, to show that entries can be removed while somebody else is using
    // the shared tree.
    KrdDS* pHeld = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
    ASSERT_NE(nullptr, pHeld);

    // Entries 3, 4 and 9 name book 1; 10 names it too and goes with 9.
    EXPECT_TRUE(m_BriefCase.RemoveBookEntries(*BookRecord(1)));
    // Back to the one use of this test: whatever use the removal took of the tree, it has given
    // back.
    EXPECT_EQ(1u, pHeld->GetShareCount());
    const auto nodes = ReadTreeNodes(BriefcaseBase());
    // The shape maps a parent to its children in order, and entries without children have no key.
    // The root loses 9, "Herbs" loses 3 and 4, and 10 goes with its parent, which leaves 6 of the
    // 10 records.
    EXPECT_EQ((Shape{{1, {2, 7, 8}}, {2, {5, 6}}}), TreeShape(nodes));
    EXPECT_EQ(6u, nodes.size());
    EXPECT_TRUE(m_BriefCase.ReleaseDS(pHeld));

    // Nothing left of book 1, and no reference to book 5 at all: true, nothing changed.
    EXPECT_TRUE(m_BriefCase.RemoveBookEntries(*BookRecord(1)));
    EXPECT_TRUE(m_BriefCase.RemoveBookEntries(*BookRecord(5)));
    EXPECT_EQ(6u, ReadTreeNodes(BriefcaseBase()).size());
    EXPECT_EQ(nullptr, m_BriefCase.GetSharedDS());
    KrdBookDO noBook;
    // A record without an identifier names no book and is refused, unlike book 5, which is a valid
    // book without references.
    EXPECT_FALSE(m_BriefCase.RemoveBookEntries(noBook));
}

TEST_F(BriefCaseTest, RemovingAMediaObjectTakesOnlyTheReferencesToThatPair) {
    WriteBriefcase(SampleRecords(), true);
    // (book 1, article 7) is entry 4 only; book 2's article 7 and book 1's article 8 stay.
    EXPECT_TRUE(m_BriefCase.RemoveMediaObjectEntries(7, 1));
    EXPECT_EQ((Shape{{1, {2, 7, 8, 9}}, {2, {3, 5, 6}}, {9, {10}}}),
              TreeShape(ReadTreeNodes(BriefcaseBase())));
    // Takes entry 7, "Sage". The two calls after it match no entry and still return true, so the
    // next shape differs from the last one by entry 7 alone.
    EXPECT_TRUE(m_BriefCase.RemoveMediaObjectEntries(7, 2));
    EXPECT_TRUE(m_BriefCase.RemoveMediaObjectEntries(99, 1));
    EXPECT_TRUE(m_BriefCase.RemoveMediaObjectEntries(0xFFFFFFFFu, 1));
    EXPECT_EQ((Shape{{1, {2, 8, 9}}, {2, {3, 5, 6}}, {9, {10}}}),
              TreeShape(ReadTreeNodes(BriefcaseBase())));
    EXPECT_EQ(nullptr, m_BriefCase.GetSharedDS());
}

// The two rounds differ only in how version 1 is known, by a stored entry or by its absence. Both
// must convert the table, store version 2 and leave no working files behind.
TEST_F(BriefCaseTest, UpgradeConvertsAVersionOneTableOnce) {
    for (bool bStored : {false, true}) {
        SCOPED_TRACE(bStored ? "version 1 stored" : "no version stored");
        WriteBriefcase(SampleRecords(), false);
        if (bStored) {
            SetStoredVersion(1);
        } else {
            RemoveStoredVersion();
        }
        ASSERT_EQ(1, StoredVersion());
        // A new table left by an earlier attempt is replaced.
        for (const char* pExtension : kTableFiles) {
            fs::copy_file(BriefcaseBase().string() + pExtension,
                          NewBriefcaseBase().string() + pExtension,
                          fs::copy_options::overwrite_existing);
        }
        FilesChanged();

        EXPECT_TRUE(m_BriefCase.UpgradeTable());
        EXPECT_EQ(2, StoredVersion());
        EXPECT_FALSE(AnyTableFile(NewBriefcaseBase()));
        // Every record in its order with every field; NAMESORT made from NAME.
        std::vector<BriefcaseRecord> expected = SampleRecords();
        for (BriefcaseRecord& record : expected) {
            record.m_NameSort = MakeCompareKey(record.m_Name);
        }
        // Compares the order of the records too, so the conversion may neither sort nor drop any.
        EXPECT_EQ(expected, ReadBriefcase(BriefcaseBase()));

        // The converted table serves the tree and the lists of its tags.
        KrdDS* pTree = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
        ASSERT_NE(nullptr, pTree);
        EXPECT_TRUE(m_BriefCase.ReleaseDS(pTree));
        KrdDS* pAddresses = m_BriefCase.CreateDS(KrdDSType::kBinderUrls, nullptr);
        EXPECT_EQ((std::vector<wstring>{u"Alpha site", u"Zeta site"}), NamesOf(pAddresses));
        EXPECT_TRUE(m_BriefCase.ReleaseDS(pAddresses));

        // A second call finds the table current and leaves it alone.
        const auto converted = TableBytes(BriefcaseBase());
        EXPECT_TRUE(m_BriefCase.UpgradeTable());
        // Compared byte by byte, because a second conversion would give equal records and would
        // not show up in them.
        EXPECT_EQ(converted, TableBytes(BriefcaseBase()));
        EXPECT_EQ(2, StoredVersion());
        SetStoredVersion(1);
    }
}

// Each case has a single reason for refusal, and each must leave the version, the table's bytes
// and the place of the new table as they were.
TEST_F(BriefCaseTest, UpgradeRefusesWhatItCannotConvertAndLeavesTheTable) {
    struct RefusalCase {
        const char* m_pWhat;
        std::int16_t m_sVersion;
        bool m_bHoldTree;
        bool m_bCorrupt;
    };
    const RefusalCase cases[] = {
        {"version 0", 0, false, false},
        {"a negative version", -7, false, false},
        {"a briefcase in use", 1, true, false},
        {"an unreadable table", 1, false, true},
    };
    for (const RefusalCase& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        WriteBriefcase(SampleRecords(), false);
        if (test.m_bCorrupt) {
            // Overwrites the data file alone; index and memo stay as WriteBriefcase made them.
            WriteFileBytes(BriefcaseBase().string() + ".dbf", std::string(700, 'Z'));
            FilesChanged();
        }
        SetStoredVersion(test.m_sVersion);
        KrdDS* pTree =
            test.m_bHoldTree ? m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr) : nullptr;
        // Taken after the tree was opened and right before the call, so any difference comes from
        // the upgrade itself.
        const auto before = TableBytes(BriefcaseBase());

        EXPECT_FALSE(m_BriefCase.UpgradeTable());
        // The version must not move on, or a table that was never converted would pass as current.
        EXPECT_EQ(test.m_sVersion, StoredVersion());
        EXPECT_EQ(before, TableBytes(BriefcaseBase()));
        EXPECT_FALSE(AnyTableFile(NewBriefcaseBase()));
        // A tree still held would make the next case refuse because of the use and not for its own
        // reason.
        if (pTree != nullptr) {
            EXPECT_TRUE(m_BriefCase.ReleaseDS(pTree));
        }
    }
    // A version above the current one is taken as current.
    SetStoredVersion(3);
    // The table on disk is still the unreadable one of the last case, so true here shows that the
    // version alone decides.
    EXPECT_TRUE(m_BriefCase.UpgradeTable());
    EXPECT_EQ(3, StoredVersion());
}

// Sets up an upgrade that stopped after the new table was finished but before it took the old
// one's name and version 2 was stored. The next call must complete that from the new table.
TEST_F(BriefCaseTest, UpgradeCompletesAnInterruptedUpgrade) {
    struct RecoveryCase {
        const char* m_pWhat;
        std::vector<const char*> m_LeftOfOld;  // files of the old table still there
    };
    const RecoveryCase cases[] = {
        {"only the new table", {}},
        {"the new table and the old index and memo", {".cdx", ".fpt"}},
    };
    for (const RecoveryCase& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        // Real sort keys, because these files play the already converted table.
        WriteBriefcase(SampleRecords(), true);
        SetStoredVersion(1);
        const auto written = TableBytes(BriefcaseBase());
        FilesChanged();
        for (const char* pExtension : kTableFiles) {
            // Moving every file leaves no old .dbf, so the finished table exists under the new
            // name only.
            ASSERT_TRUE(quillora::testing::MovePathForTest(
                BriefcaseBase().string() + pExtension, NewBriefcaseBase().string() + pExtension));
        }
        for (const char* pExtension : test.m_LeftOfOld) {
            // Nine bytes of text that are no index or memo. They must give way to the new files,
            // which the comparison with the bytes written at the start confirms.
            WriteFileBytes(BriefcaseBase().string() + pExtension, "left over");
        }
        FilesChanged();

        EXPECT_TRUE(m_BriefCase.UpgradeTable());
        EXPECT_EQ(2, StoredVersion());
        EXPECT_EQ(written, TableBytes(BriefcaseBase()));
        EXPECT_FALSE(AnyTableFile(NewBriefcaseBase()));
        KrdDS* pTree = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
        EXPECT_NE(nullptr, pTree);
        EXPECT_TRUE(m_BriefCase.ReleaseDS(pTree));
    }
}

TEST_F(BriefCaseTest, UpgradeNeedsATableInTheUsersDataFolder) {
    // Neither table: nothing to convert, the version stays.
    FilesChanged();
    RemoveTable(BriefcaseBase());
    FilesChanged();
    const auto disk = TableBytes(DiskData() / "briefcase");
    // Without a briefcase in the secondary folder, the checks that it stays untouched would
    // compare nothing with nothing.
    ASSERT_FALSE(disk.empty());
    // The secondary data folder's briefcase is found by the tree, but it is not the user's to
    // convert.
    KrdDS* pTree = m_BriefCase.CreateDS(KrdDSType::kBriefcase, nullptr);
    ASSERT_NE(nullptr, pTree);
    EXPECT_TRUE(m_BriefCase.ReleaseDS(pTree));
    // Fails although the tree could just be opened: the upgrade looks in the user's own folder and
    // does not fall back as the tree does.
    EXPECT_FALSE(m_BriefCase.UpgradeTable());
    EXPECT_EQ(1, StoredVersion());
    EXPECT_EQ(disk, TableBytes(DiskData() / "briefcase"));
    EXPECT_FALSE(AnyTableFile(NewBriefcaseBase()));
    // Nor may a new table be started beside the secondary one.
    EXPECT_FALSE(AnyTableFile(DiskData() / "briefcasenew"));
}

}  // namespace
