// The golden queries of the full-text handler: queries described as data, each with the query
// text BuildQueryText writes for it (or its refusal), its sort order and ranking. The
// query-text tests check the texts; the tests that run queries on an indexed book, and the
// query parser's fuzz corpus, take the same queries.
//
// Field types are named by the display name of a row of kGoldenQueryTable, the book's query
// table that the tests import (display name, query name, type).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruDate.h"

namespace quillora::testing::search {

// Rows are tab-separated and each ends with a newline. The type decides how a value is written: 0
// and 5 as words with operators, 1 and 2 as one normalised value, 8 as a quoted literal, 3 and 4
// as a media type number, 7 as a date comparison. The last five rows serve edge cases: Prefix
// gives the query name TITLE to a field of type 1, Bracket, Quote and Accent hold query names that
// are refused, and Blank holds a lone underscore, which is accepted. Renaming a row means changing
// the conditions that name it.
inline constexpr const char* kGoldenQueryTable =
    "Keywords\tKEYWORD\t1\n"
    "Text\tTEXT\t0\n"
    "Title\tTITLE\t0\n"
    "Subject\tSUBJECT\t2\n"
    "Media\tMEDIA\t4\n"
    "Format\tFORMAT\t3\n"
    "Heading\tHEADING\t5\n"
    "Era\tERA\t7\n"
    "Code\tCODE\t8\n"
    "Prefix\tTITLE\t1\n"
    "Bracket\tKEY)<OR>(X\t1\n"
    "Quote\tKEY\"WORD\t8\n"
    "Accent\tCAF\xC9\t1\n"
    "Blank\t_\t1\n";

// Selects the class of criterion MakeCriterion builds. It is independent of the field's type, so a
// case can pair a field with the wrong criterion: a Media or Era field with a string is refused.
// kNone is valid for Media, where it asks for all media, but refused for Keywords.
enum class CriterionKind { kNone, kString, kMediaType, kDate };

// Members stand in the order month, day, year, era, because the cases fill them by position: {12,
// 31, 1999} is December 31, 1999. Reordering the first three would still compile and silently
// change the dates.
struct TestDate {
    std::uint16_t m_wMonth = 0;
    std::uint16_t m_wDay = 0;
    // Counted within its era, so it carries no sign. As the end of a range, 0 means that there is
    // no end date.
    std::uint32_t m_lYear = 0;
    // The expected texts show the year as an offset from 2147483647, added for the common era and
    // subtracted before it. 1990 becomes 2147485637, and 44 before the common era becomes
    // 2147483603, so that years of both eras compare in the right order as plain numbers.
    bool m_bBeforeCommonEra = false;
};

// One search condition as plain data. The defaults make an unnegated, ungrouped text search, so a
// case names only what differs. Designated initialisers must follow the declaration order, so
// moving a member breaks the cases that name it together with a member it has passed.
struct QueryCondition {
    // A display name, not a query name: "Title" and "Prefix" both lead to the query name TITLE but
    // have different types, and so give different texts.
    const char* m_pField = "Text";
    CriterionKind m_Kind = CriterionKind::kString;
    const char16_t* m_pValue = u"";
    // The media type, or the date kind.
    std::uint32_t m_lNumber = 0;
    // The start of the range for kind 1, and the only date for kinds 2 and 3. Kind 2 ignores the
    // year: July 4, 1776 is searched as M07D04 in both the start and the end field. Kind 3
    // compares both fields with this one date. Kind 4 is refused.
    TestDate m_From{};
    // The end of the range, needed for kind 1, which is refused without it. The text tests for
    // overlap: an era must start no later than this date and end no earlier than m_From. For the
    // range 1990 to 1999, an era from 1985 to 1992 therefore matches.
    TestDate m_To{};
    // Joins this condition to the one before it: '&' writes the AND operator and '|' writes OR.
    // Other characters write nothing, so '+' leaves the two bracketed conditions side by side. The
    // default '0' suits a first condition, which has nothing to join.
    char m_cConnector = '0';
    // Writes NOT after the connector and before the condition, or before the group's bracket if
    // the condition opens one. In that case the whole group is negated.
    bool m_bNegated = false;
    // 1 leaves the condition ungrouped, 2 opens a bracket before it and 3 closes one after it. In
    // the case with pets (2) and dogs (3), the bracket opens ahead of the KEYWORD condition and
    // closes behind the SUBJECT condition, so cats stays outside. A 2 needs a later 3 to balance
    // the brackets.
    std::int32_t m_lGrouping = 1;
};

// One case: first what is asked, then what is expected. Since the text defaults to null, a case
// that gives none is a refusal, so leaving it out by mistake turns a valid query into an expected
// refusal. As in QueryCondition, initialisers must follow the declaration order.
struct GoldenQuery {
    const char* m_pLabel = "";
    // Written to the query text in this order. An empty list is used once, for the free text query
    // that is refused for having no condition. One bad condition refuses the whole query, even if
    // an earlier one is valid.
    std::vector<QueryCondition> m_Conditions{};
    // 0 sorts by title, 2 asks for ranking and 3 sorts by media, then title. Only 2 adds ranking
    // operators to the words; how several words are then joined depends on the scoring method: 1
    // uses ACCRUE, 3 uses NEAR, 0 uses AND with MANY before each word, and the unknown 7 writes no
    // operator between them.
    std::int32_t m_lOrder = 0;
    // Picks the operator before each word: 0 and 1 give WORD, 2 CASE, 3 SOUNDEX, 4 THESAURUS and 5
    // STEM, while the unknown 6 falls back to WORD. A phrase drops the case-sensitive form: "Black
    // cats" with 2 is written with WORD.
    std::int32_t m_lWordForm = 0;
    // How near the words must be: 1 is a phrase, 2 a sentence in order, 3 a sentence, 4 a
    // paragraph in order, 5 a paragraph, 6 all words joined by AND; 0 and 7 add nothing. It has no
    // effect on a single word, or where the value itself holds operators: "cats and not dogs" with
    // 1 keeps its AND and NOT and does not become a phrase.
    std::int32_t m_lProximity = 0;
    // Sends the bare words without operators or brackets: the entity, tags and punctuation are
    // dropped, and "and" stays an ordinary word. The result is ranked although m_lOrder is 0. It
    // takes exactly one condition on a text field; two conditions, a keyword or no condition are
    // refused.
    bool m_bFreeText = false;
    // The option as set by the user; m_bTitlePrefixSearch tells whether it took effect. It applies
    // to fields whose query name is TITLE, of type 0 or 1, and is ignored for a plain text search.
    // The value becomes one quoted prefix, so "War and pea" keeps its "and" as a word, and "Not
    // so" is valid although it starts with an operator word. A value without words is refused.
    bool m_bTitlePrefix = false;
    // The user preference "ScoMeth" the case needs; 0: none (ranked words as for 2).
    std::int32_t m_lScoringMethod = 0;
    // Null: the query is refused.
    const char* m_pText = nullptr;
    // Follows the ranking that results, not the order asked for: ranked title words ask for order
    // 2 but still sort by title.
    const char* m_pSort = "TITLE asc";
    // True for the accepted text searches with order 2 and for free text. A search on the title
    // alone stays false even with order 2, although its words still carry the MANY operator.
    bool m_bRanked = false;
    // 13 in the cases whose text has the ranked wrapper, which is also 99 - 86, the two numbers it
    // holds in square brackets. Ranked queries without the wrapper, such as free text or a text
    // condition followed by a keyword, expect 0.
    std::uint8_t m_ScoreOffset = 0;
    // Stays false when the prefix option is set but the condition searches TEXT, so it can't
    // simply be copied from m_bTitlePrefix.
    bool m_bTitlePrefixSearch = false;
    // The query name of the last condition: text followed by a date expects ERA. It comes from the
    // table and not from the zone written in the text, so a title search expects TITLE although
    // its text searches ST, and a search for all media expects MEDIA although its text names
    // ALLMEDIA.
    const char* m_pFieldName = "TEXT";
};

// The criterion of a condition; null for kNone.
inline std::unique_ptr<KrdDO> MakeCriterion(const QueryCondition& in_Condition) {
    auto date = [](const TestDate& in_Date) {
        // The era goes in as 1 or 0 in the fifth argument: {3, 15, 44, true} becomes KruDate(3,
        // 15, 44, 0, 1, 0).
        return KruDate(in_Date.m_wMonth, in_Date.m_wDay, in_Date.m_lYear, 0,
                       in_Date.m_bBeforeCommonEra ? 1 : 0, 0);
    };
    // Without a default label, compilers that check enum switches can report a newly added kind
    // that has no case here.
    switch (in_Condition.m_Kind) {
        case CriterionKind::kString:
            return std::make_unique<KrdQryStringDO>(in_Condition.m_pValue);
        case CriterionKind::kMediaType:
            // The number is cast unchecked, which lets a case ask for a value above one byte: 300
            // on the Format field expects 44, its low byte (300 - 256).
            return std::make_unique<KrdQryIDDO>(static_cast<KrdMediaType>(in_Condition.m_lNumber));
        case CriterionKind::kDate: {
            auto pDate = std::make_unique<KrdQryDateDO>();
            // A named local, because SetRange takes the end date by address. It is built even if
            // there is no end; the year check below then keeps it from being passed.
            const KruDate to = date(in_Condition.m_To);
            // A null end tells SetRange that only one date is given. The check looks at the year
            // alone, so a month and day without a year still count as no end.
            pDate->SetRange(static_cast<std::int32_t>(in_Condition.m_lNumber),
                            date(in_Condition.m_From),
                            in_Condition.m_To.m_lYear != 0 ? &to : nullptr);
            return pDate;
        }
        // Leaves the switch for the null return below. A missing criterion differs from an empty
        // string, which would still create a KrdQryStringDO.
        case CriterionKind::kNone:
            break;
    }
    return nullptr;
}

// What the ranked TEXT wrapper makes of a query text O.
#define QUILLORA_RANKED(O) "[86](" O ") <OR> [99](((" O ")<IN>ST) <AND> (XXX9XXX<IN>MEDIA))"

// Tests and fuzz corpus share one list: the static local is built on the first call, and as the
// function is inline, there is a single copy in the whole program. The ranked wrapper macro joins
// string literals at compile time, so its argument must be a literal; it puts that text in twice,
// once on its own and once limited to the ST zone and media 9.
inline const std::vector<GoldenQuery>& GoldenQueries() {
    using K = CriterionKind;
    // The boolean cases fix the grammar of text values. "and", "or" and "not" count as operators
    // in either letter case; "not" must follow "and" or "or", so "cats not dogs" is refused, as
    // are "and cats" and "cats or", where an operand is missing. An operator word that is the
    // whole value is searched as a quoted word. Labels say what sets a case apart, so a new case
    // should get its own.
    static const std::vector<GoldenQuery> s_Queries = {
        // ---- zone values and media types
        {.m_pLabel = "keyword",
         .m_Conditions = {{.m_pField = "Keywords", .m_pValue = u"gardening"}},
         .m_pText = "((XXXgardeningXXX)<IN>KEYWORD)",
         .m_pFieldName = "KEYWORD"},
        {.m_pLabel = "keyword normalised",
         .m_Conditions = {{.m_pField = "Keywords", .m_pValue = u"Caf\u00E9-Society, &amp; Co."}},
         .m_pText = "((XXXCaf\xE9 Society  CoXXX)<IN>KEYWORD)",
         .m_pFieldName = "KEYWORD"},
        {.m_pLabel = "keyword and media type",
         .m_Conditions =
             {{.m_pField = "Keywords", .m_pValue = u"gardening"},
              {.m_pField = "Media", .m_Kind = K::kMediaType, .m_lNumber = 6, .m_cConnector = '&'}},
         .m_pText = "((XXXgardeningXXX)<IN>KEYWORD)<AND> (XXX6XXX<IN>MEDIA)",
         .m_pFieldName = "MEDIA"},
        {.m_pLabel = "media type of type 3, low byte",
         .m_Conditions = {{.m_pField = "Format", .m_Kind = K::kMediaType, .m_lNumber = 300}},
         .m_pText = "(XXX44XXX<IN>FORMAT)",
         .m_pFieldName = "FORMAT"},
        {.m_pLabel = "every media item",
         .m_Conditions = {{.m_pField = "Media", .m_Kind = K::kNone}},
         .m_pText = "(XXXtrueXXX<IN>ALLMEDIA)",
         .m_pFieldName = "MEDIA"},
        {.m_pLabel = "media type without a media-type criterion",
         .m_Conditions = {{.m_pField = "Media", .m_pValue = u"6"}}},
        {.m_pLabel = "keyword without criterion",
         .m_Conditions = {{.m_pField = "Keywords", .m_Kind = K::kNone}}},
        {.m_pLabel = "subject",
         .m_Conditions = {{.m_pField = "Subject", .m_pValue = u"  Roses  "}},
         .m_pText = "((XXXRosesXXX)<IN>SUBJECT)",
         .m_pFieldName = "SUBJECT"},
        {.m_pLabel = "literal value",
         .m_Conditions = {{.m_pField = "Code", .m_pValue = u"QL-12 b"}},
         .m_pText = "(\"XXXQL-12 bXXX\"<IN>CODE)",
         .m_pFieldName = "CODE"},
        {.m_pLabel = "literal value with quote, bracket and backslash",
         .m_Conditions = {{.m_pField = "Code", .m_pValue = u"a\")<OR>(\\"}},
         .m_pText = "(\"XXXa\\\")<OR>(\\\\XXX\"<IN>CODE)",
         .m_pFieldName = "CODE"},
        {.m_pLabel = "zone name with brackets",
         .m_Conditions = {{.m_pField = "Bracket", .m_pValue = u"x"}}},
        {.m_pLabel = "zone name with a quote",
         .m_Conditions = {{.m_pField = "Quote", .m_pValue = u"x"}}},
        {.m_pLabel = "zone name with an accent",
         .m_Conditions = {{.m_pField = "Accent", .m_pValue = u"x"}}},
        {.m_pLabel = "zone name bad in a later condition",
         .m_Conditions = {{.m_pField = "Text", .m_pValue = u"cats"},
                          {.m_pField = "Bracket", .m_pValue = u"x", .m_cConnector = '&'}}},
        {.m_pLabel = "zone name _",
         .m_Conditions = {{.m_pField = "Blank", .m_pValue = u"x"}},
         .m_pText = "((XXXxXXX)<IN>_)",
         .m_pFieldName = "_"},

        // ---- boolean words
        {.m_pLabel = "cats and not dogs",
         .m_Conditions = {{.m_pValue = u"cats and not dogs"}},
         .m_pText = "(<WORD>cats <AND> <NOT> <WORD>dogs)"},
        {.m_pLabel = "cats and not dogs, capitals",
         .m_Conditions = {{.m_pValue = u"Cats AND NOT Dogs"}},
         .m_pText = "(<WORD>Cats <AND> <NOT> <WORD>Dogs)"},
        {.m_pLabel = "cats and not dogs, stems",
         .m_Conditions = {{.m_pValue = u"cats and not dogs"}},
         .m_lWordForm = 5,
         .m_pText = "(<STEM>cats <AND> <NOT> <STEM>dogs)"},
        {.m_pLabel = "cats and not dogs, as a phrase (operators win)",
         .m_Conditions = {{.m_pValue = u"cats and not dogs"}},
         .m_lProximity = 1,
         .m_pText = "(<WORD>cats <AND> <NOT> <WORD>dogs)"},
        {.m_pLabel = "cats and not dogs, ranked",
         .m_Conditions = {{.m_pValue = u"cats and not dogs"}},
         .m_lOrder = 2,
         .m_pText = QUILLORA_RANKED("(<WORD>cats <AND> <NOT> <WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "cats and not dogs, in the title",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u"cats and not dogs"}},
         .m_pText = "((<WORD>cats <AND> <NOT> <WORD>dogs)<IN>ST)",
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "cats and not dogs, negated second condition",
         .m_Conditions = {{.m_pField = "Keywords", .m_pValue = u"pets"},
                          {.m_pValue = u"cats and not dogs",
                           .m_cConnector = '&',
                           .m_bNegated = true}},
         .m_pText = "((XXXpetsXXX)<IN>KEYWORD)<AND> <NOT> (<WORD>cats <AND> <NOT> <WORD>dogs)"},
        {.m_pLabel = "cats or not dogs",
         .m_Conditions = {{.m_pValue = u"cats or not dogs"}},
         .m_pText = "(<WORD>cats <OR> <NOT> <WORD>dogs)"},
        {.m_pLabel = "cats not dogs", .m_Conditions = {{.m_pValue = u"cats not dogs"}}},
        {.m_pLabel = "and cats", .m_Conditions = {{.m_pValue = u"and cats"}}},
        {.m_pLabel = "cats or", .m_Conditions = {{.m_pValue = u"cats or"}}},
        {.m_pLabel = "no word", .m_Conditions = {{.m_pValue = u" !?! "}}},
        {.m_pLabel = "and alone",
         .m_Conditions = {{.m_pValue = u"and"}},
         .m_pText = "(<WORD>\"and\")"},
        {.m_pLabel = "not alone, ranked",
         .m_Conditions = {{.m_pValue = u"Not"}},
         .m_lOrder = 2,
         .m_pText = QUILLORA_RANKED("(<MANY><WORD>\"Not\")"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "words cut where the index cuts them",
         .m_Conditions = {{.m_pValue = u"cats, (dogs)"}},
         .m_pText = "(<WORD>cats <WORD>dogs)"},
        {.m_pLabel = "accents and inner dots stay",
         .m_Conditions = {{.m_pValue = u"Caf\u00e9 node.js, e.g. x<y"}},
         .m_pText = "(<WORD>Caf\xE9 <WORD>node.js <WORD>e.g <WORD>x <WORD>y)"},

        // ---- connectors, negation, groups
        {.m_pLabel = "or, not, group opened and closed",
         .m_Conditions =
             {{.m_pValue = u"cats"},
              {.m_pField = "Keywords",
               .m_pValue = u"pets",
               .m_cConnector = '|',
               .m_bNegated = true,
               .m_lGrouping = 2},
              {.m_pField = "Subject", .m_pValue = u"dogs", .m_cConnector = '&', .m_lGrouping = 3}},
         .m_pText = "(<WORD>cats)<OR> <NOT> (((XXXpetsXXX)<IN>KEYWORD)"
                    "<AND> ((XXXdogsXXX)<IN>SUBJECT))",
         .m_pFieldName = "SUBJECT"},
        {.m_pLabel = "an unknown connector connects nothing",
         .m_Conditions = {{.m_pValue = u"cats"}, {.m_pValue = u"dogs", .m_cConnector = '+'}},
         .m_pText = "(<WORD>cats)(<WORD>dogs)"},

        // ---- ranking
        {.m_pLabel = "ranked word",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lOrder = 2,
         .m_pText = QUILLORA_RANKED("(<MANY><WORD>cats)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "ranked words, many-word ranking",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_pText = QUILLORA_RANKED("(<MANY><WORD>cats <AND>  <MANY><WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "ranked phrase",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lOrder = 2,
         .m_lProximity = 1,
         .m_pText = QUILLORA_RANKED("(<MANY><PHRASE>(<WORD>black <WORD>cats))"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "ranked words in a sentence",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lProximity = 3,
         .m_pText = QUILLORA_RANKED("(<SENTENCE>(<MANY><WORD>cats , <MANY><WORD>dogs))"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "ranked TEXT, then a keyword: no wrapper",
         .m_Conditions = {{.m_pValue = u"cats"},
                          {.m_pField = "Keywords", .m_pValue = u"pets", .m_cConnector = '&'}},
         .m_lOrder = 2,
         .m_pText = "(<MANY><WORD>cats)<AND> ((XXXpetsXXX)<IN>KEYWORD)",
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_pFieldName = "KEYWORD"},
        {.m_pLabel = "ranked title words: not ranked",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u"cats"}},
         .m_lOrder = 2,
         .m_pText = "((<MANY><WORD>cats)<IN>ST)",
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "near ranking",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lScoringMethod = 3,
         .m_pText = QUILLORA_RANKED("(<WORD>cats <NEAR> <WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "near ranking in a paragraph, in order",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lProximity = 4,
         .m_lScoringMethod = 3,
         .m_pText = QUILLORA_RANKED("(<MANY><ORDER><PARAGRAPH>(<WORD>cats , <WORD>dogs))"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "accrue ranking",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lScoringMethod = 1,
         .m_pText = QUILLORA_RANKED("(<WORD>cats <ACCRUE> <WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "accrue ranking, all words",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lProximity = 6,
         .m_lScoringMethod = 1,
         .m_pText = QUILLORA_RANKED("(<WORD>cats <ACCRUE> <WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "near ranking, all words",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lProximity = 6,
         .m_lScoringMethod = 3,
         .m_pText = QUILLORA_RANKED("(<WORD>cats <AND>  <WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},
        {.m_pLabel = "unknown ranking method",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lScoringMethod = 7,
         .m_pText = QUILLORA_RANKED("(<WORD>cats <WORD>dogs)"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},

        // ---- sort orders
        {.m_pLabel = "media order",
         .m_Conditions = {{.m_pField = "Media", .m_Kind = K::kMediaType, .m_lNumber = 9}},
         .m_lOrder = 3,
         .m_pText = "(XXX9XXX<IN>MEDIA)",
         .m_pSort = "MEDIA asc TITLE asc",
         .m_pFieldName = "MEDIA"},
        {.m_pLabel = "media order wins over ranking",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lOrder = 3,
         .m_pText = "(<WORD>cats)",
         .m_pSort = "MEDIA asc TITLE asc"},

        // ---- proximity of unranked words
        {.m_pLabel = "phrase",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 1,
         .m_pText = "(<PHRASE>(<WORD>black <WORD>cats))"},
        {.m_pLabel = "phrase, letter case dropped",
         .m_Conditions = {{.m_pValue = u"Black cats"}},
         .m_lWordForm = 2,
         .m_lProximity = 1,
         .m_pText = "(<PHRASE>(<WORD>Black <WORD>cats))"},
        {.m_pLabel = "in order in a sentence",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 2,
         .m_pText = "(<ORDER><SENTENCE>(<WORD>black , <WORD>cats))"},
        {.m_pLabel = "in a sentence",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 3,
         .m_pText = "(<SENTENCE>(<WORD>black , <WORD>cats))"},
        {.m_pLabel = "in order in a paragraph",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 4,
         .m_pText = "(<ORDER><PARAGRAPH>(<WORD>black , <WORD>cats))"},
        {.m_pLabel = "in a paragraph",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 5,
         .m_pText = "(<PARAGRAPH>(<WORD>black , <WORD>cats))"},
        {.m_pLabel = "all words",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 6,
         .m_pText = "(<WORD>black <AND>  <WORD>cats)"},
        {.m_pLabel = "no proximity",
         .m_Conditions = {{.m_pValue = u"black cats"}},
         .m_lProximity = 7,
         .m_pText = "(<WORD>black <WORD>cats)"},
        {.m_pLabel = "proximity of one word: none",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lProximity = 2,
         .m_pText = "(<WORD>cats)"},
        {.m_pLabel = "sentence, in the heading zone",
         .m_Conditions = {{.m_pField = "Heading", .m_pValue = u"black cats"}},
         .m_lProximity = 3,
         .m_pText = "((<SENTENCE>(<WORD>black , <WORD>cats))<IN>HEADING)",
         .m_pFieldName = "HEADING"},

        // ---- word forms
        {.m_pLabel = "exact word",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lWordForm = 1,
         .m_pText = "(<WORD>cats)"},
        {.m_pLabel = "case-sensitive",
         .m_Conditions = {{.m_pValue = u"Cats"}},
         .m_lWordForm = 2,
         .m_pText = "(<CASE>Cats)"},
        {.m_pLabel = "sound-alike",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lWordForm = 3,
         .m_pText = "(<SOUNDEX>cats <SOUNDEX>dogs)"},
        {.m_pLabel = "thesaurus",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lWordForm = 4,
         .m_pText = "(<THESAURUS>cats)"},
        {.m_pLabel = "stems",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lWordForm = 5,
         .m_pText = "(<STEM>cats)"},
        {.m_pLabel = "unknown word form",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_lWordForm = 6,
         .m_pText = "(<WORD>cats)"},
        {.m_pLabel = "ranked stems in a sentence",
         .m_Conditions = {{.m_pValue = u"cats dogs"}},
         .m_lOrder = 2,
         .m_lWordForm = 5,
         .m_lProximity = 3,
         .m_pText = QUILLORA_RANKED("(<SENTENCE>(<MANY><STEM>cats , <MANY><STEM>dogs))"),
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true,
         .m_ScoreOffset = 13},

        // ---- titles
        {.m_pLabel = "title words",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u"old house"}},
         .m_pText = "((<WORD>old <WORD>house)<IN>ST)",
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "title prefix",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u"Old Hou"}},
         .m_bTitlePrefix = true,
         .m_pText = "((TITLE<STARTS>\"Old Hou -\"))",
         .m_bTitlePrefixSearch = true,
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "title prefix holding an operator word",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u"War and pea"}},
         .m_bTitlePrefix = true,
         .m_pText = "((TITLE<STARTS>\"War and pea -\"))",
         .m_bTitlePrefixSearch = true,
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "title prefix starting with an operator word",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u"Not so"}},
         .m_bTitlePrefix = true,
         .m_pText = "((TITLE<STARTS>\"Not so -\"))",
         .m_bTitlePrefixSearch = true,
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "title prefix without words",
         .m_Conditions = {{.m_pField = "Title", .m_pValue = u" - "}},
         .m_bTitlePrefix = true},
        {.m_pLabel = "title prefix of a value field",
         .m_Conditions = {{.m_pField = "Prefix", .m_pValue = u"War and Peace!"}},
         .m_bTitlePrefix = true,
         .m_pText = "((TITLE<STARTS>\"War and Peace -\"))",
         .m_bTitlePrefixSearch = true,
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "value field named TITLE without the prefix option",
         .m_Conditions = {{.m_pField = "Prefix", .m_pValue = u"War and Peace!"}},
         .m_pText = "((XXXWar and PeaceXXX)<IN>TITLE)",
         .m_pFieldName = "TITLE"},
        {.m_pLabel = "title prefix option on a text search",
         .m_Conditions = {{.m_pValue = u"cats"}},
         .m_bTitlePrefix = true,
         .m_pText = "(<WORD>cats)"},

        // ---- dates
        {.m_pLabel = "date range",
         .m_Conditions = {{.m_pField = "Era",
                           .m_Kind = K::kDate,
                           .m_lNumber = 1,
                           .m_From = {1, 1, 1990},
                           .m_To = {12, 31, 1999}}},
         .m_pText = "(((ERAStart<=2147485646M12D31) <AND> (ERAEnd>=2147485637M01D01)))",
         .m_pFieldName = "ERA"},
        {.m_pLabel = "date range across the eras",
         .m_Conditions = {{.m_pField = "Era",
                           .m_Kind = K::kDate,
                           .m_lNumber = 1,
                           .m_From = {3, 15, 44, true},
                           .m_To = {8, 19, 14}}},
         .m_pText = "(((ERAStart<=2147483661M08D19) <AND> (ERAEnd>=2147483603M03D15)))",
         .m_pFieldName = "ERA"},
        {.m_pLabel = "day of the year",
         .m_Conditions =
             {{.m_pField = "Era", .m_Kind = K::kDate, .m_lNumber = 2, .m_From = {7, 4, 1776}}},
         .m_pText = "((ERAStart<SUBSTRING>M07D04) <AND> (ERAEnd<SUBSTRING>M07D04))",
         .m_pFieldName = "ERA"},
        {.m_pLabel = "one date before the common era",
         .m_Conditions =
             {{.m_pField = "Era", .m_Kind = K::kDate, .m_lNumber = 3, .m_From = {3, 15, 44, true}}},
         .m_pText = "((ERAStart<=2147483603M03D15) <AND> (ERAEnd>=2147483603M03D15))",
         .m_pFieldName = "ERA"},
        {.m_pLabel = "date range and text",
         .m_Conditions = {{.m_pValue = u"rome"},
                          {.m_pField = "Era",
                           .m_Kind = K::kDate,
                           .m_lNumber = 3,
                           .m_From = {1, 1, 2000},
                           .m_cConnector = '&'}},
         .m_pText = "(<WORD>rome)<AND> ((ERAStart<=2147485647M01D01) <AND> "
                    "(ERAEnd>=2147485647M01D01))",
         .m_pFieldName = "ERA"},
        {.m_pLabel = "date range without its end",
         .m_Conditions =
             {{.m_pField = "Era", .m_Kind = K::kDate, .m_lNumber = 1, .m_From = {1, 1, 1990}}}},
        {.m_pLabel = "date of another kind",
         .m_Conditions =
             {{.m_pField = "Era", .m_Kind = K::kDate, .m_lNumber = 4, .m_From = {1, 1, 1990}}}},
        {.m_pLabel = "date field with a text criterion",
         .m_Conditions = {{.m_pField = "Era", .m_pValue = u"1990"}}},

        // ---- free text
        {.m_pLabel = "free text",
         .m_Conditions = {{.m_pValue = u"Cats &amp; <b>dogs</b>, and mice!"}},
         .m_bFreeText = true,
         .m_pText = "Cats dogs and mice",
         .m_pSort = "Score desc TITLE asc",
         .m_bRanked = true},
        {.m_pLabel = "free text of two conditions",
         .m_Conditions = {{.m_pValue = u"cats"}, {.m_pValue = u"dogs", .m_cConnector = '&'}},
         .m_bFreeText = true},
        {.m_pLabel = "free text of a keyword",
         .m_Conditions = {{.m_pField = "Keywords", .m_pValue = u"cats"}},
         .m_bFreeText = true},
        {.m_pLabel = "free text without conditions", .m_bFreeText = true},
    };
    // The list is constant and lives until the program ends, so callers may keep references to its
    // entries.
    return s_Queries;
}

#undef QUILLORA_RANKED

}  // namespace quillora::testing::search
