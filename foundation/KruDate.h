// KruDate: a calendar date (year, month, day) or a duration (years, months, days).
//
// Dates are read from texts of the forms "month/day/year" and, with a year-first flag,
// "year/month/day"; compared; shifted by a duration; and written as "07/04/2002", as a long
// date with the month's name, or as a duration in words. Month names and duration words are
// resource texts (KruRCString, numbers 194 to 208); without a loader they are empty.
//
// Invariants:
// - A value that failed validation is cleared (year, month and day 0); the flags stay.
// - After a successful Set or parse, a calendar date has month 1..12 (or 0 where the fill mode
//   leaves it) and a day no greater than its month's length; a duration has month <= 12 and
//   day <= 31.
// - Order: a date before the common era (era flag set) comes before every date of the common
//   era; within one era the years decide (compared unsigned; before the common era the
//   greater year is the earlier), then the month, then the day. The duration flag takes no
//   part in comparisons.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WideString.h"

// How a calendar date's missing month or day (0) is completed.
struct KruDateFill {
    static constexpr std::int32_t kRefuse = 0;  // a missing month or day makes the date invalid
    static constexpr std::int32_t kLast = 1;    // month 12, or the month's last day
    static constexpr std::int32_t kFirst = 2;   // month 1, or day 1
    // Any other value leaves the missing field 0.
};

// Resource texts the dates read.
struct KruDateText {
    static constexpr int kYears = 194;
    static constexpr int kMonths = 195;
    static constexpr int kDays = 196;
    static constexpr int kFirstMonthName = 197;  // January; December is 208
};

class KruDate {
public:
    // Today's local date (in_bToday) or a cleared date; both flags clear.
    explicit KruDate(bool in_bToday);
    KruDate(const KruDate& in_Other);
    // A date read from a text (see ParseTextA).
    KruDate(wstring_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
            std::int32_t in_lYearFirst, std::int32_t in_lFillMode);
    KruDate(std::string_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
            std::int32_t in_lYearFirst, std::int32_t in_lFillMode);
    // A date from its fields (see Set).
    KruDate(std::uint16_t in_wMonth, std::uint16_t in_wDay, std::uint32_t in_lYear,
            std::uint8_t in_bDuration, std::uint8_t in_bEra, std::int32_t in_lFillMode);
    KruDate& operator=(const KruDate& in_Other);
    virtual ~KruDate();

    // ---- Setting ----

    // The narrow form of the text, read by ParseTextA.
    void ParseText(wstring_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
                   std::int32_t in_lYearFirst, std::int32_t in_lFillMode);
    // Stores the flags and the fill mode and reads "first/middle/last": month/day/year, or
    // year/month/day when in_lYearFirst is not 0. A calendar date of the common era needs a
    // year of exactly four digits. True when the text was read and the date is valid;
    // otherwise the date is cleared.
    bool ParseTextA(std::string_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
                    std::int32_t in_lYearFirst, std::int32_t in_lFillMode);
    // Stores all six and validates; false (and the date cleared) when invalid.
    bool Set(std::uint16_t in_wMonth, std::uint16_t in_wDay, std::uint32_t in_lYear,
             std::uint8_t in_bDuration, std::uint8_t in_bEra, std::int32_t in_lFillMode);
    // Clears the duration flag and takes today's local date.
    void SetToday();
    // Today's local date: the year in full, months counted from 1.
    void LoadToday();
    // Year, month and day become 0; the flags stay.
    void Clear();
    // Copies year, month, day and both flags (not the month names).
    void Assign(const KruDate& in_Other);
    bool IsEmpty() const;
    // Checks (and completes, by the fill mode) the fields; an invalid date is cleared.
    bool Validate();

    // The length of a month; February by the Gregorian leap rule. 0 for a month outside 1..12.
    static std::uint16_t DaysInMonth(std::uint16_t in_wMonth, std::uint32_t in_lYear);

    // ---- Comparing (see the order above) ----

    bool IsAfter(const KruDate& in_Other) const { return Compare(in_Other) > 0; }
    bool IsBefore(const KruDate& in_Other) const { return Compare(in_Other) < 0; }
    bool IsNotBefore(const KruDate& in_Other) const { return Compare(in_Other) >= 0; }
    bool IsNotAfter(const KruDate& in_Other) const { return Compare(in_Other) <= 0; }
    // Year, month, day and era flag equal.
    bool Equals(const KruDate& in_Other) const { return Compare(in_Other) == 0; }
    bool Differs(const KruDate& in_Other) const { return Compare(in_Other) != 0; }

    // ---- Arithmetic ----

    // Adds a duration's years, then months, then days, carrying months above 12 into years
    // and days beyond the month's length into the next months. A date or duration before the
    // common era leaves the date unchanged.
    void AddDuration(const KruDate& in_Duration);
    // io_Out becomes this date with the duration added; answers io_Out.
    KruDate& Plus(KruDate& io_Out, const KruDate& in_Duration) const;
    // This date becomes the duration from in_Other to it: years, months and days that, added
    // to in_Other by AddDuration, give this date; it is marked a duration. Nothing changes
    // when either date is before the common era or this date is before in_Other.
    void SubtractDate(const KruDate& in_Other);
    // io_Out becomes this date minus in_Other (as SubtractDate); answers io_Out.
    KruDate& Minus(KruDate& io_Out, const KruDate& in_Other) const;

    // ---- Writing ----

    // Style 0: "MM/DD/YYYY". Other styles: a duration in words ("<n> <years>, <n> <months>,
    // <n> <days>", zero parts left out), or a long date "<month name> <day>, <year>" when
    // month, day and year are all set (else the empty text). Years are written from their
    // low 16 bits. Always true.
    bool FormatText(wstring& io_Out, std::uint8_t in_Style) const;
    void FormatTextA(std::string& io_Out, std::uint8_t in_Style) const;

    std::uint32_t GetYear() const { return m_lYear; }
    std::uint16_t GetMonth() const { return m_wMonth; }
    std::uint16_t GetDay() const { return m_wDay; }
    bool IsBeforeCommonEra() const { return m_bEra != 0; }
    bool IsDuration() const { return m_bDuration != 0; }

    // The longest month name kept; longer resource texts are cut.
    static constexpr std::size_t kMonthNameMax = 9;

private:
    void LoadTables();
    bool ParseFields(std::string_view in_Text, std::int32_t in_lYearFirst);
    bool CheckFields();
    // <0, 0 or >0 as this date is before, equal to or after in_Other.
    int Compare(const KruDate& in_Other) const;

    std::uint32_t m_lYear = 0;
    std::uint16_t m_wMonth = 0;
    std::uint16_t m_wDay = 0;
    std::uint8_t m_bEra = 0;
    std::uint8_t m_bDuration = 0;
    std::int32_t m_lFillMode = KruDateFill::kRefuse;
    // Entry 0 is empty; entries 1 to 12 are the month names, as loaded at construction.
    std::array<std::string, 13> m_MonthNames;
};
