#include "platform/http/Address.h"

#include <gtest/gtest.h>

namespace plat::http {
namespace {

struct AddressCase {
    const char* m_pText;
    const char* m_pScheme;
    const char* m_pHost;
    std::uint16_t m_wPort;
    const char* m_pObject;
};

TEST(AddressTest, ReadsTheFormsCallersType) {
    const AddressCase cases[] = {
        {"books.example", "http", "books.example", 80, ""},
        {"books.example:8080", "http", "books.example", 8080, ""},
        {"books.example:8080/dir/file.qxb?id=7", "http", "books.example", 8080,
         "dir/file.qxb?id=7"},
        {"https://Books.Example/a/b", "https", "Books.Example", 443, "a/b"},
        {"HTTP://books.example:81", "http", "books.example", 81, ""},
        {"http://[::1]:9000/x", "http", "[::1]", 9000, "x"},
        {"http://books.example/my book.qxb", "http", "books.example", 80, "my%20book.qxb"},
        {"http://books.example/a%20b", "http", "books.example", 80, "a%20b"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.m_pText);
        Result<Address> address = ParseAddress(c.m_pText);
        ASSERT_TRUE(address) << address.Message();
        EXPECT_EQ(address->m_Scheme, c.m_pScheme);
        EXPECT_EQ(address->m_Host, c.m_pHost);
        EXPECT_EQ(address->m_wPort, c.m_wPort);
        EXPECT_EQ(address->m_Object, c.m_pObject);
    }
}

TEST(AddressTest, RefusesWhatIsNoWebAddress) {
    const std::pair<const char*, ErrorCode> cases[] = {
        {"ftp://books.example/file", ErrorCode::Unsupported},
        {"file:///etc/passwd", ErrorCode::Unsupported},
        {"http://", ErrorCode::InvalidName},
        {"http://books.example:99999/", ErrorCode::InvalidName},
        {"", ErrorCode::InvalidName},
    };
    for (const auto& [pText, code] : cases) {
        SCOPED_TRACE(pText);
        Result<Address> address = ParseAddress(pText);
        ASSERT_FALSE(address);
        EXPECT_EQ(address.Code(), code);
    }
}

TEST(AddressTest, CredentialsAndQueryStayOutOfTheDisplayForm) {
    Result<Address> address =
        ParseAddress("http://reader:s%40cret@books.example:8080/get?key=topsecret");
    ASSERT_TRUE(address) << address.Message();
    EXPECT_EQ(address->m_User, "reader");
    EXPECT_EQ(address->m_Password, "s@cret");
    EXPECT_EQ(address->Origin(), "http://books.example:8080");
    EXPECT_EQ(address->ForDisplay(), "http://books.example:8080/get");

    Result<Address> bad = ParseAddress("gopher://reader:s3cret@books.example/");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.Message().find("s3cret"), std::string::npos) << bad.Message();
}

TEST(AddressTest, EscapesValuesAndUnsafeBytes) {
    EXPECT_EQ(EscapeValue("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(EscapeValue("a b&c=d/e?f#g+h%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25");
    EXPECT_EQ(EscapeValue("caf\xE9"), "caf%E9");
    EXPECT_EQ(EscapeValue(std::string("a\0b", 3)), "a%00b");

    EXPECT_EQ(EscapeUnsafeBytes("/dir/a b?x=1&y=%41"), "/dir/a%20b?x=1&y=%41");
    EXPECT_EQ(EscapeUnsafeBytes("a\"<>\\^`{|}\x7F\x01"), "a%22%3C%3E%5C%5E%60%7B%7C%7D%7F%01");

    EXPECT_EQ(ObjectPath(""), "/");
    EXPECT_EQ(ObjectPath("dir/x y.htm"), "/dir/x%20y.htm");
    EXPECT_EQ(ObjectPath("/dir/x"), "/dir/x");
}

}  // namespace
}  // namespace plat::http
