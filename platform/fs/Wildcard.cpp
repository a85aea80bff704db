#include "platform/fs/Wildcard.h"

#include "platform/fs/CodePage.h"

namespace plat::fs {
namespace {

bool SameLetter(char in_A, char in_B) {
    return FoldCase(static_cast<unsigned char>(in_A)) == FoldCase(static_cast<unsigned char>(in_B));
}

// Plain glob match with backtracking to the last "*": linear for patterns with one star and
// never worse than pattern length times name length.
bool Glob(std::string_view in_Pattern, std::string_view in_Name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < in_Name.size()) {
        if (p < in_Pattern.size() && in_Pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < in_Pattern.size() &&
                   (in_Pattern[p] == '?' || SameLetter(in_Pattern[p], in_Name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < in_Pattern.size() && in_Pattern[p] == '*') {
        ++p;
    }
    return p == in_Pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view in_Pattern, std::string_view in_Name) {
    if (Glob(in_Pattern, in_Name)) {
        return true;
    }
    const std::size_t lSize = in_Pattern.size();
    if (lSize >= 2 && in_Pattern.substr(lSize - 2) == ".*") {
        return Glob(in_Pattern.substr(0, lSize - 2), in_Name);
    }
    if (lSize >= 2 && in_Pattern.back() == '.' && in_Pattern[lSize - 2] != '.' &&
        in_Name.find('.') == std::string_view::npos) {
        return Glob(in_Pattern.substr(0, lSize - 1), in_Name);
    }
    return false;
}

bool HasWildcards(std::string_view in_Text) {
    return in_Text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace plat::fs
