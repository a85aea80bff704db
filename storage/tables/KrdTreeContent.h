// KrdTreeContent: the content of a book source as the tree table's build reads it: its items
// in tree order, walked once per build. Start is called before the first item; the reading
// operations answer for the current item; HasNext advances to the next item and answers
// whether there is one. The readers of the book sources implement it, one per source format.
//
// The codes it answers are the media codes of the table layer (KrdMediaCodes.h): a
// placement, a category, a format and a location are one byte each. A level of 256 or more
// puts the item outside the tree.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdTreeContent {
public:
    virtual ~KrdTreeContent() = default;

    // Called once before the first item.
    virtual void Start() = 0;
    // The current item's level in the tree (256 and above: outside it).
    virtual std::uint16_t GetLevel() = 0;
    virtual std::uint32_t GetId() = 0;
    virtual std::uint8_t GetPlacement() = 0;
    virtual std::uint8_t GetCategory() = 0;
    // The first medium's format.
    virtual std::uint8_t GetFirstFormat() = 0;
    virtual void GetName(wstring& io_Name) = 0;
    virtual void GetCaption(wstring& io_Caption) = 0;
    virtual std::uint8_t GetHtmlLevel() = 0;
    // The first medium: its text, location, file path and whether its content is the file at
    // that path rather than the text.
    virtual void GetFirstText(wstring& io_Text) = 0;
    virtual std::uint8_t GetFirstLocation() = 0;
    virtual void GetFirstPath(wstring& io_Path) = 0;
    virtual bool GetFirstIsFile() = 0;
    // Advances to the next item; false when there is none.
    virtual bool HasNext() = 0;
};
