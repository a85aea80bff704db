/*
 * Fills the registry of makers with function pointers, one per kind number, so that code asking
 * for a table by number need not know the concrete class.
 */
#include "storage/tables/KrdRegisterTableTypes.h"

#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"
#include "storage/tables/KrdQryStringTable.h"

namespace {

// Returning the base pointer gives all makers of one base the same signature.
template <class TBase, class TClass>
TBase* Make() {
    return new TClass();
}

}  // namespace

void RegisterTableTypes() {
    KrdTableMakers::SetTableMaker(1, &Make<KrdTable, KrdTableCodebase>);

    KrdTableMakers::SetQryTableMaker(1, &Make<KrdQryTable, KrdQryStringTable>);
    KrdTableMakers::SetQryTableMaker(2, &Make<KrdQryTable, KrdQryHierarchicalTable>);
    KrdTableMakers::SetQryTableMaker(3, &Make<KrdQryTable, KrdQryIdTable>);
    KrdTableMakers::SetQryTableMaker(4, &Make<KrdQryTable, KrdQryFastIdTable>);
}
