// Readers that take no lock, against a writer in another process: a read that overlaps a
// change of the tree is read again once the change is over, so it never reports damage or
// misses an entry the change did not touch; damage with no change under way is reported.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/ByteOrder.h"
#include "platform/xbase/CdxCursor.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/CdxTestRecords.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::BigEndian;
using testing::TestLayout;
using testing::TestRecord;

constexpr std::uint32_t kFirstTagHeader = 1536;  // the ID tag's header in a new file

class CdxConcurrentReadTest : public testing::XbaseTest {
protected:
    std::string IndexFile() const { return TempPath("churn.cdx").string(); }

    // An index with an ID tag and a NAME tag over in_lRecords records of ids 3, 6, 9 ...
    void BuildIds(std::uint32_t in_lRecords) {
        auto index =
            CdxIndex::Create(IndexFile(), TestLayout(),
                             {{"ID", "ID", "", false, false}, {"NAME", "NAME", "", false, false}},
                             CdxCollation::kMachine)
                .Value();
        for (std::uint32_t i = 1; i <= in_lRecords; ++i) {
            testing::Require(
                index->OnAppend(i, TestRecord{i * 3, "n" + std::to_string(i % 29)}.Bytes()));
        }
    }
};

TEST_F(CdxConcurrentReadTest, SeeksAndWalksNeverFailOrMissWhileAnotherProcessChangesTheTree) {
    // Records 1..300 hold ids that stay (multiples of 3); the writer adds records with other
    // ids among them and moves those ids about, splitting and emptying pages all the time.
    constexpr std::uint32_t kStable = 300;
    BuildIds(kStable);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int lCode = 0;
        try {
            auto index = CdxIndex::Open(IndexFile(), TestLayout(), false).Value();
            std::mt19937 random(11);
            auto otherId = [&] {
                std::uint32_t lId = static_cast<std::uint32_t>(random() % (kStable * 3 + 30));
                return lId % 3 == 0 ? lId + 1 : lId;
            };
            std::vector<std::vector<std::uint8_t>> records;
            for (std::uint32_t lRound = 0; lRound < 2500; ++lRound) {
                if (records.size() < 400 && lRound % 3 != 2) {
                    records.push_back(TestRecord{otherId(), "w"}.Bytes());
                    testing::Require(index->OnAppend(
                        static_cast<std::uint32_t>(kStable + records.size()), records.back()));
                    continue;
                }
                std::size_t lAt = random() % records.size();
                std::vector<std::uint8_t> moved = TestRecord{otherId(), "w"}.Bytes();
                testing::Require(index->OnWrite(static_cast<std::uint32_t>(kStable + lAt + 1),
                                                records[lAt], moved));
                records[lAt] = moved;
            }
        } catch (const std::exception&) {
            lCode = 3;
        }
        ::_exit(lCode);
    }
    auto index = CdxIndex::Open(IndexFile(), TestLayout(), true).Value();
    CdxCursor cursor(*index, 0);
    std::mt19937 random(5);
    std::uint32_t lSeeks = 0, lWalks = 0;
    int lStatus = 0;
    while (::waitpid(child, &lStatus, WNOHANG) == 0 && !HasFailure()) {
        for (int i = 0; i < 40 && !HasFailure(); ++i, ++lSeeks) {
            std::uint32_t lRecord = 1 + static_cast<std::uint32_t>(random() % kStable);
            Result<CdxSeekResult> found = cursor.Seek(BigEndian(lRecord * 3), true);
            ASSERT_TRUE(found) << "record " << lRecord << ": " << found.Message();
            EXPECT_EQ(*found, CdxSeekResult::kExact) << "record " << lRecord;
            EXPECT_EQ(cursor.Record(), lRecord);
        }
        // A walk in key order meets every record that stays, each once, keys ascending.
        std::uint32_t lStableSeen = 0;
        Result<std::uint32_t> r = cursor.Top();
        for (; r && *r != 0 && !HasFailure(); r = cursor.Skip(1)) {
            lStableSeen += *r <= kStable ? 1 : 0;
        }
        ASSERT_TRUE(r) << "walk: " << r.Message();
        EXPECT_EQ(lStableSeen, kStable);
        // Positions by fraction count the tree, then rank in it.
        Result<std::uint32_t> middle = cursor.SetPosition(0.5);
        ASSERT_TRUE(middle) << middle.Message();
        Result<double> position = cursor.Position();
        ASSERT_TRUE(position) << position.Message();
        ++lWalks;
    }
    if (HasFailure()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &lStatus, 0);
        return;
    }
    ASSERT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0) << lStatus;
    EXPECT_GT(lSeeks, 200u);
    EXPECT_GT(lWalks, 5u);
}

