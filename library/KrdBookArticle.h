// KrdBookArticle: what a book of the product's own format needs of one of its articles (the
// media object of DO type 4, KrdQLMediaDO) when it works out where the article's page lies:
// its depth in the book's tree, the page it is merged into, the folder of its page. The
// article class answers with its own operations of the same names.
//
// CreateBookArticle makes such an article through the object factory (DO type 4), the way the
// article class's (book, id) constructor does: owned by the book, with that local media-object
// id, and read from the book's tree table when the table holds that id.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdBook;
class KrdDO;

class KrdBookArticle {
public:
    virtual ~KrdBookArticle() = default;

    // The article's depth in its book's tree: 1 for the root (the book's title), 2 for its
    // children, and so on; the book's merging level is compared with it.
    virtual std::uint16_t GetTreeLevel() const = 0;
    // The id of the ancestor whose tree level is in_wLevel; 0 for level 0, when the article has
    // no book or no such ancestor, or when it is itself at that level or above.
    virtual std::uint32_t GetAncestorIDAtLevel(std::uint16_t in_wLevel) const = 0;
    // The folder of the article's generated page, from its identifier.
    virtual wstring& GetPageFolderName(wstring& io_Out) const = 0;
};

// A new article of in_pBook (not null) on the local media-object id in_lLocalMOID, made by
// the object factory; null when the factory cannot make DO type 4.
std::unique_ptr<KrdDO> CreateBookArticle(KrdBook* in_pBook, std::uint32_t in_lLocalMOID);
