// The media update object over the fixture book: reading an update's record with the view data
// its action chooses, writing it into an update tree and into the installed tree, the copy of
// its lists, the comparison codes, the file of a medium (never outside the book folder) and
// the check for references to top-level articles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "library/testsupport/SampleContent.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

using quillora::testing::MediaFixtureBookTest;

constexpr std::uint8_t kJpgFormat = 2;
constexpr std::uint8_t kHtmlFormat = 8;
constexpr std::uint8_t kInFile = 2;
constexpr std::uint8_t kInRecord = 3;

// One view-data row written by the tests.
struct UpdateViewRow {
    std::uint32_t m_lID;
    std::uint8_t m_Format;
    std::uint8_t m_Location;
    const char16_t* m_pViewData;
    const char16_t* m_pCaption;
};

// One row of an update's tree.
struct UpdateTreeRow {
    std::uint32_t m_lID;
    std::uint8_t m_Action;
    std::uint32_t m_lSequence;
    std::uint16_t m_wVersion;
};

// The 4-byte ids as a list stores them.
std::vector<std::uint8_t> IdBytes(std::initializer_list<std::uint32_t> in_IDs) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t lID : in_IDs) {
        for (int lShift = 0; lShift < 32; lShift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(lID >> lShift));
        }
    }
    return bytes;
}

class QLMediaUpdateTest : public MediaFixtureBookTest {
protected:
    wstring KindPath(int in_lKind) {
        wstring path;
        EXPECT_TRUE(Book()->GetKindPath(path, in_lKind, KrdPathLocation::kDataOnly, true));
        return path;
    }

    // A view-data table at the base path with the rows.
    void WriteViewTable(const wstring& in_Base, const std::vector<UpdateViewRow>& in_Rows) {
        KrdViewdataTable table;
        CreateSampleTable(table, in_Base);
        KrdTable& rows = *table.GetTable();
        for (const UpdateViewRow& row : in_Rows) {
            ASSERT_TRUE(rows.AppendStart() == 0 && rows.Blank() == 0 &&
                        rows.AssignUInt32("ID", row.m_lID) == 0 &&
                        rows.AssignByte("FORMAT", row.m_Format) == 0 &&
                        rows.AssignByte("LOCATION", row.m_Location) == 0 &&
                        rows.AssignString("VIEWDATA", row.m_pViewData) == 0 &&
                        rows.AssignString("CAPTION", row.m_pCaption) == 0 && rows.Append() == 0);
        }
        ASSERT_EQ(0, rows.Close());
    }

    // An update's tree (the product's layout in update mode) in the book folder with the rows;
    // answers its base path.
    wstring WriteUpdateTree(const std::vector<UpdateTreeRow>& in_Rows) {
        const wstring base = KindPath(KrdLibraryKind::kMediaTable) + u"U1";
        KrdTreeTable tree;
        tree.SetUpdateFlag(true);
        CreateSampleTable(tree, base);
        KrdTable& rows = *tree.GetTable();
        for (const UpdateTreeRow& row : in_Rows) {
            EXPECT_TRUE(rows.AppendStart() == 0 && rows.Blank() == 0 &&
                        rows.AssignUInt32("ID", row.m_lID) == 0 &&
                        rows.AssignString("NAME", u"Updated") == 0 &&
                        rows.AssignUInt32("PARENTID", 2) == 0 &&
                        rows.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMediaUpdate)) == 0 &&
                        rows.AssignByte("UPDTACTION", row.m_Action) == 0 &&
                        rows.AssignUInt32("UPDTSEQ", row.m_lSequence) == 0 &&
                        rows.AssignInt16("VERSION", static_cast<std::int16_t>(row.m_wVersion)) ==
                            0 &&
                        rows.AssignByte("PARAGRPHNO", 4) == 0 &&
                        rows.AssignString("USERNOTE", u"a note") == 0 && rows.Append() == 0);
        }
        EXPECT_EQ(0, rows.Close());
        return base;
    }

    // The object read from the record of in_lID of the table at in_Base.
    std::unique_ptr<KrdQLMediaUpdateDO> ReadFrom(const wstring& in_Base, std::uint32_t in_lID) {
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, in_Base);
        EXPECT_TRUE(pTable);
        if (!pTable || pTable->SeekUInt32(in_lID, "ID", true) != 0) {
            ADD_FAILURE() << "no record " << in_lID;
            return nullptr;
        }
        auto pUpdate = std::make_unique<KrdQLMediaUpdateDO>();
        pUpdate->SetOwner(Book());
        EXPECT_TRUE(pUpdate->ReadRecord(*pTable));
        return pUpdate;
    }

    // The view-data row of in_lID in the table at in_Base: (VIEWDATA, CAPTION), empty texts
    // when missing.
    std::pair<wstring, wstring> ViewRow(const wstring& in_Base, std::uint32_t in_lID) {
        std::pair<wstring, wstring> row;
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, in_Base);
        if (pTable && pTable->SeekUInt32(in_lID, "ID", true) == 0) {
            EXPECT_EQ(0, pTable->GetString("VIEWDATA", row.first));
            EXPECT_EQ(0, pTable->GetString("CAPTION", row.second));
        }
        return row;
    }
};

