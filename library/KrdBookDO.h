// KrdBookDO: the data object of one book of the user's library, a record of the library
// table (DO type 1). The same class stands for the book's entries in the bookcase, so it keeps
// two identifiers: the library record's (a KrdBookID) and the bookcase entry's (a
// KrdBookShelfID); GetID answers the one of the table it is asked for.
//
// This form reads the library record's identity and name and its place in a tree. The rest of
// the record (status, folder, template, ISBN) come with the library. The way to the book object
// is the owner: a record owned by a library finds its book there by its identifier; until a
// record belongs to a library, GetBook answers none and the attributes count as not loaded.
#pragma once

#include <memory>

#include "datamodel/KrdHierarchicalDO.h"

class KrdQLBook;

class KrdBookDO : public KrdHierarchicalDO {
public:
    KrdBookDO();
    KrdBookDO(const KrdBookDO& in_Other);
    ~KrdBookDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The tree fields and "NAME", and "ID" into the library record's identifier.
    bool ReadRecord(KrdTable& io_Table) override;
    // No name: the library record's identifier, never made here. The bookcase's name: the
    // bookcase entry's, made with the value kNoDOID when in_bCreate is set and there is none.
    // Any other table: the library record's, made alike.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of a KrdBookID as the library record's identifier; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;
    // The library record's identifier (not a copy; null when none).
    KrdDOID* GetBookID() override;

    // The owner library's book object of this record's identifier; none while the record has
    // no library or no identifier, or the library holds no such book.
    KrdQLBook* GetBook();
    // Whether the book's attributes are loaded; false while the book is not loaded.
    bool IsAttributesLoaded();
    // The record's "BOOKSTAT" (0: the book takes part in merged lists); 0 when the record
    // had none.
    int GetStoredStatus() const { return m_lStoredStatus; }

private:
    KrdDSFactory* m_pOwner = nullptr;
    std::unique_ptr<KrdDOID> m_pBookID;
    std::unique_ptr<KrdDOID> m_pShelfEntryID;
    int m_lStoredStatus = 0;
};
