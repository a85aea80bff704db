#include "platform/xbase/DatePicture.h"

#include <gtest/gtest.h>

namespace plat::xbase {
namespace {

TEST(DatePictureTest, ConvertsByPicture) {
    struct Case {
        const char* m_pText;
        const char* m_pPicture;
        const char* m_pStored;
    };
    const Case cases[] = {
        {"", "CCYYMMDD", "        "},
        {"20240229", "CCYYMMDD", "20240229"},
        {"02/29/2024", "MM/DD/CCYY", "20240229"},
        {"31.12.99", "DD.MM.YY", "19991231"},
        {"1999-07-04", "YYYY-MM-DD", "19990704"},
        {"13/01/99", "MM/DD/YY", "        "},  // month 13
        {"12/00/99", "MM/DD/YY", "        "},  // day 0
        {"12/3", "MM/DD/YY", "        "},      // too short
        {"ab/cd/ef", "MM/DD/YY", "        "},  // not digits
        {"19991231", "", "        "},          // no picture parts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFromPicture(c.m_pText, c.m_pPicture), c.m_pStored)
            << c.m_pText << " " << c.m_pPicture;
    }
}

}  // namespace
}  // namespace plat::xbase
