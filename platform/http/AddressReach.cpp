#include "platform/http/AddressReach.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <string>

namespace plat::http {

namespace {

// The IPv4 address (host order) tests count as public; 0 for none.
std::atomic<std::uint32_t> g_lTestPublic{0};

// An IPv4 address in host order: prefix and length of a range.
struct Range {
    std::uint32_t m_lPrefix;
    unsigned m_lBits;
};

bool IsPublicV4(std::uint32_t in_lAddress) {
    const std::uint32_t lTestPublic = g_lTestPublic.load();
    if (lTestPublic != 0 && in_lAddress == lTestPublic) {
        return true;
    }
    static constexpr Range kNotPublic[] = {
        {0x00000000u, 8},   // "this network", 0.0.0.0 among it
        {0x7F000000u, 8},   // loopback
        {0x0A000000u, 8},   // private
        {0xAC100000u, 12},  // private
        {0xC0A80000u, 16},  // private
        {0xA9FE0000u, 16},  // link-local
    };
    return std::none_of(std::begin(kNotPublic), std::end(kNotPublic), [&](const Range& in_Range) {
        return (in_lAddress >> (32 - in_Range.m_lBits)) ==
               (in_Range.m_lPrefix >> (32 - in_Range.m_lBits));
    });
}

bool IsPublicV6(const unsigned char (&in_Bytes)[16]) {
    static constexpr unsigned char kZeros[10] = {};
    const bool bZeroStart = std::memcmp(in_Bytes, kZeros, sizeof kZeros) == 0;
    const bool bMapped = bZeroStart && in_Bytes[10] == 0xFF && in_Bytes[11] == 0xFF;
    const bool bCompatible = bZeroStart && in_Bytes[10] == 0 && in_Bytes[11] == 0;
    if (bMapped || bCompatible) {
        // ::ffff:a.b.c.d and ::a.b.c.d (:: and ::1 among them) reach the IPv4 address.
        const std::uint32_t lV4 = (std::uint32_t{in_Bytes[12]} << 24) |
                                  (std::uint32_t{in_Bytes[13]} << 16) |
                                  (std::uint32_t{in_Bytes[14]} << 8) | in_Bytes[15];
        const bool bLoopbackOrNone = bCompatible && lV4 <= 1;  // :: and ::1
        return !bLoopbackOrNone && IsPublicV4(lV4);
    }
    const bool bUniqueLocal = (in_Bytes[0] & 0xFE) == 0xFC;                       // fc00::/7
    const bool bLinkLocal = in_Bytes[0] == 0xFE && (in_Bytes[1] & 0xC0) == 0x80;  // fe80::/10
    return !bUniqueLocal && !bLinkLocal;
}

}  // namespace

bool IsPublicAddress(const sockaddr* in_pAddress) {
    if (in_pAddress == nullptr) {
        return false;
    }
    if (in_pAddress->sa_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, in_pAddress, sizeof v4);
        return IsPublicV4(ntohl(v4.sin_addr.s_addr));
    }
    if (in_pAddress->sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, in_pAddress, sizeof v6);
        unsigned char bytes[16];
        std::memcpy(bytes, &v6.sin6_addr, sizeof bytes);
        return IsPublicV6(bytes);
    }
    return false;
}

bool IsPublicAddress(std::string_view in_Numeric) {
    const std::string text(in_Numeric);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return IsPublicV4(ntohl(v4.s_addr));
    }
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        return IsPublicV6(bytes);
    }
    return false;
}

bool IsBlockedPort(std::uint16_t in_wPort) {
    static constexpr std::uint16_t kBadPorts[] = {
        1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,
        42,   43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,
        111,  113,  115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,  427,
        465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,  554,  556,  563,
        587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 4190,
        5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};
    return std::binary_search(std::begin(kBadPorts), std::end(kBadPorts), in_wPort);
}

Status CountAsPublicForTests(std::string_view in_Numeric) {
    if (in_Numeric.empty()) {
        g_lTestPublic.store(0);
        return {};
    }
    const std::string text(in_Numeric);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) != 1) {
        return Status::Failure(ErrorCode::InvalidName, "not an IPv4 address: " + text);
    }
    g_lTestPublic.store(ntohl(v4.s_addr));
    return {};
}

}  // namespace plat::http
