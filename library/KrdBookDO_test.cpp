// The book record's identifiers: the library record's and the bookcase entry's.
#include "library/KrdBookDO.h"

#include <gtest/gtest.h>

#include "library/KrdLibraryNames.h"
#include "library/KrdQLBook.h"

namespace {

TEST(KrdBookDOTest, EachTableGetsItsOwnIdentifier) {
    KrdBookDO book;
    EXPECT_EQ(nullptr, book.GetID(nullptr, true));  // without a name none is made
    const wstring library = u"library";
    KrdDOID* pBookId = book.GetID(&library, true);
    ASSERT_NE(nullptr, pBookId);
    EXPECT_NE(nullptr, dynamic_cast<KrdBookID*>(pBookId));
    EXPECT_EQ(kNoDOID, pBookId->GetValue());
    KrdDOID* pEntryId = book.GetID(&BookcaseTableName, true);
    ASSERT_NE(nullptr, pEntryId);
    EXPECT_NE(nullptr, dynamic_cast<KrdBookShelfID*>(pEntryId));
    EXPECT_NE(pBookId, pEntryId);
    EXPECT_EQ(pBookId, book.GetID(nullptr, false));
    EXPECT_EQ(pBookId, book.GetBookID());

    // Only a book identifier replaces the record's.
    EXPECT_FALSE(book.SetID(KrdDOID(4)));
    EXPECT_TRUE(book.SetID(KrdBookID(4)));
    EXPECT_EQ(4u, book.GetBookID()->GetValue());
    std::unique_ptr<KrdDO> pCopy = book.Clone();
    EXPECT_EQ(4u, pCopy->GetBookID()->GetValue());
    EXPECT_NE(book.GetBookID(), pCopy->GetBookID());
    EXPECT_EQ(kNoDOID, pCopy->GetID(&BookcaseTableName, false)->GetValue());

    // A record without a library reaches no book.
    EXPECT_EQ(nullptr, book.GetBook());
    EXPECT_FALSE(book.IsAttributesLoaded());
}

TEST(KrdBookDOTest, AnUnattachedBookMakesNoSourcesAndOpensNoTable) {
    KrdQLBook book;
    EXPECT_EQ(nullptr, book.CreateDS(5, nullptr));
    EXPECT_EQ(nullptr, book.GetBookDO());
    EXPECT_FALSE(book.IsAttributesLoaded());
    EXPECT_EQ(1, book.GetTableType());
    EXPECT_FALSE(book.OpenMediaTable());
}

}  // namespace
