#include "compiler/KrdOebAddress.h"

#include <string>
#include <vector>

#include "compiler/KrdSourceText.h"
#include "html/KruHTMLTextScan.h"

namespace {

// The name with its percent escapes decoded; each run of escapes is one byte sequence, read as
// UTF-8 when it is UTF-8 and as Windows-1252 otherwise.
wstring PercentDecoded(wstring_view in_Name) {
    if (in_Name.find(u'%') == wstring_view::npos) {
        return wstring(in_Name);
    }
    wstring out;
    std::string bytes;
    for (std::size_t i = 0; i < in_Name.size(); ++i) {
        const bool bEscape = in_Name[i] == u'%' && i + 2 < in_Name.size() &&
                             HexDigitValue(in_Name[i + 1]) >= 0 &&
                             HexDigitValue(in_Name[i + 2]) >= 0;
        if (bEscape) {
            bytes.push_back(static_cast<char>(HexDigitValue(in_Name[i + 1]) * 16 +
                                              HexDigitValue(in_Name[i + 2])));
            i += 2;
            continue;
        }
        out += BytesToBookText(bytes);
        bytes.clear();
        out.push_back(in_Name[i]);
    }
    out += BytesToBookText(bytes);
    return out;
}

bool HasScheme(wstring_view in_Link) {
    return in_Link.find(u':') != wstring_view::npos;
}

// Adds the folders and the name of the path to the parts, "." and ".." folded; false when a
// ".." climbs above the parts' root.
bool AddParts(wstring_view in_Path, bool in_bEscaped, std::vector<wstring>& io_Parts) {
    std::size_t lStart = 0;
    while (lStart <= in_Path.size()) {
        std::size_t lEnd = in_Path.find_first_of(u"/\\", lStart);
        if (lEnd == wstring_view::npos) {
            lEnd = in_Path.size();
        }
        // An escaped dot is a dot: "%2e%2e" climbs as ".." does.
        const wstring_view written = in_Path.substr(lStart, lEnd - lStart);
        const wstring part = in_bEscaped ? PercentDecoded(written) : wstring(written);
        if (part == u"..") {
            if (io_Parts.empty()) {
                return false;
            }
            io_Parts.pop_back();
        } else if (!part.empty() && part != u".") {
            io_Parts.push_back(part);
        }
        lStart = lEnd + 1;
    }
    return true;
}

}  // namespace

std::size_t OebFragmentStart(wstring_view in_Address) {
    for (std::size_t i = in_Address.find(u'#'); i != wstring_view::npos;
         i = in_Address.find(u'#', i + 1)) {
        if (i == 0 || in_Address[i - 1] != u'&') {
            return i;
        }
        // "&#" digits ";" is a character of the name.
        std::size_t lEnd = i + 1;
        while (lEnd < in_Address.size() && in_Address[lEnd] >= u'0' && in_Address[lEnd] <= u'9') {
            ++lEnd;
        }
        if (lEnd == i + 1 || lEnd >= in_Address.size() || in_Address[lEnd] != u';') {
            return i;
        }
    }
    return in_Address.size();
}

bool ResolveOebAddress(wstring_view in_DocumentHref, wstring_view in_Link, wstring& io_Resolved) {
    const std::size_t lHash = OebFragmentStart(in_Link);
    const wstring_view path = in_Link.substr(0, lHash);
    const wstring_view fragment = in_Link.substr(lHash);
    if (path.empty()) {
        io_Resolved = wstring(in_DocumentHref);
        io_Resolved += fragment;
        return true;
    }
    if (path.front() == u'/' || path.front() == u'\\' || HasScheme(path)) {
        return false;
    }
    // The document's folders, as the package names them already, then the link's.
    std::vector<wstring> parts;
    const std::size_t lFolderEnd = in_DocumentHref.find_last_of(u"/\\");
    if (lFolderEnd != wstring_view::npos) {
        if (!AddParts(in_DocumentHref.substr(0, lFolderEnd), false, parts)) {
            return false;
        }
    }
    if (!AddParts(path, true, parts)) {
        return false;
    }
    if (parts.empty()) {
        return false;
    }
    io_Resolved.clear();
    for (const wstring& part : parts) {
        if (!io_Resolved.empty()) {
            io_Resolved += u'/';
        }
        io_Resolved += part;
    }
    io_Resolved += fragment;
    return true;
}
