// KrdAnnotationDO: a note of the user on an article of a book (DO type 14), a record of the
// book's annotation table. Besides its own identifier (a plain KrdDOID) it may stand in the
// briefcase as an entry of a binder, under a KrdBinderID.
#pragma once

#include <memory>

#include "pages/KrdMediaDO.h"

class KrdBook;

class KrdAnnotationDO : public KrdMediaDO {
public:
    KrdAnnotationDO();
    // The annotation of that identifier in the book's annotation table, owned by the book. The
    // object exists (with the identifier and the owner) even when no record is found.
    KrdAnnotationDO(KrdBook* in_pBook, const KrdDOID& in_ID);
    KrdAnnotationDO(const KrdAnnotationDO& in_Other);
    ~KrdAnnotationDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The tree fields and "NAME", and "ID" into the own identifier.
    bool ReadRecord(KrdTable& io_Table) override;
    // No name: the own identifier, never made here. "briefcase": the binder entry's, made with
    // the value kNoDOID when in_bCreate is set and there is none. Any other table: the own
    // identifier, made alike.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of the value as the own identifier; true.
    bool SetID(const KrdDOID& in_ID) override;
    // Before its record goes, an annotation takes itself off its article's note count, which
    // lives in the book's article table. Without a book that gives that table the annotation
    // cannot, and answers false; this build's books give none yet.
    bool PrepareRemoval() override;

private:
    std::unique_ptr<KrdDOID> m_pOwnID;
    std::unique_ptr<KrdDOID> m_pBinderID;
};
