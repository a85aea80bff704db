/*
 * Turns a reference written in a page into an absolute http or https address, and tells whether an
 * attribute value names a script scheme. For the first task the reference is cleaned, cut at its
 * "#" and, if it has a scheme, split into origin, path and query on its own. Otherwise it borrows
 * what it lacks from the split base. Both ways end in dot segment removal or an already normalised
 * base path, and the parts are then joined into one escaped text. The script test is separate: it
 * decodes character references while it collects the scheme. Nothing is kept between calls.
 */
#include "html/KruWebReference.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "html/KruParseUtils.h"

namespace {

// Folds ASCII letters only, whatever the locale; other bytes come back unchanged.
char Lower(char in_C) {
    return (in_C >= 'A' && in_C <= 'Z') ? static_cast<char>(in_C - 'A' + 'a') : in_C;
}

bool IsAlpha(char in_C) {
    return (in_C >= 'a' && in_C <= 'z') || (in_C >= 'A' && in_C <= 'Z');
}

bool IsDigit(char in_C) {
    return in_C >= '0' && in_C <= '9';
}

// Blanks and C0 controls, which browsers strip around a reference.
bool IsSpaceOrControl(char in_C) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as blanks.
    return static_cast<unsigned char>(in_C) <= 0x20;
}

// The reference as a browser reads it before resolving: trimmed, tabs and line ends removed.
std::string Cleaned(std::string_view in_Reference) {
    while (!in_Reference.empty() && IsSpaceOrControl(in_Reference.front())) {
        in_Reference.remove_prefix(1);
    }
    while (!in_Reference.empty() && IsSpaceOrControl(in_Reference.back())) {
        in_Reference.remove_suffix(1);
    }
    std::string cleaned;
    cleaned.reserve(in_Reference.size());
    // Spaces inside the reference stay and are escaped later by Joined; only tabs and line ends
    // vanish, so a scheme broken over two lines is whole again before SchemeLength sees it.
    for (const char c : in_Reference) {
        if (c != '\t' && c != '\n' && c != '\r') {
            cleaned.push_back(c);
        }
    }
    return cleaned;
}

// The length of the reference's scheme (before its ":"); 0 when it has none.
std::size_t SchemeLength(std::string_view in_Text) {
    if (in_Text.empty() || !IsAlpha(in_Text.front())) {
        return 0;
    }
    for (std::size_t i = 1; i < in_Text.size(); ++i) {
        const char c = in_Text[i];
        if (c == ':') {
            return i;
        }
        // A character that cannot be in a scheme ends the search, so the colon in "a/b:c" does not
        // make "a/b" a scheme.
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return 0;
}

// RFC 3986 5.2.4 on a path that starts with "/": "." and ".." segments go.
std::string RemoveDotSegments(std::string_view in_Path) {
    std::vector<std::string_view> segments;
    bool bTrailingSlash = false;
    // Starts behind the leading "/", so the first segment is not an empty one. Later empty
    // segments are kept: "/a//b" stays "/a//b".
    std::size_t lStart = 1;
    for (;;) {
        const std::size_t lEnd = in_Path.find('/', lStart);
        const bool bLast = lEnd == std::string_view::npos;
        const std::string_view segment =
            in_Path.substr(lStart, bLast ? std::string_view::npos : lEnd - lStart);
        if (segment == "." || segment == "..") {
            // A ".." with nothing left to remove is dropped, so a path cannot climb above its
            // root: "/../a" gives "/a".
            if (segment == ".." && !segments.empty()) {
                segments.pop_back();
            }
            // A dot segment at the end leaves a directory: "/a/b/.." gives "/a/", not "/a".
            bTrailingSlash = bLast;
        } else {
            segments.push_back(segment);
            bTrailingSlash = false;
        }
        if (bLast) {
            break;
        }
        lStart = lEnd + 1;
    }
    std::string path;
    for (const std::string_view segment : segments) {
        path += '/';
        path += segment;
    }
    if (path.empty() || bTrailingSlash) {
        path += '/';
    }
    return path;
}

// An absolute web address taken apart: "scheme://authority" + path + query ("?..." or "").
struct WebAddress {
    std::string m_Origin;  // scheme (lower-case), "://" and the authority
    std::string m_Path;    // starts with "/"
    std::string m_Query;
};

// Gives nothing unless the text is http or https with "://" and a non-empty authority. A backslash
// is refused because browsers read it as "/" and could find another host than this split does.
std::optional<WebAddress> Split(std::string_view in_Text) {
    const std::size_t lScheme = SchemeLength(in_Text);
    if (lScheme == 0 || in_Text.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string scheme;
    for (const char c : in_Text.substr(0, lScheme)) {
        scheme.push_back(Lower(c));
    }
    if ((scheme != "http" && scheme != "https") || in_Text.substr(lScheme, 3) != "://") {
        return std::nullopt;
    }
    std::string_view rest = in_Text.substr(lScheme + 3);
    rest = rest.substr(0, rest.find('#'));
    // A query may follow the authority directly: "h?x=1" gives authority "h", path "/" and query
    // "?x=1".
    const std::size_t lAuthorityEnd = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, lAuthorityEnd);
    if (authority.empty()) {
        return std::nullopt;
    }
    WebAddress address;
    address.m_Origin = scheme + "://" + std::string(authority);
    rest =
        lAuthorityEnd == std::string_view::npos ? std::string_view() : rest.substr(lAuthorityEnd);
    const std::size_t lQuery = rest.find('?');
    const std::string_view path = rest.substr(0, lQuery);
    address.m_Path = RemoveDotSegments(path.empty() ? std::string_view("/") : path);
    if (lQuery != std::string_view::npos) {
        address.m_Query = std::string(rest.substr(lQuery));
    }
    return address;
}

// The address as one text. Blanks and control characters in the path and query are escaped,
// as browsers send them, so the text reads back as the same address.
std::string Joined(const WebAddress& in_Address) {
    std::string joined = in_Address.m_Origin;
    // An existing "%" is copied as it is, so escapes already present are not escaped twice; a
    // space becomes "%20".
    for (const char c : in_Address.m_Path + in_Address.m_Query) {
        if (IsSpaceOrControl(c) || c == '\x7F') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto lByte = static_cast<unsigned char>(c);
            joined += '%';
            joined += kHex[lByte >> 4];
            joined += kHex[lByte & 0x0F];
        } else {
            joined += c;
        }
    }
    return joined;
}

