// The media query handler over the fixture book: the media query table filled from the hits
// of an all-media search (read back by python3-dbfread), media-type queries merged into one
// list, and the missing table.
#include "search/KrdQryHandlerMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodel/KrdIdList.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "platform/ByteOrder.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdQryIdTable.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::WindowsForm;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

// Reads the media query table with python3-dbfread as raw bytes (the keys are binary, and
// cp1252 has no characters for 0x81, 0x8D, 0x8F, 0x90 and 0x9D), the memo of IDLIST through
// dbfread's memo reader: one line per record, "ID COUNT LOCATION HEADER IDLIST" with the
// numbers (stored high byte first, so that keys sort) and the memo header in decimal and the
// list in hex.
const char* const kReadMediaTable = R"(
import sys, struct
from dbfread import DBF, FieldParser
from dbfread.memo import open_memofile
table = DBF(sys.argv[1], raw=True)
with open_memofile(table.memofilename, table.header.dbversion) as memo:
    parser = FieldParser(table, memo)
    for r in table:
        index = parser._parse_memo_index(r['IDLIST'])
        stored = bytes(memo[index] or b'') if index else b''
        # A memo value is stored after a 4-byte header: 0 when the value is not compressed.
        print('%d %d %d %d %s' % (struct.unpack('>I', r['ID'])[0],
                                  struct.unpack('>I', r['COUNT'])[0], r['LOCATION'][0],
                                  struct.unpack('>I', stored[:4])[0], stored[4:].hex()))
)";

constexpr std::uint32_t kMediaTableKey = 0x80000000u;

// Items added to the fixture's tree for these tests: a later copy of media record 501, and
// items whose keys hold bytes that cp1252 leaves undefined.
struct ExtraItem {
    std::uint32_t m_lID;
    std::uint8_t m_MediaType;
    std::uint32_t m_lMediaDBID;
    const char16_t* m_pName;
};
const ExtraItem kExtraItems[] = {
    {20, 101, 501, u"Card catalogue, again"},
    {0x009D8D81, 9, 0, u"Undefined bytes"},
    {22, 3, 0x8F90, u"Plan copy"},
};

class MediaHandlerTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        ASSERT_TRUE(pTree);
        for (const ExtraItem& item : kExtraItems) {
            ASSERT_TRUE(pTree->AppendStart() == 0 && pTree->Blank() == 0 &&
                        pTree->AssignUInt32("ID", item.m_lID) == 0 &&
                        pTree->AssignString("NAMESORT", item.m_pName) == 0 &&
                        pTree->AssignString("NAME", item.m_pName) == 0 &&
                        pTree->AssignByte("MEDIATYP", KrdKindByte::Copied(item.m_MediaType)) == 0 &&
                        pTree->AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                        pTree->AssignUInt32("MEDIADBID", item.m_lMediaDBID) == 0 &&
                        pTree->AssignString("DUPLICAT", u"0") == 0 && pTree->Append() == 0);
        }
    }

    fs::path MediaTablePath(const fs::path& in_Folder) const { return in_Folder / "MEDIA"; }

    // The media query table with a row per type; row 7 holds a stale list.
    void WriteMediaTable(const fs::path& in_Folder, const std::vector<std::uint32_t>& in_Types) {
        KrdQryFastIdTable media;
        media.Attach(WindowsForm(MediaTablePath(in_Folder)), 1, nullptr);
        ASSERT_TRUE(media.CreateTable());
        KrdTable& table = *media.GetTable();
        for (const std::uint32_t lType : in_Types) {
            const std::uint8_t stale[] = {1, 0, 0, 0, 2, 0, 0, 0};
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignUInt32("ID", lType) == 0 &&
                        table.AssignUInt32("COUNT", lType == 7 ? 2 : 0) == 0 &&
                        table.AssignBytes("IDLIST", stale, lType == 7 ? 8 : 0) == 0 &&
                        table.AssignByte("LOCATION", 1) == 0 && table.Append() == 0);
        }
    }

    std::vector<std::string> ReadMediaTable(const fs::path& in_Folder) {
        const auto result = RunCommand({"/usr/bin/python3", "-c", kReadMediaTable,
                                        MediaTablePath(in_Folder).string() + ".dbf"});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        std::vector<std::string> rows;
        std::string line;
        for (const char c : result.m_Output) {
            if (c == '\n') {
                rows.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return rows;
    }

    // The hex form of keys as they are stored.
    static std::string KeyBytes(std::initializer_list<std::uint32_t> in_Keys) {
        std::string hex;
        for (const std::uint32_t lKey : in_Keys) {
            std::uint8_t bytes[4];
            plat::StoreLe32(bytes, lKey);
            for (const std::uint8_t byte : bytes) {
                static const char kDigits[] = "0123456789abcdef";
                hex += kDigits[byte >> 4];
                hex += kDigits[byte & 15];
            }
        }
        return hex;
    }

    // "id:DUPLICAT" of every tree record, in ID order.
    std::vector<std::string> Duplicates() {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        std::vector<std::string> marks;
        for (std::int16_t sAt = pTree->Top("ID"); sAt == 0 && !pTree->IsEof();
             sAt = pTree->Skip("ID", 1)) {
            std::uint32_t lID = 0;
            char cMark = 0;
            EXPECT_EQ(0, pTree->GetUInt32("ID", lID));
            EXPECT_EQ(0, pTree->GetChar("DUPLICAT", cMark));
            marks.push_back(std::to_string(lID) + ":" + std::to_string(cMark));
        }
        EXPECT_TRUE(pTree->IsEof()) << "the walk stopped on a failed step";
        return marks;
    }

    // Feeds every tree item in ID order, as the hits of an all-media search come; the ids of
    // the items refused.
    std::vector<std::uint32_t> FeedTree(KrdQryHandlerMedia& io_Handler) {
        std::vector<std::uint32_t> ids;
        {
            std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
            for (std::int16_t sAt = pTree->Top("ID"); sAt == 0 && !pTree->IsEof();
                 sAt = pTree->Skip("ID", 1)) {
                std::uint32_t lID = 0;
                EXPECT_EQ(0, pTree->GetUInt32("ID", lID));
                ids.push_back(lID);
            }
            EXPECT_TRUE(pTree->IsEof()) << "the walk stopped on a failed step";
        }
        std::vector<std::uint32_t> refused;
        for (const std::uint32_t lID : ids) {
            std::unique_ptr<KrdDO> pItem = Book()->GetTreeDO(lID);
            EXPECT_TRUE(pItem) << lID;
            if (pItem && !io_Handler.AddDocument(*pItem)) {
                refused.push_back(lID);
            }
        }
        return refused;
    }
};

// The lists of an all-media search: each media type's keys in the order the hits came, the
// first copy of a media record only, and the tree's first copies marked.
TEST_F(MediaHandlerTest, TheHitsOfAnAllMediaSearchFillTheMediaQueryTable) {
    WriteMediaTable(BookFolder(), {1, 2, 3, 4, 5, 7, 9, 101});
    std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
    KrdQryHandlerMedia handler(Book());
    handler.BindTarget(pTree.get(), false);
    ASSERT_TRUE(handler.BeginIndexUpdate(0, 0, false));
    EXPECT_EQ(handler.GetLargestMediaType(), 101u);
    ASSERT_EQ(0, pTree->Flush());
    // Item 6 is of type 102, above the table's largest: it has no list to go into.
    EXPECT_EQ(FeedTree(handler), (std::vector<std::uint32_t>{6}));
    // A hit fed again changes nothing.
    std::unique_ptr<KrdDO> pAgain = Book()->GetTreeDO(3);
    EXPECT_TRUE(handler.AddDocument(*pAgain));
    ASSERT_TRUE(handler.EndIndexUpdate(true));
    ASSERT_EQ(0, pTree->Flush());
    pTree.reset();

    const std::vector<std::string> expected = {
        "1 1 3 0 " + KeyBytes({3}),
        "2 1 3 0 " + KeyBytes({4}),
        "3 2 3 0 " + KeyBytes({9, kMediaTableKey | 0x8F90}),
        "4 1 3 0 " + KeyBytes({10}),
        "5 1 3 0 " + KeyBytes({12}),
        "7 0 3 0 ",
        "9 4 3 0 " + KeyBytes({1, 2, 8, 0x009D8D81}),
        "101 10 3 0 " + KeyBytes({kMediaTableKey | 501, kMediaTableKey | 502, kMediaTableKey | 503,
                                  13, 14, 15, 16, 17, 18, 19}),
    };
    EXPECT_EQ(ReadMediaTable(BookFolder()), expected);
    // '0' for the first copies; 1 for the later copy of record 501 and the refused item.
    EXPECT_EQ(Duplicates(),
              (std::vector<std::string>{"1:48",  "2:48",  "3:48",  "4:48",       "5:48",  "6:1",
                                        "7:48",  "8:48",  "9:48",  "10:48",      "11:48", "12:48",
                                        "13:48", "14:48", "15:48", "16:48",      "17:48", "18:48",
                                        "19:48", "20:1",  "22:48", "10325377:48"}));

    // Outside an update nothing is listed.
    EXPECT_FALSE(handler.AddDocument(*pAgain));
    EXPECT_FALSE(handler.EndIndexUpdate(false));
}

// A query of two media types shows the items of both in one list, each with score 0; a type
// without a row adds nothing.
TEST_F(MediaHandlerTest, MediaTypeQueriesMergeTheirLists) {
    WriteMediaTable(BookFolder(), {1, 2, 3, 4, 5, 9, 101});
    {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        KrdQryHandlerMedia filler(Book());
        filler.BindTarget(pTree.get(), false);
        ASSERT_TRUE(filler.BeginIndexUpdate(0, 0, false));
        FeedTree(filler);
        ASSERT_TRUE(filler.EndIndexUpdate(false));
    }
    KrdQryHandlerMedia handler(Book());
    ASSERT_TRUE(handler.Open());
    KrdQuery query;
    const KrdQryTypeDO media(KrdQueryKind::kMedia);
    for (const std::uint32_t lType : {3u, 4u, 50u}) {
        const KrdQryIDDO type(static_cast<KrdMediaType>(lType));
        const KrdQueryCondition condition(&type, media, KrdQueryCondition::kOr, false);
        query.AddCondition(&condition);
    }
    ASSERT_TRUE(handler.RunQuery(query));
    EXPECT_TRUE(handler.HasMergedList());
    int lSearched = -1;
    int lTotal = -1;
    EXPECT_EQ(handler.GetSearchCounts(&lSearched, &lTotal), 3u);

    std::uint8_t score = 99;
    std::multiset<std::string> names;
    for (auto pHit = handler.FirstResult(score); pHit; pHit = handler.NextResult(score)) {
        EXPECT_EQ(score, 0);
        score = 99;
        names.insert(NarrowText(pHit->GetName()));
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"Loan slip", "Plan copy", "Shelf plan"}));
    score = 99;
    auto pLast = handler.LastResult(score);
    ASSERT_TRUE(pLast);
    EXPECT_EQ(score, 0);
    auto pFetched = handler.FetchResult(handler.GetCurrentIndex(), score);
    ASSERT_TRUE(pFetched);
    EXPECT_EQ(pFetched->GetName(), pLast->GetName());
    score = 99;
    auto pPrevious = handler.PreviousResult(score);
    ASSERT_TRUE(pPrevious);
    EXPECT_EQ(score, 0);
    EXPECT_NE(pPrevious->GetName(), pLast->GetName());

    // A query without conditions runs and has no hits; so does a closed handler.
    KrdQuery empty;
    KrdQryHandlerMedia second(Book());
    ASSERT_TRUE(second.Open());
    EXPECT_TRUE(second.RunQuery(empty));
    EXPECT_EQ(second.GetSearchCounts(&lSearched, &lTotal), 0u);
    EXPECT_TRUE(handler.Close());
    EXPECT_FALSE(handler.FirstResult(score));
    EXPECT_EQ(handler.GetSearchCounts(&lSearched, &lTotal), 0u);
}

