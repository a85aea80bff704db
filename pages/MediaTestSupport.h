// Checks shared by the media objects' tests.
#pragma once

#include <gtest/gtest.h>

#include "pages/KrdMediaDO.h"

namespace quillora::testing {

// The answers of a medium that knows nothing of its author, copyright, book or tree: the
// media base's, and those of a media-table record without its medium.
inline void ExpectNoCreditsOrTree(KrdMediaDO& io_Media) {
    wstring text = u"stale";
    EXPECT_EQ(u"", io_Media.GetAuthor(text));
    text = u"stale";
    EXPECT_EQ(u"", io_Media.GetCopyDate(text));
    text = u"stale";
    EXPECT_EQ(u"", io_Media.GetCopyOwner(text));
    EXPECT_EQ(nullptr, io_Media.GetBookDO());
    EXPECT_EQ(nullptr, io_Media.GetAncestors());
    EXPECT_EQ(nullptr, io_Media.GetParent());
}

}  // namespace quillora::testing
