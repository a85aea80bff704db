/*
 * Forwards a navigator's public operations to the KrnImpDONav that it owns through m_pImp, which
 * holds the container, the position and the real behaviour. A call first makes sure that m_pImp is
 * set, then passes its arguments on and hands the answer back, so an object without an
 * implementation can still be called and gives fixed neutral answers. Operations that take a
 * second navigator unwrap that one's implementation first, because implementations work only with
 * each other. Little logic lives at this level: choosing an object after a filter change, and
 * checking the first-level nodes.
 */
#include "Navigator/Source/KrnDONav.h"

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNode.h"
#include "datamodel/KrdDO.h"

// Has to be defined before the first report or check below, since those macros expand where they
// are used. The doubled backslashes are escapes, so the text reads Navigator\Source\KrnDONav.
#define KRN_CHECK_UNIT "Navigator\\Source\\KrnDONav"

// Each operation first checks the implementation; without one it reports the given text and
// answers the neutral result.
#define KRN_REQUIRE_IMP(text, neutral) \
    do {                               \
        if (!m_pImp) {                 \
            KRN_REPORT(text);          \
            return neutral;            \
        }                              \
    } while (false)

// The same for operations without a result.
#define KRN_REQUIRE_IMP_VOID(text) \
    do {                           \
        if (!m_pImp) {             \
            KRN_REPORT(text);      \
            return;                \
        }                          \
    } while (false)

KrnDONav::KrnDONav(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
                   const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel)
    : m_pImp(std::make_unique<KrnImpDONav>(in_pControlTower, in_lType, in_pRootDO, in_pQryTypeDO,
                                           in_sMaxLevel)) {}

// The other navigator is not const because its implementation is handed on as modifiable. When it
// has none, this object stays without one too: construction succeeds, and later calls answer their
// neutral results.
KrnDONav::KrnDONav(KrnDONav& io_Other, bool in_bShared) {
    if (!io_Other.m_pImp) {
        KRN_REPORT("m_pImp");
        return;
    }
    // The new navigator gets an implementation of its own, never the other's pointer. With
    // in_bShared true both stand on one tree, yet each keeps its own position: in the tests one
    // stands on 1/2 and the other on 3, and both find their places again after a reload.
    m_pImp = std::make_unique<KrnImpDONav>(*io_Other.m_pImp, in_bShared);
}

// Takes ownership of a ready-made implementation, which is how the tests supply one with their own
// node creator. A null pointer is accepted here and shows up only later, as reports and neutral
// answers.
KrnDONav::KrnDONav(std::unique_ptr<KrnImpDONav> in_pImp) : m_pImp(std::move(in_pImp)) {}

// Defined in this source, where KrnImpDONav is a complete type, as unique_ptr needs in order to
// delete it.
KrnDONav::~KrnDONav() {
    KRN_CHECK(m_pImp);
    // reset empties m_pImp before it deletes the old object, so a call that comes back to this
    // navigator during the deletion finds no implementation and takes the neutral way out.
    m_pImp.reset();
}

// ---- Virtual operations -----------------------------------------------------------------

KrdDO* KrnDONav::GetCurrentDO() {
    // The text is only reported, never evaluated: "false" here and "m_pImp" elsewhere stand for
    // the same test of the pointer.
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GetCurrentDO();
}

KrdDO* KrnDONav::GoToNext() {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToNext();
}

KrdDO* KrnDONav::GoToPrevious() {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToPrevious();
}

KrdDO* KrnDONav::GoToFirst() {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToFirst(false);
}

KrdDO* KrnDONav::GoToLast() {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToLast();
}

bool KrnDONav::CommitBooks() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->CommitBooks();
}

void KrnDONav::SetScrollingRange(std::int32_t in_lRange) {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->SetScrollingRange(in_lRange);
}

std::int32_t KrnDONav::GetNumberOfObjects() {
    KRN_REQUIRE_IMP("m_pImp", 0);
    return m_pImp->GetNumberOfObjects();
}

