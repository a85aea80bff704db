#include "library/KrdBookArticle.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "library/KrdBook.h"
#include "storage/KrdTable.h"

std::unique_ptr<KrdDO> CreateBookArticle(KrdBook* in_pBook, std::uint32_t in_lLocalMOID) {
    std::unique_ptr<KrdDO> pArticle = KrdFactory().CreateDO(KrdDOType::kQLMedia);
    if (!pArticle) {
        return nullptr;
    }
    pArticle->SetOwner(in_pBook);
    pArticle->SetID(KrdLocalMOID(in_lLocalMOID));
    std::unique_ptr<KrdTable> pTree = in_pBook->OpenTreeTable(1);
    if (pTree && pTree->SeekUInt32(in_lLocalMOID, "ID", true) == 0) {
        // An article whose record cannot be read keeps its id alone, as one not found does.
        static_cast<void>(pArticle->ReadRecord(*pTree));
    }
    return pArticle;
}
