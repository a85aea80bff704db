// An independent reader agrees with us: Debian's XBase::Index (libdbd-xbase-perl) reads our
// compound index and lists, for every tag, the same keys in the same order as our own walk.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/CdxTestRecords.h"
#include "testsupport/TestEnvironment.h"

namespace plat::xbase {
namespace {

using testing::TestLayout;
using testing::TestRecord;

// Lists the tags, then each tag's keys (hexadecimal, so that binary keys survive) and
// record numbers. The reader cuts the blanks it restores at a key's end.
const char* const kListScript = R"(
use strict;
use XBase::Index;
my $file = shift;
my $top = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
for my $tag ($top->tags) {
    print "TAG $tag\n";
    my $index = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
    $index->prepare_select;
    while (my ($key, $record) = $index->fetch) {
        print unpack('H*', $key), " $record\n";
    }
}
)";

std::string Hex(const std::string& in_Bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : in_Bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

class CdxIndexReader : public quillora::testing::FileTest {};

TEST_F(CdxIndexReader, PerlXBaseIndexListsOurKeysInOurOrder) {
    std::vector<CdxTagDefinition> tags = {
        {"ID", "ID", ".NOT. DELETED()", true, false},
        {"TREE", "PARENTID + CHILDNUM", "", false, false},
        {"NAME", "UPPER(NAME)", "", false, false},
        {"MEDIA", "DUPLICAT + NAME", "DUPLICAT = '0'", false, true},
    };
    for (CdxCollation collation : {CdxCollation::kMachine, CdxCollation::kNoCase}) {
        std::string path =
            TempPath(collation == CdxCollation::kMachine ? "m.cdx" : "n.cdx").string();
        auto index = CdxIndex::Create(path, TestLayout(), tags, collation).Value();
        std::mt19937 random(99);
        for (std::uint32_t i = 1; i <= 3000; ++i) {
            // Binary numbers holding blanks, zeros and line feeds, and names sharing prefixes.
            auto draw = [&](std::uint32_t in_lRange) {
                return static_cast<std::uint32_t>(random() % in_lRange);
            };
            TestRecord record{draw(5000) * 0x0A0A + 0x2000,
                              "name " + std::to_string(draw(700)),
                              draw(64),
                              i % 9 == 0 ? 0x20202020u : draw(3),
                              draw(4) == 0 ? '1' : '0',
                              i % 11 == 0};
            if (i % 5 == 0) {
                record.m_Name = "Mixed Case " + std::to_string(i % 13);
            }
            testing::Require(index->OnAppend(i, record.Bytes()));
        }
        quillora::testing::CommandResult result =
            quillora::testing::RunCommand({"/usr/bin/perl", "-e", kListScript, path});
        ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;

        std::ostringstream expected;
        std::vector<std::pair<std::string, std::size_t>> byName;
        for (std::size_t t = 0; t < index->TagCount(); ++t) {
            byName.emplace_back(index->Tag(t).m_Name, t);
        }
        std::sort(byName.begin(), byName.end());  // the directory lists tags by name
        for (const auto& [name, t] : byName) {
            expected << "TAG " << name << "\n";
            std::vector<CdxEntry> entries = index->Entries(t).Value();
            EXPECT_GT(entries.size(), 500u);
            for (const CdxEntry& entry : entries) {
                std::string key = entry.m_Key.substr(0, entry.m_Key.find_last_not_of(' ') + 1);
                expected << Hex(key) << " " << entry.m_lRecord << "\n";
            }
        }
        EXPECT_EQ(result.m_Output, expected.str());
    }
}

}  // namespace
}  // namespace plat::xbase
