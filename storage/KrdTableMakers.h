// KrdTableMakers: the tables that the table layer makes by number: the table engines by their
// table kind (the key that data sources and books keep and hand to every table they open; 1 is
// the xBase table) and the query tables of the search results by their kind (1 string,
// 2 hierarchical, 3 id, 4 fast id results). RegisterTableTypes (storage/tables/
// KrdRegisterTableTypes.h) fills it; the table classes make their tables through it, and the
// object factory (KrdFactory::CreateTable, CreateQryTable) answers from it.
//
// A maker answers a new object owned by the caller. A kind that nobody registered answers null,
// as an unknown kind does. Registering may run more than once and from several threads: every
// entry is one atomic pointer.
#pragma once

#include <memory>

class KrdQryTable;
class KrdTable;

class KrdTableMakers {
public:
    using TableMaker = KrdTable* (*)();
    using QryTableMaker = KrdQryTable* (*)();

    // The bound of both kinds of keys.
    static constexpr unsigned kKinds = 16;

    // Sets the maker of a kind (null: the kind makes nothing again); the kind must be below
    // kKinds: a kind beyond it throws plat::UsageError.
    static void SetTableMaker(int in_lKind, TableMaker in_Maker);
    static void SetQryTableMaker(unsigned in_lKind, QryTableMaker in_Maker);

    // The maker of a kind, or null for a kind that nobody registered or out of bounds.
    static TableMaker FindTableMaker(int in_lKind);
    static QryTableMaker FindQryTableMaker(unsigned in_lKind);

    // A new, unopened table of the kind; null for a kind that nobody registered.
    static std::unique_ptr<KrdTable> CreateTable(int in_lKind);
};