// The update action chooses the view data: an update record reads its version's table when
// there is one and the plain table otherwise; a record without action reads the update
// folder's view data first and the book's next. A tree without the update fields reads action
// and sequence 0.
TEST_F(QLMediaUpdateTest, ReadingTakesTheViewDataThatTheActionChooses) {
    const wstring viewdata = KindPath(KrdLibraryKind::kBookViewdataTable);
    WriteViewTable(viewdata + u"2", {{5, kHtmlFormat, kInRecord, u"<p>version two</p>", u"Two"}});
    const wstring tree =
        WriteUpdateTree({{5, 3, 11, 2}, {7, 1, 12, 3}, {1, 0, 13, 2}, {2, 0, 14, 2}});

    struct Case {
        std::uint32_t m_lID;
        std::uint32_t m_lAction;
        std::uint32_t m_lSequence;
        const char16_t* m_pViewData;
        const char16_t* m_pCaption;
    };
    const Case cases[] = {
        {5, 3, 11, u"<p>version two</p>", u"Two"},                  // viewdata2
        {7, 1, 12, u"", u"Drawer"},                                 // no viewdata3: the plain table
        {1, 0, 13, u"<p>The handbook, updated.</p>", u"Handbook"},  // the update folder's
        {2, 0, 14, u"cataloguing.htm", u"Cataloguing"},             // not there: the book's
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_lID);
        std::unique_ptr<KrdQLMediaUpdateDO> pUpdate = ReadFrom(tree, item.m_lID);
        ASSERT_TRUE(pUpdate);
        EXPECT_EQ(item.m_lID, pUpdate->GetLocalIDValue());
        EXPECT_EQ(item.m_lAction, pUpdate->GetUpdateAction());
        EXPECT_EQ(item.m_lSequence, pUpdate->GetUpdateSequence());
        EXPECT_EQ(item.m_pViewData, pUpdate->GetViewData(true));
        EXPECT_EQ(item.m_pCaption, pUpdate->GetCaption());
        EXPECT_EQ(4, pUpdate->GetParagraphNumber());
        EXPECT_EQ(u"a note", pUpdate->GetUserNote());
        EXPECT_EQ(u"Updated", pUpdate->GetName());
        EXPECT_EQ(KrdDOType::kQLMediaUpdate, pUpdate->GetDOType());
    }

    std::unique_ptr<KrdQLMediaUpdateDO> pInstalled =
        ReadFrom(KindPath(KrdLibraryKind::kMediaTable), 2);
    ASSERT_TRUE(pInstalled);
    EXPECT_EQ(0u, pInstalled->GetUpdateAction());
    EXPECT_EQ(0u, pInstalled->GetUpdateSequence());
    EXPECT_EQ(u"Cataloguing", pInstalled->GetName());
    EXPECT_EQ(u"cataloguing.htm", pInstalled->GetViewData(true));
    EXPECT_EQ(kInFile, pInstalled->GetLocation(true));
}

