#include "pages/KrdTableAttributes.h"

#include <algorithm>

#include "foundation/KruText.h"
#include "html/KruParseUtils.h"
#include "html/KruTagParse.h"
#include "library/KrdBook.h"
#include "pages/KrdEitherCaseSearch.h"
#include "pages/KrdMediaTokens.h"

namespace {

// The spaced form of the type attribute, accepted beside TypeAttribute.
constexpr wstring_view kSpacedTypeAttribute = u"TYPE = ";
// "TYPE" without its "=".
constexpr std::size_t kTypeNameLength = 4;

// Where the ">" of the tag that starts at in_lStart lies; kNoPosition when the tag scanner
// finds no complete tag there.
TextPosition FindTagEnd(wstring_view in_Text, TextPosition in_lStart) {
    KruTagFields fields;
    ScanTagText(in_Text, in_lStart, fields);
    if (!fields.m_bFound || fields.m_bCutShort || fields.m_lStart != in_lStart) {
        return kNoPosition;
    }
    return fields.m_lEnd;
}

TextPosition SkipBlanks(wstring_view in_Text, TextPosition in_lPos, TextPosition in_lEnd) {
    while (in_lPos < in_lEnd && IsHTMLBlank(in_Text[in_lPos])) {
        ++in_lPos;
    }
    return in_lPos;
}

}  // namespace

KrdTableTexts GetTableTexts(KrdBook* in_pBook) {
    KrdTableTexts texts;
    if (in_pBook) {
        texts.m_BeforeTable = in_pBook->GetBeforeTable();
        texts.m_AfterTable = in_pBook->GetAfterTable();
        texts.m_TableAttributes = in_pBook->GetTableAttributes();
        texts.m_TypeAttributes = [in_pBook](const wstring& in_sType) {
            wstring value;
            in_pBook->GetTableAttributeType(in_sType, value);
            return value;
        };
    }
    return texts;
}

TextPosition FindTypeAttribute(wstring_view in_Text, TextPosition in_lFrom,
                               TextPosition in_lTagEnd) {
    // Searching only the tag keeps a table without a type from taking one of a later tag.
    const wstring_view tag = in_Text.substr(0, std::min<std::size_t>(in_lTagEnd, in_Text.size()));
    return std::min(FindEitherCase(tag, TypeAttribute, in_lFrom),
                    FindEitherCase(tag, kSpacedTypeAttribute, in_lFrom));
}

wstring GetTypeTableAttributes(const KrdTableTexts& in_Texts, wstring_view in_Text,
                               TextPosition in_lTypePos, TextPosition in_lTagEnd,
                               TextPosition& io_lValueEnd) {
    const TextPosition tagEnd =
        std::min<TextPosition>(in_lTagEnd, static_cast<TextPosition>(in_Text.size()));
    // "TYPE", blanks, "=", blanks: the name starts after them.
    TextPosition nameStart =
        SkipBlanks(in_Text, std::min<TextPosition>(in_lTypePos + kTypeNameLength, tagEnd), tagEnd);
    if (nameStart < tagEnd && in_Text[nameStart] == u'=') {
        ++nameStart;
    }
    nameStart = SkipBlanks(in_Text, nameStart, tagEnd);
    TextPosition valueEnd = nameStart;
    while (valueEnd < tagEnd && !IsHTMLBlank(in_Text[valueEnd])) {
        ++valueEnd;
    }
    io_lValueEnd = valueEnd;
    if (valueEnd == nameStart || !in_Texts.m_TypeAttributes) {
        return {};
    }
    return in_Texts.m_TypeAttributes(wstring(in_Text.substr(nameStart, valueEnd - nameStart)));
}

void ApplyTableAttributes(wstring& io_Text, const KrdTableTexts& in_Texts, MediaFlags in_lFlags,
                          const BeforeEmbeddedTextFn& in_BeforeEmbedded) {
    const wstring common = wstring(kSpaceText) + in_Texts.m_TableAttributes;
    std::size_t pos = io_Text.find(TableStartTag);
    while (pos != wstring::npos) {
        wstring before = in_Texts.m_BeforeTable;
        if (in_BeforeEmbedded) {
            const wstring embedded = in_BeforeEmbedded(io_Text, static_cast<TextPosition>(pos));
            if (in_lFlags & kMediaFlagBit6) {
                before.append(AddedTextOpen).append(embedded).append(AddedTextClose);
            } else {
                before += embedded;
            }
        }
        io_Text.insert(pos, before);
        pos += before.size();

        TextPosition tagEnd = FindTagEnd(io_Text, static_cast<TextPosition>(pos));
        if (tagEnd != kNoPosition) {
            if (common.size() > 1) {
                io_Text.insert(tagEnd, common);
                tagEnd += static_cast<TextPosition>(common.size());
            }
            const TextPosition typePos =
                FindTypeAttribute(io_Text, static_cast<TextPosition>(pos), tagEnd);
            if (typePos != kNoPosition) {
                TextPosition valueEnd = tagEnd;
                const wstring typed =
                    wstring(kSpaceText) +
                    GetTypeTableAttributes(in_Texts, io_Text, typePos, tagEnd, valueEnd);
                io_Text.insert(valueEnd, typed);
            }
        }
        pos = io_Text.find(TableStartTag, pos + 1);
    }

    if (!in_Texts.m_AfterTable.empty()) {
        // Searching goes on behind each insertion, so an inserted text is never searched.
        ReplaceAll(io_Text, TableEndTag, wstring(TableEndTag) + u" " + in_Texts.m_AfterTable,
                   false);
    }
}
