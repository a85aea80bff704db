/*
 * Checks the char, string and view helpers against the byte forms and against literal byte
 * sequences.
 */
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace {

// The char and string forms store and read exactly the bytes of the byte forms, with bytes
// of 0x80 and above read as unsigned (a char is signed on this host).
TEST(ByteOrderTest, CharAndStringFormsMatchTheByteForms) {
    struct Case {
        std::size_t m_lWidth;
        // The values mix bytes of 0x80 and above, which a signed char would sign-extend, with 0x7F
        // in four bytes, which must be padded with zeros.
        std::uint64_t m_lValue;
    } cases[] = {{2, 0x80FF}, {4, 0xFEDCBA98}, {4, 0x7F}, {8, 0x8000000000000001}};
    for (const Case& c : cases) {
        std::uint8_t bytes[8] = {};
        char chars[8] = {};
        StoreLe(bytes, c.m_lWidth, c.m_lValue);
        StoreLe(chars, c.m_lWidth, c.m_lValue);
        // Comparing the stored bytes as well as the value read back catches a store and a load
        // that are wrong in the same way.
        EXPECT_EQ(std::string(chars, c.m_lWidth), CharsOf(bytes, c.m_lWidth)) << c.m_lValue;
        EXPECT_EQ(LoadLe(chars, c.m_lWidth), c.m_lValue);
        StoreBe(bytes, c.m_lWidth, c.m_lValue);
        StoreBe(chars, c.m_lWidth, c.m_lValue);
        EXPECT_EQ(std::string(chars, c.m_lWidth), CharsOf(bytes, c.m_lWidth)) << c.m_lValue;
        EXPECT_EQ(LoadBe(chars, c.m_lWidth), c.m_lValue);
    }
    // Reading from offset 2 takes 80 FF 00 00, which is 0x0000FF80 in little-endian order.
    const char stored[] = "\xF5\x01\x80\xFF\x00\x00\x00\x02";
    EXPECT_EQ(LoadLe16(stored), 0x01F5);
    EXPECT_EQ(LoadBe16(stored), 0xF501);
    EXPECT_EQ(LoadLe32(stored + 2), 0x0000FF80u);
    EXPECT_EQ(LoadBe32(stored + 4), 2u);
    EXPECT_EQ(LoadLe64(stored), 0x02000000FF8001F5u);
}

TEST(ByteOrderTest, PutFormsAppendTheValueBytes) {
    // The values are chosen so that correct appends leave the bytes 01 to 14 (hex) counting
    // upwards after the x, which must survive.
    std::string text = "x";
    PutLe16(&text, 0x0201);
    PutLe32(&text, 0x06050403);
    PutBe16(&text, 0x0708);
    PutBe32(&text, 0x090A0B0C);
    PutLe64(&text, 0x14131211100F0E0D);
    EXPECT_EQ(text, std::string("x\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"
                                "\x0D\x0E\x0F\x10\x11\x12\x13\x14"));
    // The explicit length keeps the text whole, as construction from the bare literal would stop
    // at the zero byte.
    const std::string bytes("\xFF\x00\x7F\x80", 4);
    const std::span<const std::uint8_t> view = BytesOf(std::string_view(bytes));
    ASSERT_EQ(view.size(), 4u);
    EXPECT_EQ(view[0], 0xFF);
    EXPECT_EQ(view[3], 0x80);
    EXPECT_EQ(LoadLe32(view, 0), 0x807F00FFu);
}

}  // namespace
}  // namespace plat
