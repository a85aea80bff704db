// Each kind written and tested by its names and conversions: it compiles, so that the other
// files fail for their sneak alone.
#include <memory>

#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdQryCriteria.h"
#include "pages/KrdMediaDO.h"
#include "storage/KrdTable.h"

int Clause(const KrdQryTypeDO& in_Field) {
    switch (in_Field.GetQueryType()) {
        case KrdQueryType::kKeyword:
            return 1;
        case KrdQueryType::kDate:
            return 2;
        default:
            return in_Field.GetQueryType() >= KrdQueryType::kFirstWithTable ? 3 : 0;
    }
}

bool Write(KrdTable& io_Table, KrdBookShelfDO& io_Shelf, KrdMediaDO& io_Media, bool in_bShelf,
           const char* in_pField) {
    io_Shelf.SetShelfType(in_bShelf ? KrdShelfType::kListedBooks : KrdShelfType::kDefault);
    io_Media.SetMediaType(ListedMediaType(1));
    const bool bListed = IsListedMediaType(io_Media.GetMediaType()) &&
                         KrdMediaType::kText != io_Media.GetMediaType();
    std::unique_ptr<KrdDO> pArticle = KrdFactory().CreateDO(KrdDOType::kQLMedia);
    return bListed && pArticle != nullptr &&
           io_Table.AssignByte("SHELFTYP", StoredShelfType(io_Shelf.GetShelfType())) == 0 &&
           io_Table.AssignByte("MEDIATYP", StoredMediaType(KrdMediaType::kText)) == 0 &&
           io_Table.AssignByte("BOOKSTAT", 1) == 0 &&
           io_Table.AssignByte(KrdByteField::Computed(in_pField), 2) == 0;
}
