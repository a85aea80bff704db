// The object factory's query tables. This operation lives beside the tables it makes: the
// table library builds on the data model, never the other way round.
#include "datamodel/KrdFactory.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"
#include "storage/tables/KrdQryStringTable.h"

std::unique_ptr<KrdQryTable> KrdFactory::CreateQryTable(unsigned in_lKind) const {
    switch (in_lKind) {
        case 1:
            return std::make_unique<KrdQryStringTable>();
        case 2:
            return std::make_unique<KrdQryHierarchicalTable>();
        case 3:
            return std::make_unique<KrdQryIdTable>();
        case 4:
            return std::make_unique<KrdQryFastIdTable>();
        default:
            return nullptr;
    }
}
