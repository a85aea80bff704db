// KrdBookCollection: the full-text control's record of one open collection, the searchable
// index of one book in one search language. A collection lives in the book's collection
// folder (the book's "query" folder). The control owns its records; a record stays valid until
// the control closes that collection or dies.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

struct KrdBookCollection {
    std::uint32_t m_lBookID = 0;   // the ID of the book's library record
    std::int32_t m_lLanguage = 0;  // KrdSearchLanguage
    wstring m_Folder;              // the collection folder, without a trailing "\"
};
