#include "platform/xbase/CdxIndex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/xbase/CdxCursor.h"
#include "platform/xbase/CdxPageCache.h"
#include "platform/xbase/CdxTestRecords.h"
#include "testsupport/TestEnvironment.h"

namespace plat::xbase {
namespace {

using testing::BigEndian;
using testing::TestLayout;
using testing::TestRecord;

class CdxIndexTest : public quillora::testing::FileTest {
protected:
    std::string IndexPath() const { return TempPath("table.cdx").string(); }

    std::unique_ptr<CdxIndex> Make(const std::vector<CdxTagDefinition>& in_Tags,
                                   CdxCollation in_Collation = CdxCollation::kMachine) {
        return CdxIndex::Create(IndexPath(), TestLayout(), in_Tags, in_Collation).Value();
    }

    void Append(CdxIndex& io_Index, const TestRecord& in_Record) {
        m_Records.push_back(in_Record);
        testing::Require(
            io_Index.OnAppend(static_cast<std::uint32_t>(m_Records.size()), in_Record.Bytes()));
    }

    // Record numbers of a tag, walked with a cursor in tag order.
    std::vector<std::uint32_t> Walk(const CdxIndex& in_Index, const char* in_Tag) {
        CdxCursor cursor(in_Index, *in_Index.FindTag(in_Tag));
        std::vector<std::uint32_t> records;
        for (std::uint32_t r = cursor.Top().Value(); r != 0; r = cursor.Skip(1).Value()) {
            records.push_back(r);
        }
        return records;
    }

