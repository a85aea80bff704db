// The table of navigator traits: a row for every navigator type in type order, none outside,
// and each row naming a data-source type that a factory serves.
#include "Navigator/Source/KrnNavigatorTraits.h"

#include <gtest/gtest.h>

#include <iterator>

#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdDOType.h"

namespace {

TEST(NavigatorTraits, EveryTypeHasItsRowAndNoOtherNumberHasOne) {
    for (int lType = 0; lType <= KrnNavigatorType::kLast; ++lType) {
        SCOPED_TRACE(lType);
        const KrnNavigatorTraits* pRow = KrnNavigatorTraitsOf(lType);
        ASSERT_NE(nullptr, pRow);
        EXPECT_EQ(lType, pRow->m_lType);
        // Every type asks a factory for a source that one serves: 1 to 24, never 6 (nobody's).
        EXPECT_GE(pRow->m_lDSType, KrdDSType::kBookList);
        EXPECT_LE(pRow->m_lDSType, KrdDSType::kNetworkUsers);
        EXPECT_NE(6, pRow->m_lDSType);
    }
    for (int lType : {-1, KrnNavigatorType::kLast + 1, 100}) {
        SCOPED_TRACE(lType);
        EXPECT_EQ(nullptr, KrnNavigatorTraitsOf(lType));
    }
}

// The data-source type of each navigator type, as the navigator's own table gives it.
TEST(NavigatorTraits, EachTypeAsksForItsDataSourceType) {
    const int kExpected[] = {9, 9,  9,  3, 3,  9,  3,  11, 2,  2,  7,  7,  4, 10, 1,  10, 1,  1, 1,
                             1, 12, 12, 5, 14, 15, 18, 10, 17, 17, 18, 20, 9, 9,  23, 21, 22, 24};
    static_assert(std::size(kExpected) == KrnNavigatorType::kLast + 1);
    for (int lType = 0; lType <= KrnNavigatorType::kLast; ++lType) {
        SCOPED_TRACE(lType);
        EXPECT_EQ(kExpected[lType], KrnNavigatorTraitsOf(lType)->m_lDSType);
    }
}

}  // namespace
