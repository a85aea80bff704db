// KrdMediaDO: the base of the media data objects: an article or medium of a book, an
// annotation, a web page kept in a binder, a record of the media database. Each is a node of a
// tree of records with its own media-object identifier within its book (a KrdLocalMOID).
//
// This form holds what the data layer needs of every medium: the identifier, the owner (the
// data-source factory that holds the object, borrowed) and the placement of the medium in its
// article (the record's "MOTYPE", a MediaPlacement; 4 is embedded), its media type (the
// record's "MEDIATYP", a MediaCategory code; 0 when not read). Page generation joins later.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdHierarchicalDO.h"

class KrdQryHandler;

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
    // The media type code; ordered by MediaTypeSortKey where lists sort by media type.
    int GetMediaType() const { return m_lMediaType; }
    void SetMediaType(int in_lMediaType) { m_lMediaType = in_lMediaType; }
    // What a query handler gives a hit: its rank byte, the query's sort kind and the handler
    // itself (borrowed).
    void SetResultRank(std::uint8_t in_Rank) { m_ResultRank = in_Rank; }
    std::uint8_t GetResultRank() const { return m_ResultRank; }
    void SetSortKind(int in_lKind) { m_lSortKind = in_lKind; }
    int GetSortKind() const { return m_lSortKind; }
    void SetQueryHandler(KrdQryHandler* in_pHandler) { m_pQueryHandler = in_pHandler; }
    KrdQryHandler* GetQueryHandler() const { return m_pQueryHandler; }
    // The media item's parent as a new object; none in this form.
    virtual std::unique_ptr<KrdMediaDO> GetParentMediaDO() const;
    // The medium's title; the record's name in this form.
    virtual wstring GetTitle() const { return GetName(); }
    // The number of the media-database record the medium shows ("MEDIADBID"); 0 for a medium
    // that keeps none.
    virtual std::uint32_t GetMediaDBID() const { return 0; }

    // The tree fields and "NAME", then the item's annotation counter "USERNOTE" (16 bits)
    // where the table has it.
    bool ReadRecord(KrdTable& io_Table) override;
    // The number of annotations attached to the media item; 0 when its record keeps none.
    virtual std::uint16_t GetAnnotationCount() const { return m_wAnnotationCount; }

protected:
    void SetLocalID(std::unique_ptr<KrdDOID> in_pID) { m_pLocalID = std::move(in_pID); }
    KrdDOID* GetLocalID() const { return m_pLocalID.get(); }

    KrdDSFactory* m_pOwner = nullptr;

private:
    std::unique_ptr<KrdDOID> m_pLocalID;
    std::uint8_t m_Placement = 0;
    int m_lMediaType = 0;
    std::uint8_t m_ResultRank = 0;
    int m_lSortKind = 0;
    KrdQryHandler* m_pQueryHandler = nullptr;
    std::uint16_t m_wAnnotationCount = 0;
};
