// Walks and seeks over damaged indexes: every walk ends, in (key, record) order or with a
// clear error; and index pages as Visual FoxPro writes them read like our own.
#include <gtest/gtest.h>

#include "platform/ByteOrder.h"
#include "platform/xbase/CdxCursor.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/CdxTestRecords.h"
#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::TestLayout;
using testing::TestRecord;

constexpr std::uint32_t kTagHeader = 1536;  // the first tag's header in a new file

class DamagedIndexTest : public testing::XbaseTest {
protected:
    std::string IndexPath() const { return TempPath("table.cdx").string(); }

    // An index over TestLayout with an ID tag and a NAME tag holding in_lRecords records.
    std::string BuildIndex(std::uint32_t in_lRecords) {
        {
            auto index = CdxIndex::Create(
                             IndexPath(), TestLayout(),
                             {{"ID", "ID", "", false, false}, {"NAME", "NAME", "", false, true}},
                             CdxCollation::kMachine)
                             .Value();
            for (std::uint32_t i = 1; i <= in_lRecords; ++i) {
                testing::Require(index->OnAppend(
                    i, TestRecord{i * 3, "name " + std::to_string(i % 17)}.Bytes()));
            }
        }
        return quillora::testing::ReadFileBytes(IndexPath());
    }

    // Walks the first tag both ways with a cursor and seeks in it. False when a walk did not
    // end within the number of entries the file could hold; a failure is a clear answer too.
    static bool WalksEnd(const std::string& in_Path, std::size_t in_lFileSize) {
        auto index = CdxIndex::Open(in_Path, TestLayout(), true);
        if (!index) {
            return true;
        }
        CdxCursor cursor(**index, 0);
        std::size_t lSteps = 0;
        Result<std::uint32_t> r = cursor.Top();
        for (; r && *r != 0; r = cursor.Skip(1)) {
            if (++lSteps > in_lFileSize) {
                return false;
            }
        }
        if (!r) {
            return true;
        }
        lSteps = 0;
        for (r = cursor.Bottom(); r && !cursor.IsBof() && cursor.Record() != 0;
             r = cursor.Skip(-1)) {
            if (++lSteps > in_lFileSize) {
                return false;
            }
        }
        if (r && cursor.Seek(testing::BigEndian(30), true)) {
            cursor.Seek(testing::BigEndian(31), false).IgnoreError();  // any answer, no crash
        }
        return true;
    }
};

TEST_F(DamagedIndexTest, EveryChangedByteOfALeafOrInteriorPageLeavesWalksThatEnd) {
    std::string good = BuildIndex(150);  // the ID tag: an interior root over a few leaves
    std::uint32_t lRoot = LoadLe32(&good[kTagHeader]);
    ASSERT_EQ(good[lRoot] & CdxNode::kLeaf, 0);
    std::uint32_t lLeaf = LoadBe32(&good[lRoot + 12 + 8]);
    for (std::uint32_t lPage : {lRoot, lLeaf}) {
        for (std::uint32_t lAt = lPage; lAt < lPage + kCdxPageSize; ++lAt) {
            {
                // The lowest bit of one byte, the highest of the next.
                int flip = lAt % 2 == 0 ? 0x01 : 0x80;
                std::string bytes = good;
                bytes[lAt] = static_cast<char>(bytes[lAt] ^ flip);
                quillora::testing::WriteFileBytes(IndexPath(), bytes);
                ASSERT_TRUE(WalksEnd(IndexPath(), bytes.size()))
                    << "byte " << lAt - lPage << " of page " << lPage << " xor " << flip;
            }
        }
    }
}

TEST_F(DamagedIndexTest, KeysOutOfOrderInALeafAreReportedAsDamage) {
    std::string bytes = BuildIndex(20);  // ID tag: one root leaf
    std::uint32_t lRoot = LoadLe32(&bytes[kTagHeader]);
    CdxNode leaf = DecodeNode(*reinterpret_cast<const CdxPage*>(&bytes[lRoot]), 4, "test").Value();
    std::swap(leaf.m_Entries[5].m_Key, leaf.m_Entries[6].m_Key);
    CdxPage page{};
    ASSERT_TRUE(EncodeNode(leaf, 4, page));
    bytes.replace(lRoot, kCdxPageSize, CharsOf(page));
    quillora::testing::WriteFileBytes(IndexPath(), bytes);
    auto index = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
    CdxCursor cursor(*index, 0);
    Result<std::uint32_t> top = cursor.Top();
    ASSERT_FALSE(top) << "a leaf with keys out of order was read";
    EXPECT_EQ(top.Code(), ErrorCode::Corrupt);
    EXPECT_NE(top.Message().find("out of order"), std::string::npos) << top.Message();
    // A seek of a key before the damage reads the whole leaf too, at every seek (a leaf is
    // searched without its checks only once they passed).
    for (int lSeek = 0; lSeek < 2; ++lSeek) {
        Result<CdxSeekResult> found = cursor.Seek(testing::BigEndian(6), true);
        ASSERT_FALSE(found) << "seek " << lSeek;
        EXPECT_EQ(found.Code(), ErrorCode::Corrupt);
        EXPECT_NE(found.Message().find("out of order"), std::string::npos) << found.Message();
    }
}

