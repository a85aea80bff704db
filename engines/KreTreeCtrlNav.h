// KreTreeCtrlNav: the navigator behind a tree pane of the reader. Beyond the navigator it
// keeps the pane's selection (a navigator at the item the pane marks as selected), a marker
// (a second marked item), a walk navigator that callers may move about, and a set of selected
// ranges (NavSet) that clicks with modifier keys extend.
//
// Every navigator it keeps is its own and stands on the same node tree as the position it was
// set from. One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnDONav.h"
#include "engines/KreRangeSets.h"

class KreTreeCtrlNav : public KrnDONav {
public:
    // What ClassifyPosition answers.
    static constexpr int kUnmarked = 0;
    static constexpr int kSelected = 1;
    static constexpr int kMarked = 2;
    static constexpr int kInRange = 3;

    // As KrnDONav's: a tree of its own (type, root, query type, deepest level).
    KreTreeCtrlNav(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
                   const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel);
    // As KrnDONav's: on the other's tree (shared) or on a new tree of the same kind.
    KreTreeCtrlNav(KrnDONav& io_Other, bool in_bShared);
    ~KreTreeCtrlNav() override;

    // The selection moves to in_pPosition (null: this navigator's own position). False, and
    // nothing changed, when in_pPosition is the selection navigator itself.
    bool SetSelection(KrnDONav* in_pPosition);
    KrnDONav* GetSelection() const { return m_pSelection.get(); }
    void ReleaseSelection();
    // The marker moves to in_pPosition as SetSelection moves the selection; null removes the
    // marker (true). Without a selection it sets the selection instead.
    bool SetMarker(KrnDONav* in_pPosition);
    KrnDONav* GetMarker() const { return m_pMarker.get(); }
    // kSelected, kMarked, kInRange (the range set holds it) or kUnmarked.
    int ClassifyPosition(KrnDONav* in_pPosition);
    // The range set's Click with the selection as its focus; a selection that the click took
    // out of the range set is released. The range set's result.
    int Click(KrnDONav* in_pPosition, bool in_bFirstModifier, bool in_bSecondModifier);
    // Clears the range set; with in_bRelease the selection goes too.
    void ClearSelection(bool in_bRelease);
    // Deletes the current item (announcing it); the selection goes when it stood there.
    bool DeleteCurrent();
    using KrnDONav::DeleteCurrent;
    // A navigator at this one's position, owned by this object; the caller may move it.
    KrnDONav* GetWalkNav();
    NavSet& GetRangeSet() { return m_RangeSet; }

private:
    // Moves io_pNav to in_pTarget, or replaces it by a copy on in_pTarget's tree.
    static void MoveOrCopy(std::unique_ptr<KrnDONav>& io_pNav, KrnDONav* in_pTarget);

    std::unique_ptr<KrnDONav> m_pSelection;
    std::unique_ptr<KrnDONav> m_pWalk;
    std::unique_ptr<KrnDONav> m_pMarker;
    NavSet m_RangeSet;
};
