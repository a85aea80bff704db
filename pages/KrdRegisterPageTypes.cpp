#include "pages/KrdRegisterPageTypes.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactoryMakers.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibraryHooks.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "pages/KrdReadingPlaces.h"
#include "pages/KrdUrlMediaDO.h"
#include "storage/KrdTable.h"

namespace {

// The media update object of a book's media object (the factory hands over objects of DO
// type 4 only): a copy of the object, owned by the book (without one, the object's own book),
// with the disk-fallback flag, read from the object's record in the book's media table (its
// update action comes from there). Null without a book, when the table cannot be opened or
// holds no such record.
KrdQLMediaUpdateDO* MakeMediaUpdateDO(KrdDO& io_Media, bool in_bDiskFallback, KrdBook* in_pBook) {
    auto* pMedia = dynamic_cast<KrdQLMediaDO*>(&io_Media);
    if (pMedia == nullptr) {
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
    pUpdate->SetDiskFallback(in_bDiskFallback);
    pUpdate->SetOwner(pBook);
    if (!pUpdate->ReadRecord(*pTable)) {
        return nullptr;
    }
    return pUpdate.release();
}

// A book's overview page is shown without the copyright footer.
void PrepareOverviewMediaDO(KrdDO& io_Media) {
    if (auto* pMedia = dynamic_cast<KrdMediaDO*>(&io_Media)) {
        pMedia->SetShowCopyright(false);
    }
}

}  // namespace

void RegisterPageTypes() {
    using M = KrdFactoryMakers;
    M::SetDOMaker(KrdDOType::kQLMedia, &M::Make<KrdDO, KrdQLMediaDO>);
    // A web page kept as a local copy is made as a URL media object, which changes its type
    // itself.
    M::SetDOMaker(KrdDOType::kUrlMedia, &M::Make<KrdDO, KrdUrlMediaDO>);
    M::SetDOMaker(KrdDOType::kLocalUrlMedia, &M::Make<KrdDO, KrdUrlMediaDO>);
    M::SetDOMaker(KrdDOType::kMediaDB, &M::Make<KrdDO, KrdMediaDBDO>);
    M::SetDOMaker(KrdDOType::kQLMediaUpdate, &M::Make<KrdDO, KrdQLMediaUpdateDO>);
    M::SetDOMaker(KrdDOType::kAnnotation, &M::Make<KrdDO, KrdAnnotationDO>);
    M::SetDOMaker(KrdDOType::kAnnotationPacket, &M::Make<KrdDO, KrdAnnotationPacketDO>);
    M::SetMediaUpdateMaker(&MakeMediaUpdateDO);
    KrdLibraryHooks::Get().m_pPrepareOverviewMediaDO = &PrepareOverviewMediaDO;
    // The user preferences make a saved reading position back through the pages.
    RegisterReadingPlaceMaker();
}
