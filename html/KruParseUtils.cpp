#include "html/KruParseUtils.h"

#include "foundation/KruText.h"

KruParseUtils::~KruParseUtils() = default;

namespace {

constexpr char FoldAscii(char in_Char) {
    return in_Char >= 'A' && in_Char <= 'Z' ? static_cast<char>(in_Char - 'A' + 'a') : in_Char;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view in_A, std::string_view in_B) {
    if (in_A.size() != in_B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in_A.size(); ++i) {
        if (FoldAscii(in_A[i]) != FoldAscii(in_B[i])) {
            return false;
        }
    }
    return true;
}

bool WideEqualsIgnoreCase(wstring_view in_A, wstring_view in_B) {
    return ToLowerText(in_A) == ToLowerText(in_B);
}

namespace {

// EqualsIgnoreCase against a zero-terminated entry, stopping at the first difference: the
// lists are asked once or more per tag of a page, so the entries' lengths are not counted.
bool EqualsEntryIgnoreCase(std::string_view in_Text, const char* in_pEntry) {
    std::size_t i = 0;
    for (; i < in_Text.size(); ++i) {
        if (in_pEntry[i] == '\0' || FoldAscii(in_Text[i]) != FoldAscii(in_pEntry[i])) {
            return false;
        }
    }
    return in_pEntry[i] == '\0';
}

}  // namespace

bool IsInList(std::string_view in_Text, const char* const* in_pList) {
    int lIndex = 0;
    return IndexInList(in_Text, in_pList, lIndex);
}

bool IndexInList(std::string_view in_Text, const char* const* in_pList, int& io_lIndex) {
    if (in_pList == nullptr) {
        return false;
    }
    // Most entries differ in their first character: that one is compared before the rest.
    const char first = in_Text.empty() ? '\0' : FoldAscii(in_Text[0]);
    for (int i = 0; in_pList[i] != nullptr; ++i) {
        if (FoldAscii(in_pList[i][0]) == first && EqualsEntryIgnoreCase(in_Text, in_pList[i])) {
            io_lIndex = i;
            return true;
        }
    }
    return false;
}

std::string NumberText(long in_lValue) {
    return std::to_string(in_lValue);
}

wstring NarrowToWide(std::string_view in_Text) {
    return WidenText(in_Text);
}

std::string WideToNarrowString(wstring_view in_Text) {
    return NarrowText(in_Text);
}
