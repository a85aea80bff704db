#include "foundation/KruDate.h"

#include <cstdio>
#include <ctime>

#include "foundation/KruRCString.h"
#include "foundation/KruText.h"

namespace {

constexpr std::uint8_t kMonthLengths[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(std::uint32_t in_lYear) {
    if (in_lYear % 4 != 0) {
        return false;
    }
    return in_lYear % 100 != 0 || in_lYear % 400 == 0;
}

bool IsFourDigits(std::string_view in_Text) {
    if (in_Text.size() != 4) {
        return false;
    }
    for (const char c : in_Text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The unsigned decimal value at the start of a piece: leading blanks and one sign allowed,
// reading stops at the first other character.
std::uint32_t ReadUnsigned(std::string_view in_Piece) {
    return static_cast<std::uint32_t>(TextToLong(WidenText(in_Piece)));
}

// Three-way comparison of two unsigned values.
int CompareValues(std::uint32_t in_lA, std::uint32_t in_lB) {
    return in_lA < in_lB ? -1 : (in_lA > in_lB ? 1 : 0);
}

// Appends "<value> <word>" as one part of a duration in words, after ", " when the text
// already holds a part.
void AppendDurationPart(std::string& io_Text, std::uint32_t in_lValue, int in_lWord) {
    if (in_lValue == 0) {
        return;
    }
    if (!io_Text.empty()) {
        io_Text += ", ";
    }
    // Written from the low 16 bits, as every year is.
    io_Text += std::to_string(static_cast<std::uint16_t>(in_lValue));
    io_Text += ' ';
    io_Text += KruRCString::Get(in_lWord);
}

}  // namespace

KruDate::KruDate(bool in_bToday) {
    LoadTables();
    if (in_bToday) {
        LoadToday();
    } else {
        Clear();
    }
}

KruDate::KruDate(const KruDate& in_Other) {
    LoadTables();
    Assign(in_Other);
}

KruDate::KruDate(wstring_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
                 std::int32_t in_lYearFirst, std::int32_t in_lFillMode) {
    LoadTables();
    ParseText(in_Text, in_bDuration, in_bEra, in_lYearFirst, in_lFillMode);
}

KruDate::KruDate(std::string_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
                 std::int32_t in_lYearFirst, std::int32_t in_lFillMode) {
    LoadTables();
    ParseTextA(in_Text, in_bDuration, in_bEra, in_lYearFirst, in_lFillMode);
}

KruDate::KruDate(std::uint16_t in_wMonth, std::uint16_t in_wDay, std::uint32_t in_lYear,
                 std::uint8_t in_bDuration, std::uint8_t in_bEra, std::int32_t in_lFillMode) {
    LoadTables();
    Set(in_wMonth, in_wDay, in_lYear, in_bDuration, in_bEra, in_lFillMode);
}

KruDate& KruDate::operator=(const KruDate& in_Other) {
    Assign(in_Other);
    return *this;
}

KruDate::~KruDate() = default;

void KruDate::LoadTables() {
    m_MonthNames[0].clear();
    for (int i = 1; i <= 12; ++i) {
        // A name longer than a month name may be is cut rather than carried into the long
        // date, whose width the callers rely on.
        const std::string_view name = KruRCString::Get(KruDateText::kFirstMonthName + i - 1);
        m_MonthNames[i] = std::string(name.substr(0, kMonthNameMax));
    }
}

void KruDate::ParseText(wstring_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
                        std::int32_t in_lYearFirst, std::int32_t in_lFillMode) {
    ParseTextA(NarrowText(in_Text), in_bDuration, in_bEra, in_lYearFirst, in_lFillMode);
}

bool KruDate::ParseTextA(std::string_view in_Text, std::uint8_t in_bDuration, std::uint8_t in_bEra,
                         std::int32_t in_lYearFirst, std::int32_t in_lFillMode) {
    m_bDuration = in_bDuration;
    m_bEra = in_bEra;
    m_lFillMode = in_lFillMode;
    if (!ParseFields(in_Text, in_lYearFirst)) {
        return false;
    }
    return Validate();
}

bool KruDate::ParseFields(std::string_view in_Text, std::int32_t in_lYearFirst) {
    Clear();
    const std::size_t lSlash1 = in_Text.find('/');
    if (lSlash1 == std::string_view::npos) {
        return false;
    }
    const std::size_t lSlash2 = in_Text.find('/', lSlash1 + 1);
    if (lSlash2 == std::string_view::npos) {
        return false;
    }
    const std::string_view first = in_Text.substr(0, lSlash1);
    const std::string_view middle = in_Text.substr(lSlash1 + 1, lSlash2 - lSlash1 - 1);
    const std::string_view last = in_Text.substr(lSlash2 + 1);  // further slashes stay here

    const std::string_view yearText = in_lYearFirst != 0 ? first : last;
    if (m_bDuration == 0 && m_bEra == 0 && !IsFourDigits(yearText)) {
        return false;
    }
    m_lYear = ReadUnsigned(yearText);
    if (in_lYearFirst != 0) {
        m_wMonth = static_cast<std::uint16_t>(ReadUnsigned(middle));
        m_wDay = static_cast<std::uint16_t>(ReadUnsigned(last));
    } else {
        m_wMonth = static_cast<std::uint16_t>(ReadUnsigned(first));
        m_wDay = static_cast<std::uint16_t>(ReadUnsigned(middle));
    }
    return true;
}

bool KruDate::Set(std::uint16_t in_wMonth, std::uint16_t in_wDay, std::uint32_t in_lYear,
                  std::uint8_t in_bDuration, std::uint8_t in_bEra, std::int32_t in_lFillMode) {
    m_wMonth = in_wMonth;
    m_wDay = in_wDay;
    m_lYear = in_lYear;
    m_bDuration = in_bDuration;
    m_bEra = in_bEra;
    m_lFillMode = in_lFillMode;
    return Validate();
}

void KruDate::SetToday() {
    m_bDuration = 0;
    LoadToday();
}

void KruDate::LoadToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_lYear = static_cast<std::uint32_t>(local.tm_year + 1900);
    m_wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    m_wDay = static_cast<std::uint16_t>(local.tm_mday);
}

void KruDate::Clear() {
    m_lYear = 0;
    m_wMonth = 0;
    m_wDay = 0;
}

void KruDate::Assign(const KruDate& in_Other) {
    m_lYear = in_Other.m_lYear;
    m_wMonth = in_Other.m_wMonth;
    m_wDay = in_Other.m_wDay;
    m_bEra = in_Other.m_bEra;
    m_bDuration = in_Other.m_bDuration;
}

bool KruDate::IsEmpty() const {
    return m_lYear == 0 && m_wMonth == 0 && m_wDay == 0;
}

bool KruDate::Validate() {
    if (CheckFields()) {
        return true;
    }
    Clear();
    return false;
}

bool KruDate::CheckFields() {
    if (m_bDuration == 0 && m_wMonth == 0) {
        if (m_lFillMode == KruDateFill::kRefuse) {
            return false;
        }
        if (m_lFillMode == KruDateFill::kLast) {
            m_wMonth = 12;
        } else if (m_lFillMode == KruDateFill::kFirst) {
            m_wMonth = 1;
        }
    }
    if (m_wMonth > 12) {
        return false;
    }
    if (m_bDuration != 0) {
        return m_wDay <= 31;
    }
    if (m_wDay == 0) {
        if (m_lFillMode == KruDateFill::kRefuse) {
            return false;
        }
        if (m_lFillMode == KruDateFill::kLast) {
            m_wDay = DaysInMonth(m_wMonth, m_lYear);
        } else if (m_lFillMode == KruDateFill::kFirst) {
            m_wDay = 1;
        }
    }
    return m_wDay <= DaysInMonth(m_wMonth, m_lYear);
}

std::uint16_t KruDate::DaysInMonth(std::uint16_t in_wMonth, std::uint32_t in_lYear) {
    if (in_wMonth > 12) {
        return 0;
    }
    if (in_wMonth == 2) {
        return IsLeapYear(in_lYear) ? 29 : 28;
    }
    return kMonthLengths[in_wMonth];
}

int KruDate::Compare(const KruDate& in_Other) const {
    const bool bThisBefore = m_bEra != 0;
    const bool bOtherBefore = in_Other.m_bEra != 0;
    if (bThisBefore != bOtherBefore) {
        return bThisBefore ? -1 : 1;
    }
    int lOrder = CompareValues(m_lYear, in_Other.m_lYear);
    if (bThisBefore) {
        lOrder = -lOrder;  // before the common era the greater year is the earlier
    }
    if (lOrder == 0) {
        lOrder = CompareValues(m_wMonth, in_Other.m_wMonth);
    }
    if (lOrder == 0) {
        lOrder = CompareValues(m_wDay, in_Other.m_wDay);
    }
    return lOrder;
}

void KruDate::AddDuration(const KruDate& in_Duration) {
    if (m_bEra != 0 || in_Duration.m_bEra != 0) {
        return;
    }
    m_lYear += in_Duration.m_lYear;
    m_wMonth = static_cast<std::uint16_t>(m_wMonth + in_Duration.m_wMonth);
    m_wDay = static_cast<std::uint16_t>(m_wDay + in_Duration.m_wDay);
    while (m_wMonth > 12) {
        m_wMonth = static_cast<std::uint16_t>(m_wMonth - 12);
        ++m_lYear;
    }
    for (std::uint16_t wLength = DaysInMonth(m_wMonth, m_lYear); m_wDay > wLength;
         wLength = DaysInMonth(m_wMonth, m_lYear)) {
        m_wDay = static_cast<std::uint16_t>(m_wDay - wLength);
        if (++m_wMonth > 12) {
            m_wMonth = 1;
            ++m_lYear;
        }
    }
}

KruDate& KruDate::Plus(KruDate& io_Out, const KruDate& in_Duration) const {
    io_Out.Assign(*this);
    io_Out.AddDuration(in_Duration);
    return io_Out;
}

void KruDate::SubtractDate(const KruDate& in_Other) {
    if (m_bEra != 0 || in_Other.m_bEra != 0 || IsBefore(in_Other)) {
        return;
    }
    std::int64_t lYears = static_cast<std::int64_t>(m_lYear) - in_Other.m_lYear;
    std::int64_t lMonths = static_cast<std::int64_t>(m_wMonth) - in_Other.m_wMonth;
    std::int64_t lDays = static_cast<std::int64_t>(m_wDay) - in_Other.m_wDay;
    // Borrow whole months, each as long as the month that precedes this date's month, then
    // the one before, and so on: the inverse of the carry in AddDuration.
    std::uint16_t wBorrowMonth = m_wMonth;
    std::uint32_t lBorrowYear = m_lYear;
    while (lDays < 0) {
        if (wBorrowMonth <= 1) {
            wBorrowMonth = 12;
            --lBorrowYear;
        } else {
            --wBorrowMonth;
        }
        lDays += DaysInMonth(wBorrowMonth, lBorrowYear);
        --lMonths;
    }
    while (lMonths < 0) {
        lMonths += 12;
        --lYears;
    }
    m_lYear = static_cast<std::uint32_t>(lYears);
    m_wMonth = static_cast<std::uint16_t>(lMonths);
    m_wDay = static_cast<std::uint16_t>(lDays);
    m_bDuration = 1;
}

KruDate& KruDate::Minus(KruDate& io_Out, const KruDate& in_Other) const {
    io_Out.Assign(*this);
    io_Out.SubtractDate(in_Other);
    return io_Out;
}

bool KruDate::FormatText(wstring& io_Out, std::uint8_t in_Style) const {
    std::string text;
    FormatTextA(text, in_Style);
    WidenText(io_Out, text);
    return true;
}

void KruDate::FormatTextA(std::string& io_Out, std::uint8_t in_Style) const {
    io_Out.clear();
    const auto wYear = static_cast<std::uint16_t>(m_lYear);
    if (in_Style == 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%02hu/%02hu/%04hu", m_wMonth, m_wDay, wYear);
        io_Out = buffer;
        return;
    }
    if (m_bDuration != 0) {
        AppendDurationPart(io_Out, m_lYear, KruDateText::kYears);
        AppendDurationPart(io_Out, m_wMonth, KruDateText::kMonths);
        AppendDurationPart(io_Out, m_wDay, KruDateText::kDays);
        return;
    }
    if (m_wMonth != 0 && m_wDay != 0 && m_lYear != 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %hu, %4hu", m_wDay, wYear);
        io_Out = m_MonthNames[m_wMonth] + buffer;
    }
}
