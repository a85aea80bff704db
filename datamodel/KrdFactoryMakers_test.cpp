// The object factory with only the lower floors registered (this executable's main registers
// the data model's and the table layer's types): what those floors own is made, every key of a
// higher subsystem answers null, and keys outside the table answer null too.
#include "datamodel/KrdFactoryMakers.h"

#include <gtest/gtest.h>

#include <climits>

#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookRightsDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"
#include "storage/tables/KrdQryStringTable.h"
#include "storage/tables/KrdRegisterTableTypes.h"

namespace {

// Takes a smart pointer to any polymorphic base. A null pointer gives false, so the one check
// proves both that an object was made and that it has the right class.
template <class T>
bool IsLower(const auto& in_pObject) {
    return dynamic_cast<const T*>(in_pObject.get()) != nullptr;
}

// Relies on main having registered the lower floors before the tests run. It checks both
// directions: their own keys give the right class, and the keys of higher subsystems give null.
TEST(KrdFactoryLowerTest, TheLowerFloorsMakeTheirOwnClassesAndNothingElse) {
    struct Case {
        KrdDOType m_lType;
        bool (*m_IsClass)(const std::unique_ptr<KrdDO>&);
    };
    // Naming IsLower where a function pointer is expected fixes its auto parameter to
    // unique_ptr<KrdDO>, so each row carries its own class check.
    const Case made[] = {
        {KrdDOType::kBinder, IsLower<KrdBinderDO>},
        {KrdDOType::kBookShelf, IsLower<KrdBookShelfDO>},
        {KrdDOType::kQryHierarchical, IsLower<KrdQryHierarchicalDO>},
        {KrdDOType::kQryString, IsLower<KrdQryStringDO>},
        {KrdDOType::kQryID, IsLower<KrdQryIDDO>},
        {KrdDOType::kQryType, IsLower<KrdQryTypeDO>},
        {KrdDOType::kBookRights, IsLower<KrdBookRightsDO>},
        {KrdDOType::kQryDate, IsLower<KrdQryDateDO>},
        {KrdDOType::kQryFixed, IsLower<KrdQryFixedDO>},
        {KrdDOType::kNetworkUser, IsLower<KrdNetworkUserDO>},
    };
    for (const Case& c : made) {
        std::unique_ptr<KrdDO> pObject = KrdFactory().CreateDO(c.m_lType);
        // The type number is streamed into the message because the loop would otherwise not show
        // which row failed.
        ASSERT_TRUE(pObject) << KindNumber(c.m_lType);
        EXPECT_TRUE(c.m_IsClass(pObject)) << KindNumber(c.m_lType);
    }
    // The classes of the library, the pages and the installer are not registered here.
    for (KrdDOType lType :
         {KrdDOType::kBook, KrdDOType::kQLMedia, KrdDOType::kUrlMedia, KrdDOType::kMediaDB,
          KrdDOType::kQLMediaUpdate, KrdDOType::kAnnotation, KrdDOType::kAnnotationPacket,
          KrdDOType::kLocalUrlMedia, KrdDOType::kSwap, KrdDOType::kUnused13}) {
        // kUnused13 differs from the other types in this list: it stays null in a full program
        // too.
        EXPECT_FALSE(KrdFactory().CreateDO(lType)) << KindNumber(lType);
    }
    // The makers are looked up directly instead of through CreateBook and its like, whose
    // unique_ptr results would need the complete classes of the higher folders here.
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindBookMaker(1));
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindQryControlMaker(1));
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindQryHandlerMaker(1));
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindQryHandlerMaker(2));
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindMetaDataMaker(0));
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindBookContentMaker(0));
    EXPECT_EQ(nullptr, KrdFactoryMakers::FindMediaUpdateMaker());

    // Identifiers, tables and query tables are the lower floors' own.
    EXPECT_TRUE(KrdFactory().CreateDOID(KrdDOIDType::kLocalMOID, 7));
    EXPECT_TRUE(IsLower<KrdTableCodebase>(KrdFactory().CreateTable(1)));
    // The factory only passes the kind on, so asking storage's table directly must give the same
    // class.
    EXPECT_TRUE(IsLower<KrdTableCodebase>(KrdTableMakers::CreateTable(1)));
    EXPECT_TRUE(IsLower<KrdQryStringTable>(KrdFactory().CreateQryTable(1)));
    EXPECT_TRUE(IsLower<KrdQryHierarchicalTable>(KrdFactory().CreateQryTable(2)));
    EXPECT_TRUE(IsLower<KrdQryIdTable>(KrdFactory().CreateQryTable(3)));
    EXPECT_TRUE(IsLower<KrdQryFastIdTable>(KrdFactory().CreateQryTable(4)));
}

