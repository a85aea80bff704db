// The index document's text: marker comments moved into zones, field values, date zones and
// date words, and the status texts that count indexed documents.
#include "search/IndexDocumentHtml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "search/KrdIndexGateway.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdCompiler.h"

namespace {

TEST(IndexDocumentHtml, MarkerCommentsBecomeHeadZonesUntilSomethingIsNoMarker) {
    struct Case {
        const char* m_pText;
        const char* m_pHead;  // the zones appended
        const char* m_pLeft;  // the text afterwards
    };
    const Case cases[] = {
        // Two values, the name lower-cased, the marker gone from the body.
        {"<!Keyword=Maps;Old charts><p>Body</p>", "<keyword>XXXMapsXXX;XXXOld chartsXXX</keyword>",
         "<p>Body</p>"},
        // Markers anywhere in the text, one after another.
        {"A<!Subject=x>B<!Region=y>C", "<subject>XXXxXXX</subject><region>XXXyXXX</region>", "ABC"},
        // Date markers: with a range two zones, without "|" none; either way the marker goes.
        {"<!Publication (date)=07/04/1776|12/31/1799>T",
         "<publicationStart>2147485423M07D04</publicationStart>"
         "<publicationEnd>2147485446M12D31</publicationEnd>",
         "T"},
        {"<!Publication (date)=07/04/1776>T", "", "T"},
        // "embedded" ends the extraction: later markers stay.
        {"<!A=1><!EMBEDDED=yes><!B=2>", "<a>XXX1XXX</a>", "<!EMBEDDED=yes><!B=2>"},
        // A name of several words without "(date)" ends it.
        {"<!Two words=1><!B=2>", "", "<!Two words=1><!B=2>"},
        // So does an ordinary comment, a name that is no zone name, a marker without ">" and a
        // text without "=".
        {"<!-- note --><!B=2>", "", "<!-- note --><!B=2>"},
        {"<!Bad-Name=1><!B=2>", "", "<!Bad-Name=1><!B=2>"},
        {"<!x><p class=y>", "", "<!x><p class=y>"},
        {"<!B=2", "", "<!B=2"},
        {"<!B>", "", "<!B>"},
        {"No markers", "", "No markers"},
    };
    for (const Case& c : cases) {
        wstring text = WidenText(c.m_pText);
        wstring head;
        ExtractMarkerFields(text, head);
        EXPECT_EQ(NarrowText(head), c.m_pHead) << c.m_pText;
        EXPECT_EQ(NarrowText(text), c.m_pLeft) << c.m_pText;
    }
}

TEST(IndexDocumentHtml, FieldValuesAreNormalisedAsQueriesAreAndEachBetweenMarkers) {
    struct Case {
        const char* m_pValue;
        const char* m_pFormatted;
    };
    const Case cases[] = {
        {"a;b", "XXXaXXX;XXXbXXX"},
        {"Caf&eacute;", "XXXCaf\xe9XXX"},  // a reference's ";" is no separator
        {"Caf&#233; noir;Th\xe9", "XXXCaf\xe9 noirXXX;XXXTh\xe9XXX"},  // accents kept
        {"  O'Brien  ", "XXXO BrienXXX"},
        {"", "XXXXXX"},
        {"a;", "XXXaXXX;XXXXXX"},
        // markup references are characters, not words of their names
        {"Salt &amp; pepper;AT&#38;T", "XXXSalt  pepperXXX;XXXATTXXX"},
    };
    for (const Case& c : cases) {
        const wstring value = WidenText(c.m_pValue);
        EXPECT_EQ(NarrowText(FormatFieldValues(value, u';')), c.m_pFormatted) << c.m_pValue;
    }
    // The query side normalises what it looks for alike, so an accented value is found.
    wstring asked = u"Caf\u00e9 Noir";
    KrdQryControlVerity::NormaliseZoneValue(asked);
    EXPECT_EQ(NarrowText(asked), "Caf\xE9 Noir");
}

TEST(IndexDocumentHtml, DateZonesHoldTheWordsOfTheDatesThatCanBeRead) {
    struct Case {
        const char* m_pName;
        const char* m_pValue;
        const char* m_pZones;
    };
    const Case cases[] = {
        {"issue (date)", " 01/02/2003 | 12/31/2004 ",
         "<issueStart>2147485650M01D02</issueStart><issueEnd>2147485651M12D31</issueEnd>"},
        {"era (date)", "-03/15/0044|01/01/2001",
         "<eraStart>2147483603M03D15</eraStart><eraEnd>2147485648M01D01</eraEnd>"},
        {"issue (date)", "01/02/2003", ""},
        {"issue (date)", "13/45/2001|01/02/2003", "<issueEnd>2147485650M01D02</issueEnd>"},
        {"issue (date)", "01/02/2003|", "<issueStart>2147485650M01D02</issueStart>"},
        {" (date)", "01/02/2003|01/02/2003", ""},  // no base name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowText(ConvertDateField(WidenText(c.m_pName), WidenText(c.m_pValue))),
                  c.m_pZones)
            << c.m_pName << " " << c.m_pValue;
    }
}

TEST(IndexDocumentHtml, DateWordsSortAsTheirDates) {
    // In date order: before the common era the greater year is the earlier; within a year the
    // months run forward in either era.
    const char* const dates[] = {"-01/01/1000", "-01/01/0044", "-12/31/0044", "01/01/0044",
                                 "07/04/1776",  "12/31/1799",  "01/01/1800",  "02/29/2000"};
    std::vector<std::string> words;
    for (const char* pDate : dates) {
        KruDate date(false);
        ASSERT_TRUE(ParseDateText(WidenText(pDate), date, KruDateFill::kFirst)) << pDate;
        words.push_back(FormatDateWord(date, kDateWordFull));
        EXPECT_EQ(words.back().size(), 16u) << pDate;
    }
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(words[2], "2147483603M12D31");
    EXPECT_EQ(words[3], "2147483691M01D01");

    KruDate date(false);
    ASSERT_TRUE(ParseDateText(u"02/29/2000", date, KruDateFill::kFirst));
    EXPECT_EQ(FormatDateWord(date, kDateWordMonthDay), "M02D29");
}

TEST(IndexGatewayStatus, PerDocumentStatusTextsStepTheCompilerOnce) {
    struct Case {
        const char* m_pText;
        bool m_bPerDocument;
    };
    const Case cases[] = {
        {"Document 3 (17) indexed 00000000121", true},
        {"Document 12 ( 4) deleted 00000000041", true},
        {"Document 1 (0", true},
        {"Document 3 17", false},
        {"Document (17)", false},
        {"Document 3 ()", false},
        {"document 3 (17)", false},
        {"Documents 3 (17)", false},
        {"Indexing collection", false},
        {"", false},
    };
    struct CountingCompiler : KrdCompiler {
        void StepProgress() override { ++m_lSteps; }
        int m_lSteps = 0;
    } compiler;
    KrdQryControlVerity control;
    int lExpected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(IsDocumentStatusText(c.m_pText), c.m_bPerDocument) << c.m_pText;
        OnIndexerStatus(control, c.m_pText);  // no compiler yet: nothing to step
        control.SetCompiler(&compiler);
        control.GetIndexGateway().OnStatus(c.m_pText);
        control.SetCompiler(nullptr);
        lExpected += c.m_bPerDocument ? 1 : 0;
        EXPECT_EQ(compiler.m_lSteps, lExpected) << c.m_pText;
    }
}

}  // namespace
