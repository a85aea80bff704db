/*
 * Adds selection state to a tree navigator: a selection, a marker, a walking navigator and a set
 * of ranges. The first three are separate navigators sharing this one's tree, so each holds its
 * own position while the main one moves. They are created on first use and moved afterwards.
 */
#include "engines/KreTreeCtrlNav.h"

KreTreeCtrlNav::KreTreeCtrlNav(KrnControlTower* in_pControlTower, int in_lType,
                               const KrdDO* in_pRootDO, const KrdDO* in_pQryTypeDO,
                               std::int16_t in_sMaxLevel)
    : KrnDONav(in_pControlTower, in_lType, in_pRootDO, in_pQryTypeDO, in_sMaxLevel) {}

KreTreeCtrlNav::KreTreeCtrlNav(KrnDONav& io_Other, bool in_bShared)
    : KrnDONav(io_Other, in_bShared) {}

KreTreeCtrlNav::~KreTreeCtrlNav() {
    // The kept navigators leave the tree before the base lets go of it.
    ReleaseSelection();
    m_pWalk.reset();
    m_pMarker.reset();
    m_RangeSet.Clear();
}

// Leaves io_pNav at in_pTarget's location, reusing the navigator when it can. When SetLocationFrom
// gives null, the old one is dropped and a shared copy of the target replaces it.
void KreTreeCtrlNav::MoveOrCopy(std::unique_ptr<KrnDONav>& io_pNav, KrnDONav* in_pTarget) {
    if (io_pNav && io_pNav->SetLocationFrom(in_pTarget) == nullptr) {
        io_pNav.reset();  // on another tree
    }
    if (!io_pNav) {
        io_pNav = std::make_unique<KrnDONav>(*in_pTarget, true);
    }
}

bool KreTreeCtrlNav::SetSelection(KrnDONav* in_pPosition) {
    KrnDONav* pTarget = in_pPosition != nullptr ? in_pPosition : this;
    // Only the selection navigator itself is turned away; a different navigator at the same
    // location still gives true.
    if (pTarget == m_pSelection.get()) {
        return false;
    }
    MoveOrCopy(m_pSelection, pTarget);
    return true;
}

void KreTreeCtrlNav::ReleaseSelection() {
    m_pSelection.reset();
}

bool KreTreeCtrlNav::SetMarker(KrnDONav* in_pPosition) {
    if (in_pPosition == nullptr) {
        m_pMarker.reset();
        return true;
    }
    // Without a selection the position becomes the selection, and no marker is set.
    if (!m_pSelection) {
        return SetSelection(in_pPosition);
    }
    if (in_pPosition == m_pMarker.get()) {
        return false;
    }
    MoveOrCopy(m_pMarker, in_pPosition);
    return true;
}

int KreTreeCtrlNav::ClassifyPosition(KrnDONav* in_pPosition) {
    if (in_pPosition == nullptr) {
        return kUnmarked;
    }
    // The order sets the precedence: a position that is both selected and inside a range gives
    // kSelected.
    if (m_pSelection && m_pSelection->IsAtSameLocation(in_pPosition)) {
        return kSelected;
    }
    if (m_pMarker && m_pMarker->IsAtSameLocation(in_pPosition)) {
        return kMarked;
    }
    return m_RangeSet.Contains(in_pPosition) ? kInRange : kUnmarked;
}

int KreTreeCtrlNav::Click(KrnDONav* in_pPosition, bool in_bFirstModifier, bool in_bSecondModifier) {
    // Noted before the click, which may change the ranges. The selection is released only if it
    // was in the set and the click took it out; one that was outside beforehand stays.
    const bool bSelectionHeld = m_pSelection && m_RangeSet.Contains(m_pSelection.get());
    const int lResult =
        m_RangeSet.Click(m_pSelection.get(), in_pPosition, in_bFirstModifier, in_bSecondModifier);
    if (bSelectionHeld && !m_RangeSet.Contains(m_pSelection.get())) {
        ReleaseSelection();
    }
    return lResult;
}

void KreTreeCtrlNav::ClearSelection(bool in_bRelease) {
    m_RangeSet.Clear();
    if (in_bRelease) {
        ReleaseSelection();
    }
}

bool KreTreeCtrlNav::DeleteCurrent() {
    // Compared before the deletion, while this navigator still stands on the object to be deleted.
    const bool bSelected = m_pSelection && IsAtSameLocation(m_pSelection.get());
    const bool bDeleted = KrnDONav::DeleteCurrent(true);
    if (bDeleted && bSelected) {
        ReleaseSelection();
    }
    return bDeleted;
}

KrnDONav* KreTreeCtrlNav::GetWalkNav() {
    // Each call brings the walk navigator back to the current position, so callers can step
    // through the tree without moving this navigator. It stays owned here, and a later call moves
    // the one handed out earlier.
    MoveOrCopy(m_pWalk, this);
    return m_pWalk.get();
}
