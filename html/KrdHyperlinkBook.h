// KrdHyperlinkBook: what the hyperlink rewriter asks of the book whose page it rewrites: the
// page that an object of the book is merged into, the book's template of a rewritten link's
// attributes, and the relative path from a generated page to an object's page folder. The
// book implements it; the rewriter only reads through it and never owns the book.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdHyperlinkBook {
public:
    virtual ~KrdHyperlinkBook() = default;

    // The ID of the page that the media object is merged into; 0 when none.
    virtual std::uint32_t GetMergedPageID(std::uint32_t in_lLocalMOID) = 0;
    // The book's "Hyperlink attributes" template, its tokens unfilled.
    virtual wstring GetHyperlinkAttributes() = 0;
    // A relative URL from a generated page to the page folder of a media object ("../" when
    // in_bUp, then with in_bWithFolder the object's page folder name); empty when the object
    // is not in the tree.
    virtual void GetRelativeMediaPath(std::uint32_t in_lLocalMOID, bool in_bUp, bool in_bWithFolder,
                                      bool in_bOneLevel, wstring& io_URL) = 0;
};
