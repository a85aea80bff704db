// KrdQLMediaDO: a media object of a book (DO type 4): one record of the book's media table,
// owned by the book (its data-source factory).
#pragma once

#include "pages/KrdMediaDO.h"

class KrdBookDO;

class KrdQLMediaDO : public KrdMediaDO {
public:
    KrdQLMediaDO();
    KrdQLMediaDO(const KrdQLMediaDO& in_Other);
    ~KrdQLMediaDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The tree fields and "NAME", "ID" into the local identifier, and where the table has them
    // "MOTYPE" into the placement and "MEDIATYP" into the media type.
    bool ReadRecord(KrdTable& io_Table) override;
    // "MOTYPE" where the table has it, then the tree fields and "NAME".
    bool WriteRecord(KrdTable& io_Table) override;
    // Takes a copy of a KrdLocalMOID; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;

    // The library record of the owner book, not owned by the caller; null without a book or
    // while the book has none.
    KrdBookDO* GetBookDO();
};
