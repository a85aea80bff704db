// Fuzz target for the tag and attribute scanners. The first byte chooses where the first scan
// starts; the rest is the text. Every tag of the text is scanned in turn and checked:
// - every position reported lies inside the text, and the parts nest as the header says;
// - the five attribute lists stay parallel and every name and value lies in the attribute
//   area;
// - the wide scanner agrees with the 8-bit one, and a scan through a memo with one without.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "html/KruAttribParse.h"
#include "html/KruTagParse.h"

namespace {

void Check(bool in_bHolds) {
    if (!in_bHolds) {
        std::abort();
    }
}

void CheckTag(const KruAttribParse& in_Tag, std::size_t in_Size) {
    const KruTagFields& f = in_Tag.GetFields();
    Check(f.m_lStart < in_Size && f.m_lEnd < in_Size && f.m_lStart <= f.m_lEnd);
    Check(f.m_lLength == f.m_lEnd - f.m_lStart + 1);
    Check(f.m_lContentEnd <= f.m_lEnd);
    Check(f.m_lNameStart < in_Size && f.m_lNameStart <= f.m_lStart + 2);
    Check(f.m_lNameLength == 0 || f.m_lNameStart + f.m_lNameLength <= f.m_lContentEnd);
    Check(f.m_lAttributesLength == 0 ||
          f.m_lAttributesStart + f.m_lAttributesLength == f.m_lContentEnd);
    Check(f.m_lAttributesStart <= in_Size);
    Check(in_Tag.GetText().size() == f.m_lLength);

    const std::uint32_t lCount = in_Tag.GetAttributeCount();
    Check(in_Tag.GetNameLengths().size() == lCount && in_Tag.GetValueStarts().size() == lCount &&
          in_Tag.GetValueLengths().size() == lCount && in_Tag.GetQuotedFlags().size() == lCount);
    Check(lCount == 0 || (!f.m_bCutShort && f.m_lAttributesLength > 0));
    for (std::uint32_t i = 0; i < lCount; ++i) {
        const std::uint32_t lNameStart = in_Tag.GetNameStarts()[i];
        const std::uint32_t lValueStart = in_Tag.GetValueStarts()[i];
        Check(lNameStart >= f.m_lAttributesStart);
        Check(lNameStart + in_Tag.GetNameLengths()[i] <= f.m_lContentEnd);
        Check(lValueStart >= lNameStart);
        Check(lValueStart + in_Tag.GetValueLengths()[i] <= f.m_lContentEnd);
        Check(in_Tag.IndexOf(in_Tag.GetAttributeName(i)) == i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    wstring wide;
    for (const char c : text) {
        wide.push_back(static_cast<unsigned char>(c));
    }
    std::uint32_t lFrom = data[0] % (text.size() + 2);
    KruTagScanMemo memo;
    for (int lTags = 0; lTags < 10000; ++lTags) {
        const KruAttribParse tag(kBorrowText, text, lFrom);
        KruTagFields wideFields;
        ScanTagText(wstring_view(wide), lFrom, wideFields, &memo);
        Check(wideFields.m_bFound == tag.IsFound() && wideFields.m_lEnd == tag.GetEnd() &&
              wideFields.m_lStart == tag.GetStart() && wideFields.m_lLength == tag.GetLength() &&
              wideFields.m_lAttributesStart == tag.GetAttributesStart());
        if (!tag.IsFound()) {
            Check(tag.GetStart() == kNoTagPosition || tag.GetStart() < text.size());
            break;
        }
        CheckTag(tag, text.size());
        tag.IsEmptyElement();
        lFrom = tag.GetEnd() + 1;
    }
    return 0;
}
