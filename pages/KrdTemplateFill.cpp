/*
 * Copies a template from left to right, jumping to the next unit that could begin a token and
 * putting in the value of the longest token that matches there.
 */
#include "pages/KrdTemplateFill.h"

#include <cassert>

wstring FillTemplate(wstring_view in_Template, std::span<const KrdTemplateValue> in_Values) {
    // Every token begins with one unit; only a place holding one of those first units is
    // tried against the tokens.
    wstring firstUnits;
    for (const KrdTemplateValue& value : in_Values) {
        // An empty token has no first unit, and as a match it would not move lAt forward.
        assert(!value.m_Token.empty());
        if (firstUnits.find(value.m_Token.front()) == wstring::npos) {
            firstUnits.push_back(value.m_Token.front());
        }
    }
    wstring out;
    out.reserve(in_Template.size());
    std::size_t lAt = 0;
    while (lAt < in_Template.size()) {
        const std::size_t lNext = in_Template.find_first_of(firstUnits, lAt);
        if (lNext == wstring_view::npos) {
            out.append(in_Template.substr(lAt));
            break;
        }
        out.append(in_Template.substr(lAt, lNext - lAt));
        const KrdTemplateValue* pBest = nullptr;
        for (const KrdTemplateValue& value : in_Values) {
            if (in_Template.substr(lNext).starts_with(value.m_Token) &&
                (pBest == nullptr || value.m_Token.size() > pBest->m_Token.size())) {
                pBest = &value;
            }
        }
        if (pBest != nullptr) {
            out += pBest->m_Value;
            lAt = lNext + pBest->m_Token.size();
        } else {
            // Only one unit is passed over: "***Title**" keeps its first asterisk and matches from
            // the second.
            out.push_back(in_Template[lNext]);
            lAt = lNext + 1;
        }
    }
    return out;
}
