// KrdBookAttributeCache: the values of a book's attributes that page generation reads for every
// page, kept after their first read so that the attribute table is opened once per attribute
// and book instead of once per page.
//
// One slot per attribute: null while the attribute has not been read, afterwards the value the
// store gave (the empty text, or the number's fallback, when the attribute is missing or the
// store could not be opened). A slot is never refreshed from the store: only Free empties it.
// The book (KrdBook, KrdBookAttributeCache.cpp) fills the slots under its attribute lock; the
// cache itself knows nothing of the store.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdBookAttributeCache {
public:
    // The cached texts, one slot each.
    enum TextSlot {
        kH1Attributes,
        kH2Attributes,
        kH3Attributes,
        kH4Attributes,
        kH5Attributes,
        kH6Attributes,
        kBeforeH1,
        kBeforeH2,
        kBeforeH3,
        kBeforeH4,
        kBeforeH5,
        kBeforeH6,
        kAfterH1,
        kAfterH2,
        kAfterH3,
        kAfterH4,
        kAfterH5,
        kAfterH6,
        kEndH1,
        kEndH2,
        kEndH3,
        kEndH4,
        kEndH5,
        kEndH6,
        kBeforeH2To6,
        kAfterH2To6,
        kEndH2To6,
        kBodyAttributes,
        kTableAttributes,
        kAfterBody,
        kBeforeCaption,
        kAfterCaption,
        kCaptionBackground,
        kCaptionColor,
        kBorder,
        kCopyrightsPage,
        kCellSpacing,
        kRealIsbn,
        kBeforeCopyright,
        kAfterCopyright,
        kBeforeParagraph,
        kAfterParagraph,
        kBeforeTable,
        kAfterTable,
        kBeforeChildHyperlinks,
        kHyperlinkAttributes,
        kJava,
        kDeweyDecimal,
        kPublisher,
        kCopyright,
        kCopyrightHLinkTxt,
        kLocNumber,
        kBookVersion,
        kTextDate,
        kCompileDate,
        kUrlBase,
        kWebSiteUrl,
        kMinPcEngineVersion,
        kTextSlotCount
    };
    // The three cached numbers come after the texts.
    static constexpr int kSlotCount = kTextSlotCount + 3;

    // The values a number slot starts from, kept when the store gives nothing: no overview
    // page, no merging level (tree levels start at 1), the store's own full-screen width.
    static constexpr std::int32_t kNoOverviewPage = 0;
    static constexpr std::uint16_t kNoMergingLevel = 0;
    static constexpr std::int32_t kDefaultFullScreenWidth = 62;

    // Empties every slot.
    void Free();

    std::unique_ptr<wstring> m_Texts[kTextSlotCount];
    std::unique_ptr<std::int32_t> m_pOverviewPage;
    std::unique_ptr<std::uint16_t> m_pMergingLevel;
    std::unique_ptr<std::int32_t> m_pFullScreenWidth;
};