// A media type's list that the media table holds in a form this layer did not write (another
// program's memo, its first bytes no length of it) fails the query: it is no empty list.
TEST_F(MediaHandlerTest, AListTheMediaTableRefusesFailsTheQuery) {
    WriteMediaTable(BookFolder(), {3});
    const std::vector<std::uint8_t> foreign = {0, 0, 1, 0, 'n', 'o', 't', 'e'};
    krd::testing::StoreRawMemo(MediaTablePath(BookFolder()), 1, "IDLIST", foreign);
    KrdQryHandlerMedia handler(Book());
    ASSERT_TRUE(handler.Open());
    KrdQuery query;
    const KrdQryTypeDO media(KrdQueryKind::kMedia);
    const KrdQryIDDO type(static_cast<KrdMediaType>(3));
    const KrdQueryCondition condition(&type, media, KrdQueryCondition::kOr, false);
    query.AddCondition(&condition);
    EXPECT_FALSE(handler.RunQuery(query));
}

// The table is looked for in the book's folder, then on the distribution disk; without either
// the handler throws code 13; a damaged table answers false.
TEST_F(MediaHandlerTest, TheMediaQueryTableIsFoundOrItsAbsenceThrows) {
    auto expectMissing = [this](auto in_Call) {
        KrdQryHandlerMedia handler(Book());
        try {
            in_Call(handler);
            ADD_FAILURE() << "no exception";
        } catch (const KruException& error) {
            EXPECT_EQ(error.GetCode(), 13);
            EXPECT_TRUE(error.GetMessage().empty());
        }
    };
    expectMissing([](KrdQryHandlerMedia& io_Handler) { io_Handler.Open(); });
    expectMissing([](KrdQryHandlerMedia& io_Handler) { io_Handler.BeginIndexUpdate(0, 0, false); });

    // On the disk, once it is in.
    InsertDisk();
    WriteMediaTable(DiskBookFolder(), {9});
    {
        KrdQryHandlerMedia handler(Book());
        EXPECT_TRUE(handler.Open());
    }
    EjectDisk();
    expectMissing([](KrdQryHandlerMedia& io_Handler) { io_Handler.Open(); });

    // A file that is no table.
    WriteFileBytes(MediaTablePath(BookFolder()).string() + ".dbf", "not a table");
    KrdQryHandlerMedia handler(Book());
    EXPECT_FALSE(handler.Open());
    EXPECT_FALSE(handler.BeginIndexUpdate(0, 0, false));
}

