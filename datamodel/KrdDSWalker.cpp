/*
 * Wraps one data source so that it can take part in a merge with others. A walker holds the
 * source's current item, its links in a chain ordered by those items, and the bounds of a
 * bisection that finds how many of the source's items lie before an answer. Walking uses Advance
 * and then Reposition. Searching uses Count first, since the bounds work with the source's own
 * count, then alternates Probe with the verdict events 0 and 1 until the walker is no longer
 * active. A source that is itself a merged list keeps its own bounds and is driven by forwarded
 * events.
 */
#include "datamodel/KrdDSWalker.h"

#include <algorithm>
#include <utility>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdListDS.h"
#include "datamodel/KrdListedMedia.h"
#include "datamodel/KrdQueryDS.h"

namespace {

std::unique_ptr<KrdDO> CloneOrNull(const KrdDO* in_pObject) {
    return in_pObject != nullptr ? in_pObject->Clone() : nullptr;
}

}  // namespace

KrdDSWalker::KrdDSWalker(KrdDS* in_pSource, KrdDO* in_pValueDO, bool in_bForward,
                         const KrdDO* in_pBook)
    : m_pSource(in_pSource),
      m_pBook(CloneOrNull(in_pBook)),
      m_bForward(in_bForward),
      m_pList(dynamic_cast<KrdListDS*>(in_pSource)),
      m_pTree(dynamic_cast<KrdHierarchicalDS*>(in_pSource)) {
    // A merged list inside a merged list bisects itself; every other list is probed by
    // position.
    m_bPositional = m_pList == nullptr || !m_pList->HasCursor();
    // Must come last: reading the first item needs the list and tree pointers set above.
    Advance(in_pValueDO);
}

KrdDSWalker::~KrdDSWalker() = default;

// Orders walkers by current item in the direction walked: going backward, an item "b" comes before
// "a". A walker without an item goes last in both directions, which is why the reversal is applied
// to compared items alone.
int KrdDSWalker::Compare(const KrdDSWalker& in_Other) const {
    if (this == &in_Other) {
        return kDOEqual;
    }
    const KrdDO* pMine = m_pCurrent.get();
    const KrdDO* pTheirs = in_Other.m_pCurrent.get();
    if (pMine == nullptr) {
        return pTheirs != nullptr ? kDOAfter : kDOEqual;
    }
    if (pTheirs == nullptr) {
        return kDOBefore;
    }
    int lResult = pMine->Compare(*pTheirs, true);
    if (!m_bForward && (lResult == kDOBefore || lResult == kDOAfter)) {
        lResult = lResult == kDOBefore ? kDOAfter : kDOBefore;
    }
    return lResult;
}

// Puts this walker back in its place after its item changed and returns the head of the chain,
// which the caller must keep, as it may differ from io_pHead. The other walkers must already be in
// order. With a, c, d in the chain and the first advancing to c, the result is c (the one already
// there), c (this one), d.
KrdDSWalker* KrdDSWalker::Reposition(KrdDSWalker* io_pHead) {
    // Unlink this source, then scan the rest from the head for its place.
    KrdDSWalker* pHead = io_pHead == this ? m_pNext : io_pHead;
    if (m_pPrevious != nullptr) {
        m_pPrevious->m_pNext = m_pNext;
    }
    if (m_pNext != nullptr) {
        m_pNext->m_pPrevious = m_pPrevious;
    }
    m_pPrevious = nullptr;
    m_pNext = nullptr;
    if (pHead == nullptr) {
        return this;
    }
    // The loop needs no end test: at the last walker that has an item, one of the two branches
    // below links this one in and returns.
    for (KrdDSWalker* pSource = pHead;; pSource = pSource->m_pNext) {
        int lOrder = Compare(*pSource);
        if (lOrder == kDOBefore) {
            m_pPrevious = pSource->m_pPrevious;
            m_pNext = pSource;
            if (m_pPrevious != nullptr) {
                m_pPrevious->m_pNext = this;
            }
            pSource->m_pPrevious = this;
            return pSource == pHead ? this : pHead;
        }
        // Equal items keep the order in which they met; sources without an item stay last.
        if (lOrder == kDOEqual || pSource->m_pNext == nullptr || !pSource->m_pNext->m_pCurrent) {
            m_pPrevious = pSource;
            m_pNext = pSource->m_pNext;
            if (m_pNext != nullptr) {
                m_pNext->m_pPrevious = this;
            }
            pSource->m_pNext = this;
            return pHead;
        }
    }
}