TEST(KrdFactoryLowerTest, KeysOutsideTheTableAnswerNull) {
    KrdFactory factory;
    // 0, 21 and 255 lie within the 256 slots but have no maker; 256 and above lie outside. Cut to
    // one byte, 256 and 4096 would turn into 0.
    for (unsigned lType : {0u, 21u, 255u, 256u, 4096u, UINT_MAX}) {
        EXPECT_FALSE(factory.CreateDO(static_cast<KrdDOType>(lType))) << lType;
    }
    // Both calls share this list, so it leaves out 1 to 5: identifiers use all of these and query
    // tables use 1 to 4. 0 and 6 are empty slots, 16 is the first key out of bounds.
    for (unsigned lKind : {0u, 6u, 16u, UINT_MAX}) {
        EXPECT_FALSE(factory.CreateDOID(lKind, 1)) << lKind;
        EXPECT_FALSE(factory.CreateQryTable(lKind)) << lKind;
    }
    // 1 is left out because CreateTable(1) succeeds. 0 and 2 are within bounds and answer null
    // only because this executable registers no metadata maker or handler.
    for (int lKind : {INT_MIN, -1, 0, 2, 16, INT_MAX}) {
        EXPECT_FALSE(factory.CreateTable(lKind)) << lKind;
        EXPECT_EQ(nullptr, KrdFactoryMakers::FindBookMaker(lKind)) << lKind;
        EXPECT_EQ(nullptr, KrdFactoryMakers::FindQryHandlerMaker(lKind)) << lKind;
        EXPECT_EQ(nullptr, KrdFactoryMakers::FindMetaDataMaker(lKind)) << lKind;
    }
}

// A registration beyond a kind's bound is a mistake of the program: it throws in every build
// and changes no slot.
TEST(KrdFactoryLowerTest, RegisteringAKeyBeyondItsBoundThrows) {
    // Kept to show at the end that the refused calls left slot 1 alone.
    const KrdTableMakers::TableMaker table = KrdTableMakers::FindTableMaker(1);
    for (int lKind : {INT_MIN, -1, 16, INT_MAX}) {
        EXPECT_THROW(KrdTableMakers::SetTableMaker(lKind, table), plat::UsageError) << lKind;
        // The maker passed is null, so the throw comes from the key alone; clearing a slot out of
        // bounds is refused as well.
        EXPECT_THROW(KrdFactoryMakers::SetBookMaker(lKind, nullptr), plat::UsageError) << lKind;
    }
    for (unsigned lKind : {16u, UINT_MAX}) {
        EXPECT_THROW(KrdTableMakers::SetQryTableMaker(lKind, nullptr), plat::UsageError) << lKind;
    }
    // 256 is the first DO type beyond the bound, as 255 is the last slot.
    EXPECT_THROW(KrdFactoryMakers::SetDOMaker(static_cast<KrdDOType>(256), nullptr),
                 plat::UsageError);
    EXPECT_EQ(table, KrdTableMakers::FindTableMaker(1));
}

TEST(KrdFactoryLowerTest, RegisteringAgainKeepsTheSameTable) {
    // Both makers are read before the second registration and must exist, or the comparisons below
    // would pass with null on both sides.
    const KrdFactoryMakers::DOMaker shelf = KrdFactoryMakers::FindDOMaker(KrdDOType::kBookShelf);
    const KrdTableMakers::TableMaker table = KrdTableMakers::FindTableMaker(1);
    ASSERT_NE(nullptr, shelf);
    ASSERT_NE(nullptr, table);
    RegisterTableTypes();
    RegisterDataModelTypes();
    // Comparing the pointers, not just testing for null, would also reveal a different maker put
    // in the slot.
    EXPECT_EQ(shelf, KrdFactoryMakers::FindDOMaker(KrdDOType::kBookShelf));
    EXPECT_EQ(table, KrdTableMakers::FindTableMaker(1));
    // Running the lower floors' registration again must not bring in a class of a higher
    // subsystem.
    EXPECT_FALSE(KrdFactory().CreateDO(KrdDOType::kBook));
}

}  // namespace
