/*
 * Each operation looks up a function pointer by its key, calls it and puts the raw result into a
 * unique_ptr at once, so the caller owns it; a null maker gives an empty pointer.
 */
#include "datamodel/KrdFactory.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdQryTable.h"

KrdFactory::KrdFactory() = default;

KrdFactory::~KrdFactory() = default;

std::unique_ptr<KrdDO> KrdFactory::CreateDO(KrdDOType in_lType) const {
    KrdFactoryMakers::DOMaker maker = KrdFactoryMakers::FindDOMaker(in_lType);
    return std::unique_ptr<KrdDO>(maker != nullptr ? maker() : nullptr);
}

std::unique_ptr<KrdDOID> KrdFactory::CreateDOID(unsigned in_lKind, std::uint32_t in_lValue) const {
    KrdFactoryMakers::DOIDMaker maker = KrdFactoryMakers::FindDOIDMaker(in_lKind);
    return std::unique_ptr<KrdDOID>(maker != nullptr ? maker(in_lValue) : nullptr);
}

std::unique_ptr<KrdTable> KrdFactory::CreateTable(int in_lKind) const {
    return KrdTableMakers::CreateTable(in_lKind);
}

std::unique_ptr<KrdQryTable> KrdFactory::CreateQryTable(unsigned in_lKind) const {
    KrdTableMakers::QryTableMaker maker = KrdTableMakers::FindQryTableMaker(in_lKind);
    return std::unique_ptr<KrdQryTable>(maker != nullptr ? maker() : nullptr);
}

KrdFactoryMakers::MediaUpdateMaker KrdFactory::FindMediaUpdateMaker(const KrdDO& in_Media) {
    // The type is checked before the lookup, so for a kBinder object CreateMediaUpdateDO answers
    // null even when a maker is registered, and the maker runs on kQLMedia objects only.
    if (in_Media.GetDOType() != KrdDOType::kQLMedia) {
        return nullptr;
    }
    return KrdFactoryMakers::FindMediaUpdateMaker();
}
