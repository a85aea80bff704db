// KrnNode: one node of a navigator tree. It holds a data object, links to its parent, its
// neighbouring created brothers and its first and last created sons, and the weights
// (KrnNodeWeights) from which a navigator computes positions and counts without walking.
//
// Sons are created lazily by the node creator. A node that numbers its sons sequentially
// knows their count in advance: each created son carries its number among its brothers, and
// the numbers without a created son (the gaps) still count, one item each, in the node's
// logical weight.
//
// Invariants:
// - GetLogicalWeight is 1 while the node is collapsed, the stored logical weight otherwise.
// - A numbering node starts with logical weight = number of children + 1.
// - Created sons of a numbering node stand in strictly increasing order of their numbers,
//   each below the parent's number of children.
// - Every node above level 0 holds a data object.
// - The weights of a node and of all its ancestors count every created node and every
//   expansion; creation (the constructor) adds the node to them; the node creator takes a
//   node out of them (AddToWeights (false, true) on the parent) before it deletes the node.
// - The node keeps its created sons in an array as well, in the order of the brother links, so
//   that a numbering node finds a son by number by binary search instead of a walk over the
//   links (a long list keeps well over a thousand sons made).
//
// - The node keeps its data object's hierarchical side (null when the object is not
//   hierarchical) beside the object, refreshed wherever the object is exchanged, so that
//   collapsing and expanding, which refresh the object's child state, ask no type question.
//
// Ownership: the node owns its data object; its data source belongs to the data-source
// factory that made it (the node creator hands it back), and the links are not owned.
// Checks report with the unit "Navigator\Source\KrnNode" and go on (see KrnCheck.h).
#pragma once

#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnNodeSons.h"
#include "Navigator/Source/KrnNodeWeights.h"

class KrdDO;
class KrdDS;
class KrdHierarchicalDO;

// The child state a node gives its hierarchical object while it is expanded with sons (the
// data model's kChildStateMayHaveChildren and kChildStateLeaf are the other two).
inline constexpr int kChildStateExpanded = 1;

class KrnNode {
public:
    // Stores the parent, number, data object, data source and sequential flag; starts the
    // weights (collapsed; logical number of children + 1 when the node numbers its sons).
    // Below the root the level is the parent's + 1, the parent and its ancestors count the
    // node, and the node is linked among its brothers after in_pLeftBrother (a hint: in a
    // numbering parent the node goes to the place its number gives).
    KrnNode(KrnNode* in_pParent, std::int32_t in_lNumberAmongBrothers,
            std::int32_t in_lNumberOfChildren, std::unique_ptr<KrdDO> in_pDO, KrdDS* in_pDataSource,
            KrnNode* in_pLeftBrother, bool in_bSequential);
    // The node must be a collapsed leaf that the weights no longer count beyond itself;
    // unlinks it from its brothers and its parent's son links and deletes its data object.
    ~KrnNode();
    KrnNode(const KrnNode&) = delete;
    KrnNode& operator=(const KrnNode&) = delete;

    KrnNode* GetParent() const { return m_pParent; }
    KrnNode* GetLeftBrother() const { return m_pLeftBrother; }
    KrnNode* GetRightBrother() const { return m_pRightBrother; }
    KrnNode* GetLeftSon() const { return m_pLeftSon; }
    KrnNode* GetRightSon() const { return m_pRightSon; }
    KrdDO* GetDO() const { return m_pDO.get(); }
    KrdDS* GetDataSource() const { return m_pDataSource; }
    std::uint16_t Level() const { return m_wLevel; }
    std::int32_t GetLogicalWeight() const;
    std::int32_t GetStoredLogicalWeight() const { return m_Weights.m_lLogicalWeight; }
    std::int32_t GetAllocatedWeight() const { return m_Weights.m_lAllocatedWeight; }
    bool IsCollapsed() const { return m_Weights.m_bCollapsed != 0; }
    // The stored count when the node numbers its sons, else the count of created sons.
    std::int32_t GetNumberOfChildren() const;
    // The stored number when the parent numbers its sons, else the count of left brothers.
    std::int32_t GetNumberAmongBrothers() const;
    // The number stored for a son of a numbering parent (GetNumberAmongBrothers without the
    // test of the parent, for walks that know the parent numbers its sons).
    std::int32_t GetStoredNumber() const { return m_lNumberAmongBrothers; }
    // Of a numbering node: the first created son whose stored number is at least in_lNumber,
    // null when there is none (binary search over the sons in their number order).
    KrnNode* FirstSonNumberedFrom(std::int32_t in_lNumber) const;
    // Whether the parent numbers its sons sequentially.
    bool UseSequentialNumber() const;
    bool NumbersSonsSequentially() const { return m_bSequential != 0; }

    // Plain setters: no weight is passed on and nothing is deleted.
    void SetParent(KrnNode* in_pNode) { m_pParent = in_pNode; }
    void SetLeftBrother(KrnNode* in_pNode) { m_pLeftBrother = in_pNode; }
    void SetRightBrother(KrnNode* in_pNode) { m_pRightBrother = in_pNode; }
    void SetLeftSon(KrnNode* in_pNode) { m_pLeftSon = in_pNode; }
    void SetRightSon(KrnNode* in_pNode) { m_pRightSon = in_pNode; }
    // Holds the new object and hands the old one back to the caller.
    std::unique_ptr<KrdDO> SetDO(std::unique_ptr<KrdDO> in_pDO);
    void SetDataSource(KrdDS* in_pSource) { m_pDataSource = in_pSource; }
    void SetNumberAmongBrothers(std::int32_t in_lNumber) { m_lNumberAmongBrothers = in_lNumber; }
    void SetNumberOfChildren(std::int32_t in_lNumber) {
        m_Weights.m_lNumberOfChildren = in_lNumber;
    }
    void SetLogicalWeight(std::int32_t in_lWeight) { m_Weights.m_lLogicalWeight = in_lWeight; }
    void SetAllocatedWeight(std::int32_t in_lWeight) { m_Weights.m_lAllocatedWeight = in_lWeight; }
    void SetSequential(bool in_bSequential) { m_bSequential = in_bSequential ? 1 : 0; }

