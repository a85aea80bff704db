// The media vocabulary of page generation: the nine-digit id text, the media-type search
// word, the media-flag presets and the article markers.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "pages/KrdArticleMarkers.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdMediaTypeWord.h"
#include "pages/KrdNineDigitID.h"

namespace {

TEST(NineDigitID, PlaceholderUntilFilled) {
    EXPECT_EQ(u"000000012", FormatNineDigitID(12));
}

}  // namespace
