// KrdQryHierarchicalDS: the tree of a named hierarchy query (a book's parts and chapters, for
// instance) restricted to the nodes a search found. The source's own table is the query's
// hierarchy results ("ID", "COUNT"); the full tree is a data source of its own over the
// query's tree table (OpenTree). A node is shown when the results hold its identifier; since
// a hit counts for its ancestors, the shown nodes form a tree from the root.
//
// Walks over the full tree are bounded by its size, so a damaged tree gives none instead of
// a walk that never ends. Every object answered is new and belongs to the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdHierarchicalDS.h"

class KrdQryHierarchicalDS : public KrdHierarchicalDS {
public:
    explicit KrdQryHierarchicalDS(int in_lDSType);
    ~KrdQryHierarchicalDS() override;

    // The shown tree is the search's: nothing is inserted or removed through it (false).
    bool InsertChild(KrdDO& io_Parent, KrdDO& io_Child, std::uint32_t in_lPosition) override;
    bool RemoveChild(KrdDO& io_Parent, std::uint32_t in_lPosition) override;
    bool DeleteSubtree(std::uint32_t in_lID) override;
    // The in_lNumber-th child of the parent among those that are hits; none when the parent is
    // not a hit or has fewer such children.
    std::unique_ptr<KrdDO> GetChild(KrdDO& io_Parent, std::uint32_t in_lNumber) override;
    // The full tree's root.
    std::unique_ptr<KrdDO> GetRoot() override;
    // The full tree's next (previous) leaf path from a node that is a hit, repeated until the
    // node reached is a hit; none when the object is not a hit or the tree has no further one.
    std::unique_ptr<KrdDOPath> GetNextLeafPath(KrdDO& io_Object) override;
    std::unique_ptr<KrdDOPath> GetPreviousLeafPath(KrdDO& io_Object) override;

    // Replaces the full tree by one opened at the path with the table kind (tree nodes of DO
    // type 5, shareable). True even when the open fails: the tree then gives nothing.
    bool OpenTree(const wstring& in_Path, int in_lTableKind);
    // Whether the results hold the object's identifier.
    bool IsHit(KrdDO& io_Object);

private:
    std::unique_ptr<KrdDOPath> HitLeafPath(KrdDO& io_Object, bool in_bNext);

    std::unique_ptr<KrdHierarchicalDS> m_pFullTree;
};
