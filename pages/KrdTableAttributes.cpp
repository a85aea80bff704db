#include "pages/KrdTableAttributes.h"

#include <algorithm>
#include <map>
#include <memory>

#include "foundation/KruText.h"
#include "foundation/KruTextBuffers.h"
#include "html/KrdMediaTokens.h"
#include "html/KruParseUtils.h"
#include "html/KruTagParse.h"
#include "library/KrdBook.h"
#include "pages/KrdEitherCaseSearch.h"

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
        // A page asks for the same few types once per table; the book may read its
        // attribute store on each ask, so each type is read once for these texts.
        auto known = std::make_shared<std::map<wstring, wstring>>();
        texts.m_TypeAttributes = [in_pBook, known](const wstring& in_sType) {
            const auto found = known->find(in_sType);
            if (found != known->end()) {
                return found->second;
            }
            wstring value;
            in_pBook->GetTableAttributeType(in_sType, value);
            known->emplace(in_sType, value);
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
    std::size_t pos = FindText(io_Text, TableStartTag);
    if (pos != wstring::npos) {
        // The text is copied forwards, each table's texts going in on the way, so a page of
        // many tables costs time in proportion to its length. The text before a table that
        // the embedded lead-in looks back at is the copy made so far: the text as changed up
        // to the table.
        wstring out = TakeTextBuffer(io_Text.size() + io_Text.size() / 8);
        std::size_t copied = 0;
        while (pos != wstring::npos) {
            out.append(io_Text, copied, pos - copied);
            copied = pos;
            // The lead-in is asked with the table's start in place behind the copy.
            wstring embedded;
            if (in_BeforeEmbedded) {
                const std::size_t tableAt = out.size();
                out += TableStartTag;
                embedded = in_BeforeEmbedded(out, static_cast<TextPosition>(tableAt));
                out.resize(tableAt);
            }
            out += in_Texts.m_BeforeTable;
            if (in_BeforeEmbedded) {
                if (in_lFlags & kMediaFlagMarkAddedText) {
                    out.append(AddedTextOpen).append(embedded).append(AddedTextClose);
                } else {
                    out += embedded;
                }
            }
            const TextPosition tagEnd = FindTagEnd(io_Text, static_cast<TextPosition>(pos));
            if (tagEnd != kNoPosition) {
                // The tag with the common attributes before its ">"; the type attribute is
                // looked for in all of it, and the type's attributes go behind the type name.
                wstring tag = io_Text.substr(pos, tagEnd - pos);
                if (common.size() > 1) {
                    tag += common;
                }
                const auto tagLength = static_cast<TextPosition>(tag.size());
                const TextPosition typePos = FindTypeAttribute(tag, 0, tagLength);
                if (typePos != kNoPosition) {
                    TextPosition valueEnd = tagLength;
                    const wstring typed =
                        wstring(kSpaceText) +
                        GetTypeTableAttributes(in_Texts, tag, typePos, tagLength, valueEnd);
                    tag.insert(valueEnd, typed);
                }
                out += tag;
                copied = tagEnd;
            }
            pos = FindText(io_Text, TableStartTag, pos + 1);
        }
        out.append(io_Text, copied);
        ReplaceText(io_Text, std::move(out));
    }

    if (!in_Texts.m_AfterTable.empty()) {
        // Searching goes on behind each insertion, so an inserted text is never searched.
        ReplaceAll(io_Text, TableEndTag, wstring(TableEndTag) + u" " + in_Texts.m_AfterTable,
                   false);
    }
}
