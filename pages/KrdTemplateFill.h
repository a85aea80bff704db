// Filling a page template with values in one pass.
//
// Each placeholder of the template is replaced by its value while the template is copied from
// left to right; a value is copied as it is and never searched, so a value that holds the text
// of a placeholder (a title "**ButtonDelete**") keeps that text instead of growing a button.
// Where two placeholders start at one place, the longer one is taken. Text that matches no
// placeholder, and a placeholder that the template lacks, change nothing.
#pragma once

#include <span>

#include "foundation/WideString.h"

struct KrdTemplateValue {
    wstring_view m_Token;
    wstring m_Value;
};

// The template with every placeholder of in_Values replaced by its value. Tokens must not be
// empty.
wstring FillTemplate(wstring_view in_Template, std::span<const KrdTemplateValue> in_Values);