// Exchanges the source and its whole search state but neither the chain links nor m_bForward. Each
// walker keeps its place in the chain, and the contents take on the direction of the walker they
// arrive in.
void KrdDSWalker::SwapContents(KrdDSWalker& io_Other) {
    std::swap(m_pSource, io_Other.m_pSource);
    std::swap(m_pCurrent, io_Other.m_pCurrent);
    std::swap(m_lChildCounter, io_Other.m_lChildCounter);
    std::swap(m_lLow, io_Other.m_lLow);
    std::swap(m_lHigh, io_Other.m_lHigh);
    std::swap(m_lProbePosition, io_Other.m_lProbePosition);
    std::swap(m_lBeforeCount, io_Other.m_lBeforeCount);
    std::swap(m_lOwnCount, io_Other.m_lOwnCount);
    std::swap(m_bActive, io_Other.m_bActive);
    std::swap(m_bProbePending, io_Other.m_bProbePending);
    std::swap(m_pBook, io_Other.m_pBook);
    std::swap(m_bPositional, io_Other.m_bPositional);
    std::swap(m_pList, io_Other.m_pList);
    std::swap(m_pTree, io_Other.m_pTree);
}

bool KrdDSWalker::Advance(KrdDO* in_pValueDO) {
    // The old item is moved out first, because StepFrom clears m_pCurrent before it steps and the
    // list still needs the item to step from.
    std::unique_ptr<KrdDO> pOld = std::move(m_pCurrent);
    return StepFrom(pOld.get(), in_pValueDO);
}

// Loads the item next to in_pFrom, or the first one in the direction walked when that is null.
// in_pFrom must not be owned by m_pCurrent, which is cleared at once.
bool KrdDSWalker::StepFrom(KrdDO* in_pFrom, KrdDO* in_pValueDO) {
    m_pCurrent.reset();
    if (m_pList != nullptr) {
        if (in_pFrom != nullptr) {
            m_pCurrent = m_bForward ? m_pList->Next(in_pFrom) : m_pList->Previous(in_pFrom);
        } else {
            m_pCurrent = m_bForward ? m_pList->First() : m_pList->Last();
        }
        // Sources made for a parent list the parents of the media items they hold.
        if (m_pList->GetDSType() == KrdDSType::kMediaUses) {
            if (auto* pMedia = dynamic_cast<KrdListedMedia*>(m_pCurrent.get())) {
                // The parent when it is a media object too, else none.
                std::unique_ptr<KrdDO> pParent = pMedia->GetParent();
                if (dynamic_cast<KrdListedMedia*>(pParent.get()) == nullptr) {
                    pParent.reset();
                }
                m_pCurrent = std::move(pParent);
            }
        }
    } else if (m_pTree != nullptr) {
        // The counter picks the child, not in_pFrom, so repeated calls with the same value object
        // ask for successive children.
        if (in_pValueDO != nullptr) {
            m_pCurrent =
                m_pTree->GetChild(*in_pValueDO, static_cast<std::uint32_t>(++m_lChildCounter));
        } else {
            m_pCurrent = m_pTree->GetRoot();
        }
    }
    return m_pCurrent != nullptr;
}

// Goes back to the starting end of a list. A tree source is left without an item, and its child
// counter is not reset.
void KrdDSWalker::Restart() {
    m_pCurrent.reset();
    if (m_pList != nullptr) {
        m_pCurrent = m_bForward ? m_pList->First() : m_pList->Last();
    }
}

