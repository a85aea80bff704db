// KrnApproximateScroller: lets the root of a navigator over a long merged list (the node
// creator's suppliers list, KrdDSListCursor) hold a sparse set of sons. The root numbers its
// sons sequentially and its son count is the list's count; each made son carries its list
// position as its number among brothers, and a son is made only when the navigator walks or
// jumps to it. A short distance (below the step window, 80) is walked item by item from a made
// neighbour; a longer one goes straight to the list position (KrdDSListCursor::GoTo) and makes
// the 30 sons after it as well, so that walking on from a jump finds its sons made.
//
// The list's count may be an estimate while its sources are read; when the items turn out to
// be fewer or more than the numbers say, the sons' numbers are corrected (Renumber) and the
// navigator's positions are marked estimated until the navigator clears the mark.
//
// Invariants of the root's made sons (checked by KrnNode::CheckNodeValidity):
// - numbers strictly increase from left to right and stay below the root's son count;
// - a son numbered one above its left brother holds that brother's successor in the list;
// - sons whose objects compare equal are numbered next to each other.
// Renumbering never leaves the sons half renumbered: both directions are tried dry first, and
// when neither can move the numbers stay as they are and the positions are marked estimated.
//
// The scroller also has the say over the root's sons when the creator trims nodes: sons close
// to their left brother (within the gap, 26) are given up first, isolated ones stay as
// landmarks for later walks, the list's first and last items always stay (IsKept,
// NextToTrim); with 10,000 nodes or more every son but those may go.
//
// Ownership: the creator and the list are borrowed (the creator owns both the scroller and the
// list); the scroller owns a clone of the list item it took last. Checks report with the unit
// "Navigator\Source\KrnApproximateScroller" (KrnCheck.h) and take the neutral fallback.
// Single-threaded (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdDSListCursor;
class KrnNode;
class KrnNodeCreator;

class KrnApproximateScroller {
public:
    // How a son for a list item is placed when it meets a made son at its place.
    enum Mode : int {
        kForward = 0,   // walked to from the left: the made son on the right is the item
        kBackward = 1,  // walked to from the right: the made son on the left is the item
        kKeyed = 2,     // found by a key or an object: placed among equal sons by comparison
        kByObject = 3,  // the same, for an object of the list
        kDirect = 4,    // jumped to: the made neighbour stands in for it
    };

    static constexpr std::int32_t kStepWindow = 80;
    static constexpr std::int32_t kNormaliseCount = 30;
    static constexpr std::int32_t kKeepLimit = 10000;

    // Step window 80, nothing saved, positions not estimated.
    KrnApproximateScroller(KrnNodeCreator* in_pCreator, KrdDSListCursor* in_pSuppliersList);
    ~KrnApproximateScroller();
    KrnApproximateScroller(const KrnApproximateScroller&) = delete;
    KrnApproximateScroller& operator=(const KrnApproximateScroller&) = delete;

    // Makes the list's first item son 0, then its last item and up to 25 items before it (the
    // root's son count must already be the list's count). False when the list gives no item.
    bool Start();

    // The son numbered in_lNumber of the root (the creator's CreateSon for the root): walked
    // to from a made neighbour within the step window, else jumped to. Null when the left
    // brother is the last son, for a number outside the count, or when the list has no item.
    KrnNode* CreateSon(KrnNode* in_pRoot, std::int32_t in_lNumber, KrnNode* in_pLeftBrother);
    // The walk: NextSon from the made son on the left (or from the first item) or PrevSon from
    // the one on the right, when within the step window; null when a jump is needed.
    KrnNode* WalkTo(KrnNode* in_pRoot, std::int32_t in_lNumber, KrnNode* in_pLeftBrother);
    // Goes to the list position, makes its son and then the sons after it (Normalise).
    KrnNode* JumpTo(KrnNode* in_pLeftBrother, std::int32_t in_lNumber);
    // The son after (before) the node, made from the list when not made yet; without a node,
    // the list's first (last) item.
    KrnNode* NextSon(KrnNode* in_pNode);
    KrnNode* PrevSon(KrnNode* in_pNode);

