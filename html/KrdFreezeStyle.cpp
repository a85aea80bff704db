#include "html/KrdFreezeStyle.h"

#include <algorithm>

#include "html/KrdFreezeAscii.h"

namespace {

// The address of the "url(" at in_lAt of a lower-cased style: where it starts and ends (the
// end is its closing quote or the last character before the blank or ")" that ends it), and
// where the whole "url(...)" ends. False when it never ends.
struct StyleUrl {
    std::size_t m_lStart = 0;
    std::size_t m_lEnd = 0;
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
    const std::size_t lClose = in_Css.find(')', i);
    if (lClose == std::string_view::npos) {
        return false;
    }
    io_Url.m_lAfter = lClose + 1;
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

}  // namespace

std::string RewriteFrozenStyle(std::string_view in_Css,
                               const std::function<std::string(std::string_view)>& in_Localise) {
    const std::string lower = FreezeLowerText(in_Css);
    std::string out;
    out.reserve(in_Css.size());
    std::size_t lCopied = 0;
    std::size_t i = 0;
    while (i < in_Css.size()) {
        const std::size_t lImport = lower.find("@import", i);
        const std::size_t lUrl = lower.find("url(", i);
        if (lImport == std::string::npos && lUrl == std::string::npos) {
            break;
        }
        if (lImport < lUrl) {
            out.append(in_Css.substr(lCopied, lImport - lCopied));
            lCopied = i = ImportRuleEnd(in_Css, lImport);
            continue;
        }
        StyleUrl url;
        if (!FindStyleUrl(in_Css, lUrl, url)) {
            break;  // an address that never ends: the check refuses the style
        }
        out.append(in_Css.substr(lCopied, lUrl - lCopied));
        const std::string local =
            in_Localise(in_Css.substr(url.m_lStart, url.m_lEnd - url.m_lStart));
        out += local.empty() ? std::string("none") : "url(\"" + local + "\")";
        lCopied = i = url.m_lAfter;
    }
    out.append(in_Css.substr(lCopied));
    return out;
}

bool IsSafeFrozenStyle(std::string_view in_Css,
                       const std::function<bool(std::string_view)>& in_IsSavedFile) {
    const std::string css = FreezeLowerText(in_Css);
    for (const char* pForbidden :
         {"\\", "@import", "expression", "javascript:", "vbscript:", "behavior", "binding",
          "image-set", "src(", "</", "<!--", "-->"}) {
        if (css.find(pForbidden) != std::string::npos) {
            return false;
        }
    }
    for (std::size_t lAt = css.find("url("); lAt != std::string::npos;
         lAt = css.find("url(", lAt + 4)) {
        StyleUrl url;
        if (!FindStyleUrl(css, lAt, url) ||
            !in_IsSavedFile(in_Css.substr(url.m_lStart, url.m_lEnd - url.m_lStart))) {
            return false;
        }
    }
    return true;
}