// Written into an update tree, the object keeps its update fields and puts its view data into
// the update folder's table of its version; written into the installed tree it becomes an
// ordinary article (DOTYPE 4) with its view data in the update folder's plain table. Both
// read back as written; the lists keep their bytes.
TEST_F(QLMediaUpdateTest, WritingStoresTheRecordAndItsViewData) {
    const wstring updateViewdata = KindPath(KrdLibraryKind::kUpdateViewdataTable);
    WriteViewTable(updateViewdata + u"2", {});
    const wstring tree = WriteUpdateTree({{5, 3, 11, 2}});

    std::unique_ptr<KrdQLMediaUpdateDO> pUpdate = ReadFrom(tree, 5);
    ASSERT_TRUE(pUpdate);
    pUpdate->SetCaption(u"New caption");
    pUpdate->SetViewData(true, u"<p>new text</p>");
    pUpdate->SetFormat(true, kHtmlFormat);
    pUpdate->SetLocation(true, kInRecord);
    pUpdate->SetUpdateSequence(21);
    pUpdate->SetEmbedList(IdBytes({5, 7}));
    pUpdate->SetRefList(IdBytes({260}));
    {
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, tree);
        ASSERT_TRUE(pTable);
        ASSERT_EQ(0, pTable->SeekUInt32(5, "ID", true));
        EXPECT_TRUE(pUpdate->WriteRecord(*pTable));
        ASSERT_EQ(0, pTable->Flush());
        char cType = 0;
        ASSERT_EQ(0, pTable->GetChar("DOTYPE", cType));
        EXPECT_EQ(KrdDOType::kQLMediaUpdate, DOTypeFromStored(static_cast<std::uint8_t>(cType)));
    }
    EXPECT_EQ(ViewRow(updateViewdata + u"2", 5),
              std::make_pair(wstring(u"<p>new text</p>"), wstring(u"New caption")));
    EXPECT_EQ(ViewRow(updateViewdata, 5), std::make_pair(wstring(), wstring()));

    std::unique_ptr<KrdQLMediaUpdateDO> pBack = ReadFrom(tree, 5);
    ASSERT_TRUE(pBack);
    EXPECT_EQ(21u, pBack->GetUpdateSequence());
    EXPECT_EQ(3u, pBack->GetUpdateAction());
    const std::vector<std::uint8_t> embedded = IdBytes({5, 7});
    EXPECT_TRUE(std::ranges::equal(embedded, pBack->GetEmbedList()));
    EXPECT_TRUE(std::ranges::equal(IdBytes({260}), pBack->GetRefList()));

    // A copy holds the same eight bytes of its own.
    const KrdQLMediaUpdateDO copy(*pBack);
    ASSERT_EQ(8u, copy.GetEmbedList().size());
    EXPECT_NE(pBack->GetEmbedList().data(), copy.GetEmbedList().data());
    EXPECT_TRUE(std::ranges::equal(embedded, copy.GetEmbedList()));
    EXPECT_TRUE(copy.GetRefList().size() == 4);

    // Into the installed tree: an ordinary article, view data without the version.
    {
        std::unique_ptr<KrdTable> pTree =
            OpenExistingTable(1, KindPath(KrdLibraryKind::kMediaTable));
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(5, "ID", true));
        EXPECT_TRUE(pUpdate->WriteRecord(*pTree));
        ASSERT_EQ(0, pTree->Flush());
        char cType = 0;
        ASSERT_EQ(0, pTree->GetChar("DOTYPE", cType));
        EXPECT_EQ(KrdDOType::kQLMedia, DOTypeFromStored(static_cast<std::uint8_t>(cType)));
    }
    EXPECT_EQ(ViewRow(updateViewdata, 5),
              std::make_pair(wstring(u"<p>new text</p>"), wstring(u"New caption")));
    std::unique_ptr<KrdQLMediaUpdateDO> pInstalled =
        ReadFrom(KindPath(KrdLibraryKind::kMediaTable), 5);
    ASSERT_TRUE(pInstalled);
    EXPECT_EQ(u"<p>new text</p>", pInstalled->GetViewData(true));
    EXPECT_TRUE(std::ranges::equal(embedded, pInstalled->GetEmbedList()));

    // With the plain-view-data flag an update tree's record also goes to the plain table.
    pUpdate->SetOwnerPlainViewData(Book());
    pUpdate->SetCaption(u"Plain");
    {
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, tree);
        ASSERT_TRUE(pTable);
        ASSERT_EQ(0, pTable->SeekUInt32(5, "ID", true));
        EXPECT_TRUE(pUpdate->WriteRecord(*pTable));
    }
    EXPECT_EQ(u"Plain", ViewRow(updateViewdata, 5).second);
    EXPECT_EQ(u"New caption", ViewRow(updateViewdata + u"2", 5).second);

    // A version whose table is missing: the view data cannot be written, and the write says so.
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, tree);
    ASSERT_EQ(0, pTable->SeekUInt32(5, "ID", true));
    ASSERT_EQ(0, pTable->AssignInt16("VERSION", 9));
    ASSERT_EQ(0, pTable->Flush());
    pUpdate = std::make_unique<KrdQLMediaUpdateDO>();
    pUpdate->SetOwner(Book());
    ASSERT_TRUE(pUpdate->ReadRecord(*pTable));
    EXPECT_FALSE(pUpdate->WriteRecord(*pTable));
}

