#include "storage/KrdTableMakers.h"

#include <array>
#include <atomic>
#include <string>

#include "platform/Status.h"
#include "storage/KrdTable.h"

namespace {

// One entry per kind, null until a maker is registered; constant-initialised, so the table is
// ready before any static constructor of the program runs.
std::array<std::atomic<KrdTableMakers::TableMaker>, KrdTableMakers::kKinds> g_TableMakers{};
std::array<std::atomic<KrdTableMakers::QryTableMaker>, KrdTableMakers::kKinds> g_QryTableMakers{};

bool InBounds(long long in_lKind) {
    return in_lKind >= 0 && in_lKind < static_cast<long long>(KrdTableMakers::kKinds);
}

// Kinds come from the program's own registrations: one out of range is a mistake in the
// program, said in every build rather than a maker silently lost.
void CheckRegisteredKind(long long in_lKind) {
    if (!InBounds(in_lKind)) {
        throw plat::UsageError("a table maker registered for kind " + std::to_string(in_lKind) +
                               ", beyond the bound " + std::to_string(KrdTableMakers::kKinds));
    }
}

}  // namespace

void KrdTableMakers::SetTableMaker(int in_lKind, TableMaker in_Maker) {
    CheckRegisteredKind(in_lKind);
    g_TableMakers[static_cast<std::size_t>(in_lKind)].store(in_Maker, std::memory_order_release);
}

void KrdTableMakers::SetQryTableMaker(unsigned in_lKind, QryTableMaker in_Maker) {
    CheckRegisteredKind(in_lKind);
    g_QryTableMakers[in_lKind].store(in_Maker, std::memory_order_release);
}

KrdTableMakers::TableMaker KrdTableMakers::FindTableMaker(int in_lKind) {
    return InBounds(in_lKind)
               ? g_TableMakers[static_cast<std::size_t>(in_lKind)].load(std::memory_order_acquire)
               : nullptr;
}

KrdTableMakers::QryTableMaker KrdTableMakers::FindQryTableMaker(unsigned in_lKind) {
    return InBounds(in_lKind) ? g_QryTableMakers[in_lKind].load(std::memory_order_acquire)
                              : nullptr;
}

std::unique_ptr<KrdTable> KrdTableMakers::CreateTable(int in_lKind) {
    TableMaker maker = FindTableMaker(in_lKind);
    return std::unique_ptr<KrdTable>(maker != nullptr ? maker() : nullptr);
}