bool KrnDONav::ScrollTo(std::int32_t in_lPosition) {
    // Answers true without an implementation, as GoToPosition does, so true alone does not prove
    // that the position moved.
    KRN_REQUIRE_IMP("m_pImp", true);
    return m_pImp->ScrollTo(in_lPosition);
}

std::int32_t KrnDONav::GetScrollPosition() {
    KRN_REQUIRE_IMP("m_pImp", 0);
    return m_pImp->GetScrollPosition();
}

KrdDO* KrnDONav::GetLocationDO() {
    // A missing implementation gives null here without a report, unlike in GetCurrentDO.
    return m_pImp ? m_pImp->GetLocationDO() : nullptr;
}

std::uint32_t KrnDONav::GetResultCount(bool* io_pExact) {
    // Without an implementation the result is 0 and io_pExact is not written, so a caller that
    // reads the flag has to set it beforehand.
    KRN_REQUIRE_IMP("m_pImp", 0);
    return m_pImp->GetResultCount(io_pExact);
}

bool KrnDONav::ToggleCurrent() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->ToggleCurrent();
}

KrdDO* KrnDONav::SetLocationFrom(KrnDONav* in_pOther) {
    KRN_REQUIRE_IMP("m_pImp", nullptr);
    // A missing other navigator, or one without an implementation, gives null without a report. A
    // navigator on a different tree also gives null, decided further down.
    if (!in_pOther || !in_pOther->m_pImp) {
        return nullptr;
    }
    return m_pImp->SetLocationFrom(in_pOther->m_pImp.get());
}

// ---- Construction ---------------------------------------------------------------------------

void KrnDONav::Disconnect() {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    // The implementation stays in place afterwards, so later calls still reach it instead of
    // taking the neutral way out.
    m_pImp->Disconnect(true);
}

// ---- Walking --------------------------------------------------------------------------------

KrdDO* KrnDONav::GoToParent() {
    KRN_REQUIRE_IMP("m_pImp", nullptr);
    return m_pImp->GoToParent();
}

bool KrnDONav::HasParent() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->HasParent();
}

KrdDO* KrnDONav::GoToLeftBrother() {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToLeftBrother();
}

KrdDO* KrnDONav::GoToRightBrother() {
    KRN_REQUIRE_IMP("m_pImp", nullptr);
    return m_pImp->GoToRightBrother();
}

bool KrnDONav::HasLeftBrother() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->HasLeftBrother();
}

bool KrnDONav::HasRightBrother() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->HasRightBrother();
}

KrdDO* KrnDONav::GoToLeftSon() {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToLeftSon();
}

KrdDO* KrnDONav::GoToBrotherNumber(std::int32_t in_lBrotherNumber) {
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->GoToBrotherNumber(in_lBrotherNumber);
}

std::int32_t KrnDONav::GetNumberAmongBrothers() {
    KRN_REQUIRE_IMP("false", 0);
    return m_pImp->GetNumberAmongBrothers();
}

std::int32_t KrnDONav::GetNumberOfBrothers() {
    // The neutral count is 1 while GetNumberAmongBrothers answers 0, which together read like a
    // single item without brothers.
    KRN_REQUIRE_IMP("false", 1);
    return m_pImp->GetNumberOfBrothers();
}

std::int32_t KrnDONav::GetCurrentLevel() {
    // The neutral 0 is also the level of the root node, so the result alone does not tell the two
    // cases apart.
    KRN_REQUIRE_IMP("false", 0);
    return m_pImp->GetCurrentLevel();
}

void KrnDONav::SetMaxLevel(std::int16_t in_sMaxLevel) {
    KRN_REQUIRE_IMP_VOID("false");
    m_pImp->SetMaxLevel(in_sMaxLevel);
}

void KrnDONav::SetRootVisible(bool in_bVisible) {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->SetRootVisible(in_bVisible);
}

bool KrnDONav::IsRootVisible() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->IsRootVisible();
}