// Adds this source's figures to the totals and keeps its own count for the search. The answer is
// false just for a KrdQueryDS that has no items and whose first figure has reached the second:
// with 0 items, 3 of 10 gives true and 10 of 10 gives false.
bool KrdDSWalker::Count(int& io_lTotal, std::uint32_t& io_lFirst, std::uint32_t& io_lSecond) {
    int lFirst = 0;
    int lSecond = 0;
    m_lOwnCount = m_pList != nullptr ? static_cast<int>(m_pList->GetCount(&lFirst, &lSecond)) : 0;
    io_lTotal += m_lOwnCount;
    io_lFirst += static_cast<std::uint32_t>(lFirst);
    io_lSecond += static_cast<std::uint32_t>(lSecond);
    return m_lOwnCount > 0 || lFirst < lSecond || dynamic_cast<KrdQueryDS*>(m_pSource) == nullptr;
}

int KrdDSWalker::ClampedPosition() {
    int lPosition = static_cast<int>(m_pList->GetPosition());
    // Keeps the position within 1 to the own count: with 10 items, 12 becomes 10 and 0 becomes 1.
    // The lower limit is applied last, so an empty source gives 1.
    return std::max(1, std::min(lPosition, m_lOwnCount));
}

// Looks for the name within the present bounds and sets the count of items before it. An item
// found at position 4 leaves 3 before it; when none is found, all of the source's items count as
// lying before the name. An empty name stands for the start, with nothing before it.
bool KrdDSWalker::SeekName(const wstring& in_Name) {
    m_pCurrent.reset();
    if (m_pList == nullptr) {
        return false;
    }
    if (in_Name.empty()) {
        Restart();
        m_lProbePosition = 0;
        m_lBeforeCount = 0;
        return m_pCurrent != nullptr;
    }
    m_pCurrent = m_pList->FindByName(in_Name, m_lLow, m_lHigh, false);
    if (m_pCurrent) {
        // The items before the one found lie before the name.
        m_lProbePosition = ClampedPosition();
        m_lBeforeCount = m_lProbePosition - 1;
    } else {
        m_lProbePosition = m_lOwnCount;
        m_lBeforeCount = m_lOwnCount;
    }
    return m_pCurrent != nullptr;
}

void KrdDSWalker::LocateLike(const KrdDO& in_Object, int in_lEvent) {
    if (m_lOwnCount <= 0) {
        m_bActive = false;
        return;
    }
    if (!m_bActive) {
        return;
    }
    // Event 5 marks a probe as pending, so that a following verdict is accepted; a merged list
    // inside receives it before it is asked to locate the object.
    HandleEvent(5, nullptr);
    if (m_pList == nullptr) {
        return;
    }
    m_pCurrent.reset();
    if (m_bPositional) {
        m_pCurrent = m_pList->FindLike(in_Object, m_lLow, m_lHigh);
        if (!m_pCurrent) {
            m_bActive = false;
            return;
        }
    } else {
        m_pCurrent = m_pList->OnEvent(in_lEvent, const_cast<KrdDO*>(&in_Object));
    }
    m_lProbePosition = ClampedPosition();
    // The item found counts as passed unless the object goes before it. Found at position 5, an
    // equal or earlier item gives 5 and a later one gives 4.
    m_lBeforeCount = m_lProbePosition;
    if (m_pCurrent && in_Object.Compare(*m_pCurrent, true) == kDOBefore) {
        m_lBeforeCount = m_lProbePosition - 1;
    }
}

void KrdDSWalker::SyncTo(const KrdDO* in_pObject) {
    if (!m_bPositional && m_pList != nullptr) {
        m_pList->OnEvent(4, const_cast<KrdDO*>(in_pObject));
    }
    // An item that goes before the object is dropped, so Narrow may have to read it again. The
    // pointer test spares comparing an item with itself.
    if (m_pCurrent && in_pObject != nullptr && m_pCurrent.get() != in_pObject &&
        m_pCurrent->Compare(*in_pObject, true) == kDOBefore) {
        m_pCurrent.reset();
    }
}

// Offers the next item to be judged against the answer, or null when this source has none left to
// offer. The caller gets a copy, while the walker keeps the item for Narrow. The pending mark lets
// event 0 or 1 be applied to this probe.
std::unique_ptr<KrdDO> KrdDSWalker::Probe() {
    if (!m_bActive) {
        return nullptr;
    }
    m_pCurrent.reset();
    m_bProbePending = true;
    return m_bPositional ? ProbePositional() : ProbeNested();
}

