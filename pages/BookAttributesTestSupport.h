// The fixture of the page tests that need a book with attributes: the sample library's book,
// whose attribute table a test fills before it attaches the book (the book caches what it
// reads).
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/KruText.h"
#include "library/BookTestSupport.h"
#include "preferences/KrdPreferences.h"

namespace quillora::testing {

class BookAttributesTest : public SampleBookTest {
protected:
    // Writes the attributes into the book's attribute table.
    void WriteAttributes(const std::vector<std::pair<wstring, wstring>>& in_Values) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(WinPath(BookFolder() / "attributes")));
        for (const auto& [key, value] : in_Values) {
            ASSERT_TRUE(store.SetString(key, value)) << NarrowText(key);
        }
    }
};

}  // namespace quillora::testing
