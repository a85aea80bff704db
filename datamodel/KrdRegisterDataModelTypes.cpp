/*
 * Fills the object factory's maker table with function pointers, so that an object or identifier
 * can be made from its type code.
 */
#include "datamodel/KrdRegisterDataModelTypes.h"

#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookRightsDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactoryMakers.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdQryCriteria.h"

namespace {

// Each instance has the same signature whatever the identifier class, so all fit one kind of table
// entry. The new object is returned as a raw pointer for the receiver to own.
template <class TID>
KrdDOID* MakeID(std::uint32_t in_lValue) {
    return new TID(in_lValue);
}

}  // namespace

void RegisterDataModelTypes() {
    using M = KrdFactoryMakers;
    // Code and class must be paired correctly by hand: the makers share one type, so the compiler
    // accepts a mismatch.
    M::SetDOMaker(KrdDOType::kBinder, &M::Make<KrdDO, KrdBinderDO>);
    M::SetDOMaker(KrdDOType::kBookShelf, &M::Make<KrdDO, KrdBookShelfDO>);
    M::SetDOMaker(KrdDOType::kQryHierarchical, &M::Make<KrdDO, KrdQryHierarchicalDO>);
    M::SetDOMaker(KrdDOType::kQryString, &M::Make<KrdDO, KrdQryStringDO>);
    M::SetDOMaker(KrdDOType::kQryID, &M::Make<KrdDO, KrdQryIDDO>);
    M::SetDOMaker(KrdDOType::kQryType, &M::Make<KrdDO, KrdQryTypeDO>);
    M::SetDOMaker(KrdDOType::kBookRights, &M::Make<KrdDO, KrdBookRightsDO>);
    M::SetDOMaker(KrdDOType::kQryDate, &M::Make<KrdDO, KrdQryDateDO>);
    M::SetDOMaker(KrdDOType::kQryFixed, &M::Make<KrdDO, KrdQryFixedDO>);
    M::SetDOMaker(KrdDOType::kNetworkUser, &M::Make<KrdDO, KrdNetworkUserDO>);

    M::SetDOIDMaker(KrdDOIDType::kBookID, &MakeID<KrdBookID>);
    M::SetDOIDMaker(KrdDOIDType::kBinderID, &MakeID<KrdBinderID>);
    M::SetDOIDMaker(KrdDOIDType::kBookShelfID, &MakeID<KrdBookShelfID>);
    M::SetDOIDMaker(KrdDOIDType::kLocalMOID, &MakeID<KrdLocalMOID>);
    // Here the base class itself is made, not a derived identifier.
    M::SetDOIDMaker(KrdDOIDType::kDOID, &MakeID<KrdDOID>);
}
