#include "foundation/KruDate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "foundation/KruRCString.h"

namespace {

struct Ymd {
    std::uint32_t lYear;
    std::uint16_t wMonth;
    std::uint16_t wDay;
};

void ExpectFields(const KruDate& in_Date, Ymd in_Expected, const std::string& in_What) {
    EXPECT_EQ(in_Date.GetYear(), in_Expected.lYear) << in_What;
    EXPECT_EQ(in_Date.GetMonth(), in_Expected.wMonth) << in_What;
    EXPECT_EQ(in_Date.GetDay(), in_Expected.wDay) << in_What;
}

KruDate Calendar(std::uint16_t in_wMonth, std::uint16_t in_wDay, std::uint32_t in_lYear) {
    return KruDate(in_wMonth, in_wDay, in_lYear, 0, 0, KruDateFill::kRefuse);
}

KruDate Before(std::uint16_t in_wMonth, std::uint16_t in_wDay, std::uint32_t in_lYear) {
    return KruDate(in_wMonth, in_wDay, in_lYear, 0, 1, KruDateFill::kRefuse);
}

KruDate Duration(std::uint32_t in_lYears, std::uint16_t in_wMonths, std::uint16_t in_wDays) {
    return KruDate(in_wMonths, in_wDays, in_lYears, 1, 0, KruDateFill::kRefuse);
}

}  // namespace