TEST_F(DamagedIndexTest, NodeAttributesWithTheFourBitReadAsWithout) {
    std::string good = BuildIndex(300);
    std::string marked = good;
    {
        auto index = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
        for (std::size_t t = 0; t < index->TagCount(); ++t) {
            std::vector<std::uint32_t> pages = index->Tree(t).Pages().Value();
            for (std::uint32_t lPage : pages) {
                marked[lPage] = static_cast<char>(marked[lPage] | 4);
            }
        }
    }
    auto walk = [&](const std::string& in_Bytes) {
        quillora::testing::WriteFileBytes(IndexPath(), in_Bytes);
        auto index = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
        std::vector<std::uint32_t> records;
        for (std::size_t t = 0; t < index->TagCount(); ++t) {
            CdxCursor cursor(*index, t);
            for (std::uint32_t r = cursor.Top().Value(); r != 0; r = cursor.Skip(1).Value()) {
                records.push_back(r);
            }
            EXPECT_EQ(cursor.Seek(t == 0 ? testing::BigEndian(90) : "name 3", true).Value(),
                      CdxSeekResult::kExact);
            records.push_back(cursor.Record());
        }
        return records;
    };
    std::vector<std::uint32_t> expected = walk(good);
    ASSERT_EQ(expected.size(), 602u);
    EXPECT_EQ(walk(marked), expected);
}

TEST_F(DamagedIndexTest, ARecordListedUnderAStaleKeyIsPassedOnceEachWayAndTheWalkEnds) {
    auto pTable = CreateSample();
    auto pIndex = IndexedTable::Create(*pTable, {{"NAME", "UPPER(NAME)", "", false, false}},
                                       CdxCollation::kMachine);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    for (const char* name : {"alpha", "bravo", "charlie", "delta"}) {
        AppendRecord(*pTable, name, "c");
    }
    // Record 1 also listed under a key it had before (as damaged FoxPro indexes hold them),
    // between charlie and delta.
    std::string stale = "COCOA";
    stale.resize(10, ' ');
    testing::Require(pIndex->Index().Tree(0).Insert({stale, 1}));
    pIndex->Select("NAME");
    auto walk = [&](bool in_bForward) {
        std::vector<std::int32_t> records;
        EngineResult r = in_bForward ? pTable->Top() : pTable->Bottom();
        while (r == EngineResult::kOk && records.size() < 20) {
            records.push_back(pTable->RecordNumber());
            r = pTable->Skip(in_bForward ? 1 : -1);
        }
        return records;
    };
    EXPECT_EQ(walk(true), (std::vector<std::int32_t>{1, 2, 3, 1, 4}));
    EXPECT_EQ(walk(false), (std::vector<std::int32_t>{4, 1, 3, 2, 1}));
    // A write-back of the record moves the walk to its real key.
    ASSERT_EQ(pTable->Top(), EngineResult::kOk);
    ASSERT_EQ(pTable->Skip(3), EngineResult::kOk);
    ASSERT_EQ(pTable->RecordNumber(), 1);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "bz"), EngineResult::kOk);
    ASSERT_EQ(pTable->Skip(1), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 3);  // after BZ comes charlie
}

TEST_F(DamagedIndexTest, AStepThatDoesNotMoveOnIsAFailureOfTheTableNotALoop) {
    auto pTable = CreateSample();
    auto pIndex = IndexedTable::Create(*pTable, {{"NAME", "UPPER(NAME)", "", false, false}},
                                       CdxCollation::kMachine);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    for (const char* name : {"alpha", "bravo", "charlie"}) {
        AppendRecord(*pTable, name, "c");
    }
    pTable->AttachIndex(nullptr);
    // The leaf's second entry gets the first one's record number and key: (ALPHA, 1) twice.
    std::string bytes = quillora::testing::ReadFileBytes(TempPath("table.cdx"));
    std::uint32_t lRoot = LoadLe32(&bytes[kTagHeader]);
    CdxNode leaf = DecodeNode(*reinterpret_cast<const CdxPage*>(&bytes[lRoot]), 10, "test").Value();
    leaf.m_Entries[1] = leaf.m_Entries[0];
    CdxPage page{};
    ASSERT_TRUE(EncodeNode(leaf, 10, page));
    bytes.replace(lRoot, kCdxPageSize, CharsOf(page));
    quillora::testing::WriteFileBytes(TempPath("table.cdx"), bytes);
    pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    pIndex->Select("NAME");
    ASSERT_EQ(pTable->Top(), EngineResult::kOk);
    EXPECT_EQ(pTable->Skip(1), EngineResult::kFailed);
    EXPECT_NE(m_Context.LastError().find("damaged index"), std::string::npos)
        << m_Context.LastError();
}

}  // namespace
}  // namespace plat::xbase