// The value of a character reference at in_Text[in_lAt] == '&'; in_lLength receives its
// length. Only what can spell a scheme matters: numeric references and the names of ":",
// tab and line end.
std::optional<char> CharacterReference(std::string_view in_Text, std::size_t in_lAt,
                                       std::size_t& io_lLength) {
    std::size_t i = in_lAt + 1;
    if (i < in_Text.size() && in_Text[i] == '#') {
        ++i;
        const bool bHex = i < in_Text.size() && (in_Text[i] == 'x' || in_Text[i] == 'X');
        if (bHex) {
            ++i;
        }
        std::uint32_t lValue = 0;
        const std::size_t lDigits = i;
        while (i < in_Text.size()) {
            const char c = Lower(in_Text[i]);
            std::uint32_t lDigit = 0;
            if (IsDigit(c)) {
                lDigit = static_cast<std::uint32_t>(c - '0');
            } else if (bHex && c >= 'a' && c <= 'f') {
                lDigit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else {
                break;
            }
            // The cap keeps long digit runs from wrapping around 32 bits; without it
            // "&#4294967402;" would come out as 106, the letter "j".
            lValue = std::min<std::uint32_t>(lValue * (bHex ? 16 : 10) + lDigit, 0x110000);
            ++i;
        }
        if (i == lDigits) {
            return std::nullopt;
        }
        // The semicolon is optional, so "&#106avascript" yields "j" and reading goes on at
        // "avascript".
        if (i < in_Text.size() && in_Text[i] == ';') {
            ++i;
        }
        io_lLength = i - in_lAt;
        // Characters beyond one byte spell no scheme; they stand as a byte that breaks it.
        return lValue < 0x80 ? static_cast<char>(lValue) : '\x80';
    }
    static constexpr struct {
        std::string_view m_Name;
        char m_Value;
    } kNames[] = {{"colon;", ':'}, {"tab;", '\t'}, {"newline;", '\n'}};
    for (const auto& name : kNames) {
        const std::string_view candidate = in_Text.substr(i, name.m_Name.size());
        if (EqualsIgnoreCase(candidate, name.m_Name)) {
            io_lLength = 1 + name.m_Name.size();
            return name.m_Value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveWebReference(std::string_view in_Base,
                                               std::string_view in_Reference) {
    std::string reference = Cleaned(in_Reference);
    // A reference that is only a fragment becomes empty here and gives no result.
    reference = reference.substr(0, reference.find('#'));
    if (reference.empty() || reference.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    // The base is not looked at for a reference with a scheme, so an unusable base does no harm
    // here.
    if (SchemeLength(reference) > 0) {
        const std::optional<WebAddress> absolute = Split(reference);
        return absolute ? std::optional<std::string>(Joined(*absolute)) : std::nullopt;
    }
    std::optional<WebAddress> base = Split(Cleaned(in_Base));
    if (!base) {
        return std::nullopt;
    }
    // Must come before the test for a single leading "/", which would take the host for part of
    // the path.
    if (reference.starts_with("//")) {
        const std::string scheme = base->m_Origin.substr(0, base->m_Origin.find(':'));
        const std::optional<WebAddress> other = Split(scheme + ":" + reference);
        return other ? std::optional<std::string>(Joined(*other)) : std::nullopt;
    }
    const std::size_t lQuery = reference.find('?');
    const std::string_view path = std::string_view(reference).substr(0, lQuery);
    const std::string query = lQuery == std::string::npos ? "" : reference.substr(lQuery);
    if (path.empty()) {
        base->m_Query = query;  // "?x": the base's own path with a new query
        return Joined(*base);
    }
    std::string merged;
    if (path.front() == '/') {
        merged = path;
    } else {
        // Keeps the base path up to its last "/": "/a/b.htm" with "../c.gif" merges to
        // "/a/../c.gif" and ends as "/c.gif".
        merged = base->m_Path.substr(0, base->m_Path.rfind('/') + 1);
        merged += path;
    }
    base->m_Path = RemoveDotSegments(merged);
    // Replaces the base's query even when the reference has none.
    base->m_Query = query;
    return Joined(*base);
}

bool IsScriptURL(std::string_view in_Value) {
    std::string scheme;
    // Sixteen collected characters are enough, since both names sought are shorter; a longer run
    // without ":" is no script scheme.
    for (std::size_t i = 0; i < in_Value.size() && scheme.size() < 16;) {
        char c = in_Value[i];
        std::size_t lLength = 1;
        if (c == '&') {
            // When nothing is decoded, the length stays 1 and the "&" itself joins the scheme,
            // which then matches neither name.
            if (std::optional<char> decoded = CharacterReference(in_Value, i, lLength)) {
                c = *decoded;
            }
        }
        i += lLength;
        // Tested after decoding, so "java&#9;script:" is recognised too.
        if (IsSpaceOrControl(c)) {
            continue;
        }
        if (c == ':') {
            return scheme == "javascript" || scheme == "vbscript";
        }
        scheme.push_back(Lower(c));
    }
    return false;
}
