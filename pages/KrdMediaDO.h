// KrdMediaDO: the base of the media data objects: an article or medium of a book, an
// annotation, a web page kept in a binder, a record of the media database. Each is a node of a
// tree of records with its own media-object identifier within its book (a KrdLocalMOID).
//
// This form holds what the data layer needs of every medium: the identifier, the owner (the
// data-source factory that holds the object, borrowed) and the placement of the medium in its
// article (the record's "MOTYPE", a MediaPlacement; 4 is embedded). Page generation joins
// later.
#pragma once

#include <cstdint>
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
    std::uint8_t GetPlacement() const { return m_Placement; }
    void SetPlacement(std::uint8_t in_Placement) { m_Placement = in_Placement; }

protected:
    void SetLocalID(std::unique_ptr<KrdDOID> in_pID) { m_pLocalID = std::move(in_pID); }
    KrdDOID* GetLocalID() const { return m_pLocalID.get(); }

    KrdDSFactory* m_pOwner = nullptr;

private:
    std::unique_ptr<KrdDOID> m_pLocalID;
    std::uint8_t m_Placement = 0;
};