bool KrnDONav::AreAllSonsValid() {
    KRN_REQUIRE_IMP("m_pImp", false);
    KrnContainer* pContainer = m_pImp->GetContainer();
    KrnNode* pRoot = pContainer != nullptr ? pContainer->GetRoot() : nullptr;
    // Without a container or a root there is nothing to check, which counts as valid; a missing
    // implementation, in contrast, answers false.
    if (pRoot == nullptr) {
        return true;
    }
    // Visits only the first-level nodes that exist at the moment and creates none. Right after all
    // nodes are released the root has no left son, so the loop does not run and the answer is
    // true. The first invalid son ends the walk, leaving those to its right unchecked.
    for (KrnNode* pSon = pRoot->GetLeftSon(); pSon != nullptr; pSon = pSon->GetRightBrother()) {
        if (!pSon->CheckNodeValidity(true)) {
            return false;
        }
    }
    return true;
}

bool KrnDONav::GetRootVisible() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->GetRootVisible();
}

int KrnDONav::GetType() {
    return m_pImp ? m_pImp->GetType() : 1;
}

// ---- Filters --------------------------------------------------------------------------------

KrdDO* KrnDONav::SetFilterKind(std::int32_t in_lKind) {
    KRN_REQUIRE_IMP("m_pImp", nullptr);
    m_pImp->SetFilterKind(in_lKind);
    // The new filter may leave no object at the current position, so the navigator looks for one:
    // the current object first, then the next, then the previous. The order matters because the
    // last two are moves, to be tried only when staying put gives nothing. The calls go to this
    // object's own operations and not straight to m_pImp, so an override in a derived class takes
    // part.
    if (KrdDO* pDO = GetCurrentDO()) {
        return pDO;
    }
    if (KrdDO* pDO = GoToNext()) {
        return pDO;
    }
    // The last attempt; null here means that none of the three gave an object.
    return GoToPrevious();
}

std::int32_t KrnDONav::GetFilterKind() {
    KRN_REQUIRE_IMP("m_pImp", 0);
    return m_pImp->GetFilterKind();
}

bool KrnDONav::IsFiltered() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->IsFiltered();
}

// ---- Positions ------------------------------------------------------------------------------

bool KrnDONav::GoToPosition(std::int32_t in_lPosition) {
    KRN_REQUIRE_IMP("m_pImp", true);
    return m_pImp->GoToPosition(in_lPosition);
}

std::int32_t KrnDONav::GetAccumulatedWeight() {
    // Counts the items before the position without the root. In the tests, with son 1 expanded
    // into four sons, first-level son 4 has sons 0 to 3 and those four before it, which gives 8. A
    // saved path that cannot be turned back into a node still yields a number.
    KRN_REQUIRE_IMP("m_pImp", 0);
    return m_pImp->GetAccumulatedWeight();
}

bool KrnDONav::IsEmpty() {
    // Without an implementation the navigator counts as empty, so callers that test this first do
    // not start walking.
    KRN_REQUIRE_IMP("false", true);
    return m_pImp->IsEmpty();
}

bool KrnDONav::IsAtSameLocation(KrnDONav* in_pOther) {
    KRN_REQUIRE_IMP("m_pImp", false);
    // Folds two failures into one null: no other navigator, and one that has no implementation.
    // The check below then covers both and reports them.
    KrnImpDONav* pImpSecondNav = in_pOther ? in_pOther->m_pImp.get() : nullptr;
    if (!KRN_CHECK(pImpSecondNav)) {
        return false;
    }
    return m_pImp->IsAtSameLocation(pImpSecondNav);
}

bool KrnDONav::IsAtOtherLocation(KrnDONav* in_pOther) {
    KRN_REQUIRE_IMP("m_pImp", false);
    KrnImpDONav* pImpSecondNav = in_pOther ? in_pOther->m_pImp.get() : nullptr;
    if (!KRN_CHECK(pImpSecondNav)) {
        // Also false when the comparison is impossible, just as in IsAtSameLocation. The two are
        // therefore not opposites: with a null navigator both answer false, and a caller must not
        // derive one from the other.
        return false;
    }
    return m_pImp->IsAtOtherLocation(pImpSecondNav);
}

