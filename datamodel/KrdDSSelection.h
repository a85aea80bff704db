// KrdDSSelection: finds the item at a given index of the merge of several sorted list data
// sources without merging them, by reading a few items of each list by position.
//
// The merged order is KrdDO::Compare (deep), with equal items ordered by list (the list added
// first goes first) and, within a list, by position. The search passes items in blocks: with a
// step d, while at least (number of lists) * d items are still to be passed, the list whose
// item d places ahead goes first passes those d items (none of them can be the answer, since
// fewer than (number of lists) * d items of all lists go before that item); then d is halved.
// Below a step of 2, fewer than twice as many items as lists are left to pass, and a plain
// merge of the lists' next items passes them. Each step reads one item per list, plus one per
// block passed beyond the first of a list (the item a halved step passes up to was read at the
// step before), so an index costs about (number of lists) * log2(index / number of lists)
// reads, however many items lie before it, and only the items read are compared. An index in
// the second half is searched the same way from the end, in the reversed order, so that the
// last index costs as little as the first.
//
// After Select each list stands split in two: its first GetPassed items go before the answer
// in the merged order (they compare before or equal to it), the rest compare equal to it or
// after it. Where a list's last passed item compares equal to the answer, items equal to the
// answer may lie on both sides of the split (EndsEqual).
//
// Ownership: the lists are borrowed; the items read belong to the selection. Reading moves
// the lists' positions (KrdListDS::GoTo).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class KrdDO;
class KrdListDS;

class KrdDSSelection {
public:
    KrdDSSelection();
    KrdDSSelection(const KrdDSSelection&) = delete;
    KrdDSSelection& operator=(const KrdDSSelection&) = delete;
    ~KrdDSSelection();

    // Adds a sorted list with its number of items; lists are ordered as added.
    void AddList(KrdListDS* in_pList, int in_lCount);
    // Finds the item at the 0-based merged index. False when the index is negative or not
    // below the sum of the counts, or when a list gave no item at a position within its count.
    bool Select(int in_lIndex);

    // The item found (none before a successful Select).
    const KrdDO* GetItem() const { return m_pItem.get(); }
    // How many items of list in_lList (0-based, in the order added) go before the item found.
    int GetPassed(std::size_t in_lList) const;
    // Whether the last of those items compares equal to the item found.
    bool EndsEqual(std::size_t in_lList) const;
    // After a successful Select: the list's first item not passed (none past its end), the
    // list standing on it (KrdListDS::GoTo). Handed out once.
    std::unique_ptr<KrdDO> TakeNext(std::size_t in_lList);

private:
    struct List;

    // Each list's candidate in_lStep items after its passed ones; the candidates before are
    // kept ahead.
    bool ReadCandidates(int in_lStep);
    // Takes the item of list in_lList at the 1-based rank from the end searched from as its
    // candidate (none past the other end), from the item kept ahead when it is that one, else
    // read; false when the list gives none within its count.
    bool ReadCandidate(std::size_t in_lList, int in_lRank);
    // After a search from the end whose answer is list in_lAnswer's candidate: states each
    // list's split as a search from the front would have left it.
    bool TurnToFront(std::size_t in_lAnswer);
    // Passes in_lStep items of the list whose candidate goes first (the heap's top) and reads
    // its next candidate in_lStep places on.
    bool PassBlock(std::vector<std::size_t>& io_Heap, int in_lStep);
    // A heap of the lists that have a candidate, the list whose candidate goes first on top.
    std::vector<std::size_t> CandidateHeap() const;
    // Whether list a's candidate goes after list b's in the order searched (reversed from the
    // end).
    bool GoesAfter(std::size_t a, std::size_t b) const;

    std::vector<List> m_Lists;
    std::unique_ptr<KrdDO> m_pItem;
    bool m_bFromEnd = false;
};