// Verify reports the first member that differs by its code; a format of 32 on this side
// matches any; HTML view data is compared normalised; the files behind a medium are compared
// by content.
TEST_F(QLMediaUpdateTest, VerifyReportsTheFirstDifferenceByItsCode) {
    quillora::testing::WriteFileBytes(BookFolder() / "one.htm", "<p>one</p>");
    quillora::testing::WriteFileBytes(BookFolder() / "one-htm", "<p>another</p>");
    quillora::testing::WriteFileBytes(BookFolder() / "one htm", "<p>one</p>");

    const auto make = [&] {
        KrdQLMediaUpdateDO update(KrdQLMediaDO(Book(), KrdLocalMOID(2)));
        update.SetOwner(Book());
        update.SetUserNote(u"note");
        update.SetCaption(u"Caption");
        update.SetHotSpot(u"1,2,3,4");
        update.SetParagraphNumber(3);
        update.SetLocation(true, kInRecord);
        update.SetFormat(true, kHtmlFormat);
        update.SetViewData(true, u"<p>The text</p>");
        update.SetLocation(false, kInRecord);
        update.SetFormat(false, kJpgFormat);
        update.SetViewData(false, u"data");
        return update;
    };
    using Change = void (*)(KrdQLMediaUpdateDO&, KrdQLMediaUpdateDO&);
    struct Case {
        const char* m_pWhat;
        Change m_Change;
        int m_lCode;  // 0: no difference
    };
    const Case cases[] = {
        {"same", [](KrdQLMediaUpdateDO&, KrdQLMediaUpdateDO&) {}, 0},
        {"note", [](auto&, auto& o) { o.SetUserNote(u"other"); }, 89},
        {"text 1", [](auto&, auto& o) { o.SetExtraText(1, u"x"); }, 90},
        {"text 2", [](auto&, auto& o) { o.SetExtraText(2, u"x"); }, 91},
        {"text 3", [](auto&, auto& o) { o.SetExtraText(3, u"x"); }, 92},
        {"value", [](auto&, auto& o) { o.SetExtraValue(1); }, 93},
        {"caption", [](auto&, auto& o) { o.SetCaption(u"Other caption"); }, 94},
        {"caption before hot spot",
         [](auto&, auto& o) {
             o.SetCaption(u"Other caption");
             o.SetHotSpot(u"0");
         },
         94},
        {"hot spot", [](auto&, auto& o) { o.SetHotSpot(u"0"); }, 95},
        {"paragraph", [](auto&, auto& o) { o.SetParagraphNumber(4); }, 96},
        {"location", [](auto&, auto& o) { o.SetLocation(true, kInFile); }, 97},
        {"format", [](auto&, auto& o) { o.SetFormat(true, kJpgFormat); }, 98},
        {"format 32 here matches any",
         [](auto& m, auto& o) {
             m.SetFormat(true, kQLMediaUpdateAnyFormat);
             o.SetFormat(true, kJpgFormat);
         },
         0},
        {"format 32 there is a difference",
         [](auto&, auto& o) { o.SetFormat(true, kQLMediaUpdateAnyFormat); }, 98},
        {"HTML view data, same once normalised",
         [](auto&, auto& o) { o.SetViewData(true, u"<P><b>the</b> TEXT</P>"); }, 0},
        {"HTML view data", [](auto&, auto& o) { o.SetViewData(true, u"<p>Other</p>"); }, 99},
        {"other view data compared exactly",
         [](auto& m, auto& o) {
             m.SetFormat(true, kJpgFormat);
             o.SetFormat(true, kJpgFormat);
             o.SetViewData(true, u"<P><b>the</b> TEXT</P>");
         },
         99},
        {"location 2", [](auto&, auto& o) { o.SetLocation(false, 0); }, 100},
        {"format 2", [](auto&, auto& o) { o.SetFormat(false, kHtmlFormat); }, 101},
        {"format 2 of 32 here", [](auto& m, auto&) { m.SetFormat(false, kQLMediaUpdateAnyFormat); },
         0},
        {"view data 2", [](auto&, auto& o) { o.SetViewData(false, u"DATA"); }, 102},
        {"files of the same content",
         [](auto& m, auto& o) {
             m.SetLocation(true, kInFile);
             m.SetViewData(true, u"one.htm");
             o.SetLocation(true, kInFile);
             o.SetViewData(true, u"one htm");
         },
         0},
        // A name that leads out of the book folder names no file: the other side's file is
        // then the only one.
        {"only this one has a file",
         [](auto& m, auto& o) {
             m.SetLocation(true, kInFile);
             m.SetViewData(true, u"one.htm");
             o.SetLocation(true, kInFile);
             o.SetViewData(true, u"..\\one.htm");
         },
         109},
        {"only the other has a file",
         [](auto& m, auto& o) {
             m.SetLocation(true, kInFile);
             m.SetViewData(true, u"..\\one.htm");
             o.SetLocation(true, kInFile);
             o.SetViewData(true, u"one.htm");
         },
         111},
        {"only this one has a second file",
         [](auto& m, auto& o) {
             m.SetLocation(false, kInFile);
             m.SetFormat(false, kHtmlFormat);
             m.SetViewData(false, u"one.htm");
             o.SetLocation(false, kInFile);
             o.SetFormat(false, kHtmlFormat);
             o.SetViewData(false, u"..\\one.htm");
         },
         112},
        {"only the other has a second file",
         [](auto& m, auto& o) {
             m.SetLocation(false, kInFile);
             m.SetFormat(false, kHtmlFormat);
             m.SetViewData(false, u"..\\one.htm");
             o.SetLocation(false, kInFile);
             o.SetFormat(false, kHtmlFormat);
             o.SetViewData(false, u"one.htm");
         },
         114},
        {"files of different content",
         [](auto& m, auto& o) {
             m.SetLocation(true, kInFile);
             m.SetViewData(true, u"one.htm");
             o.SetLocation(true, kInFile);
             o.SetViewData(true, u"one-htm");
         },
         110},
        {"second files of different content",
         [](auto& m, auto& o) {
             m.SetLocation(false, kInFile);
             m.SetFormat(false, kHtmlFormat);
             m.SetViewData(false, u"one.htm");
             o.SetLocation(false, kInFile);
             o.SetFormat(false, kHtmlFormat);
             o.SetViewData(false, u"one-htm");
         },
         113},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_pWhat);
        KrdQLMediaUpdateDO mine = make();
        KrdQLMediaUpdateDO other = make();
        item.m_Change(mine, other);
        int lCode = 0;
        EXPECT_EQ(item.m_lCode == 0, mine.Verify(&other, &lCode));
        EXPECT_EQ(item.m_lCode, lCode);
    }

    // No code to write: false. Not an update object: 88. The article check comes first.
    KrdQLMediaUpdateDO mine = make();
    EXPECT_FALSE(mine.Verify(&mine, nullptr));
    const KrdQLMediaDO article(Book(), KrdLocalMOID(2));
    int lCode = 0;
    EXPECT_FALSE(mine.Verify(&article, &lCode));
    EXPECT_EQ(88, lCode);
    KrdQLMediaUpdateDO otherArticle = make();
    otherArticle.SetID(KrdLocalMOID(3));
    lCode = 0;
    EXPECT_FALSE(mine.Verify(&otherArticle, &lCode));
    EXPECT_EQ(kQLMediaVerifyIDsDiffer, lCode);
}

