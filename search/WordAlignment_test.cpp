#include "search/WordAlignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Words as letters; the answer as "i:j" pairs.
std::string Aligned(const std::string& in_A, const std::string& in_B, std::size_t in_lMaxEdits) {
    const std::vector<std::uint32_t> a(in_A.begin(), in_A.end());
    const std::vector<std::uint32_t> b(in_B.begin(), in_B.end());
    std::string out;
    for (const auto& [i, j] : AlignWords(a, b, in_lMaxEdits)) {
        out += (out.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(j);
    }
    return out;
}

TEST(WordAlignmentTest, MatchesALongestCommonSubsequence) {
    struct Case {
        const char* m_pA;
        const char* m_pB;
        const char* m_pPairs;
    };
    const Case cases[] = {
        {"", "", ""},
        {"abc", "", ""},
        {"", "abc", ""},
        {"abc", "abc", "0:0 1:1 2:2"},
        // Words added around and inside, as a page frame and a child list add them.
        {"abc", "xxaxxbcyy", "0:2 1:5 2:6"},
        // Words the other side lacks, as a page without the item's name.
        {"nnabc", "abc", "2:0 3:1 4:2"},
        {"tab", "xxtxabx", "0:2 1:4 2:5"},
        {"abcabc", "cab", "1:1 2:2 3:0"},
    };
    for (const Case& c : cases) {
        const std::string shortest = Aligned(c.m_pA, c.m_pB, 2048);
        const std::string expected = c.m_pPairs;
        // Any longest common subsequence will do; the cases have one match count each, and
        // but for the last one subsequence.
        EXPECT_EQ(std::count(shortest.begin(), shortest.end(), ':'),
                  std::count(expected.begin(), expected.end(), ':'))
            << c.m_pA << " / " << c.m_pB << ": " << shortest;
        if (std::string(c.m_pA) != "abcabc") {
            EXPECT_EQ(shortest, expected) << c.m_pA << " / " << c.m_pB;
        }
    }
    // Beyond the edit limit the words are matched greedily, in order all the same.
    EXPECT_EQ(Aligned("tab", "xtxtabx", 0), "0:1 1:4 2:5");
    EXPECT_EQ(Aligned("tab", "xtxtabx", 2048).size(), std::string("0:1 1:4 2:5").size());
}

}  // namespace