// What the tag's pages hold while the (pretended) writer is in its change.
enum class HalfWritten { kLeavesSwapped, kRootEmptied };
// What becomes of that writer.
enum class Writer { kNone, kFinishes, kDied };

TEST_F(CdxConcurrentReadTest, AReadWaitsOutAChangeUnderWayAndReportsDamageLeftWithoutOne) {
    struct Case {
        HalfWritten m_Pages;
        Writer m_Writer;
        // The seek of id 3 (record 1): found, else a miss or damage.
        bool m_bFound;
        bool m_bCorrupt;
    };
    const Case kCases[] = {
        // No change under way: what the pages hold is the answer.
        {HalfWritten::kLeavesSwapped, Writer::kNone, false, true},
        {HalfWritten::kRootEmptied, Writer::kNone, false, false},
        // A writer that ends its change: the read waits and finds.
        {HalfWritten::kLeavesSwapped, Writer::kFinishes, true, false},
        {HalfWritten::kRootEmptied, Writer::kFinishes, true, false},
        // A writer that died in its change (no open of the file may write it): no end to
        // wait for; the damage is reported.
        {HalfWritten::kLeavesSwapped, Writer::kDied, false, true},
        {HalfWritten::kRootEmptied, Writer::kDied, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "pages " << static_cast<int>(c.m_Pages) << " writer "
                                          << static_cast<int>(c.m_Writer));
        BuildIds(150);  // the ID tag: an interior root over a few leaves
        pid_t child = -1;
        {
            // The writer's own open of the file: closed here before the read, except in the
            // child process that plays the writer that finishes.
            CdxFile file = CdxFile::Open(IndexFile(), false).Value();
            std::uint32_t lRoot = file.ReadHeader(kFirstTagHeader).Value().m_lRoot;
            CdxPage root{};
            testing::Require(file.ReadPage(lRoot, root));
            ASSERT_EQ(root[0] & CdxNode::kLeaf, 0);
            // The page changed, and what it held before.
            std::uint32_t lPage = lRoot;
            CdxPage good = root, bad{};
            if (c.m_Pages == HalfWritten::kLeavesSwapped) {
                lPage = LoadBe32(&root[12 + 8]);  // the first leaf takes the second one's keys
                testing::Require(file.ReadPage(lPage, good));
                testing::Require(file.ReadPage(LoadBe32(&root[12 + 12 + 8]), bad));
            } else {
                CdxNode empty;
                empty.m_wAttributes = CdxNode::kRoot | CdxNode::kLeaf;
                ASSERT_TRUE(EncodeNode(empty, 4, bad));
            }
            if (c.m_Writer != Writer::kNone) {
                testing::Require(file.WriteChangeMark(kFirstTagHeader, true));
            }
            testing::Require(file.WritePage(lPage, bad));
            if (c.m_Writer == Writer::kFinishes) {
                child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    // The rest of the change, as a writer makes it: pages, counter, mark.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    std::uint32_t lCounter = file.ReadCounter(kFirstTagHeader).Value();
                    bool bDone = file.WritePage(lPage, good) &&
                                 file.WriteCounter(kFirstTagHeader, lCounter + 1) &&
                                 file.WriteChangeMark(kFirstTagHeader, false);
                    ::_exit(bDone ? 0 : 3);
                }
            }
        }
        auto index = CdxIndex::Open(IndexFile(), TestLayout(), true).Value();
        CdxCursor cursor(*index, 0);
        Result<CdxSeekResult> found = cursor.Seek(BigEndian(3), true);
        if (c.m_bCorrupt) {
            ASSERT_FALSE(found);
            EXPECT_EQ(found.Code(), ErrorCode::Corrupt);
            EXPECT_NE(found.Message().find("outside the range"), std::string::npos)
                << found.Message();
        } else {
            ASSERT_TRUE(found) << found.Message();
            EXPECT_EQ(*found == CdxSeekResult::kExact && cursor.Record() == 1, c.m_bFound);
        }
        if (child > 0) {
            int lStatus = 0;
            ASSERT_EQ(::waitpid(child, &lStatus, 0), child);
            ASSERT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0) << lStatus;
        }
    }
}

}  // namespace
}  // namespace plat::xbase
