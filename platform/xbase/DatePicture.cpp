#include "platform/xbase/DatePicture.h"

namespace plat::xbase {

namespace {

const std::string kBlankDate(8, ' ');

char Upper(char in_c) {
    return (in_c >= 'a' && in_c <= 'z') ? static_cast<char>(in_c - 32) : in_c;
}

}  // namespace

std::string DateFromPicture(std::string_view in_Text, std::string_view in_Picture) {
    std::string sCentury, sYear, sMonth, sDay;
    for (std::size_t i = 0; i < in_Picture.size(); ++i) {
        std::string* pPart = nullptr;
        switch (Upper(in_Picture[i])) {
            case 'C':
                pPart = &sCentury;
                break;
            case 'Y':
                pPart = &sYear;
                break;
            case 'M':
                pPart = &sMonth;
                break;
            case 'D':
                pPart = &sDay;
                break;
            default:
                continue;
        }
        if (i >= in_Text.size() || in_Text[i] < '0' || in_Text[i] > '9') {
            return kBlankDate;
        }
        pPart->push_back(in_Text[i]);
    }
    if (sCentury.empty() && sYear.size() == 2) {
        sCentury = "19";
    }
    if (sCentury.size() + sYear.size() != 4 || sMonth.size() != 2 || sDay.size() != 2) {
        return kBlankDate;
    }
    int lMonth = std::stoi(sMonth);
    int lDay = std::stoi(sDay);
    if (lMonth < 1 || lMonth > 12 || lDay < 1 || lDay > 31) {
        return kBlankDate;
    }
    return sCentury + sYear + sMonth + sDay;
}

}  // namespace plat::xbase
