/*
 * Splits the text of an http or https address into scheme, host, port, credentials and object with
 * libcurl's URL parser, and percent-escapes text for use in addresses. ParseAddress escapes unsafe
 * bytes first, lets libcurl parse the result, then reads the parts back one by one, refusing other
 * schemes, an empty host and a port outside 1 to 65535. The object it stores is path and query
 * without the leading slash, the slash that ForDisplay and ObjectPath put back.
 */
#include "platform/http/Address.h"

#include <curl/curl.h>

#include <memory>

namespace plat::http {

namespace {

struct UrlDeleter {
    void operator()(CURLU* in_pUrl) const { curl_url_cleanup(in_pUrl); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes a byte as "%" and two upper-case hex digits, high half first: 0xE9 gives "%E9". The byte
// is unsigned so that both halves index the digits from 0 to 15.
void AppendEscaped(std::string& io_Out, unsigned char in_Byte) {
    io_Out += '%';
    io_Out += kHexDigits[in_Byte >> 4];
    io_Out += kHexDigits[in_Byte & 0x0F];
}

bool IsUnreserved(unsigned char in_Byte) {
    return (in_Byte >= 'A' && in_Byte <= 'Z') || (in_Byte >= 'a' && in_Byte <= 'z') ||
           (in_Byte >= '0' && in_Byte <= '9') || in_Byte == '-' || in_Byte == '.' ||
           in_Byte == '_' || in_Byte == '~';
}

// "%" is not in this set, so escapes already in a text stay as they are, and neither are
// separators such as "/", "?" and "&", which keep their meaning.
bool IsUnsafe(unsigned char in_Byte) {
    if (in_Byte <= 0x20 || in_Byte >= 0x7F) {
        return true;
    }
    switch (in_Byte) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return true;
        default:
            return false;
    }
}

// One part of a parsed address; empty when the address has none.
std::string Part(CURLU* in_pUrl, CURLUPart in_Part, unsigned in_lFlags) {
    char* pValue = nullptr;
    if (curl_url_get(in_pUrl, in_Part, &pValue, in_lFlags) != CURLUE_OK || pValue == nullptr) {
        return {};
    }
    std::string value(pValue);
    // The string belongs to libcurl and goes back through curl_free once it is copied.
    curl_free(pValue);
    return value;
}

bool EqualsNoCase(std::string_view in_A, std::string_view in_B) {
    if (in_A.size() != in_B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in_A.size(); ++i) {
        char a = in_A[i], b = in_B[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The port is written even when it is the scheme's default, so an https address gives the same
// origin with ":443" or without it.
std::string Address::Origin() const {
    return m_Scheme + "://" + m_Host + ":" + std::to_string(m_wPort);
}

// The query is cut off, and the user and password are not part of the result. Without a "?", find
// gives npos and the whole object is kept.
std::string Address::ForDisplay() const {
    std::string path = m_Object.substr(0, m_Object.find('?'));
    return Origin() + "/" + path;
}

// Escapes separators and "%" too, so a value stays one piece inside a query: "a&b=1" becomes
// "a%26b%3D1".
std::string EscapeValue(std::string_view in_Value) {
    std::string out;
    out.reserve(in_Value.size());
    for (char c : in_Value) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            out += c;
        } else {
            AppendEscaped(out, byte);
        }
    }
    return out;
}

std::string EscapeUnsafeBytes(std::string_view in_Text) {
    std::string out;
    out.reserve(in_Text.size());
    for (char c : in_Text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnsafe(byte)) {
            AppendEscaped(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

// However many slashes lead the object, the result has one: "//a b" becomes "/a%20b", and an empty
// object gives "/".
std::string ObjectPath(std::string_view in_Object) {
    while (!in_Object.empty() && in_Object.front() == '/') {
        in_Object.remove_prefix(1);
    }
    return "/" + EscapeUnsafeBytes(in_Object);
}

Result<Address> ParseAddress(std::string_view in_Text) {
    std::string text = EscapeUnsafeBytes(in_Text);
    if (text.find("://") == std::string::npos) {
        text = "http://" + text;
    }
    UrlHandle pUrl(curl_url());
    if (!pUrl) {
        return Status::Failure(ErrorCode::Io, "no memory to read a web address");
    }
    // The scheme is checked below, so that an ftp address is refused with its own reason.
    const CURLUcode lParsed =
        curl_url_set(pUrl.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (lParsed != CURLUE_OK) {
        // The text may hold credentials: the message names only the reason.
        return Status::Failure(ErrorCode::InvalidName,
                               std::string("not a web address: ") + curl_url_strerror(lParsed));
    }
    Address address;
    address.m_Scheme = Part(pUrl.get(), CURLUPART_SCHEME, 0);
    if (!EqualsNoCase(address.m_Scheme, "http") && !EqualsNoCase(address.m_Scheme, "https")) {
        return Status::Failure(
            ErrorCode::Unsupported,
            "only http and https addresses are served, not " + address.m_Scheme + ":");
    }
    address.m_Host = Part(pUrl.get(), CURLUPART_HOST, 0);
    if (address.m_Host.empty()) {
        return Status::Failure(ErrorCode::InvalidName, "a web address without a server name");
    }
    // With this flag libcurl fills in the scheme's port when the text names none: 80 for http, 443
    // for https.
    const std::string port = Part(pUrl.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    const long lPort = port.empty() ? 0 : std::stol(port);
    if (lPort <= 0 || lPort > 65535) {
        return Status::Failure(ErrorCode::InvalidName,
                               "a web address with a bad port: " + address.m_Host);
    }
    address.m_wPort = static_cast<std::uint16_t>(lPort);
    // Decoding also undoes the escaping done before the parse, so a "^" typed in a password comes
    // back as "^".
    address.m_User = Part(pUrl.get(), CURLUPART_USER, CURLU_URLDECODE);
    address.m_Password = Part(pUrl.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
    std::string path = Part(pUrl.get(), CURLUPART_PATH, 0);
    const std::string query = Part(pUrl.get(), CURLUPART_QUERY, 0);
    if (!path.empty() && path.front() == '/') {
        path.erase(0, 1);
    }
    // Path and query stay escaped, joined again by "?": path "a/b" and query "x=1" give "a/b?x=1".
    address.m_Object = query.empty() ? path : path + "?" + query;
    return address;
}

}  // namespace plat::http
