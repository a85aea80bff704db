// KrdTreeItem: the values of one item of a book's content while the tree build reads and
// writes it (KrdTreeTable::Build): its place in the tree, its name, media properties and up to
// two media. The reading operations of a build fill it; the writing ones store it as one tree
// record and one viewdata record with the same ID.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "storage/KrdMediaCodes.h"

// The number a medium or an update link carries while none is known.
inline constexpr std::uint32_t kNoTreeNumber = 4294967295u;
// Levels from this one on put an item outside the tree.
inline constexpr std::uint16_t kOutsideTreeLevel = 256;

// One medium of an item: where it is kept and what it holds.
struct KrdTreeMedium {
    MediaLocation m_Location = kMediaLocationUndefined;
    MediaFormat m_Format = kMediaFormatUndefined;
    // The medium's content is the file at m_Path rather than m_Text.
    bool m_bFromFile = false;
    wstring m_Path;
    wstring m_Text;
    // The medium's record in the media database, or its Internet number.
    std::uint32_t m_lNumber = kNoTreeNumber;
};

struct KrdTreeItem {
    std::uint16_t m_wLevel = 0;
    std::uint32_t m_lId = 0;
    std::int32_t m_lPlacement = kMediaPlacementUndefined;
    MediaCategory m_Category = KrdMediaType::kUndefined;
    std::uint8_t m_ParagraphNumber = 99;
    std::uint8_t m_HtmlLevel = 0;
    std::int32_t m_lLanguage = kLanguageEnglish;
    std::uint16_t m_wVersion = 1;
    wstring m_Name;
    wstring m_Caption;
    // The file whose contents become the item's hotspot description; empty when none.
    wstring m_HotspotPath;
    // Update mode only: the item's action and its own place in the tree.
    std::int32_t m_lUpdateAction = kUpdateActionNone;
    std::uint32_t m_lUpdateParentId = kNoTreeNumber;
    std::uint32_t m_lUpdateChildNumber = kNoTreeNumber;
    KrdTreeMedium m_First;
    KrdTreeMedium m_Second;
};
