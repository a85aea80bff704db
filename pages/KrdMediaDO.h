// KrdMediaDO: the base of the media data objects: an article or medium of a book, an
// annotation, a web page kept in a binder, a record of the media database. Each is a node of a
// tree of records with its own media-object identifier within its book (a KrdLocalMOID).
//
// This form holds what the data layer needs of every medium: the identifier and the owner (the
// data-source factory that holds the object, borrowed). Page generation joins later.
#pragma once

#include <memory>

#include "datamodel/KrdHierarchicalDO.h"

class KrdMediaDO : public KrdHierarchicalDO {
public:
    KrdMediaDO();
    KrdMediaDO(const KrdMediaDO& in_Other);
    ~KrdMediaDO() override;

    // The local identifier; with in_bCreate and none held, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;

    KrdDSFactory* GetOwner() const { return m_pOwner; }

protected:
    void SetLocalID(std::unique_ptr<KrdDOID> in_pID) { m_pLocalID = std::move(in_pID); }
    KrdDOID* GetLocalID() const { return m_pLocalID.get(); }

    KrdDSFactory* m_pOwner = nullptr;

private:
    std::unique_ptr<KrdDOID> m_pLocalID;
};
