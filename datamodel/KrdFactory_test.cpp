// The object factory: what each key makes, and media update objects read from a book's table.
#include "datamodel/KrdFactory.h"

#include <gtest/gtest.h>

#include "compiler/KrdOEBBookContent.h"
#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdQLBookContent.h"
#include "compiler/KrdQLMetaData.h"
#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookRightsDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdQryCriteria.h"
#include "installer/KrdSwapDO.h"
#include "library/KrdBookDO.h"
#include "library/KrdQLBook.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdQryHandlerVerity.h"
#include "storage/KrdTableCodebase.h"

namespace {

using krd::testing::DataSourceTest;

// Accepts an owning pointer to any base class. An empty pointer casts to null and so counts as
// false, which lets a test pass a factory result without checking it first. A class derived from T
// passes too, so this does not prove the exact type.
template <class T>
bool Is(const auto& in_pObject) {
    return dynamic_cast<const T*>(in_pObject.get()) != nullptr;
}

TEST(KrdFactoryTest, CreateDOMakesEachTypeWithItsTypeNumbers) {
    // One row per key the factory knows. The key and the type number the object reports are kept
    // apart because they can differ: key 16 reports 9 and key 12 reports 0.
    struct Case {
        unsigned m_lType;
        // This pointer type fixes the open parameter type of Is, so that the rows can name Is<T>
        // alone.
        bool (*m_IsClass)(const std::unique_ptr<KrdDO>&);
        int m_lDOType;
        int m_lChildDSType;
    };
    const Case cases[] = {
        {1, Is<KrdBookDO>, 1, 10},
        {2, Is<KrdBinderDO>, 2, 7},
        {3, Is<KrdBookShelfDO>, 3, 2},
        {4, Is<KrdQLMediaDO>, 4, 5},
        {5, Is<KrdQryHierarchicalDO>, 5, 0},
        {6, Is<KrdQryStringDO>, 6, 10},
        {7, Is<KrdQryIDDO>, 7, 10},
        {8, Is<KrdQryTypeDO>, 8, 11},
        {9, Is<KrdUrlMediaDO>, 9, 0},
        {10, Is<KrdMediaDBDO>, 10, 8},
        {11, Is<KrdQLMediaUpdateDO>, 11, 5},
        // The purchase record keeps the base's type numbers.
        {12, Is<KrdBookRightsDO>, 0, 0},
        {14, Is<KrdAnnotationDO>, 14, 10},
        {15, Is<KrdAnnotationPacketDO>, 15, 16},
        // Type 16 is made as a type 9 object.
        {16, Is<KrdUrlMediaDO>, 9, 0},
        {17, Is<KrdQryDateDO>, 17, 10},
        {18, Is<KrdQryFixedDO>, 18, 10},
        {19, Is<KrdSwapDO>, 19, 10},
        {20, Is<KrdNetworkUserDO>, 20, 24},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KrdDO> pObject = KrdFactory().CreateDO(static_cast<KrdDOType>(c.m_lType));
        // Stops the test before the lines below dereference an empty pointer; the streamed key
        // tells which row failed.
        ASSERT_TRUE(pObject) << c.m_lType;
        EXPECT_TRUE(c.m_IsClass(pObject)) << c.m_lType;
        EXPECT_EQ(c.m_lDOType, KindNumber(pObject->GetDOType())) << c.m_lType;
        EXPECT_EQ(c.m_lChildDSType, pObject->GetChildDSType()) << c.m_lType;
        EXPECT_EQ(0, pObject->GetReserved());
        const auto pClone = pObject->Clone();
        // typeid gives the run-time class only for an object of a polymorphic class. Applied to
        // the smart pointers it would compare their declared types and say nothing about what
        // Clone made.
        const auto& object = *pObject;
        const auto& clone = *pClone;
        EXPECT_EQ(typeid(object), typeid(clone)) << c.m_lType;
    }
    // 0 and 21 lie just outside the keys made above, while 13 is a gap between 12 and 14, so a
    // plain range check in the factory would not be enough.
    for (unsigned lType : {0u, 13u, 21u, 255u}) {
        EXPECT_FALSE(KrdFactory().CreateDO(static_cast<KrdDOType>(lType))) << lType;
    }
}

// The book and the control are declared before the handler that points to them. Locals go in
// reverse order, so the handler is destroyed first.
TEST(KrdFactoryTest, TablesBooksSearchAndReadersByKind) {
    KrdFactory factory;
    EXPECT_TRUE(Is<KrdTableCodebase>(factory.CreateTable(1)));
    EXPECT_FALSE(factory.CreateTable(2));
    EXPECT_FALSE(factory.CreateTable(0));
    std::unique_ptr<KrdBook> pBook = factory.CreateBook(1);
    EXPECT_TRUE(Is<KrdQLBook>(pBook));
    EXPECT_FALSE(factory.CreateBook(2));

    std::unique_ptr<KrdQryControl> pControl = factory.CreateQryControl(1);
    EXPECT_TRUE(Is<KrdQryControlVerity>(pControl));
    EXPECT_FALSE(factory.CreateQryControl(2));
    std::unique_ptr<KrdQryHitSource> pText =
        factory.CreateQryHandler(1, pBook.get(), pControl.get());
    // Must hold before the reference cast below, which would throw std::bad_cast for another
    // class.
    ASSERT_TRUE(Is<KrdQryHandlerVerity>(pText));
    auto& verity = dynamic_cast<KrdQryHandlerVerity&>(*pText);
    EXPECT_EQ(pBook.get(), verity.GetOwner());
    EXPECT_EQ(pControl.get(), verity.GetControl());
    // A media handler is made without a control, unlike the text handler above, which gets one and
    // hands it back.
    EXPECT_TRUE(Is<KrdQryHandlerMedia>(factory.CreateQryHandler(2, pBook.get(), nullptr)));
    EXPECT_FALSE(factory.CreateQryHandler(3, pBook.get(), nullptr));

    // Metadata and book content count their kinds from 0, whereas tables, books and controls count
    // from 1. So 0 is a valid key here but makes no table above.
    EXPECT_TRUE(Is<KrdQLMetaData>(factory.CreateMetaData(0)));
    EXPECT_TRUE(Is<KrdOEBMetaData>(factory.CreateMetaData(1)));
    EXPECT_FALSE(factory.CreateMetaData(2));
    EXPECT_TRUE(Is<KrdQLBookContent>(factory.CreateBookContent(0)));
    EXPECT_TRUE(Is<KrdOEBBookContent>(factory.CreateBookContent(1)));
    EXPECT_FALSE(factory.CreateBookContent(-1));
}

// A book whose attributes are loaded and whose media table lies at a given path.
class TestBook : public KrdQLBook {
public:
    explicit TestBook(wstring in_MediaTable) : m_MediaTable(std::move(in_MediaTable)) {}
    bool IsAttributesLoaded() const override { return true; }
    // The path is filled in for any kind, but only the media table kind is answered with true, so
    // a caller must go by the result and not by the path.
    bool GetKindPath(wstring& io_Path, int in_lKind, int, bool) override {
        io_Path = m_MediaTable;
        return in_lKind == KrdLibraryKind::kMediaTable;
    }

private:
    wstring m_MediaTable;
};

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class KrdFactoryTableTest : public DataSourceTest {};

TEST_F(KrdFactoryTableTest, MediaUpdateObjectsAreReadFromTheBooksMediaTable) {
    wstring base = CreateTreeTable({{1, "Root", 0, 0, 4}, {5, "Article", 1, 1, 4}});
    TestBook book(base);
    KrdFactory factory;

    // Only the identifier is meant to count. The name is set wrong on purpose: if the factory
    // copied the given object instead of reading record 5, "stale" would show up in the name check
    // below.
    KrdQLMediaDO media;
    media.SetID(KrdLocalMOID(5));
    media.SetName(u"stale");
    std::unique_ptr<KrdQLMediaUpdateDO> pUpdate = factory.CreateMediaUpdateDO(media, true, &book);
    ASSERT_TRUE(pUpdate);
    EXPECT_EQ(KrdDOType::kQLMediaUpdate, pUpdate->GetDOType());
    EXPECT_EQ(0u, pUpdate->GetUpdateAction());  // an installed tree has no update action
    EXPECT_TRUE(pUpdate->IsDiskFallback());
    EXPECT_EQ(&book, pUpdate->GetOwner());
    EXPECT_EQ(u"Article", pUpdate->GetName());  // read from the record
    EXPECT_EQ(5u, IdOf(*pUpdate));

    // No such record, no identifier, not a media object, no book: none.
    KrdQLMediaDO missing;
    // The table holds records 1 and 5 only, so the search for 99 finds nothing.
    missing.SetID(KrdLocalMOID(99));
    EXPECT_FALSE(factory.CreateMediaUpdateDO(missing, true, &book));
    KrdQLMediaDO noId;
    EXPECT_FALSE(factory.CreateMediaUpdateDO(noId, true, &book));
    KrdAnnotationDO note;
    EXPECT_FALSE(factory.CreateMediaUpdateDO(note, true, &book));
    // The same object succeeded above with identifier 5, so the absent book alone causes this
    // result.
    EXPECT_FALSE(factory.CreateMediaUpdateDO(media, true, nullptr));  // its book has no record
    // A book that is not attached opens no table.
    KrdQLBook unattached;
    // Checked first by itself, so that the empty result of the factory on the next line has a
    // known cause.
    EXPECT_FALSE(unattached.OpenMediaTable());
    EXPECT_FALSE(factory.CreateMediaUpdateDO(media, true, &unattached));
    // A book whose media table is missing: none, without an exception.
    TestBook gone(Base("gone"));
    // This book does name a path for its media table, so the failure comes later than for the
    // unattached book, when the table is to be opened. An exception that got out would fail the
    // test.
    EXPECT_FALSE(factory.CreateMediaUpdateDO(media, true, &gone));
}

// The update action and sequence come from the record of an update's tree, whatever the flag
// says; the flag only lets the view data come from the disk.
TEST_F(KrdFactoryTableTest, MediaUpdateObjectsTakeTheirActionFromTheRecord) {
    KrdTableCodebase table;
    AddTreeFields(table);
    // Both update columns are added next to the tree fields before Open, so that the assignments
    // below find them. Their widths, 4 bytes and 1 byte, match the integer types in Row.
    EXPECT_EQ(0, table.AddField("UPDTSEQ", 'C', 4, 0));
    EXPECT_EQ(0, table.AddField("UPDTACTION", 'C', 1, 0));
    ASSERT_EQ(0, table.Open(Base("updtree"), 1, 0, 0, 0));
    struct Row {
        std::uint32_t m_lID;
        std::uint8_t m_Action;
        std::uint32_t m_lSequence;
    };
    // Within a row the identifier, action and sequence all differ, so a value taken from the wrong
    // field is noticed. No action is 0, the value an installed tree gives.
    const Row rows[] = {{5, 3, 7}, {6, 1, 8}, {7, 2, 9}};
    for (const Row& row : rows) {
        ASSERT_TRUE(AppendTreeRecord(table, {row.m_lID, "Item", 1, 1, 4}));
        // AppendTreeRecord fills in the tree values only. The seek by identifier puts the table on
        // the new record, so that the two update fields go into that one; 0 means success.
        ASSERT_EQ(0, table.SeekUInt32(row.m_lID, "ID", true));
        ASSERT_EQ(0, table.AssignByte("UPDTACTION", row.m_Action));
        ASSERT_EQ(0, table.AssignUInt32("UPDTSEQ", row.m_lSequence));
        ASSERT_EQ(0, table.Flush());
    }
    // The table is closed before the factory opens the same path through the book, so the values
    // checked below come from the stored table and not from this object.
    ASSERT_EQ(0, table.Close());
    TestBook book(Base("updtree"));
    KrdFactory factory;
    for (const Row& row : rows) {
        for (bool bFallback : {false, true}) {
            // The checks below run for six pairs of record and flag from the same lines; the trace
            // names the pair that failed.
            SCOPED_TRACE(testing::Message() << row.m_lID << " " << bFallback);
            KrdQLMediaDO media;
            media.SetID(KrdLocalMOID(row.m_lID));
            std::unique_ptr<KrdQLMediaUpdateDO> pUpdate =
                factory.CreateMediaUpdateDO(media, bFallback, &book);
            ASSERT_TRUE(pUpdate);
            EXPECT_EQ(row.m_Action, pUpdate->GetUpdateAction());
            EXPECT_EQ(row.m_lSequence, pUpdate->GetUpdateSequence());
            // Follows the argument, while the two values above stay the same for both flags.
            EXPECT_EQ(bFallback, pUpdate->IsDiskFallback());
            // A copy does not carry the flag on.
            EXPECT_FALSE(KrdQLMediaUpdateDO(*pUpdate).IsDiskFallback());
        }
    }
}

}  // namespace
