#include "platform/compress/EntryName.h"

#include <cstring>

#include "platform/fs/CodePage.h"

namespace plat::compress {

namespace {

// A component the file layer can list and remove again: a code page 1252 form, none of the
// characters a Windows-form name cannot hold, and no trailing dot or blank (the file layer
// drops those from a path, so it would name another entry).
bool IsWindowsName(std::string_view in_Part) {
    if (in_Part.back() == '.' || in_Part.back() == ' ') {
        return false;
    }
    for (const char c : in_Part) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>\"|?*", c) != nullptr) {
            return false;
        }
    }
    std::string windowsName;
    return plat::fs::Utf8ToCp1252(in_Part, windowsName);
}

bool IsSeparator(char in_Char) {
    return in_Char == '/' || in_Char == '\\';
}

char FoldCase(char in_Char) {
    return (in_Char >= 'A' && in_Char <= 'Z') ? static_cast<char>(in_Char - 'A' + 'a') : in_Char;
}

// Classic wildcard matching with one back-tracking point for the last '*'; '*' never crosses
// a separator of the name.
bool MatchWildcards(std::string_view in_Pattern, std::string_view in_Name) {
    size_t lPattern = 0;
    size_t lName = 0;
    size_t lStarPattern = std::string_view::npos;
    size_t lStarName = 0;
    while (lName < in_Name.size()) {
        if (lPattern < in_Pattern.size() && in_Pattern[lPattern] == '*') {
            lStarPattern = lPattern++;
            lStarName = lName;
            continue;
        }
        if (lPattern < in_Pattern.size() && !IsSeparator(in_Name[lName]) &&
            (in_Pattern[lPattern] == '?' ||
             FoldCase(in_Pattern[lPattern]) == FoldCase(in_Name[lName]))) {
            ++lPattern;
            ++lName;
            continue;
        }
        if (lPattern < in_Pattern.size() && IsSeparator(in_Pattern[lPattern]) &&
            IsSeparator(in_Name[lName])) {
            ++lPattern;
            ++lName;
            continue;
        }
        // Let the last '*' swallow one more character, unless that is a separator.
        if (lStarPattern == std::string_view::npos || IsSeparator(in_Name[lStarName])) {
            return false;
        }
        lPattern = lStarPattern + 1;
        lName = ++lStarName;
    }
    while (lPattern < in_Pattern.size() && in_Pattern[lPattern] == '*') {
        ++lPattern;
    }
    return lPattern == in_Pattern.size();
}

}  // namespace

FileSpec SplitFileSpec(std::string_view in_Spec) {
    const size_t lLast = in_Spec.find_last_of("/\\");
    if (lLast == std::string_view::npos) {
        return {std::string(), std::string(in_Spec)};
    }
    return {std::string(in_Spec.substr(0, lLast)), std::string(in_Spec.substr(lLast + 1))};
}

bool IsMatchAll(std::string_view in_Pattern) {
    return in_Pattern == "*" || in_Pattern == "*.*";
}

bool MatchesPattern(std::string_view in_Pattern, std::string_view in_Name) {
    if (IsMatchAll(in_Pattern)) {
        return true;
    }
    if (MatchWildcards(in_Pattern, in_Name)) {
        return true;
    }
    // "name.*" also chooses "name" itself.
    constexpr std::string_view kAnyExtension = ".*";
    if (in_Pattern.size() > kAnyExtension.size() && in_Pattern.ends_with(kAnyExtension)) {
        return MatchWildcards(in_Pattern.substr(0, in_Pattern.size() - kAnyExtension.size()),
                              in_Name);
    }
    return false;
}

bool SplitSafeEntryName(std::string_view in_Name, SafeEntryName& io_Result) {
    io_Result = SafeEntryName();
    if (in_Name.empty() || IsSeparator(in_Name.front())) {
        return false;
    }
    if (in_Name.find(':') != std::string_view::npos ||
        in_Name.find('\0') != std::string_view::npos) {
        return false;
    }
    io_Result.m_bFolder = IsSeparator(in_Name.back());
    size_t lStart = 0;
    while (lStart <= in_Name.size()) {
        size_t lEnd = lStart;
        while (lEnd < in_Name.size() && !IsSeparator(in_Name[lEnd])) {
            ++lEnd;
        }
        const std::string_view part = in_Name.substr(lStart, lEnd - lStart);
        if (part == "..") {
            return false;
        }
        if (!part.empty() && part != ".") {
            if (!IsWindowsName(part)) {
                return false;
            }
            io_Result.m_Parts.emplace_back(part);
        }
        lStart = lEnd + 1;
    }
    return !io_Result.m_Parts.empty();
}

}  // namespace plat::compress