// The operations the media handler has no use for, and registration with the library's
// control.
TEST_F(MediaHandlerTest, TheOtherOperationsAnswerTheirDefaults) {
    KrdQryHandlerMedia handler(Book());
    wstring text = u"unchanged";
    std::unique_ptr<KrdDO> pItem = Book()->GetTreeDO(3);
    KrdIdList ids;
    ids.Add(3);
    EXPECT_FALSE(handler.GetResultText(1, text));
    EXPECT_EQ(text, u"unchanged");
    EXPECT_FALSE(handler.OptimiseCollection());
    EXPECT_FALSE(handler.UpdateDocument(*pItem, 1));
    EXPECT_FALSE(handler.AddDocumentIdList(ids, 1, false));
    EXPECT_FALSE(handler.AddDocumentId(3));
    EXPECT_FALSE(handler.AddAllDocuments());
    wstring html = u"<p>cats</p>";
    EXPECT_TRUE(handler.HighlightDocument(3, html, 0, true));
    EXPECT_EQ(html, u"<p>cats</p>");
    EXPECT_TRUE(handler.IsReady());
    EXPECT_TRUE(handler.ConfirmQuery(nullptr, 0));
    EXPECT_FALSE(handler.HasMergedList());
    EXPECT_FALSE(handler.GetLastItem());
    EXPECT_EQ(handler.GetCurrentIndex(), 0u);
    EXPECT_EQ(handler.GetOwner(), Book());
}

}  // namespace
