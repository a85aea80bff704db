#include "html/KrdFreezeStyle.h"

#include <algorithm>

#include "html/KrdFreezeAscii.h"

namespace {

// The address of the "url(" at in_lAt of a style: where it starts and ends (the end is its
// closing quote or the last character before the blank or ")" that ends it), where what
// follows the address starts, and where the whole "url(...)" ends. False when it never ends.
// Every search goes forward from in_lAt and stops at the first ")" after the address.
struct StyleUrl {
    std::size_t m_lStart = 0;
    std::size_t m_lEnd = 0;
    std::size_t m_lRest = 0;
    std::size_t m_lAfter = 0;
};

bool FindStyleUrl(std::string_view in_Css, std::size_t in_lAt, StyleUrl& io_Url) {
    std::size_t i = in_lAt + 4;
    while (i < in_Css.size() && IsFreezeBlank(in_Css[i])) {
        ++i;
    }
    if (i < in_Css.size() && (in_Css[i] == '"' || in_Css[i] == '\'')) {
        const std::size_t lClose = in_Css.find(in_Css[i], i + 1);
        if (lClose == std::string_view::npos) {
            return false;
        }
        io_Url.m_lStart = i + 1;
        io_Url.m_lEnd = lClose;
        i = lClose + 1;
    } else {
        const std::size_t lEnd = in_Css.find_first_of(") \t\n\f\r", i);
        if (lEnd == std::string_view::npos) {
            return false;
        }
        io_Url.m_lStart = i;
        io_Url.m_lEnd = lEnd;
        i = lEnd;
    }
    io_Url.m_lRest = i;
    const std::size_t lClose = in_Css.find(')', i);
    if (lClose == std::string_view::npos) {
        return false;
    }
    io_Url.m_lAfter = lClose + 1;
    return true;
}

// True when in_Css holds in_pLower at in_lAt, without regard to ASCII case.
bool HoldsAt(std::string_view in_Css, std::size_t in_lAt, std::string_view in_Lower) {
    if (in_Css.size() - in_lAt < in_Lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in_Lower.size(); ++i) {
        if (FreezeLowerChar(in_Css[in_lAt + i]) != in_Lower[i]) {
            return false;
        }
    }
    return true;
}

// Where the "@import" rule at in_lAt ends: past its ";" (outside quotes), or at the end.
std::size_t ImportRuleEnd(std::string_view in_Css, std::size_t in_lAt) {
    char quote = 0;
    for (std::size_t i = in_lAt; i < in_Css.size(); ++i) {
        const char c = in_Css[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            return i + 1;
        } else if (c == '}' || c == '{') {
            return i;  // a broken rule ends with its block
        }
    }
    return in_Css.size();
}

// True when an address reads the same in "url(...)" without quotes: letters, digits and
// ".", "_", "-", "/", ":" only.
bool NeedsNoQuotes(std::string_view in_Address) {
    return std::all_of(in_Address.begin(), in_Address.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '/' || c == ':';
    });
}

}  // namespace

bool RewriteFrozenStyle(std::string_view in_Css,
                        const std::function<std::string(std::string_view)>& in_Localise,
                        const KrdStyleContinue& in_Continue, std::string& io_Out) {
    io_Out.clear();
    io_Out.reserve(in_Css.size());
    std::size_t lCopied = 0;
    std::size_t lNextAsk = kStyleContinueEvery;
    std::size_t i = 0;
    while (i < in_Css.size()) {
        if (i >= lNextAsk) {
            if (in_Continue && !in_Continue(i, in_Css.size())) {
                return false;
            }
            lNextAsk = i + kStyleContinueEvery;
        }
        const char c = in_Css[i];
        if (c == '@' && HoldsAt(in_Css, i, "@import")) {
            io_Out.append(in_Css.substr(lCopied, i - lCopied));
            lCopied = i = ImportRuleEnd(in_Css, i);
            continue;
        }
        if ((c != 'u' && c != 'U') || !HoldsAt(in_Css, i, "url(")) {
            ++i;
            continue;
        }
        StyleUrl url;
        if (!FindStyleUrl(in_Css, i, url)) {
            break;  // an address that never ends: the check refuses the style
        }
        io_Out.append(in_Css.substr(lCopied, i - lCopied));
        const std::string local =
            in_Localise(in_Css.substr(url.m_lStart, url.m_lEnd - url.m_lStart));
        if (local.empty()) {
            io_Out += "none";
        } else if (NeedsNoQuotes(local)) {
            // A plain name is written as it is: the style grows by no more than the name.
            io_Out += "url(";
            io_Out += local;
            io_Out += ")";
        } else {
            io_Out += "url(\"";
            io_Out += local;
            io_Out += "\")";
        }
        lCopied = i = url.m_lAfter;
    }
    io_Out.append(in_Css.substr(lCopied));
    return true;
}

namespace {

// CanFrozenStyleRunScript of a lower-case style.
bool LowerStyleCanRunScript(std::string_view in_Lower) {
    for (const char* pScript :
         {"\\", "expression", "javascript:", "vbscript:", "behavior", "binding"}) {
        if (in_Lower.find(pScript) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CanFrozenStyleRunScript(std::string_view in_Css) {
    return LowerStyleCanRunScript(FreezeLowerText(in_Css));
}

bool IsSafeFrozenStyle(std::string_view in_Css,
                       const std::function<bool(std::string_view)>& in_IsSavedFile) {
    const std::string css = FreezeLowerText(in_Css);
    if (LowerStyleCanRunScript(css)) {
        return false;
    }
    for (const char* pForbidden : {"@import", "image-set", "src(", "</", "<!--", "-->"}) {
        if (css.find(pForbidden) != std::string::npos) {
            return false;
        }
    }
    // Each address is read once: the next "url(" is looked for after the ")" that ends this
    // one, and only blanks may stand between the address and that ")".
    for (std::size_t lAt = css.find("url("); lAt != std::string::npos;) {
        StyleUrl url;
        if (!FindStyleUrl(css, lAt, url) ||
            !std::all_of(css.begin() + static_cast<std::ptrdiff_t>(url.m_lRest),
                         css.begin() + static_cast<std::ptrdiff_t>(url.m_lAfter - 1),
                         IsFreezeBlank) ||
            !in_IsSavedFile(in_Css.substr(url.m_lStart, url.m_lEnd - url.m_lStart))) {
            return false;
        }
        lAt = css.find("url(", url.m_lAfter);
    }
    return true;
}