    // Places a son for an object among the made sons whose objects compare equal to it (or
    // between the last before it and the first after it), shifting numbers to make room; a
    // made son that holds the same object is answered instead.
    KrnNode* PlaceByCompare(KrnNode* in_pRoot, KrnNode* in_pLeft, std::unique_ptr<KrdDO> in_pDO,
                            std::int32_t in_lNumber);
    // After a son was made: its neighbour on the walking side must sort on the right side of
    // it (else "0" and the node is answered as it is); list items equal to it that follow in
    // that direction become sons next to it, and a gap of one towards an equal son is closed.
    KrnNode* RepairOrder(KrnNode* in_pNode, bool in_bForward);
    // Moves the numbers of the node and its brothers on the given side by in_lChange (the
    // brothers beyond the node on the other side by -in_lChange when the given side cannot
    // move). Marks the positions estimated. Both sides are tried dry first: when neither can
    // move, nothing changes and the answer is false.
    bool Renumber(KrnNode* in_pNode, std::int32_t in_lChange, bool in_bForward);

    // Makes one more son next to a wide gap (at least the gap) near the node's first-level
    // ancestor, unless the root holds a tenth of the list or the creator's high-water mark of
    // nodes. Whether a son was made.
    bool RefineNear(const KrnNode* in_pNode);
    // The son for the first list item not before the key (the last son when the key lies
    // beyond it); the leftmost of the made sons equal to it. Null for an empty list.
    KrnNode* FindByKey(const wstring& in_Key);
    // The son holding the object (found in the list and made when needed); null when the list
    // has no item equal to it.
    KrnNode* FindDO(const KrdDO& in_DO, int in_lMode);
    // The list item a key stands for (the first not before it, else the last), or null.
    std::unique_ptr<KrdDO> MakeDOForKey(const wstring& in_Key);

    // Whether the root's son is the scroller's to trim: a first-level son, neither the list's
    // first nor its last item, numbered within the gap of its left brother's number, or any
    // such son once the root holds the keep limit of nodes.
    bool IsKept(const KrnNode* in_pNode) const;
    // Deletes the node with the run of brothers equal to it (not when the run holds the list's
    // first or last son, a protected node or an ancestor of one); the node after the run.
    // Otherwise the next node in depth-first order.
    KrnNode* NextToTrim(KrnNode* in_pNode, const KrnNode* in_pProtected,
                        const KrnNode* in_pAlsoProtected);

    std::int32_t GetSonCount() const;
    std::int32_t GetGap() const { return m_lGap; }
    bool GetPositionEstimated() const { return m_bPositionEstimated; }
    void SetPositionEstimated(bool in_bEstimated) { m_bPositionEstimated = in_bEstimated; }

private:
    struct Neighbours {
        KrnNode* m_pLeft = nullptr;   // the last son numbered at most the number
        KrnNode* m_pRight = nullptr;  // the first son numbered above it
    };

    KrnNode* Root() const;
    Neighbours NeighboursOf(std::int32_t in_lNumber) const;
    // A son for the list item with number in_lNumber, placed by mode (see Mode).
    KrnNode* MakeSonFor(std::unique_ptr<KrdDO> in_pItem, std::int32_t in_lNumber, int in_lMode);
    // The creator's node for the object as son in_lNumber after in_pLeft.
    KrnNode* NewSon(std::unique_ptr<KrdDO> in_pItem, std::int32_t in_lNumber, KrnNode* in_pLeft);
    // NextSon from the node up to 30 times, or until the last number is reached.
    void Normalise(KrnNode* in_pNode);
    // The list item after (before) the object, taken as position in_lIndex: from where the
    // list stands when the object is the item taken last, else after re-reading the list at
    // the object. Items on the wrong side of the object, and the object itself, are passed.
    std::unique_ptr<KrdDO> StepFrom(const KrdDO& in_Object, bool in_bForward,
                                    std::int32_t in_lIndex);
    std::unique_ptr<KrdDO> LastItem();
    void Save(const KrdDO* in_pItem);
    // The root's son count shrinks to in_lCount (items turned out fewer).
    void ShrinkCount(std::int32_t in_lCount);
    // Deletes a trimmed son (the creator asks the navigators first).
    bool DeleteSon(KrnNode* in_pNode);

    KrnNodeCreator* m_pCreator;
    KrdDSListCursor* m_pSuppliersList;
    std::int32_t m_lStepWindow = kStepWindow;
    std::int32_t m_lGap;
    std::unique_ptr<KrdDO> m_pSavedDO;
    bool m_bPositionEstimated = false;
};