TEST(KruDateParse, TableOfTexts) {
    const struct {
        const char* pText;
        std::uint8_t bDuration;
        std::uint8_t bEra;
        std::int32_t lYearFirst;
        std::int32_t lFill;
        bool bValid;
        Ymd expected;  // 0/0/0 when refused: a refused date is cleared
    } kCases[] = {
        {"12/31/2002", 0, 0, 0, 0, true, {2002, 12, 31}},
        {"2002/12/31", 0, 0, 1, 0, true, {2002, 12, 31}},
        {"7/4/2002", 0, 0, 0, 0, true, {2002, 7, 4}},
        {" 7/ 4/2002", 0, 0, 0, 0, true, {2002, 7, 4}},  // blanks before a number
        {"+7/4/2002", 0, 0, 0, 0, true, {2002, 7, 4}},   // and a sign
        {"7x/4y/2002", 0, 0, 0, 0, true, {2002, 7, 4}},  // reading stops at a non-digit
        // Leap years and month ends.
        {"2/29/2000", 0, 0, 0, 0, true, {2000, 2, 29}},
        {"2/29/2004", 0, 0, 0, 0, true, {2004, 2, 29}},
        {"2/29/1900", 0, 0, 0, 0, false, {0, 0, 0}},
        {"2/29/2001", 0, 0, 0, 0, false, {0, 0, 0}},
        {"2/28/2001", 0, 0, 0, 0, true, {2001, 2, 28}},
        {"4/31/2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"4/30/2002", 0, 0, 0, 0, true, {2002, 4, 30}},
        {"1/32/2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"13/1/2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"-1/1/2002", 0, 0, 0, 0, false, {0, 0, 0}},
        // The year of a calendar date of the common era is exactly four digits.
        {"12/31/02", 0, 0, 0, 0, false, {0, 0, 0}},
        {"12/31/02", 1, 0, 0, 0, true, {2, 12, 31}},
        {"12/31/02", 0, 1, 0, 0, true, {2, 12, 31}},
        {"12/31/20021", 0, 0, 0, 0, false, {0, 0, 0}},
        {"12/31/ 2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"02/12/31", 0, 0, 1, 0, false, {0, 0, 0}},
        {"1/2/2002/extra", 0, 0, 0, 0, false, {0, 0, 0}},  // further slashes stay in the year
        {"2002/1/2/3", 0, 0, 1, 0, true, {2002, 1, 2}},    // ... or in the day
        // Without two slashes nothing is read.
        {"12-31-2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"12/2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"", 0, 0, 0, 0, false, {0, 0, 0}},
        // Missing month or day and the fill modes.
        {"0/15/2002", 0, 0, 0, 1, true, {2002, 12, 15}},
        {"0/15/2002", 0, 0, 0, 2, true, {2002, 1, 15}},
        {"0/15/2002", 0, 0, 0, 0, false, {0, 0, 0}},
        {"2/0/2001", 0, 0, 0, 1, true, {2001, 2, 28}},
        {"2/0/2004", 0, 0, 0, 1, true, {2004, 2, 29}},
        {"2/0/2001", 0, 0, 0, 2, true, {2001, 2, 1}},
        {"2/0/2001", 0, 0, 0, 0, false, {0, 0, 0}},
        {"2/0/2001", 0, 0, 0, 7, true, {2001, 2, 0}},    // another mode leaves the day 0
        {"0/0/2001", 0, 0, 0, 1, true, {2001, 12, 31}},  // month first, then its last day
        {"0/5/2001", 0, 0, 0, 7, false, {0, 0, 0}},      // month 0 has no day 5
        // Durations: any month up to 12, any day up to 31, no month fill.
        {"0/31/0003", 1, 0, 0, 0, true, {3, 0, 31}},
        {"2/31/0", 1, 0, 0, 0, true, {0, 2, 31}},
        {"2/32/0", 1, 0, 0, 0, false, {0, 0, 0}},
        {"13/0/0", 1, 0, 0, 0, false, {0, 0, 0}},
    };
    for (const auto& c : kCases) {
        KruDate date(false);
        EXPECT_EQ(date.ParseTextA(c.pText, c.bDuration, c.bEra, c.lYearFirst, c.lFill), c.bValid)
            << c.pText;
        ExpectFields(date, c.expected, c.pText);
        // The wide reader and the text constructor give the same.
        KruDate wide(false);
        wstring text;
        for (const char* p = c.pText; *p != '\0'; ++p) {
            text.push_back(static_cast<unsigned char>(*p));
        }
        wide.ParseText(text, c.bDuration, c.bEra, c.lYearFirst, c.lFill);
        ExpectFields(wide, c.expected, c.pText);
        ExpectFields(KruDate(std::string_view(c.pText), c.bDuration, c.bEra, c.lYearFirst, c.lFill),
                     c.expected, c.pText);
        // The flags are kept whatever the outcome.
        EXPECT_EQ(date.IsDuration(), c.bDuration != 0) << c.pText;
        EXPECT_EQ(date.IsBeforeCommonEra(), c.bEra != 0) << c.pText;
    }
}

TEST(KruDateParse, AFailedParseClearsAnEarlierDate) {
    KruDate date(7, 4, 2002, 0, 0, 0);
    ASSERT_FALSE(date.IsEmpty());
    EXPECT_FALSE(date.ParseTextA("2/30/2002", 0, 0, 0, 0));
    EXPECT_TRUE(date.IsEmpty());
    date.Set(7, 4, 2002, 0, 0, 0);
    EXPECT_FALSE(date.ParseTextA("no date", 0, 0, 0, 0));
    EXPECT_TRUE(date.IsEmpty());
}

TEST(KruDateFields, SetValidatesAndDaysInMonthFollowsTheLeapRule) {
    KruDate date(false);
    EXPECT_TRUE(date.Set(12, 31, 1999, 0, 0, 0));
    EXPECT_FALSE(date.Set(11, 31, 1999, 0, 0, 0));
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_FALSE(date.Set(0, 1, 1999, 0, 0, 0));

    const struct {
        std::uint16_t wMonth;
        std::uint32_t lYear;
        std::uint16_t wDays;
    } kCases[] = {
        {1, 2001, 31},  {2, 2001, 28},  {2, 2004, 29}, {2, 1900, 28}, {2, 2000, 29},
        {2, 2100, 28},  {2, 2400, 29},  {4, 2001, 30}, {6, 2001, 30}, {9, 2001, 30},
        {11, 2001, 30}, {12, 2001, 31}, {0, 2001, 0},  {13, 2001, 0}, {65535, 2001, 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(KruDate::DaysInMonth(c.wMonth, c.lYear), c.wDays) << c.wMonth << "/" << c.lYear;
    }
}

TEST(KruDateFields, TodayIsTheLocalDate) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    KruDate today(true);
    // A run across midnight could see two days; the year and month are checked loosely.
    EXPECT_GE(today.GetYear(), static_cast<std::uint32_t>(local.tm_year + 1900));
    EXPECT_GE(today.GetMonth(), 1);
    EXPECT_LE(today.GetMonth(), 12);
    EXPECT_GE(today.GetDay(), 1);
    EXPECT_FALSE(today.IsDuration());

    KruDate duration = Duration(1, 2, 3);
    duration.SetToday();
    EXPECT_FALSE(duration.IsDuration());
    EXPECT_FALSE(duration.IsEmpty());
    EXPECT_TRUE(KruDate(false).IsEmpty());
}

TEST(KruDateCompare, OrderOfDatesAndEras) {
    const struct {
        KruDate a;
        KruDate b;
        int lOrder;  // -1: a before b, 0: equal, 1: a after b
    } kCases[] = {
        {Calendar(12, 31, 2002), Calendar(1, 1, 2003), -1},
        {Calendar(1, 1, 2003), Calendar(12, 31, 2002), 1},
        {Calendar(2, 28, 2002), Calendar(3, 1, 2002), -1},
        {Calendar(3, 2, 2002), Calendar(3, 1, 2002), 1},
        {Calendar(3, 1, 2002), Calendar(3, 1, 2002), 0},
        // The duration flag takes no part.
        {Calendar(3, 1, 2002), Duration(2002, 3, 1), 0},
        // Before the common era the greater year is the earlier ...
        {Before(1, 1, 50), Before(1, 1, 40), -1},
        {Before(1, 1, 40), Before(1, 1, 50), 1},
        // ... but months and days keep their usual order.
        {Before(1, 1, 50), Before(2, 1, 50), -1},
        {Before(2, 2, 50), Before(2, 1, 50), 1},
        {Before(2, 1, 50), Before(2, 1, 50), 0},
        // Every date before the common era comes before the common era.
        {Before(12, 31, 1), Calendar(1, 1, 1), -1},
        {Calendar(1, 1, 1), Before(1, 1, 9999), 1},
        // Same fields, different era: not equal.
        {Before(1, 1, 1000), Calendar(1, 1, 1000), -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.a.GetMonth()) + "/" + std::to_string(c.a.GetDay()) + "/" +
                     std::to_string(c.a.GetYear()) + " vs " + std::to_string(c.b.GetMonth()) + "/" +
                     std::to_string(c.b.GetDay()) + "/" + std::to_string(c.b.GetYear()));
        EXPECT_EQ(c.a.IsBefore(c.b), c.lOrder < 0);
        EXPECT_EQ(c.a.IsAfter(c.b), c.lOrder > 0);
        EXPECT_EQ(c.a.IsNotBefore(c.b), c.lOrder >= 0);
        EXPECT_EQ(c.a.IsNotAfter(c.b), c.lOrder <= 0);
        EXPECT_EQ(c.a.Equals(c.b), c.lOrder == 0);
        EXPECT_EQ(c.a.Differs(c.b), c.lOrder != 0);
        // The order is antisymmetric.
        EXPECT_EQ(c.b.IsBefore(c.a), c.lOrder > 0);
    }
}

TEST(KruDateCompare, YearsCompareUnsigned) {
    KruDate big(false);
    // Reached only through fields of a duration, whose year is not limited to four digits.
    ASSERT_TRUE(big.Set(1, 1, 0x80000000u, 1, 0, 0));
    EXPECT_TRUE(big.IsAfter(Duration(1, 1, 1)));
}

TEST(KruDateShift, AddDurationCarriesMonthsAndDays) {
    const struct {
        Ymd start;
        Ymd duration;  // years, months, days
        Ymd expected;
    } kCases[] = {
        {{2001, 1, 31}, {0, 1, 0}, {2001, 3, 3}},  // day 31 of February runs over by 3
        {{2004, 1, 31}, {0, 1, 0}, {2004, 3, 2}},  // ... by 2 in a leap year
        // A duration holds at most 12 months, so 13 months are written as 1 year 1 month.
        {{2001, 5, 10}, {1, 1, 0}, {2002, 6, 10}},
        {{2001, 8, 10}, {0, 7, 0}, {2002, 3, 10}},
        {{2001, 12, 31}, {0, 0, 1}, {2002, 1, 1}},
        {{2001, 2, 28}, {0, 0, 1}, {2001, 3, 1}},
        {{2000, 2, 28}, {0, 0, 1}, {2000, 2, 29}},
        {{2000, 2, 29}, {1, 0, 0}, {2001, 3, 1}},  // no February 29 in 2001
        {{2000, 2, 29}, {4, 0, 0}, {2004, 2, 29}},
        {{2001, 1, 31}, {0, 0, 31}, {2001, 3, 3}},  // 62 days in January run through February
        {{2001, 11, 30}, {0, 1, 31}, {2002, 1, 30}},
        {{2001, 12, 15}, {0, 12, 0}, {2002, 12, 15}},
        {{2001, 12, 31}, {1, 12, 31}, {2004, 1, 31}},
        {{2001, 7, 4}, {0, 0, 0}, {2001, 7, 4}},
    };
    for (const auto& c : kCases) {
        const std::string what = std::to_string(c.start.wMonth) + "/" +
                                 std::to_string(c.start.wDay) + "/" + std::to_string(c.start.lYear);
        KruDate date = Calendar(c.start.wMonth, c.start.wDay, c.start.lYear);
        date.AddDuration(Duration(c.duration.lYear, c.duration.wMonth, c.duration.wDay));
        ExpectFields(date, c.expected, what);
    }

    // A year of single days, through each month end, lands on the same day a year later.
    for (const std::uint32_t lYear : {2001u, 2004u, 1900u, 2000u}) {
        KruDate date = Calendar(1, 1, lYear);
        const int lDays = KruDate::DaysInMonth(2, lYear) == 29 ? 366 : 365;
        for (int i = 0; i < lDays; ++i) {
            date.AddDuration(Duration(0, 0, 1));
        }
        ExpectFields(date, {lYear + 1, 1, 1}, std::to_string(lYear));
    }
}

TEST(KruDateShift, PlusLeavesTheDateAndBeforeTheEraNothingChanges) {
    const KruDate start = Calendar(1, 31, 2001);
    KruDate out(true);
    EXPECT_EQ(&start.Plus(out, Duration(0, 1, 0)), &out);
    ExpectFields(out, {2001, 3, 3}, "plus");
    ExpectFields(start, {2001, 1, 31}, "start kept");

    KruDate before = Before(1, 31, 50);
    before.AddDuration(Duration(0, 1, 0));
    ExpectFields(before, {50, 1, 31}, "date before the era");
    KruDate date = Calendar(1, 31, 2001);
    KruDate backwards(false);
    ASSERT_TRUE(backwards.Set(1, 0, 0, 1, 1, 0));
    date.AddDuration(backwards);
    ExpectFields(date, {2001, 1, 31}, "duration before the era");
}

TEST(KruDateShift, SubtractIsTheInverseOfAdd) {
    const struct {
        Ymd later;
        Ymd earlier;
        Ymd expected;
    } kCases[] = {
        {{2001, 3, 3}, {2001, 1, 31}, {0, 1, 0}},  {{2001, 3, 1}, {2001, 1, 31}, {0, 0, 29}},
        {{2002, 6, 10}, {2001, 5, 10}, {1, 1, 0}}, {{2002, 1, 1}, {2001, 12, 31}, {0, 0, 1}},
        {{2004, 3, 1}, {2004, 2, 28}, {0, 0, 2}},  {{2001, 7, 4}, {2001, 7, 4}, {0, 0, 0}},
    };
    for (const auto& c : kCases) {
        const KruDate later = Calendar(c.later.wMonth, c.later.wDay, c.later.lYear);
        const KruDate earlier = Calendar(c.earlier.wMonth, c.earlier.wDay, c.earlier.lYear);
        KruDate difference(false);
        later.Minus(difference, earlier);
        const std::string what = std::to_string(c.later.wMonth) + "/" +
                                 std::to_string(c.later.wDay) + "/" + std::to_string(c.later.lYear);
        ExpectFields(difference, c.expected, what);
        EXPECT_TRUE(difference.IsDuration()) << what;
        KruDate back = earlier;
        back.AddDuration(difference);
        EXPECT_TRUE(back.Equals(later)) << what;
    }

    // An earlier date minus a later one, and dates before the era, change nothing.
    KruDate date = Calendar(1, 1, 2001);
    date.SubtractDate(Calendar(1, 2, 2001));
    ExpectFields(date, {2001, 1, 1}, "earlier minus later");
    EXPECT_FALSE(date.IsDuration());
    KruDate before = Before(1, 1, 40);
    before.SubtractDate(Before(1, 1, 50));
    ExpectFields(before, {40, 1, 1}, "before the era");
}

TEST(KruDateFormat, StylesWithoutResourceTexts) {
    const struct {
        KruDate date;
        std::uint8_t style;
        const char* pExpected;
    } kCases[] = {
        {Calendar(7, 4, 2002), 0, "07/04/2002"},
        {Calendar(12, 31, 1999), 0, "12/31/1999"},
        {Calendar(1, 1, 5), 0, "01/01/0005"},
        {Duration(3, 0, 0), 0, "00/00/0003"},
        {Duration(70000, 0, 0), 0, "00/00/4464"},  // years are written from their low 16 bits
        // Long dates: the month's name is empty without a loader.
        {Calendar(7, 4, 2002), 1, " 4, 2002"},
        {Calendar(7, 4, 5), 1, " 4,    5"},
        {KruDate(7, 0, 2002, 0, 0, 7), 1, ""},  // day 0 in a non-zero style
        {KruDate(false), 1, ""},
        // Durations in words: the words are empty too.
        {Duration(1, 2, 3), 1, "1 , 2 , 3 "},
        {Duration(0, 2, 0), 2, "2 "},
        {Duration(0, 0, 0), 1, ""},
    };
    for (const auto& c : kCases) {
        std::string narrow;
        c.date.FormatTextA(narrow, c.style);
        EXPECT_EQ(narrow, c.pExpected);
        wstring wide = u"old";
        EXPECT_TRUE(c.date.FormatText(wide, c.style));
        EXPECT_EQ(wide.size(), narrow.size());
        EXPECT_TRUE(std::equal(wide.begin(), wide.end(), narrow.begin(), [](char16_t u, char b) {
            return u == static_cast<unsigned char>(b);
        })) << c.pExpected;
    }
}

// ---- Resource texts ----

namespace {

// English texts for the numbers the dates read, and one text that fills the whole buffer.
void EnglishLoader(int in_lNumber, char* io_pBuffer, int in_lCapacity) {
    static const char* const kTexts[] = {"years",  "months",    "days",    "January",  "February",
                                         "March",  "April",     "May",     "June",     "July",
                                         "August", "September", "October", "November", "December"};
    if (in_lNumber >= 194 && in_lNumber <= 208) {
        std::snprintf(io_pBuffer, static_cast<std::size_t>(in_lCapacity), "%s",
                      kTexts[in_lNumber - 194]);
    } else if (in_lNumber == 1) {
        std::memset(io_pBuffer, 'x', static_cast<std::size_t>(in_lCapacity));
    }
}

// Month names longer than a month name may be.
void LongNamesLoader(int in_lNumber, char* io_pBuffer, int in_lCapacity) {
    std::snprintf(io_pBuffer, static_cast<std::size_t>(in_lCapacity), "Month-number-%d",
                  in_lNumber);
}

class KruRCStringTest : public ::testing::Test {
protected:
    void TearDown() override { KruRCString::SetLoader(nullptr); }
};

TEST_F(KruRCStringTest, WithoutALoaderEveryTextIsEmpty) {
    for (const int lNumber : {0, 1, 194, 208, 100000, -5}) {
        EXPECT_STREQ(KruRCString::Get(lNumber), "") << lNumber;
    }
    KruRCString::SetLoader(EnglishLoader);
    EXPECT_STREQ(KruRCString::Get(197), "January");
    KruRCString::SetLoader(nullptr);
    EXPECT_STREQ(KruRCString::Get(197), "");
}

TEST_F(KruRCStringTest, TheLoaderFillsTheOneSharedBuffer) {
    KruRCString::SetLoader(EnglishLoader);
    KruRCString texts;
    const char* pFirst = texts.Get(197);
    EXPECT_STREQ(pFirst, "January");
    const char* pSecond = KruRCString::Get(208);
    EXPECT_EQ(pFirst, pSecond);  // one buffer: the earlier text is gone
    EXPECT_STREQ(pFirst, "December");
    // A number the loader does not know gives the empty text, not the previous one.
    EXPECT_STREQ(KruRCString::Get(5000), "");
    // A loader that fills the whole buffer without a terminator still gives a terminated text.
    EXPECT_EQ(std::strlen(KruRCString::Get(1)), KruRCString::kBufferSize - 1);
}

TEST_F(KruRCStringTest, DatesUseTheLoadedTexts) {
    KruRCString::SetLoader(EnglishLoader);
    std::string text;
    Calendar(7, 4, 2002).FormatTextA(text, 1);
    EXPECT_EQ(text, "July 4, 2002");
    Calendar(9, 30, 2002).FormatTextA(text, 1);
    EXPECT_EQ(text, "September 30, 2002");
    Duration(1, 2, 3).FormatTextA(text, 1);
    EXPECT_EQ(text, "1 years, 2 months, 3 days");
    Duration(0, 0, 3).FormatTextA(text, 1);
    EXPECT_EQ(text, "3 days");
    Duration(5, 0, 3).FormatTextA(text, 1);
    EXPECT_EQ(text, "5 years, 3 days");

    // Names are loaded when a date is made: a date made before the loader keeps empty names.
    KruRCString::SetLoader(nullptr);
    const KruDate made = Calendar(7, 4, 2002);
    KruRCString::SetLoader(EnglishLoader);
    made.FormatTextA(text, 1);
    EXPECT_EQ(text, " 4, 2002");

    // Over-long names are cut to the longest a month name may be.
    KruRCString::SetLoader(LongNamesLoader);
    Calendar(1, 2, 2003).FormatTextA(text, 1);
    EXPECT_EQ(text, "Month-num 2, 2003");
}

}  // namespace