std::unique_ptr<KrdDO> KrdDSWalker::ProbePositional() {
    if (m_pList == nullptr) {
        m_bActive = false;
        return nullptr;
    }
    int lProbe = 0;
    // A bound of 0 is still open. With 10 items the first probe is 5; if that is too far, position
    // 1 is tried, otherwise position 10, and from then on the middle of the two bounds. Trying the
    // ends early settles a source that lies wholly on one side.
    if (m_lProbePosition == 0) {
        lProbe = std::max(m_lOwnCount / 2, 1);
    } else if (m_lLow == 0) {
        lProbe = 1;
    } else if (m_lHigh == 0) {
        lProbe = m_lOwnCount;
    } else {
        lProbe = std::max((m_lLow + m_lHigh) / 2, 1);
    }
    // A probe that falls on a bound has been judged already. With bounds 3 and 4 the middle is 3,
    // so the search has converged: the walker stands on item 4 with 3 items before it.
    if (lProbe != m_lLow && lProbe != m_lHigh) {
        m_lProbePosition = lProbe;
        m_lBeforeCount = lProbe;
        m_pCurrent = m_pList->GoTo(static_cast<std::uint32_t>(lProbe));
        if (!m_pCurrent) {
            m_bActive = false;
            return nullptr;
        }
        return m_pCurrent->Clone();
    }
    // Converged: the source stands on its first item after the answer.
    m_bActive = false;
    if (m_lHigh > 0) {
        m_pCurrent = m_pList->GoTo(static_cast<std::uint32_t>(m_lHigh));
        m_lBeforeCount = m_lHigh - 1;
    }
    // The lower bound has reached the last item, so the whole source lies before the answer and
    // there is no item to stand on.
    if (m_lLow >= m_lOwnCount) {
        m_lBeforeCount = m_lLow;
        m_pCurrent.reset();
        m_bProbePending = false;
    }
    return nullptr;
}

// The merged list inside chooses the item from its own bounds; this walker just records where that
// item lies. The probed item is included in the count until a verdict says otherwise.
std::unique_ptr<KrdDO> KrdDSWalker::ProbeNested() {
    m_pCurrent = m_pList->GetPending();
    if (!m_pCurrent) {
        m_bActive = false;
        return nullptr;
    }
    m_lProbePosition = static_cast<int>(m_pList->GetPosition());
    m_lBeforeCount = m_lProbePosition;
    return m_pCurrent->Clone();
}

// Applies the verdict on the last probe: too far makes its position the upper bound, otherwise it
// becomes the lower one. A merged list inside gets the verdict as event 1 or 0 and moves its own
// bounds. Given an item to compare with, the search can also end here without another probe.
void KrdDSWalker::Narrow(bool in_bTooFar, const KrdDO* in_pItem) {
    m_bProbePending = false;
    if (!m_bPositional) {
        m_pList->OnEvent(in_bTooFar ? 1 : 0, const_cast<KrdDO*>(in_pItem));
        return;
    }
    (in_bTooFar ? m_lHigh : m_lLow) = m_lProbePosition;
    if (in_pItem == nullptr || m_pList == nullptr) {
        return;
    }
    std::unique_ptr<KrdDO> pFetched;
    KrdDO* pItem = m_pCurrent.get();
    // SyncTo may have dropped the probed item since the probe, so it is read again by position.
    if (pItem == nullptr) {
        pFetched = m_pList->GoTo(static_cast<std::uint32_t>(m_lProbePosition));
        pItem = pFetched.get();
        if (pItem == nullptr) {
            return;
        }
    }
    // If the first item is already after the given one, nothing lies before it and the count is 0.
    // In the branch below, if the last of 10 items still goes before the given one, the count is
    // 10.
    if (in_bTooFar) {
        if (pItem->Compare(*in_pItem, true) == kDOAfter &&
            (m_lProbePosition == 1 || m_lLow == m_lHigh)) {
            m_bActive = false;
            m_lBeforeCount = m_lProbePosition - 1;
        }
    } else if (m_lProbePosition == m_lOwnCount && pItem->Compare(*in_pItem, true) == kDOBefore) {
        m_bActive = false;
        m_lBeforeCount = m_lProbePosition;
    }
}

