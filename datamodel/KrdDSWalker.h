// KrdDSWalker: one source of a merged list (KrdDSListCursor). It stands on the next item its
// data source will give in its direction, so that the cursor can keep its sources sorted by
// those items and always take the least (walking backward: the greatest) from the head.
//
// The sources form a doubly linked list that the cursor owns. A source owns its current item
// and the clone of its book; its data source was made by the cursor's factory and goes back
// to it when the cursor frees the source (the source itself never deletes it).
//
// For going to an index the source keeps bisection bounds over its data source (1-based
// positions, 0 = open), the position of its last probe and the number of its items at or
// before the probe item. A source whose data source is itself a merged list (HasCursor) does
// not bisect by position: it passes the cursor's walk events on to that list.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdDS;
class KrdHierarchicalDS;
class KrdListDS;

class KrdDSWalker {
public:
    // Takes the data source (not owned), a clone of the book (none for the library level or a
    // ready-made data source) and fetches the first item in the direction.
    KrdDSWalker(KrdDS* in_pSource, KrdDO* in_pValueDO, bool in_bForward, const KrdDO* in_pBook);
    KrdDSWalker(const KrdDSWalker&) = delete;
    KrdDSWalker& operator=(const KrdDSWalker&) = delete;
    ~KrdDSWalker();

    // 0 this goes first, 1 equal, 2 the other goes first; sources without an item go last.
    // Walking backward the order of the items is reversed.
    int Compare(const KrdDSWalker& in_Other) const;
    bool IsBefore(const KrdDSWalker& in_Other) const { return Compare(in_Other) == 0; }
    // Moves this source to its sorted place in the list that starts at io_pHead (one scan);
    // answers the head of the result.
    KrdDSWalker* Reposition(KrdDSWalker* io_pHead);
    // Exchanges everything but the links, the direction and the compare mode.
    void SwapContents(KrdDSWalker& io_Other);

    // Steps to the next item in the source's direction; whether there is one.
    bool Advance(KrdDO* in_pValueDO);
    // Takes the first (walking backward: the last) item of a list data source again.
    void Restart();
    // Adds the source's count and progress figures to the running sums; false when the source
    // should be dropped (a query source without hits whose search is finished).
    bool Count(int& io_lTotal, std::uint32_t& io_lFirst, std::uint32_t& io_lSecond);

    // Stands on the first item not less than in_Name; before count = the items before it.
    bool SeekName(const wstring& in_Name);
    // Stands on the first item at or after in_Object within the bounds and counts the items at
    // or before it (event 6 or 7).
    void LocateLike(const KrdDO& in_Object, int in_lEvent);
    // Drops the current item when it goes before in_Object.
    void SyncTo(const KrdDO* in_pObject);
    // The next probe item of a bisection (a copy), or none when the source has converged.
    std::unique_ptr<KrdDO> Probe();
    // Narrows the bounds by the outcome of a probe: in_bTooFar when the probe overshot.
    void Narrow(bool in_bTooFar, const KrdDO* in_pItem);
    // Stands a source by position on its first item not before in_Object (none when every
    // item goes before it) and answers the number of its items before that one; a nested
    // list answers its before count.
    int StandAt(const KrdDO& in_Object);
    void WidenBounds();
    void ResetBounds();
    // A walk event of the cursor (see KrdDSListCursor::HandleEvent).
    std::unique_ptr<KrdDO> HandleEvent(int in_lEvent, const KrdDO* in_pObject);
    // The list data source (none for a tree source).
    KrdListDS* GetList() const { return m_pList; }

    KrdDSWalker* m_pPrevious = nullptr;
    KrdDSWalker* m_pNext = nullptr;
    KrdDS* m_pSource;
    std::unique_ptr<KrdDO> m_pCurrent;
    int m_lChildCounter = 0;
    int m_lLow = 0;
    int m_lHigh = 0;
    int m_lProbePosition = 0;
    int m_lBeforeCount = 0;
    int m_lOwnCount = 0;
    bool m_bActive = true;
    bool m_bProbePending = false;
    std::unique_ptr<KrdDO> m_pBook;
    bool m_bPositional = true;
    int m_lCompareMode = 2;
    bool m_bForward;

    // Advance from in_pFrom (an item already taken out of this source) instead of the
    // current item.
    bool StepFrom(KrdDO* in_pFrom, KrdDO* in_pValueDO);

private:
    std::unique_ptr<KrdDO> ProbePositional();
    std::unique_ptr<KrdDO> ProbeNested();
    // The 1-based position of the list's current item, kept within 1 .. own count.
    int ClampedPosition();

    KrdListDS* m_pList;
    KrdHierarchicalDS* m_pTree;
};