// ---- Editing --------------------------------------------------------------------------------

bool KrnDONav::InsertDO(const KrdDO* in_pDO, bool in_bAfter, bool in_bNotify) {
    KRN_REQUIRE_IMP("false", false);
    return m_pImp->InsertDO(in_pDO, in_bAfter, in_bNotify);
}

bool KrnDONav::AddAllFrom(KrnDONav* in_pSource, bool in_bAfter) {
    KRN_REQUIRE_IMP("false", false);
    // A missing source is not caught at this level but goes on as null, so the implementation has
    // to cope with it.
    return m_pImp->AddAllFrom(in_pSource ? in_pSource->m_pImp.get() : nullptr, in_bAfter);
}

bool KrnDONav::MoveCurrentTo(KrnDONav* in_pTarget, bool in_bKeep, bool in_bAfter) {
    KRN_REQUIRE_IMP("false", false);
    KrnImpDONav* pImpTargetNav = in_pTarget ? in_pTarget->m_pImp.get() : nullptr;
    if (!KRN_CHECK(pImpTargetNav)) {
        return false;
    }
    // The last argument is fixed to true for callers of this class; only code that holds the
    // implementation can choose it.
    return m_pImp->MoveCurrentTo(pImpTargetNav, in_bKeep, in_bAfter, true);
}

bool KrnDONav::SwapCurrentWith(KrnDONav* in_pTarget) {
    KRN_REQUIRE_IMP("false", false);
    KrnImpDONav* pImpTargetNav = in_pTarget ? in_pTarget->m_pImp.get() : nullptr;
    if (!KRN_CHECK(pImpTargetNav)) {
        return false;
    }
    return m_pImp->SwapCurrentWith(pImpTargetNav, true);
}

bool KrnDONav::MoveCurrent(bool in_bUp) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->MoveCurrent(in_bUp);
}

bool KrnDONav::DeleteCurrent(bool in_bNotify) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->DeleteCurrent(in_bNotify);
}

bool KrnDONav::Sort(bool in_bRenumber) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->Sort(in_bRenumber);
}

std::int32_t KrnDONav::GetSortKey() {
    KRN_REQUIRE_IMP("false", 0);
    return m_pImp->GetSortKey();
}

bool KrnDONav::SetSortKey(std::int32_t in_lMode) {
    KRN_REQUIRE_IMP("false", false);
    return m_pImp->SetSortKey(in_lMode);
}

bool KrnDONav::SaveCurrent() {
    // False can mean a missing implementation or the implementation's own refusal; only the report
    // tells them apart.
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->SaveCurrent();
}

void KrnDONav::SetCheckDuplicates(bool in_bCheck) {
    KRN_REQUIRE_IMP_VOID("false");
    m_pImp->SetCheckDuplicates(in_bCheck);
}

bool KrnDONav::SetHistoryListSize(std::int16_t in_sHistoryListSize) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->SetHistoryListSize(in_sHistoryListSize);
}

// ---- Finding --------------------------------------------------------------------------------

bool KrnDONav::GoToDO(const KrdDO* in_pDO) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->GoToDO(in_pDO);
}

void KrnDONav::GoToLocation(const wstring& in_Key) {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->GoToLocation(in_Key);
}

bool KrnDONav::ContainsDO(const KrdDO* in_pDO) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->ContainsDO(in_pDO);
}

bool KrnDONav::ContainsDOOf(KrnDONav* in_pOther) {
    KRN_REQUIRE_IMP("m_pImp", false);
    // Answers false without a report, where the location comparisons report the same situation.
    if (!in_pOther || !in_pOther->m_pImp) {
        return false;
    }
    return m_pImp->ContainsDOOf(in_pOther->m_pImp.get());
}

// ---- Expansion ------------------------------------------------------------------------------

