// The editing, order, finding, expansion and notification operations of KrnImpDONav.
// Neutral bodies for now: each answers false, null, 0 or does nothing.
#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "datamodel/KrdDO.h"

bool KrnImpDONav::CommitBooks() {
    return false;
}

std::uint32_t KrnImpDONav::GetResultCount(bool* io_pExact) {
    (void)io_pExact;
    return 0;
}

bool KrnImpDONav::InsertDO(const KrdDO* in_pDO, bool in_bAfter, bool in_bNotify) {
    (void)in_pDO;
    (void)in_bAfter;
    (void)in_bNotify;
    return false;
}

bool KrnImpDONav::AddAllFrom(KrnImpDONav* in_pSource, bool in_bAfter) {
    (void)in_pSource;
    (void)in_bAfter;
    return false;
}

bool KrnImpDONav::MoveCurrentTo(KrnImpDONav* in_pTarget, bool in_bKeep, bool in_bAfter,
                                bool in_bNotify) {
    (void)in_pTarget;
    (void)in_bKeep;
    (void)in_bAfter;
    (void)in_bNotify;
    return false;
}

bool KrnImpDONav::SwapCurrentWith(KrnImpDONav* in_pTarget, bool in_bRenumber) {
    (void)in_pTarget;
    (void)in_bRenumber;
    return false;
}

bool KrnImpDONav::MoveCurrent(bool in_bUp) {
    (void)in_bUp;
    return false;
}

bool KrnImpDONav::DeleteCurrent(bool in_bNotify) {
    (void)in_bNotify;
    return false;
}

bool KrnImpDONav::Sort(bool in_bRenumber) {
    (void)in_bRenumber;
    return false;
}

bool KrnImpDONav::IsBefore(KrnImpDONav* in_pOther) {
    (void)in_pOther;
    return false;
}

std::int32_t KrnImpDONav::GetSortKey() const {
    return 0;
}

bool KrnImpDONav::SetSortKey(std::int32_t in_lMode) {
    (void)in_lMode;
    return false;
}

bool KrnImpDONav::SaveCurrent() {
    return false;
}

void KrnImpDONav::SetCheckDuplicates(bool in_bCheck) {
    (void)in_bCheck;
}

bool KrnImpDONav::SetHistoryListSize(std::int16_t in_sHistoryListSize) {
    (void)in_sHistoryListSize;
    return false;
}

bool KrnImpDONav::GoToDO(const KrdDO* in_pDO) {
    (void)in_pDO;
    return false;
}

void KrnImpDONav::GoToLocation(const wstring& in_Key) {
    (void)in_Key;
}

bool KrnImpDONav::ContainsDO(const KrdDO* in_pDO) const {
    (void)in_pDO;
    return false;
}

bool KrnImpDONav::ContainsDOOf(KrnImpDONav* in_pOther) {
    (void)in_pOther;
    return false;
}

bool KrnImpDONav::ToggleCurrent() {
    return false;
}

void KrnImpDONav::CollapseAll() {}

void KrnImpDONav::SetAllCollapsed(bool in_bCollapsed) {
    (void)in_bCollapsed;
}

void KrnImpDONav::ExpandToLevel(std::int16_t in_sLevel) {
    (void)in_sLevel;
}

bool KrnImpDONav::IsCurrentHidden() {
    return false;
}

void KrnImpDONav::PruneAndExpand() {}

void KrnImpDONav::Rebuild() {}

bool KrnImpDONav::ReleaseAllNodes() {
    return false;
}

bool KrnImpDONav::Notify(int in_lKind) {
    (void)in_lKind;
    return false;
}

bool KrnImpDONav::NotifyBookActivation() {
    return false;
}

bool KrnImpDONav::NotifyBinderChange(bool in_bFlag) {
    (void)in_bFlag;
    return false;
}

bool KrnImpDONav::ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound,
                             std::uint32_t* io_pTotal) {
    (void)in_pQuery;
    (void)io_pFound;
    (void)io_pTotal;
    return false;
}

void KrnImpDONav::GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal) {
    (void)io_pFound;
    (void)io_pTotal;
}

bool KrnImpDONav::IsCurrentNodeApproximate() {
    return false;
}