// A medium's file is named inside the book folder only: a name that leads out of it names no
// file, so neither Verify nor the removal of the object's files reaches outside the book.
TEST_F(QLMediaUpdateTest, ViewDataNamesLeadingOutOfTheBookNameNoFile) {
    const std::filesystem::path outside = BookFolder().parent_path() / "x";
    quillora::testing::WriteFileBytes(outside, "not the book's");
    quillora::testing::WriteFileBytes(BookFolder() / "inside.jpg", "the book's");

    KrdQLMediaUpdateDO update(KrdQLMediaDO(Book(), KrdLocalMOID(5)));
    update.SetOwner(Book());
    update.SetLocation(true, kInFile);
    update.SetLocation(false, kInFile);
    update.SetViewData(false, u"inside.jpg");
    struct Case {
        const char16_t* m_pName;
        bool m_bNamed;
    };
    const Case cases[] = {
        {u"..\\x", false}, {u"../x", false}, {u"a\\..\\..\\x", false}, {u"\\x", false},
        {u"C:\\x", false}, {u"", false},     {u"inside.jpg", true},    {u"data\\inside.jpg", true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(NarrowText(item.m_pName));
        update.SetViewData(true, item.m_pName);
        wstring path = u"stale";
        EXPECT_EQ(item.m_bNamed, update.GetViewDataFilePath(true, path));
        EXPECT_EQ(item.m_bNamed, !path.empty());
    }
    wstring path;
    ASSERT_TRUE(update.GetViewDataFilePath(false, path));
    EXPECT_EQ(u"inside.jpg", path.substr(path.size() - 10));
    EXPECT_EQ(u'\\', path[path.size() - 11]);
    // Another location or no book: no file.
    update.SetLocation(false, kInRecord);
    EXPECT_FALSE(update.GetViewDataFilePath(false, path));
    KrdQLMediaUpdateDO noBook;
    noBook.SetLocation(true, kInFile);
    noBook.SetViewData(true, u"inside.jpg");
    EXPECT_FALSE(noBook.GetViewDataFilePath(true, path));

    // Two objects that name the outside file compare without reading it.
    update.SetViewData(true, u"..\\x");
    update.SetLocation(false, kInRecord);
    KrdQLMediaUpdateDO other(update);
    int lCode = 0;
    EXPECT_TRUE(update.Verify(&other, &lCode));

    // Written into the installed tree, the name lands in the update folder's view data; the
    // removal of the object's files then deletes nothing outside the book.
    {
        std::unique_ptr<KrdTable> pTree =
            OpenExistingTable(1, KindPath(KrdLibraryKind::kMediaTable));
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(5, "ID", true));
        EXPECT_TRUE(update.WriteRecord(*pTree));
    }
    EXPECT_EQ(u"..\\x", ViewRow(KindPath(KrdLibraryKind::kUpdateViewdataTable), 5).first);
    KrdQLMediaDO installed(Book(), KrdLocalMOID(5));
    EXPECT_TRUE(installed.CheckViewDataLocations());
    EXPECT_EQ("not the book's", quillora::testing::ReadFileBytes(outside));
    EXPECT_EQ("the book's", quillora::testing::ReadFileBytes(BookFolder() / "inside.jpg"));
}

// A reference to an article whose parent is the book's own item (1) is a top-level reference.
TEST_F(QLMediaUpdateTest, TopLevelReferencesAreFoundInTheReferenceList) {
    struct Case {
        std::vector<std::uint8_t> m_Refs;
        bool m_bNoTopLevel;
    };
    const Case cases[] = {
        {{}, true},
        {IdBytes({5, 8}), true},     // parents 2 and 3
        {IdBytes({5, 3}), false},    // 3 stands under the book's item
        {IdBytes({99, 4}), false},   // an id the tree does not hold is passed over
        {IdBytes({5, 0, 2}), true},  // the list ends at 0
    };
    for (const Case& item : cases) {
        KrdQLMediaUpdateDO update;
        update.SetOwner(Book());
        update.SetRefList(item.m_Refs);
        EXPECT_EQ(item.m_bNoTopLevel, update.HasNoTopLevelReference()) << item.m_Refs.size();
    }
    KrdQLMediaUpdateDO noBook;
    noBook.SetRefList(IdBytes({3}));
    EXPECT_TRUE(noBook.HasNoTopLevelReference());
}

}  // namespace
