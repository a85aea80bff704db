// KrdTreeContent: the content of a book source as the tree table's build reads it: its
// articles in tree order, walked once per build. Open is called once before the first
// article (its answer is not looked at); MoveNext moves to the next article and answers
// whether there is one; the field operations answer for the current article and are asked only
// after MoveNext answered true. The readers of the book sources implement it, one per source
// format.
//
// The codes it answers are the media codes of the table layer (KrdMediaCodes.h): the tree
// table keeps the low byte of the MO type, the media type and the location. A level of 256
// or more puts the article outside the tree.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "storage/KrdMediaType.h"

class KrdTreeContent {
public:
    virtual ~KrdTreeContent() = default;

    // Prepares the source; called once before the first article.
    virtual bool Open() = 0;
    // The current article's depth in the tree: 0 the top level (256 and above: outside it).
    virtual std::uint16_t GetLevel() = 0;
    virtual std::uint32_t GetID() = 0;
    // The kind of article (tree MOTYPE) and its media type (tree MEDIATYP).
    virtual std::int32_t GetMOType() = 0;
    virtual KrdMediaType GetMediaType() = 0;
    // The view data's media format (viewdata FORMAT).
    virtual std::uint8_t GetFormat() = 0;
    virtual wstring GetName() = 0;
    virtual wstring GetCaption() = 0;
    virtual std::uint8_t GetHtmlLevel() = 0;
    // The view data: its text, where it is kept (viewdata LOCATION), the file whose contents
    // it is, and whether it is that file's contents rather than the text.
    virtual wstring GetViewText() = 0;
    virtual std::int32_t GetLocation() = 0;
    virtual wstring GetViewFile() = 0;
    virtual bool IsViewInFile() = 0;
    // Moves to the next article; false when there is none.
    virtual bool MoveNext() = 0;
};
