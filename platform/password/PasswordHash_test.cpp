// Password hashing: the salt against an independent BLAKE2b value, the hash's dependence on
// each of its inputs, its limits, and base64 against the standard's vectors.
#include "platform/password/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace pw = plat::password;

std::vector<std::uint8_t> Bytes(const std::string& in_Text) {
    return {in_Text.begin(), in_Text.end()};
}

class PasswordHashTest : public ::testing::Test {
protected:
    void SetUp() override { pw::SetCost(pw::Cost::kMinimum); }
    void TearDown() override { pw::SetCost(pw::Cost::kInteractive); }

    static std::string Hash(const std::string& in_Password, const std::string& in_SaltText,
                            std::size_t in_lLength = 16) {
        auto result =
            pw::HashPassword(Bytes(in_Password), pw::DeriveSalt(Bytes(in_SaltText)), in_lLength);
        EXPECT_TRUE(result.IsOk()) << result.GetStatus().Message();
        return result.IsOk() ? pw::EncodeBase64(result.Value()) : std::string();
    }
};

TEST_F(PasswordHashTest, TheSaltIsAnUnkeyedBlake2bOfSixteenBytes) {
    // hashlib.blake2b(b"abc", digest_size=16).hexdigest() of Python's standard library.
    const std::array<std::uint8_t, 16> expected = {0xcf, 0x4a, 0xb7, 0x91, 0xc6, 0x2b, 0x8d, 0x2b,
                                                   0x21, 0x09, 0xc9, 0x02, 0x75, 0x28, 0x78, 0x16};
    EXPECT_EQ(expected, pw::DeriveSalt(Bytes("abc")));
    EXPECT_NE(pw::DeriveSalt(Bytes("abd")), pw::DeriveSalt(Bytes("abc")));
}

TEST_F(PasswordHashTest, TheHashDependsOnPasswordSaltLengthAndCost) {
    const std::string base = Hash("secret", "1:reader");
    EXPECT_EQ(22u, base.size());  // 16 bytes in base64 without padding
    EXPECT_EQ(base, Hash("secret", "1:reader"));
    EXPECT_NE(base, Hash("secreT", "1:reader"));
    EXPECT_NE(base, Hash("secret", "2:reader"));
    EXPECT_NE(base, Hash("", "1:reader"));
    EXPECT_NE(base.substr(0, 11), Hash("secret", "1:reader", 32).substr(0, 11));
    // A password with a zero byte is hashed whole, not cut at the zero.
    EXPECT_NE(Hash(std::string("se\0cret", 7), "1:reader"), Hash("se", "1:reader"));
    // Another cost gives another value: a program keeps one.
    pw::SetCost(pw::Cost::kInteractive);
    EXPECT_EQ(pw::Cost::kInteractive, pw::GetCost());
    EXPECT_NE(base, Hash("secret", "1:reader"));
}

TEST_F(PasswordHashTest, AHashLengthOutsideTheRangeFails) {
    auto result = pw::HashPassword(Bytes("secret"), pw::DeriveSalt(Bytes("x")), 8);
    ASSERT_FALSE(result.IsOk());
    EXPECT_EQ(plat::ErrorCode::TooLong, result.GetStatus().Code());
}

TEST_F(PasswordHashTest, Base64AndTheComparison) {
    // The test vectors of RFC 4648, section 10, without their padding.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(encoded, pw::EncodeBase64(Bytes(plain))) << plain;
    }
    EXPECT_EQ("+/8", pw::EncodeBase64(std::vector<std::uint8_t>{0xfb, 0xff}));

    EXPECT_TRUE(pw::EqualInConstantTime("", ""));
    EXPECT_TRUE(pw::EqualInConstantTime("abc", "abc"));
    EXPECT_FALSE(pw::EqualInConstantTime("abc", "abd"));
    EXPECT_FALSE(pw::EqualInConstantTime("abc", "ab"));
}

}  // namespace