    std::vector<TestRecord> m_Records;
};

TEST_F(CdxIndexTest, CreateAndReopenListTheTagsAsDefined) {
    std::vector<CdxTagDefinition> tags = {
        {"ID", "ID", ".NOT. DELETED()", true, false},
        {"tree", "PARENTID + CHILDNUM", ".NOT. DELETED()", false, false},
        {"NAME", "UPPER(NAMESORT)", "", false, false},
        {"Media", "DUPLICAT + NAMESORT", "DUPLICAT = '0'", false, true},
    };
    RecordLayout layout = TestLayout();
    layout.m_Fields[1].m_Name = "NAMESORT";
    auto created = CdxIndex::Create(IndexPath(), layout, tags, CdxCollation::kNoCase).Value();
    created.reset();
    auto index = CdxIndex::Open(IndexPath(), layout, false).Value();
    ASSERT_EQ(index->TagCount(), 4u);
    EXPECT_EQ(index->Collation(), CdxCollation::kNoCase);
    const char* names[] = {"ID", "TREE", "NAME", "MEDIA"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(index->Tag(i).m_Name, names[i]);
        EXPECT_EQ(index->Tag(i).m_Expression, tags[i].m_Expression);
        EXPECT_EQ(index->Tag(i).m_Filter, tags[i].m_Filter);
        EXPECT_EQ(index->Tag(i).m_bUnique, tags[i].m_bUnique);
        EXPECT_EQ(index->Tag(i).m_bDescending, tags[i].m_bDescending);
    }
    EXPECT_EQ(index->KeyLength(1), 8u);
    EXPECT_EQ(index->FindTag("media"), 3u);
    EXPECT_FALSE(index->FindTag("NOSUCH"));
}

TEST_F(CdxIndexTest, CreateRefusesBadTagsBeforeTouchingTheFile) {
    quillora::testing::WriteFileBytes(IndexPath(), "keep me");
    auto refusal = [&](const std::vector<CdxTagDefinition>& in_Tags) {
        return CdxIndex::Create(IndexPath(), TestLayout(), in_Tags, CdxCollation::kMachine).Code();
    };
    struct Case {
        CdxTagDefinition m_Tag;
        ErrorCode m_Code;  // Unsupported: the expression is refused
    } cases[] = {
        {{"BAD", "LOWER(NAME)", "", false, false}, ErrorCode::Unsupported},
        {{"BAD", "NOTES", "", false, false}, ErrorCode::Unsupported},
        {{"BAD", "NAME", "DELETED()", false, false}, ErrorCode::Unsupported},
        {{"TOOLONGNAME1", "NAME", "", false, false}, ErrorCode::InvalidName},
        {{"BAD-NAME", "NAME", "", false, false}, ErrorCode::InvalidName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal({c.m_Tag}), c.m_Code) << c.m_Tag.m_Name << " " << c.m_Tag.m_Expression;
    }
    EXPECT_EQ(refusal({{"A", "ID", "", false, false}, {"a", "NAME", "", false, false}}),
              ErrorCode::Exists);
    EXPECT_EQ(quillora::testing::ReadFileBytes(IndexPath()), "keep me");
}

TEST_F(CdxIndexTest, BigEndianKeysSortNumericallyAndUniqueTagsLeaveDuplicatesOut) {
    auto index = Make({{"ID", "ID", "", true, false}, {"IDS", "ID", "", false, false}});
    for (std::uint32_t id : {65536u, 256u, 255u, 256u, 0x20u, 0u, 0x2000u}) {
        Append(*index, {id, "x"});
    }
    EXPECT_EQ(Walk(*index, "ID"), (std::vector<std::uint32_t>{6, 5, 3, 2, 7, 1}));
    EXPECT_EQ(Walk(*index, "IDS"), (std::vector<std::uint32_t>{6, 5, 3, 2, 4, 7, 1}));
}

TEST_F(CdxIndexTest, SeeksAnswerExactAfterAndEndWithPartialKeysAndNextMatches) {
    auto index = Make({{"NAME", "NAME", "", false, false}, {"DESC", "NAME", "", false, true}});
    for (const char* name : {"apple", "banana", "apricot", "banana", "cherry"}) {
        Append(*index, {1, name});
    }
    CdxCursor cursor(*index, *index->FindTag("NAME"));
    EXPECT_EQ(cursor.Seek("banana", true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Record(), 2u);
    EXPECT_EQ(cursor.Seek("banana", false).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Record(), 4u);
    EXPECT_EQ(cursor.Seek("banana", false).Value(), CdxSeekResult::kAfter);  // next key is cherry
    EXPECT_EQ(cursor.Record(), 5u);
    EXPECT_EQ(cursor.Seek("ap", true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Record(), 1u);
    EXPECT_EQ(cursor.Seek("ap", false).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Record(), 3u);
    EXPECT_EQ(cursor.Seek("b", true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Seek("blueberry", true).Value(), CdxSeekResult::kAfter);
    EXPECT_EQ(cursor.Record(), 5u);
    EXPECT_EQ(cursor.Seek("damson", true).Value(), CdxSeekResult::kEnd);
    EXPECT_TRUE(cursor.IsEof());
    EXPECT_EQ(cursor.Record(), 0u);
    std::string full = "cherry";
    full.resize(20, ' ');
    EXPECT_EQ(cursor.Seek(full, true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Seek(full + "longer than the key", true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(cursor.Seek("Cherry", true).Value(),
              CdxSeekResult::kAfter);  // bytes: upper case first
    EXPECT_EQ(cursor.Record(), 1u);

    CdxCursor descending(*index, *index->FindTag("DESC"));
    EXPECT_EQ(descending.Seek("banana", true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(descending.Record(), 4u);
    EXPECT_EQ(descending.Seek("banana", false).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(descending.Record(), 2u);
    EXPECT_EQ(descending.Seek("banana", false).Value(), CdxSeekResult::kAfter);  // then apricot
    EXPECT_EQ(descending.Record(), 3u);
    EXPECT_EQ(descending.Seek("b", true).Value(), CdxSeekResult::kExact);
    EXPECT_EQ(descending.Record(), 4u);
    EXPECT_EQ(descending.Seek("avocado", true).Value(), CdxSeekResult::kAfter);
    EXPECT_EQ(descending.Record(), 3u);
    EXPECT_EQ(descending.Seek("aardvark", true).Value(), CdxSeekResult::kEnd);
}

TEST_F(CdxIndexTest, NoCaseCollationFindsAKeyGivenInAnyCase) {
    auto index =
        Make({{"NAME", "UPPER(NAME)", "", false, false}, {"RAW", "NAME", "", false, false}},
             CdxCollation::kNoCase);
    Append(*index, {1, "Preferences"});
    Append(*index, {2, "PREFERENCES"});
    Append(*index, {3, "other"});
    for (const char* tag : {"NAME", "RAW"}) {
        CdxCursor cursor(*index, *index->FindTag(tag));
        for (const char* key : {"preferences", "PREFERENCES", "PrEfErEnCeS", "pref"}) {
            EXPECT_EQ(cursor.Seek(key, true).Value(), CdxSeekResult::kExact) << tag << " " << key;
            EXPECT_EQ(cursor.Record(), 1u);
            EXPECT_EQ(cursor.Seek(key, false).Value(), CdxSeekResult::kExact) << tag << " " << key;
            EXPECT_EQ(cursor.Record(), 2u);
        }
        EXPECT_EQ(Walk(*index, tag), (std::vector<std::uint32_t>{3, 1, 2}));
    }
    auto machine = CdxIndex::Create(TempPath("machine.cdx").string(), TestLayout(),
                                    {{"RAW", "NAME", "", false, false}}, CdxCollation::kMachine)
                       .Value();
    testing::Require(machine->OnAppend(1, TestRecord{1, "Preferences"}.Bytes()));
    CdxCursor cursor(*machine, 0);
    EXPECT_NE(cursor.Seek("preferences", true).Value(), CdxSeekResult::kExact);
}

TEST_F(CdxIndexTest, SkipsSetBeginAndEndFlagsAndPositionsAreFractions) {
    auto index = Make({{"ID", "ID", "", false, false}, {"DESC", "ID", "", false, true}});
    CdxCursor empty(*index, 0);
    EXPECT_EQ(empty.Top().Value(), 0u);
    EXPECT_TRUE(empty.IsBof());
    EXPECT_TRUE(empty.IsEof());
    for (std::uint32_t id = 1; id <= 5; ++id) {
        Append(*index, {id * 10, "x"});
    }
    CdxCursor cursor(*index, 0);
    EXPECT_EQ(cursor.Top().Value(), 1u);
    EXPECT_EQ(cursor.Skip(3).Value(), 4u);
    EXPECT_EQ(cursor.Skip(-2).Value(), 2u);
    EXPECT_EQ(cursor.Skip(-5).Value(), 0u);
    EXPECT_TRUE(cursor.IsBof());
    EXPECT_EQ(cursor.Record(), 1u);  // stays on the first
    EXPECT_EQ(cursor.Skip(1).Value(), 2u);
    EXPECT_FALSE(cursor.IsBof());
    EXPECT_EQ(cursor.Skip(10).Value(), 0u);
    EXPECT_TRUE(cursor.IsEof());
    EXPECT_EQ(cursor.Position().Value(), 1.0);
    EXPECT_EQ(cursor.Skip(-1).Value(), 5u);  // back from the end of file
    EXPECT_EQ(cursor.Bottom().Value(), 5u);
    EXPECT_DOUBLE_EQ(cursor.Position().Value(), 1.0);
    cursor.Top().Value();
    EXPECT_DOUBLE_EQ(cursor.Position().Value(), 0.0);
    cursor.Skip(1).Value();
    EXPECT_DOUBLE_EQ(cursor.Position().Value(), 0.25);
    EXPECT_EQ(cursor.SetPosition(0.5).Value(), 3u);
    EXPECT_EQ(cursor.SetPosition(0.74).Value(), 4u);
    EXPECT_EQ(cursor.SetPosition(7.0).Value(), 5u);

    CdxCursor descending(*index, 1);
    EXPECT_EQ(descending.Top().Value(), 5u);
    EXPECT_EQ(descending.Skip(1).Value(), 4u);
    EXPECT_DOUBLE_EQ(descending.Position().Value(), 0.25);
    EXPECT_EQ(descending.SetPosition(1.0).Value(), 1u);
    EXPECT_EQ(descending.Bottom().Value(), 1u);
}

TEST_F(CdxIndexTest, WritesAndDeletionMarksMoveKeysBetweenTagsAndFilters) {
    auto index = Make({{"LIVE", "ID", ".NOT. DELETED()", false, false},
                       {"ORIG", "ID", "DUPLICAT = '0'", false, false},
                       {"ALL", "ID", "", false, false}});
    Append(*index, {1, "a"});
    Append(*index, {2, "b"});
    TestRecord changed = m_Records[0];
    changed.m_bDeleted = true;
    testing::Require(index->OnWrite(1, m_Records[0].Bytes(), changed.Bytes()));
    EXPECT_EQ(Walk(*index, "LIVE"), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(Walk(*index, "ALL"), (std::vector<std::uint32_t>{1, 2}));
    TestRecord moved = m_Records[1];
    moved.m_lId = 0;
    moved.m_cDuplicate = '\x01';
    testing::Require(index->OnWrite(2, m_Records[1].Bytes(), moved.Bytes()));
    EXPECT_EQ(Walk(*index, "ORIG"), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Walk(*index, "ALL"), (std::vector<std::uint32_t>{2, 1}));
    testing::Require(index->OnWrite(1, changed.Bytes(), m_Records[0].Bytes()));  // recall
    EXPECT_EQ(Walk(*index, "LIVE"), (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(CdxIndexTest, ASecondHandleSeesChangesAtOnce) {
    auto writer = Make({{"ID", "ID", "", false, false}});
    auto reader = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
    CdxCursor cursor(*reader, 0);
    for (std::uint32_t i = 1; i <= 300; ++i) {
        testing::Require(writer->OnAppend(i, TestRecord{i, "n"}.Bytes()));
    }
    EXPECT_EQ(cursor.Top().Value(), 1u);
    EXPECT_EQ(cursor.Skip(150).Value(), 151u);
    testing::Require(
        writer->OnWrite(152, TestRecord{152, "n"}.Bytes(), TestRecord{1000, "n"}.Bytes()));
    EXPECT_EQ(cursor.Skip(1).Value(), 153u);
    EXPECT_EQ(cursor.Bottom().Value(), 152u);
    EXPECT_EQ(reader->OnAppend(301, TestRecord{301, "n"}.Bytes()).Code(), ErrorCode::ReadOnly);
}

// A reader walking a tag of longer keys, each name held by two records, while a second handle
// changes the leaf the reader stands in: the entry the walk would reach next leaves (its name
// changes), new entries of the reader's own name come on both sides of its entry. The walk
// goes on from its entry in the changed tree: every entry beyond it once, in order, and none
// before it; forwards and backwards (a descending tag).
TEST_F(CdxIndexTest, AWalkGoesOnThroughALeafAnotherHandleChanged) {
    auto name = [](std::uint32_t in_lRecord) {
        std::string text = std::to_string(1000 + (in_lRecord - 1) % 200);
        return "N" + text.substr(1);
    };
    for (bool bDescending : {false, true}) {
        SCOPED_TRACE(bDescending ? "descending" : "ascending");
        auto writer = Make({{"NAME", "UPPER(NAME)", "", false, bDescending}});
        std::vector<std::string> names(1, "");
        for (std::uint32_t n = 1; n <= 400; ++n) {
            names.push_back(name(n));
            testing::Require(writer->OnAppend(n, TestRecord{n, names[n]}.Bytes()));
        }
        auto reader = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
        CdxCursor cursor(*reader, 0);
        ASSERT_NE(cursor.Top().Value(), 0u);
        std::uint32_t lAt = cursor.Skip(151).Value();
        ASSERT_NE(lAt, 0u);
        // The entries in stored order, and where the reader stands among them.
        std::vector<CdxEntry> before = writer->Entries(0).Value();
        auto at = std::find_if(before.begin(), before.end(),
                               [&](const CdxEntry& in_Entry) { return in_Entry.m_lRecord == lAt; });
        ASSERT_NE(at, before.end());
        const CdxEntry current = *at;
        std::uint32_t lNext = bDescending ? (at - 1)->m_lRecord : (at + 1)->m_lRecord;
        auto giveName = [&](std::uint32_t in_lRecord, const std::string& in_Name) {
            testing::Require(writer->OnWrite(in_lRecord,
                                             TestRecord{in_lRecord, names[in_lRecord]}.Bytes(),
                                             TestRecord{in_lRecord, in_Name}.Bytes()));
            names[in_lRecord] = in_Name;
        };
        giveName(lNext, bDescending ? "AAA" : "ZZZ");  // to the walk's far end
        giveName(1, names[lAt]);  // the reader's name under a smaller record number
        for (std::uint32_t n = 401; n <= 403; ++n) {  // and under larger ones
            names.push_back(names[lAt]);
            testing::Require(writer->OnAppend(n, TestRecord{n, names[n]}.Bytes()));
        }
        std::vector<std::uint32_t> expected;
        for (const CdxEntry& entry : writer->Entries(0).Value()) {
            if (bDescending ? entry < current : current < entry) {
                expected.push_back(entry.m_lRecord);
            }
        }
        if (bDescending) {
            std::reverse(expected.begin(), expected.end());
        }
        std::vector<std::uint32_t> walked;
        for (std::uint32_t r = cursor.Skip(1).Value(); r != 0; r = cursor.Skip(1).Value()) {
            walked.push_back(r);
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(std::count(walked.begin(), walked.end(), lNext), 1) << "met at the end";
    }
}

// A walk's step within a leaf leaves the entry's key in the leaf; the cursor takes it from
// there when it needs it: a seek from its entry, its position, a step after the tree changed.
// Stepped onto every entry of a tag over several leaves (ascending and descending; four
// records a name), a copy of the cursor answers each of those from the entry it stands on.
TEST_F(CdxIndexTest, ACursorSteppedOntoAnEntryAnswersFromThatEntry) {
    constexpr std::uint32_t kRecords = 600;
    auto name = [](std::uint32_t in_lRecord) {
        return "N" + std::to_string(1000 + (in_lRecord - 1) % (kRecords / 4)).substr(1);
    };
    for (bool bDescending : {false, true}) {
        SCOPED_TRACE(bDescending ? "descending" : "ascending");
        auto writer = Make({{"NAME", "NAME", "", false, bDescending}});
        for (std::uint32_t n = 1; n <= kRecords; ++n) {
            testing::Require(writer->OnAppend(n, TestRecord{n, name(n)}.Bytes()));
        }
        // One more record, renamed back and forth behind every other name: the tree changes
        // (its counter moves), the order of the other entries does not.
        const std::uint32_t lMover = kRecords + 1;
        std::string moverName = "ZZ";
        testing::Require(writer->OnAppend(lMover, TestRecord{lMover, moverName}.Bytes()));
        std::vector<CdxEntry> order = writer->Entries(0).Value();
        if (bDescending) {
            std::reverse(order.begin(), order.end());
        }
        ASSERT_GT(writer->Tree(0).Pages().Value().size(), 4u) << "several leaves";
        auto reader = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
        CdxCursor walker(*reader, 0);
        ASSERT_EQ(walker.Top().Value(), order[0].m_lRecord);
        for (std::size_t k = 0; k < order.size(); ++k) {
            SCOPED_TRACE("entry " + std::to_string(k));
            ASSERT_EQ(walker.Record(), order[k].m_lRecord);
            std::uint32_t lAfter = k + 1 < order.size() ? order[k + 1].m_lRecord : 0;
            std::uint32_t lBefore = k > 0 ? order[k - 1].m_lRecord : order[0].m_lRecord;
            CdxCursor positioned = walker;
            EXPECT_DOUBLE_EQ(positioned.Position().Value(),
                             static_cast<double>(k) / static_cast<double>(order.size() - 1));
            CdxCursor seeking = walker;
            std::string key = order[k].m_Key.substr(0, 3);
            CdxSeekResult expected = lAfter == 0 ? CdxSeekResult::kEnd
                                     : order[k + 1].m_Key.substr(0, 3) == key
                                         ? CdxSeekResult::kExact
                                         : CdxSeekResult::kAfter;
            EXPECT_EQ(seeking.Seek(key, false).Value(), expected);
            EXPECT_EQ(seeking.Record(), lAfter);
            if (k % 7 == 3) {  // now and then, so that most steps stay within their leaf
                std::string renamed = moverName == "ZZ" ? "ZY" : "ZZ";
                testing::Require(writer->OnWrite(lMover, TestRecord{lMover, moverName}.Bytes(),
                                                 TestRecord{lMover, renamed}.Bytes()));
                moverName = renamed;
                CdxCursor back = walker;
                EXPECT_EQ(back.Skip(-1).Value(), k > 0 ? lBefore : 0u);
                EXPECT_EQ(back.Record(), lBefore);
                CdxCursor on = walker;
                EXPECT_EQ(on.Skip(1).Value(), lAfter);
            }
            EXPECT_EQ(walker.Skip(1).Value(), lAfter);
        }
    }
}

// The cursor's look ahead (records read ahead of a walk) names, when it names a record at
// all, the record that many skips would reach, in either direction and in ascending and
// descending tags; it names none off an entry. It reads past the end of its leaf into the
// neighbouring one, so that in an index no other handle changes it names every record a walk
// over many leaves reaches, the first ones of the next leaf too.
TEST_F(CdxIndexTest, TheCursorsLookAheadNamesOnlyRecordsItsSkipsReach) {
    for (bool bDescending : {false, true}) {
        SCOPED_TRACE(bDescending ? "descending" : "ascending");
        auto index = Make({{"NAME", "UPPER(NAME)", "", false, bDescending}});
        for (std::uint32_t n = 1; n <= 400; ++n) {
            // Names out of record order, some repeated.
            std::string text = std::to_string(1000 + (n * 37) % 150);
            testing::Require(index->OnAppend(n, TestRecord{n, "N" + text}.Bytes()));
        }
        CdxCursor cursor(*index, 0);
        std::vector<std::uint32_t> walked;
        std::vector<std::array<std::uint32_t, 6>> named;  // steps 1-3 forwards, then backwards
        for (std::uint32_t r = cursor.Top().Value(); r != 0; r = cursor.Skip(1).Value()) {
            walked.push_back(r);
            std::array<std::uint32_t, 6> ahead{};
            for (std::size_t k = 1; k <= 3; ++k) {
                ahead[k - 1] = cursor.Upcoming(true, k);
                ahead[k + 2] = cursor.Upcoming(false, k);
            }
            named.push_back(ahead);
        }
        ASSERT_EQ(walked.size(), 400u);
        EXPECT_EQ(cursor.Upcoming(true, 1), 0u);  // past the end: on no entry
        EXPECT_EQ(cursor.Upcoming(false, 1), 0u);
        for (std::size_t i = 0; i < walked.size(); ++i) {
            for (std::size_t k = 1; k <= 3; ++k) {
                std::uint32_t lForward = i + k < walked.size() ? walked[i + k] : 0;
                std::uint32_t lBackward = i >= k ? walked[i - k] : 0;
                EXPECT_EQ(named[i][k - 1], lForward) << "entry " << i << ", " << k << " on";
                EXPECT_EQ(named[i][k + 2], lBackward) << "entry " << i << ", " << k << " back";
            }
        }
    }
}

// A reader whose pages of the tree are cached (warmed by a walk, seeks and a positioning,
// which records the entry counts under each page) must see every kind of change made
// elsewhere: a key removed from a cached leaf, one added between cached keys, splits up to a
// new root, a rebuild, and a file replaced by a new one; made through a second handle or by
// another process.
TEST_F(CdxIndexTest, AWarmCacheNeverHidesChangesMadeElsewhere) {
    // Even ids 2..1200 over several levels; record n holds id 2n.
    auto writer = Make({{"ID", "ID", "", false, false}});
    for (std::uint32_t n = 1; n <= 600; ++n) {
        Append(*writer, TestRecord{2 * n, "n"});
    }
    auto reader = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
    auto warm = [&] {
        Walk(*reader, "ID");
        CdxCursor cursor(*reader, 0);
        for (std::uint32_t n = 1; n <= 600; n += 7) {
            cursor.Seek(BigEndian(2 * n), true).Value();
        }
        cursor.SetPosition(0.5).Value();
    };
    auto seek = [&](std::uint32_t in_lId) {
        CdxCursor cursor(*reader, 0);
        CdxSeekResult result = cursor.Seek(BigEndian(in_lId), true).Value();
        return std::make_pair(result, cursor.Record());
    };
    auto inChildProcess = [](const std::function<void()>& in_Change) {
        pid_t lPid = fork();
        if (lPid == 0) {
            try {
                in_Change();
                _exit(0);
            } catch (...) {
                _exit(1);
            }
        }
        int lStatus = 0;
        waitpid(lPid, &lStatus, 0);
        return WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : -1;
    };

    struct Case {
        const char* m_What;
        std::function<void(CdxIndex&)> m_Change;
        std::uint32_t m_lSoughtId;
        CdxSeekResult m_Expected;
        std::uint32_t m_lExpectedRecord;
    } cases[] = {
        {"a key leaves a cached leaf",
         [](CdxIndex& io_Index) {
             testing::Require(io_Index.OnWrite(150, TestRecord{300, "n"}.Bytes(),
                                               TestRecord{5001, "n"}.Bytes()));
         },
         300, CdxSeekResult::kAfter, 151},
        {"a key joins between cached keys",
         [](CdxIndex& io_Index) {
             testing::Require(io_Index.OnAppend(601, TestRecord{301, "n"}.Bytes()));
         },
         301, CdxSeekResult::kExact, 601},
        {"many keys split pages up to a new root",
         [](CdxIndex& io_Index) {
             for (std::uint32_t n = 602; n <= 2600; ++n) {
                 testing::Require(io_Index.OnAppend(
                     n, TestRecord{n < 1200 ? 2 * n - 1199 : 5000 + n, "n"}.Bytes()));
             }
         },
         5, CdxSeekResult::kExact, 602},
    };
    for (bool bOtherProcess : {false, true}) {
        SCOPED_TRACE(bOtherProcess ? "another process" : "a second handle");
        writer = Make({{"ID", "ID", "", false, false}});
        for (std::uint32_t n = 1; n <= 600; ++n) {
            testing::Require(writer->OnAppend(n, TestRecord{2 * n, "n"}.Bytes()));
        }
        reader = CdxIndex::Open(IndexPath(), TestLayout(), true).Value();
        for (const Case& c : cases) {
            warm();
            if (bOtherProcess) {
                ASSERT_EQ(inChildProcess([&] {
                              auto other = CdxIndex::Open(IndexPath(), TestLayout(), false).Value();
                              c.m_Change(*other);
                          }),
                          0)
                    << c.m_What;
            } else {
                c.m_Change(*writer);
            }
            EXPECT_EQ(seek(c.m_lSoughtId), std::make_pair(c.m_Expected, c.m_lExpectedRecord))
                << c.m_What;
            std::vector<CdxEntry> entries = writer->Entries(0).Value();
            std::vector<std::uint32_t> expected;
            for (const CdxEntry& entry : entries) {
                expected.push_back(entry.m_lRecord);
            }
            EXPECT_EQ(Walk(*reader, "ID"), expected) << c.m_What;
            CdxCursor positioned(*reader, 0);
            for (double fraction : {0.0, 0.3, 0.5, 1.0}) {
                auto lRank = static_cast<std::size_t>(
                    std::llround(fraction * static_cast<double>(expected.size() - 1)));
                EXPECT_EQ(positioned.SetPosition(fraction).Value(), expected[lRank])
                    << c.m_What << " at " << fraction;
            }
        }
    }

    // A rebuild, and a new file in place of the old one, with the same tags.
    warm();
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t n = 1; n <= 50; ++n) {
        records.push_back(TestRecord{3 * n, "n"}.Bytes());
    }
    testing::Require(writer->Rebuild(RecordsInMemory(records)));
    EXPECT_EQ(seek(3), std::make_pair(CdxSeekResult::kExact, 1u));
    EXPECT_EQ(Walk(*reader, "ID").size(), 50u);
    warm();
    writer = Make({{"ID", "ID", "", false, false}});
    testing::Require(writer->OnAppend(1, TestRecord{7, "n"}.Bytes()));
    EXPECT_EQ(seek(3), std::make_pair(CdxSeekResult::kAfter, 1u));
    EXPECT_EQ(Walk(*reader, "ID"), std::vector<std::uint32_t>{1});
}

TEST(CdxPageCacheTest, StaysWithinItsBudgetAndTrustsOnlyItsCounter) {
    CdxNode leaf;
    for (std::uint32_t i = 0; i < 20; ++i) {
        leaf.m_Entries.push_back({std::string(40, static_cast<char>('A' + i)), i});
    }
    auto pLeaf = std::make_shared<const CdxPackedNode>(CdxPackedNode::Pack(leaf, 40));
    CdxPageCache cache(5000);  // room for a few such leaves, not for ten
    cache.Validate(7, 0);
    for (std::uint32_t lPage = 1; lPage <= 10; ++lPage) {
        cache.Put(lPage * 512, pLeaf);
        cache.Find(512);  // the first page stays in use
    }
    EXPECT_NE(cache.Find(512), nullptr);
    EXPECT_NE(cache.Find(10 * 512), nullptr);
    EXPECT_EQ(cache.Find(2 * 512), nullptr) << "the least recently used page goes first";
    cache.SetRoot(512);
    cache.Validate(7, 0);
    EXPECT_NE(cache.Find(512), nullptr);
    cache.Validate(8, 0);
    EXPECT_EQ(cache.Find(512), nullptr);
    EXPECT_FALSE(cache.Root());
}

TEST(CdxPageCacheTest, CachesSharingABudgetGiveUpTheLeastRecentlyUsedPageOfAll) {
    CdxNode leaf;
    for (std::uint32_t i = 0; i < 20; ++i) {
        leaf.m_Entries.push_back({std::string(40, static_cast<char>('A' + i)), i});
    }
    auto pLeaf = std::make_shared<const CdxPackedNode>(CdxPackedNode::Pack(leaf, 40));
    auto pBudget = std::make_shared<CdxPageCache::Budget>(5000);  // a few leaves in all
    CdxPageCache held(1 << 30), growing(1 << 30);  // their own budgets would hold every page
    held.Share(pBudget);
    growing.Share(pBudget);
    held.Validate(1, 0);
    growing.Validate(1, 0);
    // Pages far apart in the file and near each other.
    auto pageAt = [](std::uint32_t in_lStep) {
        return (in_lStep % 2 == 0 ? 1000u : 3u) * in_lStep * 512u;
    };
    held.Put(512, pLeaf);
    for (std::uint32_t lStep = 1; lStep <= 12; ++lStep) {
        growing.Put(pageAt(lStep), pLeaf);
        ASSERT_NE(held.Find(512), nullptr) << "in use all along, step " << lStep;
    }
    EXPECT_NE(growing.Find(pageAt(12)), nullptr);
    EXPECT_EQ(growing.Find(pageAt(1)), nullptr) << "the growing cache's oldest page went";
    std::size_t lKept = 0;
    for (std::uint32_t lStep = 1; lStep <= 12; ++lStep) {
        lKept += growing.Find(pageAt(lStep)) != nullptr ? 1 : 0;
    }
    EXPECT_GT(lKept, 1u);
    EXPECT_LT(lKept, 6u) << "the budget is shared";
    // Left alone, the held page becomes the oldest of all and gives up its room.
    for (std::uint32_t lStep = 13; lStep <= 24; ++lStep) {
        growing.Put(pageAt(lStep), pLeaf);
    }
    EXPECT_EQ(held.Find(512), nullptr);
    EXPECT_NE(growing.Find(pageAt(24)), nullptr);
    // A cache that goes gives its room back; one that leaves the budget takes none of it.
    {
        CdxPageCache passing;
        passing.Share(pBudget);
        passing.Validate(1, 0);
        for (std::uint32_t lStep = 1; lStep <= 12; ++lStep) {
            passing.Put(lStep * 512, pLeaf);
        }
        EXPECT_EQ(growing.Find(pageAt(24)), nullptr) << "taken by the newer pages";
    }
    held.Put(512, pLeaf);
    growing.Put(pageAt(30), pLeaf);
    EXPECT_NE(held.Find(512), nullptr);
    EXPECT_NE(growing.Find(pageAt(30)), nullptr);
    growing.Forget(pageAt(30));
    EXPECT_EQ(growing.Find(pageAt(30)), nullptr);
}

// A page a walk only passes is offered to the cache: placed while the budget has room for it,
// never at the cost of a page held.
TEST(CdxPageCacheTest, AnOfferedPageTakesOnlyRoomNoPageHolds) {
    CdxNode leaf;
    for (std::uint32_t i = 0; i < 20; ++i) {
        leaf.m_Entries.push_back({std::string(40, static_cast<char>('A' + i)), i});
    }
    auto pLeaf = std::make_shared<const CdxPackedNode>(CdxPackedNode::Pack(leaf, 40));
    CdxPageCache cache(5000);  // room for a few such leaves, not for ten
    cache.Validate(1, 0);
    std::uint32_t lOffered = 0;
    for (std::uint32_t lPage = 1; lPage <= 10; ++lPage) {
        lOffered += cache.Offer(lPage * 512, pLeaf) ? 1 : 0;
    }
    EXPECT_GT(lOffered, 1u);
    EXPECT_LT(lOffered, 10u);
    for (std::uint32_t lPage = 1; lPage <= 10; ++lPage) {
        EXPECT_EQ(cache.Find(lPage * 512) != nullptr, lPage <= lOffered) << "page " << lPage;
    }
    // A page put in the usual way takes the room of the page unused longest; an offer then
    // finds none.
    cache.Put(20 * 512, pLeaf);
    EXPECT_NE(cache.Find(20 * 512), nullptr);
    EXPECT_FALSE(cache.Offer(21 * 512, pLeaf));
    EXPECT_EQ(cache.Find(21 * 512), nullptr);
    cache.Forget(20 * 512);
    EXPECT_TRUE(cache.Offer(21 * 512, pLeaf));
    EXPECT_NE(cache.Find(21 * 512), nullptr);
}

// A reader whose cache holds a small part of a tree walks it, leaves cached and leaves passed
// without a place in the cache, and seeks in it, and must see every change made through
// another handle since, in the cached leaves and in the others: keys removed, keys added
// between others, and pages split.
TEST_F(CdxIndexTest, AWalkThroughATreeLargerThanItsCacheSeesChangesMadeElsewhere) {
    constexpr std::uint32_t kHeader = kCdxHeaderSize;  // the tag's header, after the file's
    constexpr std::size_t kKeyLength = 4;
    CdxFile writerFile = CdxFile::Create(IndexPath()).Value();
    ASSERT_EQ(writerFile.AppendSpace(kCdxHeaderSize).Value(), 0u);
    CdxHeader fileHeader;  // no tag directory: the tree below is reached by its offset
    fileHeader.m_wKeyLength = 10;
    testing::Require(writerFile.WriteHeader(0, fileHeader));
    ASSERT_EQ(writerFile.AppendSpace(kCdxHeaderSize).Value(), kHeader);
    CdxHeader tagHeader;
    tagHeader.m_wKeyLength = kKeyLength;
    tagHeader.m_lCounter = 100;
    testing::Require(writerFile.WriteHeader(kHeader, tagHeader));
    CdxTree writer(writerFile, kHeader, kKeyLength);
    testing::Require(writer.InitEmpty());
    // Even ids 2..6000 over many leaves; record n holds id 2n.
    for (std::uint32_t n = 1; n <= 3000; ++n) {
        testing::Require(writer.Insert({BigEndian(2 * n), n}));
    }
    CdxFile readerFile = CdxFile::Open(IndexPath(), true).Value();
    CdxPageCache cache(8000);  // the interior pages and a few leaves
    CdxTree reader(readerFile, kHeader, kKeyLength, &cache);
    auto walk = [&] {
        std::vector<std::uint32_t> records;
        CdxTree::Place place;
        for (const CdxEntry* pEntry = reader.First(place).Value(); pEntry != nullptr;) {
            records.push_back(pEntry->m_lRecord);
            EXPECT_TRUE(reader.Resume(place).Value());
            pEntry = reader.Next(place).Value();
        }
        return records;
    };
    auto expected = [&] {
        std::vector<std::uint32_t> records;
        for (const CdxEntry& entry : writer.All().Value()) {
            records.push_back(entry.m_lRecord);
        }
        return records;
    };
    struct Case {
        const char* m_What;
        std::function<void()> m_Change;
    } cases[] = {
        {"keys leave the first leaves and the last ones",
         [&] {
             for (std::uint32_t n : {1u, 2u, 3u, 2998u, 2999u, 3000u}) {
                 ASSERT_TRUE(writer.Remove({BigEndian(2 * n), n}).Value());
             }
         }},
        {"keys join between others all along",
         [&] {
             for (std::uint32_t n = 3001; n <= 3100; ++n) {
                 testing::Require(writer.Insert({BigEndian(2 * (n - 3000) * 29 + 1), n}));
             }
         }},
        {"a leaf's key changes its record",
         [&] {
             ASSERT_TRUE(writer.Remove({BigEndian(2 * 1500), 1500}).Value());
             testing::Require(writer.Insert({BigEndian(2 * 1500), 4000}));
         }},
    };
    // Every entry sought (its leaf searched in its encoded form, checked whole the first time
    // under a counter), then the entries after and before it stepped to from there.
    auto seeks = [&](const char* in_pWhat) {
        const std::vector<CdxEntry> all = writer.All().Value();
        for (std::size_t i = 0; i < all.size(); i += 7) {
            CdxTree::Place place;
            const CdxEntry* pFound = reader.LowerBound(all[i], false, place).Value();
            ASSERT_NE(pFound, nullptr) << in_pWhat << " entry " << i;
            ASSERT_EQ(*pFound, all[i]) << in_pWhat << " entry " << i;
            ASSERT_TRUE(reader.Resume(place).Value());
            const CdxEntry* pNext = reader.Next(place).Value();
            if (i + 1 < all.size()) {
                ASSERT_NE(pNext, nullptr) << in_pWhat << " entry " << i;
                EXPECT_EQ(*pNext, all[i + 1]) << in_pWhat << " entry " << i;
            } else {
                EXPECT_EQ(pNext, nullptr) << in_pWhat;
            }
            CdxTree::Place before;
            const CdxEntry* pBefore = reader.Before(all[i], before).Value();
            if (i > 0) {
                ASSERT_NE(pBefore, nullptr) << in_pWhat << " entry " << i;
                EXPECT_EQ(*pBefore, all[i - 1]) << in_pWhat << " entry " << i;
                ASSERT_TRUE(reader.Resume(before).Value());
                const CdxEntry* pBack = reader.Previous(before).Value();
                EXPECT_EQ(pBack != nullptr, i > 1) << in_pWhat << " entry " << i;
                if (pBack != nullptr) {
                    EXPECT_EQ(*pBack, all[i - 2]) << in_pWhat << " entry " << i;
                }
            }
        }
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> before = walk();
        ASSERT_EQ(before, expected()) << c.m_What;
        seeks(c.m_What);
        c.m_Change();
        EXPECT_EQ(walk(), expected()) << c.m_What;
        seeks(c.m_What);
    }
}

// A search follows a parent's link to its child only while the cache has not changed since the
// link was made: every way the child's page can change or leave the cache makes the next search
// look it up afresh, and answer what the cache holds now. So too for a link made when the cache
// did not hold the child (a leaf a search ends in): every way the page can come into the cache
// is seen.
TEST(CdxPageCacheTest, ChildLinksAnswerWhatTheCacheHoldsNow) {
    auto leafOf = [](char in_cFirst) {
        CdxNode leaf;
        for (std::uint32_t i = 0; i < 20; ++i) {
            leaf.m_Entries.push_back({std::string(40, static_cast<char>(in_cFirst + i)), i});
        }
        return CdxPackedNode::Share(CdxPackedNode::Pack(leaf, 40));
    };
    CdxNode interior;
    interior.m_wAttributes = CdxNode::kRoot;
    for (std::uint32_t i = 0; i < 3; ++i) {
        interior.m_Entries.push_back({std::string(40, static_cast<char>('a' + i)), i});
        interior.m_Children.push_back((i + 2) * 512);
    }
    constexpr std::uint32_t kParent = 512, kChild = 3 * 512;  // the parent's child 1
    struct Case {
        const char* m_What;
        std::function<void(CdxPageCache&, const std::shared_ptr<const CdxPackedNode>&)> m_Change;
        bool m_bNew;  // the child's page then holds the new leaf (else nothing)
    };
    const Case cases[] = {
        {"nothing changed", [](CdxPageCache&, const auto&) {}, false},
        {"a leaf a walk offered placed at the child's page",
         [](CdxPageCache& io_Cache, const auto& in_pNew) {
             EXPECT_TRUE(io_Cache.Offer(kChild, in_pNew));
         },
         true},
        {"the child's page written again",
         [](CdxPageCache& io_Cache, const auto& in_pNew) { io_Cache.Put(kChild, in_pNew); }, true},
        {"the child's page forgotten",
         [](CdxPageCache& io_Cache, const auto&) { io_Cache.Forget(kChild); }, false},
        {"the cache cleared", [](CdxPageCache& io_Cache, const auto&) { io_Cache.Clear(); }, false},
        {"another counter", [](CdxPageCache& io_Cache, const auto&) { io_Cache.Validate(8, 0); },
         false},
        {"the child dropped for room",
         [](CdxPageCache& io_Cache, const auto& in_pNew) {
             for (std::uint32_t lPage = 10; lPage < 50; ++lPage) {
                 io_Cache.Put(lPage * 512, in_pNew);
             }
         },
         false},
    };
    for (const Case& c : cases) {
        for (bool bHeldFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.m_What << ", held first " << bHeldFirst);
            CdxPageCache cache(8000);  // a parent and a few leaves
            cache.Validate(7, 0);
            auto pParent = CdxPackedNode::Share(CdxPackedNode::Pack(interior, 40));
            auto pOld = leafOf('A'), pNew = leafOf('K');
            cache.Put(kParent, pParent);
            if (bHeldFirst) {
                cache.Put(kChild, pOld);
            }
            ASSERT_EQ(cache.FindChild(*cache.Find(kParent), 1, kChild),
                      bHeldFirst ? pOld : nullptr);
            c.m_Change(cache, pNew);
            // The first search after the change, and the one after it (through the link made).
            for (int lPass = 0; lPass < 2; ++lPass) {
                std::shared_ptr<const CdxPackedNode> pFound = cache.FindChild(*pParent, 1, kChild);
                if (c.m_bNew) {
                    EXPECT_EQ(pFound, pNew) << "pass " << lPass;
                } else if (std::string(c.m_What) == "nothing changed" && bHeldFirst) {
                    EXPECT_EQ(pFound, pOld) << "pass " << lPass;
                } else {
                    EXPECT_EQ(pFound, nullptr) << "pass " << lPass;
                }
                EXPECT_EQ(pFound, cache.Find(kChild)) << "pass " << lPass;
            }
        }
    }
}

// A child reached through its parent's link counts as used: when another cache of the same
// budget needs room, the page in use keeps its place.
TEST(CdxPageCacheTest, AChildReachedThroughItsLinkStaysInUse) {
    CdxNode leaf;
    for (std::uint32_t i = 0; i < 20; ++i) {
        leaf.m_Entries.push_back({std::string(40, static_cast<char>('A' + i)), i});
    }
    auto pLeaf = CdxPackedNode::Share(CdxPackedNode::Pack(leaf, 40));
    CdxNode interior;
    interior.m_wAttributes = CdxNode::kRoot;
    interior.m_Entries.push_back({std::string(40, 'Z'), 1});
    interior.m_Children.push_back(2 * 512);
    auto pParent = CdxPackedNode::Share(CdxPackedNode::Pack(interior, 40));
    auto pBudget = std::make_shared<CdxPageCache::Budget>(6000);  // a few leaves in all
    CdxPageCache held(1 << 30), growing(1 << 30);
    held.Share(pBudget);
    growing.Share(pBudget);
    held.Validate(1, 0);
    growing.Validate(1, 0);
    held.Put(512, pParent);
    held.Put(2 * 512, pLeaf);
    for (std::uint32_t lStep = 1; lStep <= 30; ++lStep) {
        growing.Put(lStep * 1000 * 512, pLeaf);
        ASSERT_EQ(held.FindChild(*pParent, 0, 2 * 512), pLeaf)
            << "in use all along, step " << lStep;
    }
}

TEST_F(CdxIndexTest, RebuildReplacesTheTreesAndKeepsTheFileUsable) {
    auto index = Make({{"ID", "ID", ".NOT. DELETED()", true, false}});
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        records.push_back(TestRecord{(i * 7919) % 500, "n", 0, 0, '0', i % 10 == 0}.Bytes());
    }
    testing::Require(index->Rebuild(RecordsInMemory(records)));
    std::vector<CdxEntry> entries = index->Entries(0).Value();
    EXPECT_EQ(entries.size(), 500u - 50u);  // ids of deleted records 0 mod 10 ... all gone once
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    auto size = std::filesystem::file_size(IndexPath());
    testing::Require(index->Rebuild(RecordsInMemory(records)));
    EXPECT_EQ(std::filesystem::file_size(IndexPath()), size);  // freed pages are reused
    EXPECT_EQ(index->Entries(0).Value().size(), entries.size());
}

// Corrupt files: the damage is made in an otherwise good index of several levels.
TEST_F(CdxIndexTest, CorruptFilesGiveClearErrors) {
    {
        auto index = Make({{"ID", "ID", "", false, false}});
        for (std::uint32_t i = 1; i <= 2000; ++i) {
            testing::Require(index->OnAppend(i, TestRecord{i, "n"}.Bytes()));
        }
    }
    std::string good = quillora::testing::ReadFileBytes(IndexPath());
    std::uint32_t lTagHeader = 1536;
    std::uint32_t lRoot = LoadLe32(good.data() + lTagHeader);
    ASSERT_EQ(good[lRoot] & 2, 0) << "the root should be an interior node";
    // The first failure of an open, a walk to either end, a position and a full listing.
    auto corrupt = [&](const std::string& in_Bytes) -> Status {
        quillora::testing::WriteFileBytes(IndexPath(), in_Bytes);
        auto index = CdxIndex::Open(IndexPath(), TestLayout(), false);
        if (!index) {
            return index.GetStatus();
        }
        CdxCursor cursor(**index, 0);
        for (Status step :
             {cursor.Top().GetStatus(), cursor.Bottom().GetStatus(),
              cursor.SetPosition(0.5).GetStatus(), (*index)->Entries(0).GetStatus()}) {
            if (!step) {
                return step;
            }
        }
        return {};
    };
    struct Case {
        const char* m_What;
        std::function<void(std::string&)> m_Damage;
    } cases[] = {
        {"truncated", [](std::string& b) { b.resize(1500); }},
        {"root outside the file", [&](std::string& b) { StoreLe32(&b[lTagHeader], 0x7FFFFE00); }},
        {"root not on a page", [&](std::string& b) { b[lTagHeader] = 7; }},
        {"child pointing to the root (loop)",
         [&](std::string& b) { StoreBe32(&b[lRoot + 12 + 4 + 4], lRoot); }},
        {"child pointing to itself",
         [&](std::string& b) {
             std::uint32_t lChild = LoadBe32(&b[lRoot + 12 + 8]);
             b[lChild] = 0;  // the leaf claims to be interior, pointing at garbage
         }},
        {"key count overflowing the page", [&](std::string& b) { b[lRoot + 3] = 0x40; }},
        {"key length zero", [&](std::string& b) { b[lTagHeader + 12] = 0; }},
        {"directory pointing outside",
         [](std::string& b) { b[1024 + 24] = b[1024 + 25] = '\xff'; }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.m_Damage(bytes);
        Status damaged = corrupt(bytes);
        EXPECT_EQ(damaged.Code(), ErrorCode::Corrupt) << c.m_What << ": " << damaged.Message();
    }
}

}  // namespace
}  // namespace plat::xbase
