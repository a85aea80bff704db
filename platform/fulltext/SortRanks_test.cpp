// The ranks of a slot's values against the plain byte order of the values: values that share
// long beginnings, that are beginnings of others, that hold zero bytes or bytes above 0x7F, that
// repeat; documents without a value, and numbers left by deleted documents.
#include "platform/fulltext/SortRanks.h"

#include <gtest/gtest.h>
#include <xapian.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace {

using plat::fulltext::SortRanks;
using quillora::testing::FileTest;

constexpr Xapian::valueno kSlot = 2;

class SortRanksTest : public FileTest {
protected:
    // Writes one document per value ("" for none) and deletes the documents in_Deleted; the
    // expected rank of each remaining document: its value's place among the distinct values
    // of the remaining documents, in byte order.
    std::map<Xapian::docid, std::uint32_t> Write(const std::vector<std::string>& in_Values,
                                                 const std::set<Xapian::docid>& in_Deleted) {
        Xapian::WritableDatabase writer(TempPath("db").string(), Xapian::DB_CREATE_OR_OPEN);
        for (const std::string& value : in_Values) {
            Xapian::Document document;
            document.add_value(kSlot, value);
            document.add_value(kSlot + 1, "other slot");
            writer.add_document(document);
        }
        for (const Xapian::docid lDeleted : in_Deleted) {
            writer.delete_document(lDeleted);
        }
        writer.commit();
        std::set<std::string> distinct;
        for (Xapian::docid lDocument = 1; lDocument <= in_Values.size(); ++lDocument) {
            if (!in_Deleted.contains(lDocument) && !in_Values[lDocument - 1].empty()) {
                distinct.insert(in_Values[lDocument - 1]);
            }
        }
        const std::vector<std::string> ordered(distinct.begin(), distinct.end());
        std::map<Xapian::docid, std::uint32_t> expected;
        for (Xapian::docid lDocument = 1; lDocument <= in_Values.size(); ++lDocument) {
            const std::string& value = in_Values[lDocument - 1];
            if (!in_Deleted.contains(lDocument)) {
                expected[lDocument] =
                    value.empty() ? 0
                                  : static_cast<std::uint32_t>(
                                        std::lower_bound(ordered.begin(), ordered.end(), value) -
                                        ordered.begin() + 1);
            }
        }
        return expected;
    }

    void ExpectRanks(const std::vector<std::string>& in_Values,
                     const std::set<Xapian::docid>& in_Deleted = {}) {
        const std::map<Xapian::docid, std::uint32_t> expected = Write(in_Values, in_Deleted);
        SortRanks ranks(Xapian::Database(TempPath("db").string()));
        const std::vector<std::uint32_t>& of = ranks.Of(kSlot);
        ASSERT_EQ(of.size(), in_Values.size() + 1);
        for (const auto& [lDocument, lRank] : expected) {
            EXPECT_EQ(of[lDocument], lRank)
                << "document " << lDocument << " \"" << in_Values[lDocument - 1] << "\"";
        }
        EXPECT_EQ(&ranks.Of(kSlot), &of);  // read once
    }
};

TEST_F(SortRanksTest, RanksFollowTheByteOrderOfTheValues) {
    using namespace std::string_literals;
    ExpectRanks({
        "the librarians handbook - shelving",
        "the librarians handbook - lending",
        "the librarians handbook",
        "the librarians handbook - lending",  // repeated: the same rank
        "",                                   // none: before every value
        "abcdefgh",
        "abcdefg",
        "abcdefghi",
        "abcdefgh\0"s,  // a zero byte after a beginning of eight
        "abcdefgh\0\0\0\0\0\0\0\0x"s,
        "abcdefgh\0\0\0\0\0\0\0\0"s,
        "\xE9t\xE9",  // above 0x7F: after every letter of the plain alphabet
        "zebra",
        "\x8Cuvre",
        "a",
        "",
    });
}

// Many values over an alphabet of few bytes, zero and 0xFF among them, so that values share
// beginnings of every length and end at every depth of the sort; some documents deleted.
TEST_F(SortRanksTest, ManyValuesOfSharedBeginningsRankAsTheirOrder) {
    std::mt19937 random(7);
    const std::string alphabet("ab\0\xFF", 4);
    std::vector<std::string> values;
    for (int i = 0; i < 3000; ++i) {
        std::string value(random() % 3 == 0 ? 16 : random() % 26, 'a');
        // Mostly "a" and "b", now and then a zero byte or 0xFF.
        for (char& c : value) {
            const bool bAny = random() % 4 == 0;
            c = alphabet[random() % (bAny ? 4 : 2)];
        }
        values.push_back(value);
    }
    std::set<Xapian::docid> deleted;
    for (Xapian::docid lDocument = 5; lDocument <= values.size(); lDocument += 97) {
        deleted.insert(lDocument);
    }
    deleted.insert(static_cast<Xapian::docid>(values.size()));
    ExpectRanks(values, deleted);
}

}  // namespace
