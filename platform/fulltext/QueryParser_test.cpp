// The query parser on its own: which texts are ranked, which words a hit shows, the title
// start key, and the limits that keep hostile texts harmless. What the queries find is tested
// on a real collection in FullTextSearch_test.cpp.
#include "platform/fulltext/QueryParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace plat::fulltext;

QueryEnvironment English() {
    QueryEnvironment environment;
    environment.m_Stem = Xapian::Stem("english");
    return environment;
}

TEST(QueryParserTest, RankingFollowsTheOperators) {
    struct Case {
        const char* m_pText;
        bool m_bRanked;
    };
    const Case cases[] = {
        {"(<WORD>cats <AND> <WORD>dogs)", false},
        {"(<MANY><WORD>cats)", true},
        {"(<WORD>cats <ACCRUE> <WORD>dogs)", true},
        {"(<WORD>cats <NEAR> <WORD>dogs)", true},
        {"[86](<WORD>cats)", true},
        {"(\"<MANY>cats\")", true},
        {"(<PHRASE>(<WORD>cats <WORD>dogs))", false},
    };
    for (const Case& c : cases) {
        plat::Result<ParsedQuery> parsed =
            ParseQuery(c.m_pText, QueryParserKind::kQueryLanguage, English());
        ASSERT_TRUE(parsed) << c.m_pText << ": " << parsed.Message();
        EXPECT_EQ(parsed->m_bRanked, c.m_bRanked) << c.m_pText;
    }
}

TEST(QueryParserTest, HitWordsLeaveOutNegatedWords) {
    plat::Result<ParsedQuery> parsed = ParseQuery(
        "(<WORD>Cats <AND> <NOT> <WORD>dogs) <OR> ((<STEM>running)<IN>ST) <OR> "
        "<NOT> (<WORD>birds)",
        QueryParserKind::kQueryLanguage, English());
    ASSERT_TRUE(parsed) << parsed.Message();
    ASSERT_EQ(parsed->m_HitWords.size(), 2u);
    EXPECT_EQ(parsed->m_HitWords[0].m_Term, "cats");
    EXPECT_EQ(parsed->m_HitWords[1].m_Prefix, "XST:");
    EXPECT_EQ(parsed->m_HitWords[1].m_Stem, "run");
}

TEST(QueryParserTest, TitleStartKeysAreLowerCaseWords) {
    EXPECT_EQ(TitleStartKey("Cats, and  DOGS - pets"), "cats and dogs pets");
    EXPECT_EQ(TitleStartKey("cats -"), "cats");
    EXPECT_EQ(TitleStartKey("\xC9t\xE9"), "\xE9t\xE9");
    EXPECT_EQ(TitleStartKey(" - "), "");
}

TEST(QueryParserTest, HostileTextsAreRefusedNotFollowed) {
    const std::string deep = std::string(500, '(') + "cats" + std::string(500, ')');
    EXPECT_EQ(ParseQuery(deep, QueryParserKind::kQueryLanguage, English()).Code(),
              plat::ErrorCode::InvalidName);
    std::string nots;
    for (int i = 0; i < 500; ++i) {
        nots += "<NOT> ";
    }
    EXPECT_EQ(ParseQuery(nots + "cats", QueryParserKind::kQueryLanguage, English()).Code(),
              plat::ErrorCode::InvalidName);
    // Long flat lists are fine: they do not nest.
    std::string many = "cats";
    for (int i = 0; i < 5000; ++i) {
        many += " <OR> dogs <AND> birds <NOT> fish";
    }
    EXPECT_TRUE(ParseQuery(many, QueryParserKind::kQueryLanguage, English()));
    std::string zones = "(cats)";
    for (int i = 0; i < 5000; ++i) {
        zones += "<IN>ST";
    }
    EXPECT_TRUE(ParseQuery(zones, QueryParserKind::kQueryLanguage, English()));
    // Free text reads every character as text.
    EXPECT_TRUE(ParseQuery("<AND> ((\"", QueryParserKind::kFreeText, English()));
}

// Every query text of the corpus (the handler's golden texts among them) is read.
TEST(QueryParserTest, EveryCorpusTextParses) {
    int lTexts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUERY_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        plat::Result<ParsedQuery> parsed =
            ParseQuery(text.str(), QueryParserKind::kQueryLanguage, English());
        EXPECT_TRUE(parsed) << entry.path() << ": " << parsed.Message();
        ++lTexts;
    }
    EXPECT_GT(lTexts, 0);
}

}  // namespace