    // Weights.
    // Sets the flag and passes the change of GetLogicalWeight up (AddLogicalWeight on the
    // parent). A hierarchical data object gets its child state: 2 (no sons) when the stored
    // logical weight is 1, else 1 expanded, 0 collapsed; the answer is whether that state is
    // not 2. false for other data objects.
    bool SetCollapsed(bool in_bCollapsed);
    // Adds to the stored logical weight, and to the ancestors' as far as they are expanded.
    void AddLogicalWeight(std::int32_t in_lDelta);
    // One node more (or less) among this node's sons: the allocated weight of this node and of
    // every ancestor changes by 1. With in_bLogical the logical weights change too, from this
    // node up to the first collapsed one, unless this node numbers its sons (its count holds
    // the item already, so nothing changes above it either).
    void AddToWeights(bool in_bIncrease, bool in_bLogical);
    // With in_bApply adds the delta to the stored logical weight and refreshes a hierarchical
    // data object's child state; the parent gets the delta (applied while this node is
    // expanded), and so on up.
    void AddLogicalWeightAndStates(std::int32_t in_lDelta, bool in_bApply);
    // The numbers without a created son just before and just after this son of a numbering
    // parent; 0 in a parent that does not number its sons.
    std::int32_t GetGapBefore() const;
    std::int32_t GetGapAfter() const;
    // The logical weight of everything before (after) the node among its brothers, gaps
    // included.
    std::int32_t GetWeightBefore() const;
    std::int32_t GetWeightAfter() const;

    // Numbers.
    // Moves the numbers of this node and of its brothers on one side by in_lShift, letting the
    // gaps between them absorb the move; the last son by number also moves the parent's count
    // and logical weight. The answer is false when a number would reach the count the parent
    // had at the start, or fall below 0. A dry run changes nothing. A real run first makes the
    // same walk as a dry run and changes nothing (answering false) when a number would fall
    // below 0 or reach the count without the count growing with it: it never stops half-way.
    bool ShiftNumbers(std::int32_t in_lShift, bool in_bRightwards, bool in_bDryRun);
    // Whether the node's number and object fit between its brothers: number not negative (and
    // below the count with in_bCheckUpperBound), an object held, brothers numbered below and
    // above it whose objects do not compare after (before) it, and equal objects numbered
    // next to each other. false without a parent.
    bool CheckNodeValidity(bool in_bCheckUpperBound) const;

    // Other operations.
    // Exchanges with a brother the sons, data objects, data sources, weights and the way the
    // sons are numbered; numbers and brother links stay.
    void SwapWith(KrnNode* in_pSecond);
    bool UpdatePositionInDS();
    // The parent's hierarchical data source moves the object's record to 1-based child
    // position in_lNumber + 1.
    bool MoveInDS(std::int32_t in_lNumber);
    // Holds the updated object instead of the old one; a hierarchical object takes over the
    // old one's level, child state and child data-source type. false without a new object.
    bool ReplaceDO(std::unique_ptr<KrdDO> in_pUpdatedDO);
    // The next created node in depth-first order; creates nothing.
    KrnNode* NextInTree() const;
    bool IsAncestorOrSelfOf(const KrnNode* in_pNode) const;
    // Whether the data object is a media object shown in a page of its own (placement AMI),
    // or one placed in its article's page (placements MC, ME, MB and MG).
    bool IsAmiMedia() const;
    bool IsPlacedMedia() const;

private:
    void LinkAfter(KrnNode* in_pLeftBrother);
    void LinkFirst(KrnNode* in_pRightBrother);
    void LinkAfterBrother(KrnNode* in_pLeftBrother);
    // Where a created son stands in m_Sons (its size when it is not there).
    std::size_t IndexOfSon(const KrnNode* in_pSon) const;
    // The child state a hierarchical data object gets from the weights.
    void RefreshChildState() const;

    struct ShiftWalk {
        bool m_bResult = true;
        bool m_bRefused = false;  // a number below 0, or at or past the count left afterwards
    };
    ShiftWalk WalkShift(std::int32_t in_lShift, bool in_bRightwards, bool in_bStore);

    KrnNode* m_pParent = nullptr;
    KrnNode* m_pLeftBrother = nullptr;
    KrnNode* m_pRightBrother = nullptr;
    KrnNode* m_pLeftSon = nullptr;
    KrnNode* m_pRightSon = nullptr;
    // The created sons, left to right (the same nodes as the brother links from m_pLeftSon).
    KrnNodeSons m_Sons;
    KrnNodeWeights m_Weights;
    std::uint16_t m_wLevel = 0;
    std::int32_t m_lNumberAmongBrothers = 0;
    std::unique_ptr<KrdDO> m_pDO;
    // m_pDO as a hierarchical object, or null (see the invariants).
    KrdHierarchicalDO* m_pHierarchical = nullptr;
    KrdDS* m_pDataSource = nullptr;
    std::uint8_t m_bSequential = 0;
};