void KrnDONav::CollapseAll() {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->CollapseAll();
}

void KrnDONav::SetAllCollapsed(bool in_bCollapsed) {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->SetAllCollapsed(in_bCollapsed);
}

void KrnDONav::ExpandToLevel(std::int16_t in_sLevel) {
    // Without an implementation the call is dropped silently, unlike its neighbours, which report.
    if (m_pImp) {
        m_pImp->ExpandToLevel(in_sLevel);
    }
}

bool KrnDONav::IsCurrentHidden() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->IsCurrentHidden();
}

void KrnDONav::PruneAndExpand() {
    KRN_REQUIRE_IMP_VOID("false");
    m_pImp->PruneAndExpand();
}

void KrnDONav::Rebuild() {
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->Rebuild();
}

bool KrnDONav::ReleaseAllNodes() {
    KRN_REQUIRE_IMP("false", false);
    return m_pImp->ReleaseAllNodes();
}

// ---- Notifications --------------------------------------------------------------------------

bool KrnDONav::NotifyChanged() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->NotifyChanged();
}

bool KrnDONav::NotifyRemoved() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->NotifyRemoved();
}

bool KrnDONav::NotifyBookActivation() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->NotifyBookActivation();
}

bool KrnDONav::NotifyBinderChange(bool in_bFlag) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->NotifyBinderChange(in_bFlag);
}

// ---- Query lists ----------------------------------------------------------------------------

bool KrnDONav::ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound, std::uint32_t* io_pTotal) {
    // On the early return neither count is written, so false leaves the caller's values as they
    // were.
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->ApplyQuery(in_pQuery, io_pFound, io_pTotal);
}

void KrnDONav::GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal) {
    // There is no result to show a failure: without an implementation both counts keep their old
    // values, so callers should set them first.
    KRN_REQUIRE_IMP_VOID("m_pImp");
    m_pImp->GetSupplierCounts(io_pFound, io_pTotal);
}

bool KrnDONav::IsCurrentNodeApproximate() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->IsCurrentNodeApproximate();
}

// ---- Media ----------------------------------------------------------------------------------

bool KrnDONav::IsCurrentAmiMedia() {
    KRN_REQUIRE_IMP("false", false);
    return m_pImp->IsCurrentAmiMedia();
}

bool KrnDONav::IsCurrentPlacedMedia() {
    KRN_REQUIRE_IMP("false", false);
    return m_pImp->IsCurrentPlacedMedia();
}

bool KrnDONav::IsCurrentMediaInLoadedBook() {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->IsCurrentMediaInLoadedBook();
}

std::unique_ptr<KrdDO> KrnDONav::CreateMediaDOForBook(const KrdDO* in_pMedia, KrdDO* in_pBook) {
    // The caller owns the returned object. A missing implementation gives an empty pointer without
    // a report, whereas FindMergingParent reports it.
    return m_pImp ? m_pImp->CreateMediaDOForBook(in_pMedia, in_pBook) : nullptr;
}

bool KrnDONav::GoToMediaDO(const KrdDO* in_pMedia, KrdDO* in_pBook) {
    KRN_REQUIRE_IMP("m_pImp", false);
    return m_pImp->GoToMediaDO(in_pMedia, in_pBook);
}

std::unique_ptr<KrdDO> KrnDONav::FindMergingParent(KrdDO* in_pMedia) {
    KRN_REQUIRE_IMP("m_pImp", nullptr);
    return m_pImp->FindMergingParent(in_pMedia);
}

std::unique_ptr<KrnDONav> KrnDONav::CreateMediaSiblingsNav(bool in_bRootVisible) {
    // The caller owns the new navigator and must be ready for an empty pointer.
    KRN_REQUIRE_IMP("false", nullptr);
    return m_pImp->CreateMediaSiblingsNav(in_bRootVisible);
}

#undef KRN_REQUIRE_IMP
#undef KRN_REQUIRE_IMP_VOID

#undef KRN_CHECK_UNIT
