#include "storage/KrdTableMakers.h"

#include "foundation/KruMakerSlots.h"
#include "storage/KrdTable.h"

namespace {

// Constant-initialised, so the tables are ready before any static constructor runs.
KruMakerSlots<KrdTableMakers::TableMaker, KrdTableMakers::kKinds> g_TableMakers;
KruMakerSlots<KrdTableMakers::QryTableMaker, KrdTableMakers::kKinds> g_QryTableMakers;

}  // namespace

void KrdTableMakers::SetTableMaker(int in_lKind, TableMaker in_Maker) {
    g_TableMakers.Set(in_lKind, in_Maker);
}

void KrdTableMakers::SetQryTableMaker(unsigned in_lKind, QryTableMaker in_Maker) {
    g_QryTableMakers.Set(in_lKind, in_Maker);
}

KrdTableMakers::TableMaker KrdTableMakers::FindTableMaker(int in_lKind) {
    return g_TableMakers.Find(in_lKind);
}

KrdTableMakers::QryTableMaker KrdTableMakers::FindQryTableMaker(unsigned in_lKind) {
    return g_QryTableMakers.Find(in_lKind);
}

std::unique_ptr<KrdTable> KrdTableMakers::CreateTable(int in_lKind) {
    TableMaker maker = FindTableMaker(in_lKind);
    return std::unique_ptr<KrdTable>(maker != nullptr ? maker() : nullptr);
}
