// KrdHierarchicalDO: a data object that is a node of a tree kept in its table's records: its
// parent ("PARENTID"), its 1-based number among its brothers ("CHILDNUM") and the number of
// its children ("NUMCHILD"). The navigator adds the node's depth (level), never stored.
//
// The parent identifier's class follows the object's DO type (see MakeParentID), so that a
// receiver can tell what kind of record the parent is. The object owns it.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "storage/tables/KrdTreeRecordSource.h"

// Child states.
inline constexpr int kChildStateMayHaveChildren = 0;
inline constexpr int kChildStateLeaf = 2;

class KrdHierarchicalDO : public KrdDO, public KrdTreeRecordSource {
public:
    // NUMCHILD 0, a known leaf, no parent, CHILDNUM 0, level 0.
    KrdHierarchicalDO();
    KrdHierarchicalDO(const KrdHierarchicalDO& in_Other);
    ~KrdHierarchicalDO() override;

    // The base read, then "NUMCHILD", "CHILDNUM" and "PARENTID"; the child state follows from
    // NUMCHILD. Always true.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // The base check; an object that is not hierarchical counts as no other object.
    bool Verify(const KrdDO* in_pOther, int* io_pError) const override;
    // "NUMCHILD", "CHILDNUM", "PARENTID" (when there is a parent), then the base write.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    KrdHierarchicalDO* AsHierarchical() override { return this; }
    const KrdHierarchicalDO* AsHierarchical() const override { return this; }
    virtual std::uint32_t GetNumChildren() const;
    // The child count as a navigator shows it (the record keeps its own until written).
    void SetNumChildren(std::uint32_t in_lNumChildren) { m_lNumChild = in_lNumChildren; }

    int SetChildState(int in_lState);
    int GetChildState() const { return m_lChildState; }
    // Replaces the parent identifier by a clone of in_ID.
    void SetParentID(const KrdDOID& in_ID);
    const KrdDOID* GetParentID() const { return m_pParentID.get(); }
    std::uint32_t GetChildNumber() const { return m_lChildNum; }
    // The place among its brothers as a data source shows it (which may differ from the
    // record's CHILDNUM).
    void SetChildNumber(std::uint32_t in_lChildNum) { m_lChildNum = in_lChildNum; }
    std::uint16_t GetLevel() const { return m_wLevel; }
    void SetLevel(std::uint16_t in_wLevel) { m_wLevel = in_wLevel; }
    // The root record of a tree: own identifier 1 and parent 0.
    bool HasRootParent();

    // A parent identifier for an object of in_lDOType: books, binders, bookshelves and media
    // objects get their own kinds, any other type a plain KrdDOID.
    static std::unique_ptr<KrdDOID> MakeParentID(KrdDOType in_lDOType, std::uint32_t in_lValue);

    // ---- KrdTreeRecordSource: what the tree table reads of the node it appends
    // The value of the object's own identifier (GetID of the object itself, none made).
    bool GetTreeRecordID(std::uint32_t& io_lID) override;
    // The value of the parent identifier.
    bool GetTreeParentID(std::uint32_t& io_lParentID) const override;
    // False: only a media object can be embedded.
    bool IsEmbeddedMedium() const override;

private:
    std::uint32_t m_lNumChild = 0;
    int m_lChildState = kChildStateLeaf;
    std::unique_ptr<KrdDOID> m_pParentID;
    std::uint32_t m_lChildNum = 0;
    std::uint16_t m_wLevel = 0;
};
