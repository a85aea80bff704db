/*
 * Edits, splits and tests path strings by looking at single characters, with the shared character
 * rules kept in the helpers of the unnamed namespace. Splitting goes by the last backslash alone,
 * so a slash stays part of a name there, while the name tests treat both as separators. The tests
 * for particular extensions all go through HasExtension. The stricter tests build on the simpler
 * ones: IsSingleName needs both IsValidFileName and IsNameInsideFolder to hold, and
 * IsWellFormedFolderPath starts from IsRootedPath.
 */
#include "foundation/files/KruPathText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/KruText.h"

namespace {

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kSlash = u'/';
constexpr char16_t kDot = u'.';

// Empty text stays empty because a lone separator in front of a later name would turn a relative
// path into one that starts at the root.
void AppendUnlessEndsWith(wstring& io_Text, char16_t in_Unit) {
    if (!io_Text.empty() && io_Text.back() != in_Unit) {
        io_Text.push_back(in_Unit);
    }
}

bool IsAsciiLetter(char16_t in_Unit) {
    return (in_Unit >= u'A' && in_Unit <= u'Z') || (in_Unit >= u'a' && in_Unit <= u'z');
}

// The characters no file name may hold, besides the separators.
bool IsReservedNameChar(char16_t in_Unit) {
    switch (in_Unit) {
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return true;
        default:
            return false;
    }
}

// The pieces of a folder path up to and including each "\"; text after the last "\" is
// not a component.
std::vector<wstring> FolderComponents(const wstring& in_Folder) {
    std::vector<wstring> components;
    size_t start = 0;
    for (size_t i = 0; i < in_Folder.size(); ++i) {
        if (in_Folder[i] == kBackslash) {
            // The separator stays on each piece so that RelativePath can join pieces by plain
            // concatenation. "C:\a\b" gives "C:\" and "a\"; the "b" is dropped.
            components.push_back(in_Folder.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    return components;
}

}  // namespace

wstring BackslashText() {
    return u"\\";
}
wstring SlashText() {
    return u"/";
}
wstring ExtensionMarkText() {
    return u".";
}

void AppendBackslash(wstring& io_Path) {
    AppendUnlessEndsWith(io_Path, kBackslash);
}

void AppendBackslashA(std::string& io_Path) {
    // Looking at the last byte alone is enough in code page 1252, where every character is one
    // byte.
    if (!io_Path.empty() && io_Path.back() != '\\') {
        io_Path.push_back('\\');
    }
}

void AppendSlash(wstring& io_Path) {
    AppendUnlessEndsWith(io_Path, kSlash);
}

void StripTrailingBackslash(wstring& io_Path) {
    if (!io_Path.empty() && io_Path.back() == kBackslash) {
        io_Path.pop_back();
    }
}

void AppendAllFilesPattern(wstring& io_Path) {
    io_Path += u"*.*";
}
void AppendAnyExtensionPattern(wstring& io_Path) {
    io_Path += u".*";
}

void ParentFolder(const wstring& in_Path, wstring& io_Parent) {
    const size_t lLast = in_Path.rfind(kBackslash);
    // A final backslash counts as the last one, so "C:\a\" and "C:\a\b" both give "C:\a".
    io_Parent = lLast == wstring::npos ? in_Path : in_Path.substr(0, lLast);
}

void SplitPath(const wstring& in_Path, wstring& io_Name, wstring* io_pFolder) {
    const size_t lLast = in_Path.rfind(kBackslash);
    // Take copies first: in_Path may be one of the outputs.
    wstring name = lLast == wstring::npos ? in_Path : in_Path.substr(lLast + 1);
    wstring folder = lLast == wstring::npos ? wstring() : in_Path.substr(0, lLast + 1);
    io_Name = std::move(name);
    if (io_pFolder != nullptr) {
        *io_pFolder = std::move(folder);
    }
}

void FolderOfPath(const wstring& in_Path, wstring& io_Folder) {
    wstring name;
    SplitPath(in_Path, name, &io_Folder);
}

void RemoveExtension(const wstring& in_Path, wstring& io_Stem) {
    const size_t lDot = in_Path.rfind(kDot);
    io_Stem = lDot == wstring::npos ? in_Path : in_Path.substr(0, lDot);
}

bool GetExtension(const wstring& in_Path, wstring& io_Extension) {
    const size_t lDot = in_Path.rfind(kDot);
    if (lDot == wstring::npos) {
        io_Extension.clear();
        return false;
    }
    // With a final dot, as in "name.", the extension is empty but the result is still true; only
    // the return value tells this from a path without a dot.
    io_Extension = in_Path.substr(lDot + 1);
    return true;
}

bool HasExtension(const wstring& in_Path, const wstring& in_Extension) {
    const size_t lDot = in_Path.rfind(kDot);
    const wstring tail = lDot == wstring::npos ? in_Path : in_Path.substr(lDot + 1);
    // Only the path's side is lowered; in_Extension is compared as given.
    return ToLowerText(tail) == in_Extension;
}

bool IsQxbPath(const wstring& in_Path) {
    return HasExtension(in_Path, u"qxb");
}
bool IsQxcPath(const wstring& in_Path) {
    return HasExtension(in_Path, u"qxc");
}
bool IsQxuPath(const wstring& in_Path) {
    return HasExtension(in_Path, u"qxu");
}
bool IsQxaPath(const wstring& in_Path) {
    return HasExtension(in_Path, u"qxa");
}
bool IsQxpPath(const wstring& in_Path) {
    return HasExtension(in_Path, u"qxp");
}
bool IsQxwPath(const wstring& in_Path) {
    return HasExtension(in_Path, u"qxw");
}

bool AppendQxaExtension(wstring& io_Path) {
    if (io_Path.empty()) {
        return false;
    }
    const wstring kQxa = u".qxa";
    // The size test must come first: on shorter text, size() - 4 would wrap around and substr
    // would throw. "A.QXA" is left alone, while ".qxa" becomes ".qxa.qxa".
    const bool bHasIt =
        io_Path.size() > kQxa.size() && ToLowerText(io_Path.substr(io_Path.size() - 4)) == kQxa;
    if (!bHasIt) {
        io_Path += kQxa;
    }
    return true;
}

bool IsRootedPath(const wstring& in_Path) {
    // Guards the reads of the first three characters below.
    if (in_Path.size() < 3) {
        return false;
    }
    if (IsAsciiLetter(in_Path[0]) && in_Path[1] == u':' && in_Path[2] == kBackslash) {
        return true;
    }
    return in_Path[0] == kBackslash && in_Path[1] == kBackslash;
}

bool IsNameInsideFolder(const wstring& in_Name) {
    if (in_Name.empty() || in_Name[0] == kBackslash || in_Name[0] == kSlash) {
        return false;
    }
    if (std::any_of(in_Name.begin(), in_Name.end(), [](char16_t in_Unit) {
            return in_Unit < u' ' || IsReservedNameChar(in_Unit);
        })) {
        return false;
    }
    std::size_t lStart = 0;
    // The bound includes size() so that an empty last component, as after a final separator, is
    // still visited. The last pass sets lEnd to size(), which puts lStart one past it and ends the
    // loop.
    while (lStart <= in_Name.size()) {
        std::size_t lEnd = in_Name.find_first_of(u"\\/", lStart);
        if (lEnd == wstring::npos) {
            lEnd = in_Name.size();
        }
        const wstring_view part = wstring_view(in_Name).substr(lStart, lEnd - lStart);
        const bool bDotsAndBlanks = std::all_of(part.begin(), part.end(), [](char16_t in_Unit) {
            return in_Unit == kDot || in_Unit == u' ';
        });
        // The count lets a single "." and an empty component through, since neither climbs a
        // level; all_of alone is true for both. In "a\.." the second part has two dots and is
        // refused.
        if (bDotsAndBlanks && std::count(part.begin(), part.end(), kDot) >= 2) {
            return false;
        }
        lStart = lEnd + 1;
    }
    return true;
}

bool RelativePath(const wstring& in_FromFolder, const wstring& in_ToFolder, wstring& io_Relative) {
    const std::vector<wstring> from = FolderComponents(in_FromFolder);
    const std::vector<wstring> to = FolderComponents(in_ToFolder);
    size_t lCommon = 0;
    while (lCommon < from.size() && lCommon < to.size() && from[lCommon] == to[lCommon]) {
        ++lCommon;
    }
    wstring relative;
    // One step up for each folder left in the source after the shared start. Equal folders leave
    // nothing for either loop, so the result is empty.
    for (size_t i = lCommon; i < from.size(); ++i) {
        relative += u"..\\";
    }
    for (size_t i = lCommon; i < to.size(); ++i) {
        relative += to[i];
    }
    io_Relative = std::move(relative);
    return true;
}

bool IsValidFileName(const wstring& in_Name) {
    // An empty name passes, as none_of is true for an empty range.
    return std::none_of(in_Name.begin(), in_Name.end(), [](char16_t in_Unit) {
        return in_Unit == kBackslash || in_Unit == kSlash || IsReservedNameChar(in_Unit);
    });
}

bool IsSingleName(const wstring& in_Name) {
    // Also true for an empty name. This test is needed for ".", which IsNameInsideFolder accepts.
    const bool bDotsAndBlanks = std::all_of(in_Name.begin(), in_Name.end(), [](char16_t in_Unit) {
        return in_Unit == kDot || in_Unit == u' ';
    });
    return !bDotsAndBlanks && IsValidFileName(in_Name) && IsNameInsideFolder(in_Name);
}

void MakeValidFileName(wstring& io_Name) {
    // Separators are not among the reserved characters, so the loop below would leave them in
    // place. "a\b:c" becomes "ab_c", and a name made only of separators ends up empty.
    std::erase_if(io_Name,
                  [](char16_t in_Unit) { return in_Unit == kBackslash || in_Unit == kSlash; });
    for (char16_t& unit : io_Name) {
        if (unit != u'"' && IsReservedNameChar(unit)) {
            unit = u'_';
        }
    }
}

bool IsWellFormedFolderPath(const wstring& in_Path) {
    if (!IsRootedPath(in_Path)) {
        return false;
    }
    // IsRootedPath guarantees at least three characters, so substr cannot throw. Skipping them
    // keeps the drive's colon and the leading double backslash out of the tests below; "C:\"
    // leaves an empty rest and passes.
    const wstring rest = in_Path.substr(3);
    if (rest.find(u"\\\\") != wstring::npos) {
        return false;
    }
    return std::none_of(rest.begin(), rest.end(), [](char16_t in_Unit) {
        return in_Unit == kSlash || IsReservedNameChar(in_Unit);
    });
}
