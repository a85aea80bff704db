#include "datamodel/KrdFactory.h"

#include "compiler/KrdOEBBookContent.h"
#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdQLBookContent.h"
#include "compiler/KrdQLMetaData.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookRightsDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdQryCriteria.h"
#include "installer/KrdSwapDO.h"
#include "library/KrdBookDO.h"
#include "library/KrdQLBook.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdQryHandlerVerity.h"
#include "storage/KrdTableCodebase.h"

KrdFactory::KrdFactory() = default;

KrdFactory::~KrdFactory() = default;

std::unique_ptr<KrdDO> KrdFactory::CreateDO(unsigned in_lType) const {
    switch (in_lType) {
        case KrdDOType::kBook:
            return std::make_unique<KrdBookDO>();
        case KrdDOType::kBinder:
            return std::make_unique<KrdBinderDO>();
        case KrdDOType::kBookShelf:
            return std::make_unique<KrdBookShelfDO>();
        case KrdDOType::kQLMedia:
            return std::make_unique<KrdQLMediaDO>();
        case KrdDOType::kQryHierarchical:
            return std::make_unique<KrdQryHierarchicalDO>();
        case KrdDOType::kQryString:
            return std::make_unique<KrdQryStringDO>();
        case KrdDOType::kQryID:
            return std::make_unique<KrdQryIDDO>();
        case KrdDOType::kQryType:
            return std::make_unique<KrdQryTypeDO>();
        case KrdDOType::kUrlMedia:
        case KrdDOType::kLocalUrlMedia:
            return std::make_unique<KrdUrlMediaDO>();
        case KrdDOType::kMediaDB:
            return std::make_unique<KrdMediaDBDO>();
        case KrdDOType::kQLMediaUpdate:
            return std::make_unique<KrdQLMediaUpdateDO>();
        case KrdDOType::kBookRights:
            return std::make_unique<KrdBookRightsDO>();
        case KrdDOType::kAnnotation:
            return std::make_unique<KrdAnnotationDO>();
        case KrdDOType::kAnnotationPacket:
            return std::make_unique<KrdAnnotationPacketDO>();
        case KrdDOType::kQryDate:
            return std::make_unique<KrdQryDateDO>();
        case KrdDOType::kQryFixed:
            return std::make_unique<KrdQryFixedDO>();
        case KrdDOType::kSwap:
            return std::make_unique<KrdSwapDO>();
        case KrdDOType::kNetworkUser:
            return std::make_unique<KrdNetworkUserDO>();
        default:
            return nullptr;
    }
}

std::unique_ptr<KrdDOID> KrdFactory::CreateDOID(unsigned in_lKind, std::uint32_t in_lValue) const {
    switch (in_lKind) {
        case KrdDOIDType::kBookID:
            return std::make_unique<KrdBookID>(in_lValue);
        case KrdDOIDType::kBinderID:
            return std::make_unique<KrdBinderID>(in_lValue);
        case KrdDOIDType::kBookShelfID:
            return std::make_unique<KrdBookShelfID>(in_lValue);
        case KrdDOIDType::kLocalMOID:
            return std::make_unique<KrdLocalMOID>(in_lValue);
        case KrdDOIDType::kDOID:
            return std::make_unique<KrdDOID>(in_lValue);
        default:
            return nullptr;
    }
}

std::unique_ptr<KrdTable> KrdFactory::CreateTable(int in_lKind) const {
    return in_lKind == 1 ? std::make_unique<KrdTableCodebase>() : nullptr;
}

std::unique_ptr<KrdBook> KrdFactory::CreateBook(int in_lKind) const {
    return in_lKind == 1 ? std::make_unique<KrdQLBook>() : nullptr;
}

std::unique_ptr<KrdQryControl> KrdFactory::CreateQryControl(int in_lKind) const {
    return in_lKind == 1 ? std::make_unique<KrdQryControlVerity>() : nullptr;
}

std::unique_ptr<KrdQryHitSource> KrdFactory::CreateQryHandler(int in_lKind,
                                                              KrdSearchedBook* in_pBook,
                                                              KrdQryControl* in_pControl) const {
    // The handlers run the searches of a library's book.
    auto* pBook = dynamic_cast<KrdBook*>(in_pBook);
    switch (in_lKind) {
        case 1:
            return std::make_unique<KrdQryHandlerVerity>(pBook, in_pControl);
        case 2:
            return std::make_unique<KrdQryHandlerMedia>(pBook);
        default:
            return nullptr;
    }
}

std::unique_ptr<KrdMetaData> KrdFactory::CreateMetaData(int in_lFormat) const {
    switch (in_lFormat) {
        case 0:
            return std::make_unique<KrdQLMetaData>();
        case 1:
            return std::make_unique<KrdOEBMetaData>();
        default:
            return nullptr;
    }
}

std::unique_ptr<KrdBookContent> KrdFactory::CreateBookContent(int in_lFormat) const {
    switch (in_lFormat) {
        case 0:
            return std::make_unique<KrdQLBookContent>();
        case 1:
            return std::make_unique<KrdOEBBookContent>();
        default:
            return nullptr;
    }
}

std::unique_ptr<KrdQLMediaUpdateDO> KrdFactory::CreateMediaUpdateDO(KrdDO& io_Media,
                                                                    std::uint8_t in_Action,
                                                                    KrdBook* in_pBook) const {
    auto* pMedia = dynamic_cast<KrdQLMediaDO*>(&io_Media);
    if (io_Media.GetDOType() != KrdDOType::kQLMedia || pMedia == nullptr) {
        return nullptr;
    }
    KrdBook* pBook = in_pBook;
    if (pBook == nullptr) {
        KrdBookDO* pBookDO = pMedia->GetBookDO();
        pBook = pBookDO != nullptr ? pBookDO->GetBook() : nullptr;
        if (pBook == nullptr) {
            return nullptr;
        }
    }
    std::unique_ptr<KrdTable> pTable = pBook->OpenMediaTable();
    KrdDOID* pID = io_Media.GetID(nullptr, false);
    if (!pTable || pID == nullptr || pTable->SeekUInt32(pID->GetValue(), "ID", true) != 0) {
        return nullptr;
    }
    auto pUpdate = std::make_unique<KrdQLMediaUpdateDO>(*pMedia);
    pUpdate->SetUpdateAction(in_Action);
    pUpdate->SetOwner(pBook);
    pUpdate->ReadRecord(*pTable);
    return pUpdate;
}
