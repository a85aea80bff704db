/*
 * Compares short texts without regard to letter case, looks them up in null-ended lists, and
 * passes number and width conversions on to the standard library and the shared text functions.
 * IsInList is IndexInList with the index dropped, so both follow the same matching rules.
 */
#include "html/KruParseUtils.h"

#include "foundation/KruText.h"
#include "platform/AsciiCase.h"

using plat::EqualsEntryIgnoreCase;
using plat::FoldAscii;

KruParseUtils::~KruParseUtils() = default;

bool EqualsIgnoreCase(std::string_view in_A, std::string_view in_B) {
    // Equal sizes are needed before the loop, which indexes in_B by in_A's length.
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
        // An empty entry has '\0' as its first character, the same value that "first" takes for an
        // empty in_Text, so the two can meet here.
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