// Places the source on the item found for the object and returns how many items lie before it:
// found at position 4, the answer is 3. If the item found still goes before the object, or there
// is none, the walker is left without an item and all items are counted. A merged list inside is
// not searched; its count from the last search is returned.
int KrdDSWalker::StandAt(const KrdDO& in_Object) {
    if (!m_bPositional || m_pList == nullptr) {
        return m_lBeforeCount;
    }
    m_pCurrent = m_lOwnCount > 0 ? m_pList->FindLike(in_Object, 0, 0) : nullptr;
    if (!m_pCurrent || m_pCurrent->Compare(in_Object, true) == kDOBefore) {
        m_pCurrent.reset();
        return m_lOwnCount;
    }
    return static_cast<int>(m_pList->GetPosition()) - 1;
}

// Moves both bounds one place outward. With 10 items, bounds 4 and 5 become 3 and 6; an upper
// bound of 10 or a lower bound of 1 becomes 0, which leaves that side open again.
void KrdDSWalker::WidenBounds() {
    if (m_lHigh > 0 && ++m_lHigh > m_lOwnCount) {
        m_lHigh = 0;
    }
    if (m_lLow > 0) {
        --m_lLow;
    }
}

// Makes the next probe start from the middle again. The own count and the current item are kept.
void KrdDSWalker::ResetBounds() {
    m_bActive = true;
    m_lLow = 0;
    m_lHigh = 0;
    m_lProbePosition = 0;
    m_lBeforeCount = 0;
    m_bProbePending = false;
}

// Events 0 and 1 are the verdicts "not too far" and "too far", 2 and 3 start the search afresh, 4
// aligns with an object, 5 marks a probe as pending, and 6 and 7 locate an object. A merged list
// inside is sent the same codes, so their meaning must stay the same at each level of nesting. The
// result is that list's answer, or null.
std::unique_ptr<KrdDO> KrdDSWalker::HandleEvent(int in_lEvent, const KrdDO* in_pObject) {
    // A merged list inside takes the object through the list protocol, which is not const.
    KrdDO* pObject = const_cast<KrdDO*>(in_pObject);
    std::unique_ptr<KrdDO> pAnswer;
    bool bNested = !m_bPositional && m_pList != nullptr;
    switch (in_lEvent) {
        case 0:
        case 1:
            if (bNested) {
                return m_pList->OnEvent(in_lEvent, pObject);
            }
            // Without a pending probe the verdict is ignored, as m_lProbePosition would not be the
            // position it judges.
            if (m_bProbePending) {
                Narrow(in_lEvent == 1, pObject);
            }
            break;
        case 2:
            if (bNested) {
                pAnswer = m_pList->OnEvent(in_lEvent, pObject);
            }
            ResetBounds();
            break;
        case 3:
            if (bNested) {
                pAnswer = m_pList->OnEvent(in_lEvent, pObject);
                ResetBounds();
                m_pCurrent.reset();
                if (pAnswer) {
                    // The answer becomes the current item just so that Advance can step from it.
                    // The walker ends on the item beyond the answer, while the answer itself goes
                    // to the caller.
                    m_pCurrent = pAnswer->Clone();
                    Advance(nullptr);
                }
            } else {
                ResetBounds();
            }
            break;
        case 4:
            if (bNested) {
                return m_pList->OnEvent(in_lEvent, pObject);
            }
            SyncTo(pObject);
            break;
        case 5:
            if (bNested) {
                pAnswer = m_pList->OnEvent(in_lEvent, pObject);
            }
            m_bProbePending = true;
            break;
        case 6:
        case 7:
            if (pObject != nullptr) {
                LocateLike(*pObject, in_lEvent);
            }
            break;
        default:
            break;
    }
    return pAnswer;
}
