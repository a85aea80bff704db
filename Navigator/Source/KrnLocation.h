// KrnLocation: a navigator position saved as a path, for the time in which the nodes it stood
// on are deleted and built again (a reload of the tree). The path holds, from the first level
// below the root down, each level's number among brothers and the number of brothers the
// parent had when the path was saved (KrnLocationNode), and a clone of the first-level node's
// data object (which the container passes on when it creates that node again).
//
// Invariants: the entries are linked both ways, the first entry stands for level 1 and each
// next entry one level deeper; the path owns its entries and its saved object.
// Checks report with the units "Navigator\Source\KrnLocation" and
// "Navigator\Source\KrnLocationNode" (see KrnCheck.h).
//
// Single-threaded.
#pragma once

#include <cstdint>
#include <memory>

class KrdDO;
class KrnNode;

class KrnLocationNode {
public:
    // One path entry for the node (its number among brothers and its parent's number of
    // children; 0 and 0 without a node, reported as "in_pNode"), put in front of in_pNext.
    KrnLocationNode(const KrnNode* in_pNode, KrnLocationNode* in_pNext);
    // Unlinks the entry from its neighbours.
    ~KrnLocationNode();
    KrnLocationNode(const KrnLocationNode&) = delete;
    KrnLocationNode& operator=(const KrnLocationNode&) = delete;

    KrnLocationNode* GetPrevious() const { return m_pPrevious; }
    KrnLocationNode* GetNext() const { return m_pNext; }
    std::int32_t GetNumberAmongBrothers() const { return m_lNumberAmongBrothers; }
    std::int32_t GetNumberOfBrothers() const { return m_lNumberOfBrothers; }

private:
    KrnLocationNode* m_pPrevious = nullptr;
    KrnLocationNode* m_pNext = nullptr;
    std::int32_t m_lNumberAmongBrothers = 0;
    std::int32_t m_lNumberOfBrothers = 0;
};

class KrnLocation {
public:
    // The path from the root down to the node (the root itself has no entry: a null node or
    // the root give an empty path). The first-level node's data object is cloned.
    explicit KrnLocation(const KrnNode* in_pNode);
    ~KrnLocation();
    KrnLocation(const KrnLocation&) = delete;
    KrnLocation& operator=(const KrnLocation&) = delete;

    KrnLocationNode* GetFirstNode() const { return m_pFirstNode; }
    KrdDO* GetSavedDO() const { return m_pSavedDO.get(); }
    // The number of entries (the level of the node the path leads to).
    std::int32_t GetLength() const;

    // Whether both paths lead to the same place: equal numbers at every level and the same
    // length. Where the numbers agree the numbers of brothers must agree as well (reported
    // otherwise).
    bool IsSamePath(const KrnLocation& in_Other) const;
    // As IsSamePath over the common levels, but true when this path is the longer one: a place
    // inside the other's subtree.
    bool IsBelow(const KrnLocation& in_Other) const;

private:
    // Compares level by level; the answer when both paths agree as far as the shorter goes
    // is chosen by the caller from the lengths.
    bool CommonLevelsAgree(const KrnLocation& in_Other) const;

    KrnLocationNode* m_pFirstNode = nullptr;
    std::unique_ptr<KrdDO> m_pSavedDO;
};
