// Random appends, writes and deletion marks against a simple sorted model of every tag,
// checked after each step (entries, top and bottom, skips both ways, positions, seeks),
// then a rebuild compared with the incrementally kept index.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/xbase/CdxCursor.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/CdxTestRecords.h"
#include "testsupport/TestEnvironment.h"

namespace plat::xbase {
namespace {

using testing::BigEndian;
using testing::TestLayout;
using testing::TestRecord;

// The result is exactly in_lWidth characters: longer text is cut, shorter text filled with blanks
// at the end. "beta" at width 20 becomes "beta" and 16 blanks, as a fixed-width field holds it.
std::string Padded(const std::string& in_Text, std::size_t in_lWidth) {
    std::string text = in_Text.substr(0, in_lWidth);
    text.resize(in_lWidth, ' ');
    return text;
}

// Changes the bytes 'a' to 'z' and no others, whatever the locale. Fold also runs it over binary
// keys, so it must keep the length and leave other bytes alone.
std::string UpperText(std::string in_Text) {
    for (char& c : in_Text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return in_Text;
}

// One tag of the model: how a record's key is made and which records it admits, written
// independently of the expression code under test.
struct ModelTag {
    CdxTagDefinition m_Definition;
    // Gives the key before collation folding; callers pass it through Fold before comparing or
    // storing it.
    std::function<std::string(const TestRecord&)> m_Key;
    std::function<bool(const TestRecord&)> m_Admits;
};

// The position of a tag in this list is its number t in the index, in m_Tags and in m_Model. The
// lambdas that use name capture it by value, since they outlive this function's locals.
std::vector<ModelTag> ModelTags() {
    auto all = [](const TestRecord&) { return true; };
    auto live = [](const TestRecord& r) { return !r.m_bDeleted; };
    auto original = [](const TestRecord& r) { return r.m_cDuplicate == '0'; };
    auto name = [](const TestRecord& r) { return Padded(r.m_Name, 20); };
    return {
        {{"ID", "ID", ".NOT. DELETED()", true, false},
         [](const TestRecord& r) { return BigEndian(r.m_lId); },
         live},
        {{"TREE", "PARENTID + CHILDNUM", ".NOT. DELETED()", false, false},
         [](const TestRecord& r) { return BigEndian(r.m_lParent) + BigEndian(r.m_lChild); },
         live},
        {{"NAME", "UPPER(NAME)", "", false, false},
         [=](const TestRecord& r) { return UpperText(name(r)); },
         all},
        {{"UNAME", "UPPER(NAME)", "", true, false},
         [=](const TestRecord& r) { return UpperText(name(r)); },
         all},
        {{"MEDIA", "DUPLICAT + NAME", "DUPLICAT = '0'", false, false},
         [=](const TestRecord& r) { return std::string(1, r.m_cDuplicate) + name(r); },
         original},
        {{"DESC", "NAME + ID", "", false, true},
         [=](const TestRecord& r) { return name(r) + BigEndian(r.m_lId); },
         all},
        {{"LONG", "NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME", "", false, false},
         [=](const TestRecord& r) {
             // Twelve names of 20 characters make a key of 240 bytes, the longest of these tags.
             std::string key;
             for (int i = 0; i < 12; ++i) {
                 key += name(r);
             }
             return key;
         },
         all},
    };
}

// Runs an index and a model of it side by side under one collation. m_Model[t] is a sorted set of
// folded keys with their record numbers, and CheckCursor measures a cursor against it, so the set
// must describe the index handed over at that moment.
class CdxIndexProperty : public quillora::testing::FileTest,
                         public ::testing::WithParamInterface<CdxCollation> {
protected:
    // Under kNoCase the whole key is folded, the bytes of binary numbers too: an id ending in 0x61
    // gets the key of the one ending in 0x41, so a unique tag takes the two for duplicates.
    std::string Fold(std::string in_Key) const {
        return GetParam() == CdxCollation::kNoCase ? UpperText(std::move(in_Key)) : in_Key;
    }

    // The model's entries of a tag when kept step by step.
    std::vector<std::set<CdxEntry>> m_Model;
    // Record n is at position n - 1. Deleted records stay in the list, so the numbers never shift.
    std::vector<TestRecord> m_Records;
    std::vector<ModelTag> m_Tags = ModelTags();

    bool Holds(std::size_t in_lTag, const std::string& in_Key) const {
        // Entries sort by key, then record number. Numbers start at 1, so {key, 0} comes before
        // every entry of that key and lower_bound lands on the first of them.
        auto it = m_Model[in_lTag].lower_bound({in_Key, 0});
        return it != m_Model[in_lTag].end() && it->m_Key == in_Key;
    }

    void ModelInsert(std::size_t t, const TestRecord& in_Record, std::uint32_t in_lRecord) {
        if (!m_Tags[t].m_Admits(in_Record)) {
            return;
        }
        std::string key = Fold(m_Tags[t].m_Key(in_Record));
        // The record that holds the key keeps it, even against a smaller record number. This is
        // where the model can differ from Reindexed, which prefers the first record.
        if (m_Tags[t].m_Definition.m_bUnique && Holds(t, key)) {
            return;
        }
        m_Model[t].insert({key, in_lRecord});
    }

    // What a rebuild from the records holds: for unique tags the first record of each key.
    std::vector<CdxEntry> Reindexed(std::size_t t) const {
        std::set<CdxEntry> entries;
        std::set<std::string> keys;
        for (std::size_t i = 0; i < m_Records.size(); ++i) {
            const TestRecord& record = m_Records[i];
            if (!m_Tags[t].m_Admits(record)) {
                continue;
            }
            std::string key = Fold(m_Tags[t].m_Key(record));
            // Reached only by admitted records, so a filtered one does not use up its key: with
            // record 1 deleted and record 2 live under the same id, the ID tag holds record 2.
            if (m_Tags[t].m_Definition.m_bUnique && !keys.insert(key).second) {
                continue;
            }
            entries.insert({key, static_cast<std::uint32_t>(i + 1)});
        }
        return {entries.begin(), entries.end()};
    }

    // The tag's entries in its own order (descending tags backwards).
    std::vector<CdxEntry> InOrder(std::size_t t) const {
        std::vector<CdxEntry> entries(m_Model[t].begin(), m_Model[t].end());
        // Reversing the whole list also turns round the records of one key: (A,1), (A,2), (B,3) is
        // walked as 3, 2, 1.
        if (m_Tags[t].m_Definition.m_bDescending) {
            std::reverse(entries.begin(), entries.end());
        }
        return entries;
    }

    // Compares the cursor with InOrder(t) at random places. A failed ASSERT leaves just this
    // method, so a caller that must stop has to ask HasFatalFailure.
    void CheckCursor(const CdxIndex& in_Index, std::size_t t, std::mt19937& io_Random) {
        std::vector<CdxEntry> order = InOrder(t);
        CdxCursor cursor(in_Index, t);
        SCOPED_TRACE(m_Tags[t].m_Definition.m_Name);
        // An empty tag ends here because pick needs at least one entry: a count of 0 would wrap
        // around in in_lCount - 1.
        if (order.empty()) {
            EXPECT_EQ(cursor.Top().Value(), 0u);
            EXPECT_TRUE(cursor.IsEof());
            return;
        }
        ASSERT_EQ(cursor.Top().Value(), order.front().m_lRecord);
        ASSERT_EQ(cursor.Bottom().Value(), order.back().m_lRecord);
        auto pick = [&](std::size_t in_lCount) {
            return std::uniform_int_distribution<std::size_t>(0, in_lCount - 1)(io_Random);
        };
        // Skips in both directions from a random place, reached by a fractional position.
        std::size_t lAt = pick(order.size());
        // Rank over last rank: entry 3 of 5 (counted from 0) is at 3 / 4 = 0.75. A single entry
        // would divide by zero, so it gets 0.0.
        double fraction = order.size() == 1 ? 0.0 : static_cast<double>(lAt) / (order.size() - 1);
        ASSERT_EQ(cursor.SetPosition(fraction).Value(), order[lAt].m_lRecord);
        EXPECT_NEAR(cursor.Position().Value(), fraction, 1e-9);
        long lStep = std::uniform_int_distribution<long>(-5, 5)(io_Random);
        // Signed, so that a step before the first entry shows as a negative target. From entry 1
        // of 5, a step of -3 aims at -2 and one of 4 aims at 5, past the end.
        long lTarget = static_cast<long>(lAt) + lStep;
        std::uint32_t lReached = cursor.Skip(lStep).Value();
        if (lTarget >= static_cast<long>(order.size())) {
            EXPECT_EQ(lReached, 0u);
            EXPECT_TRUE(cursor.IsEof());
        } else if (lTarget < 0) {
            // The two ends differ: a skip before the beginning also returns 0, but the cursor
            // stays on the first entry, while past the end it stands on none.
            EXPECT_EQ(lReached, 0u);
            EXPECT_TRUE(cursor.IsBof());
            EXPECT_EQ(cursor.Record(), order.front().m_lRecord);
        } else {
            EXPECT_EQ(lReached, order[static_cast<std::size_t>(lTarget)].m_lRecord);
        }
        // Seeks: a whole key, a part of one, the next matches, and a key that may be absent.
        const CdxEntry& sought = order[pick(order.size())];
        // From one byte up to the whole key.
        std::size_t lPart = 1 + pick(sought.m_Key.size());
        for (std::string key :
             {sought.m_Key, sought.m_Key.substr(0, lPart), RandomKey(t, io_Random)}) {
            // Under kNoCase a key in lower case must find the same entries, so about half are
            // sought that way. Under kMachine it would be a different key.
            if (GetParam() == CdxCollation::kNoCase && (io_Random() & 1)) {
                std::transform(key.begin(), key.end(), key.begin(), [](char c) {
                    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
                });
            }
            std::string folded = Fold(key);
            // A key matches when it begins with the sought bytes, so a partial key can match
            // several entries.
            auto matches = [&](const CdxEntry& e) {
                return e.m_Key.compare(0, folded.size(), folded) == 0;
            };
            auto first = std::find_if(order.begin(), order.end(), matches);
            CdxSeekResult result = cursor.Seek(key, true).Value();
            if (first != order.end()) {
                ASSERT_EQ(result, CdxSeekResult::kExact);
                ASSERT_EQ(cursor.Record(), first->m_lRecord);
                auto next = first + 1;
                // Seeking on starts behind the current entry. With BETA, BETA, DELTA and the key
                // "BE", the first seek finds the first BETA, this one the second with kExact; with
                // a single BETA it would stop on DELTA with kAfter.
                result = cursor.Seek(key, false).Value();
                if (next == order.end()) {
                    EXPECT_EQ(result, CdxSeekResult::kEnd);
                } else {
                    EXPECT_EQ(result,
                              matches(*next) ? CdxSeekResult::kExact : CdxSeekResult::kAfter);
                    EXPECT_EQ(cursor.Record(), next->m_lRecord);
                }
                continue;
            }
            bool bDescending = m_Tags[t].m_Definition.m_bDescending;
            // For an absent key the cursor stops on the next entry in walking order, which is a
            // smaller key in a descending tag: seeking "C" among BETA and DELTA stops on DELTA
            // ascending and on BETA descending.
            auto after = std::find_if(order.begin(), order.end(), [&](const CdxEntry& e) {
                int c = e.m_Key.compare(0, folded.size(), folded);
                return bDescending ? c < 0 : c > 0;
            });
            if (after == order.end()) {
                EXPECT_EQ(result, CdxSeekResult::kEnd);
                EXPECT_TRUE(cursor.IsEof());
            } else {
                EXPECT_EQ(result, CdxSeekResult::kAfter);
                EXPECT_EQ(cursor.Record(), after->m_lRecord);
            }
        }
    }

    // One to six bytes of a fresh record's key, not folded. The four-byte ID key is whole from a
    // draw of four up.
    std::string RandomKey(std::size_t t, std::mt19937& io_Random) {
        return m_Tags[t].m_Key(RandomRecord(io_Random)).substr(0, 1 + io_Random() % 6);
    }

    // Draws from small ranges so that keys repeat often: parent and child have six values each,
    // which gives 36 different TREE keys.
    TestRecord RandomRecord(std::mt19937& io_Random) {
        // Some names differ only in case, one is empty (a key of blanks) and "a" is the beginning
        // of others.
        static const char* names[] = {"alpha", "Alpha", "ALPHA",     "beta", "Beta gamma", "delta",
                                      "",      "zeta",  "eta theta", "Iota", "kappa_",     "a"};
        // Ids whose bytes are blanks, a line feed or letters in both cases, and 255, 256 and
        // 65536, which sort correctly only with the high byte first.
        static const std::uint32_t ids[] = {0,    1,    2,    3,   0x20, 0x2020,
                                            0x0A, 0x41, 0x61, 255, 256,  65536};
        TestRecord record;
        record.m_lId = io_Random() % 3 == 0 ? ids[io_Random() % 12] : io_Random() % 400;
        record.m_Name = names[io_Random() % 12];
        if (io_Random() % 2 == 0) {
            record.m_Name += std::to_string(io_Random() % 50);
        }
        record.m_lParent = io_Random() % 6;
        record.m_lChild = io_Random() % 6;
        record.m_cDuplicate = io_Random() % 3 == 0 ? '\x01' : '0';
        return record;
    }
};

TEST_P(CdxIndexProperty, IncrementalIndexMatchesTheModelAndARebuild) {
    std::vector<CdxTagDefinition> definitions;
    for (const ModelTag& tag : m_Tags) {
        definitions.push_back(tag.m_Definition);
    }
    m_Model.resize(m_Tags.size());
    std::string path = TempPath("property.cdx").string();
    auto index = CdxIndex::Create(path, TestLayout(), definitions, GetParam()).Value();
    // Fixed seeds repeat the same sequence, so the step number in a failure message can be reached
    // again.
    std::mt19937 random(GetParam() == CdxCollation::kMachine ? 20240601u : 7u);
    const int kSteps = 700;
    for (int lStep = 0; lStep < kSteps; ++lStep) {
        unsigned lChoice = random() % 10;
        // Of ten choices, 0 to 5 append, 6 and 7 write fields, 8 and 9 flip the deletion mark. The
        // first step appends in any case, as there is no record to change yet.
        if (m_Records.empty() || lChoice < 6) {
            TestRecord record = RandomRecord(random);
            m_Records.push_back(record);
            auto lNumber = static_cast<std::uint32_t>(m_Records.size());
            testing::Require(index->OnAppend(lNumber, record.Bytes()));
            for (std::size_t t = 0; t < m_Tags.size(); ++t) {
                ModelInsert(t, record, lNumber);
            }
        } else {
            std::size_t lAt = random() % m_Records.size();
            auto lNumber = static_cast<std::uint32_t>(lAt + 1);
            // A copy, because the old keys are still needed after m_Records[lAt] is overwritten.
            TestRecord before = m_Records[lAt];
            TestRecord after = before;
            if (lChoice < 8) {
                TestRecord fresh = RandomRecord(random);
                fresh.m_bDeleted = before.m_bDeleted;
                // Half the writes replace every field, and the draw below then changes nothing
                // more. The others change the name alone, or the id and the duplicate mark, so
                // that some tags keep their key.
                after = random() % 2 ? fresh : before;
                if (random() % 2) {
                    after.m_Name = fresh.m_Name;
                } else {
                    after.m_lId = fresh.m_lId;
                    after.m_cDuplicate = fresh.m_cDuplicate;
                }
            } else {
                after.m_bDeleted = !after.m_bDeleted;
            }
            testing::Require(index->OnWrite(lNumber, before.Bytes(), after.Bytes()));
            m_Records[lAt] = after;
            for (std::size_t t = 0; t < m_Tags.size(); ++t) {
                bool bWasIn = m_Tags[t].m_Admits(before);
                bool bIsIn = m_Tags[t].m_Admits(after);
                std::string oldKey = Fold(m_Tags[t].m_Key(before));
                std::string newKey = Fold(m_Tags[t].m_Key(after));
                // An unchanged key must not reach ModelInsert. If records 3 and 5 share a UNAME
                // key and 3 is renamed, 5 stays out of the tag even when its id is written later;
                // inserting it here would fill the gap.
                if (bWasIn && bIsIn && oldKey == newKey) {
                    continue;
                }
                if (bWasIn) {
                    // Erases by key and record number: if a unique tag holds the key for another
                    // record, that entry stays.
                    m_Model[t].erase({oldKey, lNumber});
                }
                ModelInsert(t, after, lNumber);
            }
        }
        for (std::size_t t = 0; t < m_Tags.size(); ++t) {
            // Entries lists the stored, ascending order for descending tags too, so it is compared
            // with the set itself and not with InOrder.
            std::vector<CdxEntry> expected(m_Model[t].begin(), m_Model[t].end());
            ASSERT_EQ(index->Entries(t).Value(), expected)
                << "step " << lStep << " tag " << m_Tags[t].m_Definition.m_Name;
            // Without uniqueness the entries depend on the records alone, not on the history, so
            // the model must equal a fresh listing. A unique tag may lack a record that a rebuild
            // would take in.
            if (!m_Tags[t].m_Definition.m_bUnique) {
                ASSERT_EQ(Reindexed(t), expected) << "model self-check";
            }
            if (lStep % 7 == 0 || lStep == kSteps - 1) {
                CheckCursor(*index, t, random);
                if (HasFatalFailure()) {
                    FAIL() << "step " << lStep;
                }
            }
        }
    }

    // A rebuild from the records: the order of the incremental index, except where a unique
    // tag lost a record whose key another record shares (xBase does not back-fill those).
    std::string rebuiltPath = TempPath("rebuilt.cdx").string();
    auto rebuilt = CdxIndex::Create(rebuiltPath, TestLayout(), definitions, GetParam()).Value();
    std::vector<std::vector<std::uint8_t>> records;
    // Deleted records are passed too: a record's place gives its number, and leaving one out would
    // shift those after it.
    for (const TestRecord& record : m_Records) {
        records.push_back(record.Bytes());
    }
    testing::Require(rebuilt->Rebuild(RecordsInMemory(records)));
    for (std::size_t t = 0; t < m_Tags.size(); ++t) {
        const std::string& name = m_Tags[t].m_Definition.m_Name;
        std::vector<CdxEntry> reindexed = Reindexed(t);
        std::vector<CdxEntry> incremental(m_Model[t].begin(), m_Model[t].end());
        EXPECT_EQ(rebuilt->Entries(t).Value(), reindexed) << name;
        if (!m_Tags[t].m_Definition.m_bUnique || incremental == reindexed) {
            EXPECT_EQ(rebuilt->Entries(t).Value(), index->Entries(t).Value()) << name;
        }
        // CheckCursor reads m_Model, so it must now describe the rebuilt index; the step-by-step
        // entries were copied out above.
        m_Model[t] = std::set<CdxEntry>(reindexed.begin(), reindexed.end());
        CheckCursor(*rebuilt, t, random);
    }
}

INSTANTIATE_TEST_SUITE_P(BothCollations, CdxIndexProperty,
                         ::testing::Values(CdxCollation::kMachine, CdxCollation::kNoCase),
                         [](const ::testing::TestParamInfo<CdxCollation>& in_Info) {
                             return in_Info.param == CdxCollation::kMachine ? "Machine" : "NoCase";
                         });

}  // namespace
}  // namespace plat::xbase
