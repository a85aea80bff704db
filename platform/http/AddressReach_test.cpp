#include "platform/http/AddressReach.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace plat::http {
namespace {

// Addresses as the network layer hands them over, written as numbers: which a page of the web
// may reach.
TEST(AddressReachTest, OnlyPublicAddressesArePublic) {
    struct Case {
        const char* m_pAddress;
        bool m_bPublic;
    };
    const Case cases[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"172.32.0.1", true},  // just past 172.16/12
        {"172.15.255.255", true},
        {"192.169.0.1", true},
        {"2606:2800:220:1::1", true},
        {"::ffff:8.8.8.8", true},
        {"127.0.0.1", false},
        {"127.255.0.9", false},
        {"0.0.0.0", false},
        {"0.1.2.3", false},
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.1", false},
        {"169.254.169.254", false},
        {"::1", false},
        {"::", false},
        {"fc00::1", false},
        {"fdff:ffff::1", false},
        {"fe80::1", false},
        {"febf::1", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"::ffff:0.0.0.0", false},
        {"::127.0.0.1", false},
        {"localhost", false},  // a name is never judged: only an address
        {"", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pAddress);
        EXPECT_EQ(IsPublicAddress(std::string_view(test.m_pAddress)), test.m_bPublic);
    }

    // The same judged from a socket address.
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    ASSERT_EQ(inet_pton(AF_INET, "192.168.0.7", &v4.sin_addr), 1);
    EXPECT_FALSE(IsPublicAddress(reinterpret_cast<const sockaddr*>(&v4)));
    ASSERT_EQ(inet_pton(AF_INET, "1.1.1.1", &v4.sin_addr), 1);
    EXPECT_TRUE(IsPublicAddress(reinterpret_cast<const sockaddr*>(&v4)));
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    ASSERT_EQ(inet_pton(AF_INET6, "::ffff:127.0.0.1", &v6.sin6_addr), 1);
    EXPECT_FALSE(IsPublicAddress(reinterpret_cast<const sockaddr*>(&v6)));
    ASSERT_EQ(inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr), 1);
    EXPECT_TRUE(IsPublicAddress(reinterpret_cast<const sockaddr*>(&v6)));
    EXPECT_FALSE(IsPublicAddress(static_cast<const sockaddr*>(nullptr)));
}

TEST(AddressReachTest, BrowsersRefuseTheirBadPorts) {
    for (const std::uint16_t wPort : {1, 21, 25, 6000, 6666, 6697, 10080}) {
        EXPECT_TRUE(IsBlockedPort(wPort)) << wPort;
    }
    for (const std::uint16_t wPort : {80, 443, 8080, 6670, 10081, 65535}) {
        EXPECT_FALSE(IsBlockedPort(wPort)) << wPort;
    }
}

// The seam of the tests counts one loopback address as public, and only that one.
TEST(AddressReachTest, TestsCanCountOneLoopbackAddressAsPublic) {
    ASSERT_TRUE(CountAsPublicForTests("127.0.0.2"));
    EXPECT_TRUE(IsPublicAddress(std::string_view("127.0.0.2")));
    EXPECT_FALSE(IsPublicAddress(std::string_view("127.0.0.1")));
    EXPECT_TRUE(IsPublicAddress(std::string_view("::ffff:127.0.0.2")));
    EXPECT_FALSE(CountAsPublicForTests("not an address"));
    ASSERT_TRUE(CountAsPublicForTests(""));
    EXPECT_FALSE(IsPublicAddress(std::string_view("127.0.0.2")));
}

}  // namespace
}  // namespace plat::http
