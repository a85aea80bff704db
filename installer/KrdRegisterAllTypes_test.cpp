// The object factory's whole table after every subsystem registered its types: each number of
// KrdDOType.h that the system makes answers an object of its class, carrying its type numbers,
// and every other key of each kind answers null. Every class made, and every data-source
// factory of the system, answers its kind queries (KrdDO::AsHierarchical and AsMedia,
// KrdDSFactory::GetFactoryKind) as a dynamic_cast would.
#include "installer/KrdRegisterAllTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>
#include <vector>

#include "compiler/KrdBookContent.h"
#include "compiler/KrdMetaData.h"
#include "compiler/KrdOEBBookContent.h"
#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdQLBookContent.h"
#include "compiler/KrdQLMetaData.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookRightsDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdQryCriteria.h"
#include "installer/KrdSwapDO.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdQryHandlerVerity.h"
#include "storage/KrdTableCodebase.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"
#include "storage/tables/KrdQryStringTable.h"

namespace {

// Works on whatever smart pointer a factory call returns, a temporary included, since that lives
// until the whole expression ends. A null pointer casts to null and so answers false, which lets
// one comparison cover both "nothing made" and "another class made". A class derived from T
// answers true as well, so this is no test for the exact class.
template <class T>
bool IsMade(const auto& in_pObject) {
    return dynamic_cast<const T*>(in_pObject.get()) != nullptr;
}

// What each registered DO type makes: its class, and the DO type the object reports.
struct Made {
    // Holds an instance of IsMade: the pointer's type settles the parameter that IsMade leaves to
    // be deduced, so the table can name IsMade<KrdBookDO> alone.
    bool (*m_IsClass)(const std::unique_ptr<KrdDO>&);
    // Compared with GetDOType() of the made object, and not necessarily the key it was made by:
    // key kLocalUrlMedia gives an object that reports kUrlMedia.
    KrdDOType m_lDOType;
};

// The expected side of the DO type tests. A newly registered type needs a row here, or the first
// test fails on finding an object where it expects null. The map is built on the first call and
// kept ordered by type number.
const std::map<KrdDOType, Made>& EveryDOType() {
    static const std::map<KrdDOType, Made> table = {
        {KrdDOType::kBook, {IsMade<KrdBookDO>, KrdDOType::kBook}},
        {KrdDOType::kBinder, {IsMade<KrdBinderDO>, KrdDOType::kBinder}},
        {KrdDOType::kBookShelf, {IsMade<KrdBookShelfDO>, KrdDOType::kBookShelf}},
        {KrdDOType::kQLMedia, {IsMade<KrdQLMediaDO>, KrdDOType::kQLMedia}},
        {KrdDOType::kQryHierarchical, {IsMade<KrdQryHierarchicalDO>, KrdDOType::kQryHierarchical}},
        {KrdDOType::kQryString, {IsMade<KrdQryStringDO>, KrdDOType::kQryString}},
        {KrdDOType::kQryID, {IsMade<KrdQryIDDO>, KrdDOType::kQryID}},
        {KrdDOType::kQryType, {IsMade<KrdQryTypeDO>, KrdDOType::kQryType}},
        {KrdDOType::kUrlMedia, {IsMade<KrdUrlMediaDO>, KrdDOType::kUrlMedia}},
        {KrdDOType::kMediaDB, {IsMade<KrdMediaDBDO>, KrdDOType::kMediaDB}},
        {KrdDOType::kQLMediaUpdate, {IsMade<KrdQLMediaUpdateDO>, KrdDOType::kQLMediaUpdate}},
        // The purchase record keeps the base's type.
        {KrdDOType::kBookRights, {IsMade<KrdBookRightsDO>, KrdDOType::kPerRecord}},
        {KrdDOType::kAnnotation, {IsMade<KrdAnnotationDO>, KrdDOType::kAnnotation}},
        {KrdDOType::kAnnotationPacket,
         {IsMade<KrdAnnotationPacketDO>, KrdDOType::kAnnotationPacket}},
        // A local web page is made as a URL media object, which changes its type itself.
        {KrdDOType::kLocalUrlMedia, {IsMade<KrdUrlMediaDO>, KrdDOType::kUrlMedia}},
        {KrdDOType::kQryDate, {IsMade<KrdQryDateDO>, KrdDOType::kQryDate}},
        {KrdDOType::kQryFixed, {IsMade<KrdQryFixedDO>, KrdDOType::kQryFixed}},
        {KrdDOType::kSwap, {IsMade<KrdSwapDO>, KrdDOType::kSwap}},
        {KrdDOType::kNetworkUser, {IsMade<KrdNetworkUserDO>, KrdDOType::kNetworkUser}},
    };
    return table;
}

TEST(KrdRegisterAllTypesTest, EveryDOTypeOfTheSystemIsMadeAndNoOtherKey) {
    // Twice: registering again changes nothing.
    for (int lRound = 0; lRound < 2; ++lRound) {
        RegisterAllTypes();
        // Goes on for four numbers from kDOTypes, so that keys at and past that bound are asked
        // for too; without a row in the table they must answer null.
        for (unsigned lType = 0; lType < KrdFactoryMakers::kDOTypes + 4; ++lType) {
            const auto type = static_cast<KrdDOType>(lType);
            std::unique_ptr<KrdDO> pObject = KrdFactory().CreateDO(type);
            auto it = EveryDOType().find(type);
            if (it == EveryDOType().end()) {
                EXPECT_FALSE(pObject) << "DO type " << lType;
                continue;
            }
            // An assertion rather than an expectation, because the checks below dereference the
            // object.
            ASSERT_TRUE(pObject) << "DO type " << lType;
            EXPECT_TRUE(it->second.m_IsClass(pObject)) << "DO type " << lType;
            EXPECT_EQ(it->second.m_lDOType, pObject->GetDOType()) << "DO type " << lType;
        }
    }
    // 13 is the one number below the highest that names nothing.
    EXPECT_EQ(0u, EveryDOType().count(KrdDOType::kUnused13));
    // The last entry of the ordered map is its highest key, so a type numbered above kNetworkUser
    // has to be entered here too.
    EXPECT_EQ(KrdDOType::kNetworkUser, EveryDOType().rbegin()->first);
}

// The cast is the yardstick: for an object of another kind both sides must be null, and for one of
// the kind both must be the same address, not merely non-null.
TEST(KrdRegisterAllTypesTest, EveryDOTypeAnswersItsKindAsTheCastDoes) {
    RegisterAllTypes();
    for (const auto& [lType, made] : EveryDOType()) {
        SCOPED_TRACE(KindNumber(lType));
        std::unique_ptr<KrdDO> pObject = KrdFactory().CreateDO(lType);
        ASSERT_TRUE(pObject);
        KrdDO& object = *pObject;
        // Calling through a const reference picks the const overloads, which are checked apart
        // from the others.
        const KrdDO& constObject = object;
        EXPECT_EQ(dynamic_cast<KrdHierarchicalDO*>(&object), object.AsHierarchical());
        EXPECT_EQ(dynamic_cast<const KrdHierarchicalDO*>(&object), constObject.AsHierarchical());
        EXPECT_EQ(dynamic_cast<KrdMediaDO*>(&object), object.AsMedia());
        EXPECT_EQ(dynamic_cast<const KrdMediaDO*>(&object), constObject.AsMedia());
    }
    // Both answers are the object itself where it is one, whichever base the caller holds.
    std::unique_ptr<KrdDO> pMedia = KrdFactory().CreateDO(KrdDOType::kQLMedia);
    ASSERT_TRUE(pMedia && pMedia->AsMedia() && pMedia->AsHierarchical());
    // Asks the same object through two static types, KrdDO and the media class, and expects one
    // address from both.
    EXPECT_EQ(pMedia->AsHierarchical(), pMedia->AsMedia()->AsHierarchical());
    EXPECT_EQ(nullptr, KrdFactory().CreateDO(KrdDOType::kQryString)->AsHierarchical());
}

TEST(KrdRegisterAllTypesTest, EveryFactoryAnswersItsKindAsTheCastDoes) {
    RegisterAllTypes();
    std::vector<std::unique_ptr<KrdDSFactory>> factories;
    // The book comes from the registered makers under key 1; the three others are constructed
    // directly and need no registration.
    factories.push_back(KrdFactory().CreateBook(1));
    factories.push_back(std::make_unique<KrdBriefCase>());
    factories.push_back(std::make_unique<KrdLibrary>());
    factories.push_back(std::make_unique<KrdBookCase>());
    for (const std::unique_ptr<KrdDSFactory>& pFactory : factories) {
        ASSERT_TRUE(pFactory);
        KrdDSFactory& factory = *pFactory;
        // On a reference to a polymorphic object typeid gives the class of the object itself, so a
        // failure names the concrete factory.
        SCOPED_TRACE(typeid(factory).name());
        auto* pBook = dynamic_cast<KrdBook*>(pFactory.get());
        EXPECT_EQ(pBook, KrdBook::FromFactory(pFactory.get()));
        // An equivalence, so it fails both for a book that denies being one and for another
        // factory that claims to be one. The library check below works the same way.
        EXPECT_EQ(pBook != nullptr, factory.GetFactoryKind() == KrdDSFactoryKind::kBook);
        EXPECT_EQ(dynamic_cast<KrdLibrary*>(pFactory.get()) != nullptr,
                  factory.GetFactoryKind() == KrdDSFactoryKind::kLibrary);
    }
    EXPECT_EQ(nullptr, KrdBook::FromFactory(nullptr));
}

TEST(KrdRegisterAllTypesTest, EveryOtherKindIsMadeByItsNumbersOnly) {
    RegisterAllTypes();
    KrdFactory factory;
    // Starts below zero and includes kKinds itself, to try keys on both sides of the range. The
    // cast keeps the comparison signed: against an unsigned bound -1 would convert to the largest
    // value and the loop would never run.
    for (int lKind = -1; lKind <= static_cast<int>(KrdFactoryMakers::kKinds); ++lKind) {
        // Turns -1 into the largest unsigned value, so the first round asks CreateDOID and
        // CreateQryTable for a key far beyond those that make something.
        const unsigned lKey = static_cast<unsigned>(lKind);
        SCOPED_TRACE(lKind);
        // The 7 is an arbitrary ID value, checked after the switch on whatever ID was made.
        std::unique_ptr<KrdDOID> pID = factory.CreateDOID(lKey, 7);
        switch (lKind) {
            case KrdDOIDType::kBookID:
                EXPECT_TRUE(IsMade<KrdBookID>(pID));
                break;
            case KrdDOIDType::kBinderID:
                EXPECT_TRUE(IsMade<KrdBinderID>(pID));
                break;
            case KrdDOIDType::kBookShelfID:
                EXPECT_TRUE(IsMade<KrdBookShelfID>(pID));
                break;
            case KrdDOIDType::kLocalMOID:
                EXPECT_TRUE(IsMade<KrdLocalMOID>(pID));
                break;
            case KrdDOIDType::kDOID:
                ASSERT_TRUE(pID);
                {
                    // The pointer is already a KrdDOID pointer, so IsMade<KrdDOID> would accept
                    // every derived ID; comparing typeid demands the base class exactly. The
                    // braces end the reference's scope before the default label, as a jump past
                    // its initialisation would not compile.
                    const auto& id = *pID;
                    EXPECT_EQ(typeid(KrdDOID), typeid(id));
                }
                break;
            default:
                EXPECT_FALSE(pID);
        }
        if (pID) {
            EXPECT_EQ(7u, pID->GetValue());
        }

        EXPECT_EQ(lKind == 1, IsMade<KrdTableCodebase>(factory.CreateTable(lKind)));
        // Inside the loop only the presence of a query table is checked; which class each of the
        // four keys makes is checked after the loop.
        EXPECT_EQ(lKind == 1 || lKind == 2 || lKind == 3 || lKind == 4,
                  bool(factory.CreateQryTable(lKey)));
        std::unique_ptr<KrdBook> pBook = factory.CreateBook(lKind);
        EXPECT_EQ(lKind == 1, IsMade<KrdQLBook>(pBook));
        std::unique_ptr<KrdQryControl> pControl = factory.CreateQryControl(lKind);
        EXPECT_EQ(lKind == 1, IsMade<KrdQryControlVerity>(pControl));
        std::unique_ptr<KrdQryHandler> pHandler =
            factory.CreateQryHandler<KrdQryHandler>(lKind, nullptr, nullptr);
        EXPECT_EQ(lKind == 1, IsMade<KrdQryHandlerVerity>(pHandler));
        EXPECT_EQ(lKind == 2, IsMade<KrdQryHandlerMedia>(pHandler));
        // Together with the two lines above, key 1 must give the Verity handler, key 2 the media
        // handler, and the remaining keys null.
        EXPECT_EQ(lKind == 1 || lKind == 2, bool(pHandler));
        // Metadata and book content count from 0, unlike the kinds above: 0 makes the QL class and
        // 1 the OEB class. In round 2, for example, a query table and a media handler are made,
        // but both of these must be null.
        std::unique_ptr<KrdMetaData> pMeta = factory.CreateMetaData(lKind);
        EXPECT_EQ(lKind == 0, IsMade<KrdQLMetaData>(pMeta));
        EXPECT_EQ(lKind == 1, IsMade<KrdOEBMetaData>(pMeta));
        EXPECT_EQ(lKind == 0 || lKind == 1, bool(pMeta));
        std::unique_ptr<KrdBookContent> pContent = factory.CreateBookContent(lKind);
        EXPECT_EQ(lKind == 0, IsMade<KrdQLBookContent>(pContent));
        EXPECT_EQ(lKind == 1, IsMade<KrdOEBBookContent>(pContent));
        EXPECT_EQ(lKind == 0 || lKind == 1, bool(pContent));
    }
    EXPECT_TRUE(IsMade<KrdQryStringTable>(factory.CreateQryTable(1)));
    EXPECT_TRUE(IsMade<KrdQryHierarchicalTable>(factory.CreateQryTable(2)));
    EXPECT_TRUE(IsMade<KrdQryIdTable>(factory.CreateQryTable(3)));
    EXPECT_TRUE(IsMade<KrdQryFastIdTable>(factory.CreateQryTable(4)));
}

}  // namespace
