#include "foundation/WideString.h"

#include <gtest/gtest.h>

TEST(WideString, CopiesAreIndependentValues) {
    wstring original = u"abc";
    wstring copy = original;
    copy[0] = u'x';
    EXPECT_EQ(original, u"abc");
    EXPECT_EQ(copy, u"xbc");
}
