#include "platform/html/Charset.h"

#include <gtest/gtest.h>

namespace {

using plat::html::DecodeToUtf8;

TEST(CharsetTest, DecodesAsABrowserDecodes) {
    struct Case {
        const char* m_pCharset;
        std::string m_Bytes;
        std::string m_Utf8;
    };
    const Case cases[] = {
        {"WINDOWS-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        // In ISO-2022-JP the two bytes "\">" after ESC $ B are one kanji: the quote and the
        // end of the tag are gone, as a browser reads them.
        {"ISO-2022-JP", "<a title=\"\x1B$B\">\x1B(B\">x", "<a title=\"\xE2\x8A\x82\">x"},
        {"UTF-16LE", std::string("<\0p\0>\0", 6), "<p>"},
        // Bytes that are no character become U+FFFD, one each, and decoding goes on.
        {"UTF-8",
         "a\xFF\xFE"
         "b",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},
        {"UTF-8", "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pCharset);
        const plat::Result<std::string> decoded = DecodeToUtf8(test.m_Bytes, test.m_pCharset);
        ASSERT_TRUE(decoded) << decoded.Message();
        EXPECT_EQ(*decoded, test.m_Utf8);
    }
}

TEST(CharsetTest, AnUnknownCharsetIsUnsupportedByName) {
    const plat::Result<std::string> decoded = DecodeToUtf8("x", "X-NO-SUCH-SET");
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.Code(), plat::ErrorCode::Unsupported);
    EXPECT_NE(decoded.Message().find("X-NO-SUCH-SET"), std::string::npos);
}

}  // namespace
