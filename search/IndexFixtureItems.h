// Test support: items of the media fixture book (library/testsupport/MediaFixtureBook.h) that
// carry what the index document is made from: marker comments of plain and date fields, an
// "embedded" marker, comments and names that end the marker extraction, articles and media,
// and items placed inside other items. They are appended to the book's tree and view data in
// the user's library, with the same text as view data and caption, so that the item's index
// text is that text however the medium's format is presented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WideString.h"

class KrdLibrary;

namespace quillora::testing {

struct IndexFixtureItem {
    std::uint32_t m_lID = 0;
    std::uint8_t m_Placement = 0;
    std::uint8_t m_MediaType = 0;
    const char16_t* m_pName = u"";
    const char16_t* m_pText = u"";
};

// The items, in the order they are appended.
const std::vector<IndexFixtureItem>& IndexFixtureItems();

// Appends the items to the fixture book's tree and view data in the library (location 1); the
// fixture book must have been written. False, with the reason in io_Error, when a table cannot
// be opened or written.
bool AppendIndexFixtureItems(KrdLibrary& io_Library, std::string& io_Error);
// The same for other items (their ids must not be in the tree yet).
bool AppendIndexFixtureItems(KrdLibrary& io_Library, const std::vector<IndexFixtureItem>& in_Items,
                             std::string& io_Error);
// The same for the book of another folder of the library (its ISBN), under its root 1, whose
// tree and view data exist.
bool AppendIndexFixtureItems(KrdLibrary& io_Library, const wstring& in_BookFolder,
                             const std::vector<IndexFixtureItem>& in_Items, std::string& io_Error);

// Replaces the text (view data and caption) of one appended item.
bool SetIndexFixtureText(KrdLibrary& io_Library, std::uint32_t in_lID, const wstring& in_Text,
                         std::string& io_Error);

}  // namespace quillora::testing
