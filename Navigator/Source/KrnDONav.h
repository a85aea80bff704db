// KrnDONav: the navigator, the one class through which the rest of the system walks a tree or
// a list of data objects (a library's books, a bookcase with its shelves, a book's articles
// and media, binders, annotations, the history list, query results). It has a current
// position, moves it, reads the data object there and edits the list, and it stays in step
// with the changes other navigators make through the control tower of its library.
//
// The navigator holds only its implementation (KrnImpDONav, m_pImp) and forwards every
// operation to it. Navigators built on one another with sharing share one node tree (the last
// of them deletes it); each keeps its own current position.
//
// Without an implementation every operation reports the check "m_pImp" (or "false", see the
// .cpp) with the unit "Navigator\Source\KrnDONav" and gives its neutral result: null for
// objects and navigators, false for tests and actions, 0 for counts, positions and levels;
// IsEmpty, ScrollTo and GoToPosition answer true, GetNumberOfBrothers and GetType 1.
// After Disconnect the implementation stays but holds nothing: the same neutral results come
// from it, without reports.
//
// Objects handed out (GetCurrentDO and the moves) belong to the tree and live until the node
// holding them goes; objects and navigators made for the caller come as unique_ptr.
// Single-threaded (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnNavigatorType.h"
#include "foundation/WideString.h"

class KrdDO;
class KrdQuery;
class KrnControlTower;
class KrnImpDONav;

class KrnDONav {
public:
    // The navigator type of the history list.
    static constexpr int HistoryList = KrnNavigatorType::kHistoryList;

    // A navigator with a tree of its own: type (see the node creator), the object whose sons
    // are listed (null: the library level), an optional query-type object and the deepest
    // level walking enters (0 for none). Stands on the root's first son when there is one.
    KrnDONav(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
             const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel);
    // On the tree of the other navigator (shared: the same tree, starting at the other's
    // position), or on a new tree of the same kind (not shared: no level limit, on the root).
    KrnDONav(KrnDONav& io_Other, bool in_bShared);
    // Takes an implementation made elsewhere (for navigators over a node creator of the
    // caller's own); a null one leaves the navigator without implementation.
    explicit KrnDONav(std::unique_ptr<KrnImpDONav> in_pImp);
    // Deletes the implementation ("m_pImp" when it is already gone); the tree goes with the
    // last navigator on it.
    virtual ~KrnDONav();
    KrnDONav(const KrnDONav&) = delete;
    KrnDONav& operator=(const KrnDONav&) = delete;

    // ---- Virtual operations, in the order of their slots ---------------------------------
    virtual KrdDO* GetCurrentDO();
    // Climbs back to the maximum level first; filtered navigators skip what fails the filter.
    virtual KrdDO* GoToNext();
    virtual KrdDO* GoToPrevious();
    virtual KrdDO* GoToFirst();
    virtual KrdDO* GoToLast();
    virtual bool CommitBooks();
    virtual void SetScrollingRange(std::int32_t in_lRange);
    virtual std::int32_t GetNumberOfObjects();
    virtual bool ScrollTo(std::int32_t in_lPosition);
    virtual std::int32_t GetScrollPosition();
    virtual KrdDO* GetLocationDO();
    virtual std::uint32_t GetResultCount(bool* io_pExact);
    virtual bool ToggleCurrent();
    virtual KrdDO* SetLocationFrom(KrnDONav* in_pOther);

    // ---- Construction ----------------------------------------------------------------------
    // Lets go of the tree (deleting it when no other navigator uses it) and of the position.
    void Disconnect();
    KrnImpDONav* GetImp() const { return m_pImp.get(); }

    // ---- Walking ---------------------------------------------------------------------------
    KrdDO* GoToParent();
    bool HasParent();
    KrdDO* GoToLeftBrother();
    KrdDO* GoToRightBrother();
    bool HasLeftBrother();
    bool HasRightBrother();
    KrdDO* GoToLeftSon();
    KrdDO* GoToBrotherNumber(std::int32_t in_lBrotherNumber);
    std::int32_t GetNumberAmongBrothers();
    std::int32_t GetNumberOfBrothers();
    std::int32_t GetCurrentLevel();
    void SetMaxLevel(std::int16_t in_sMaxLevel);
    void SetRootVisible(bool in_bVisible);
    bool IsRootVisible();
    bool GetRootVisible();
    int GetType();

    // ---- Filters ---------------------------------------------------------------------------
    // Sets the kind, then answers GetCurrentDO, else GoToNext, else GoToPrevious.
    KrdDO* SetFilterKind(std::int32_t in_lKind);
    std::int32_t GetFilterKind();
    bool IsFiltered();

    // ---- Positions ---------------------------------------------------------------------------
    bool GoToPosition(std::int32_t in_lPosition);
    std::int32_t GetAccumulatedWeight();
    bool IsEmpty();
    bool IsAtSameLocation(KrnDONav* in_pOther);
    bool IsAtOtherLocation(KrnDONav* in_pOther);

    // ---- Editing -----------------------------------------------------------------------------
    bool InsertDO(const KrdDO* in_pDO, bool in_bAfter, bool in_bNotify);
    bool AddAllFrom(KrnDONav* in_pSource, bool in_bAfter);
    // Always notifies.
    bool MoveCurrentTo(KrnDONav* in_pTarget, bool in_bKeep, bool in_bAfter);
    // Always renumbers.
    bool SwapCurrentWith(KrnDONav* in_pTarget);
    bool MoveCurrent(bool in_bUp);
    bool DeleteCurrent(bool in_bNotify);
    bool Sort(bool in_bRenumber);
    std::int32_t GetSortKey();
    bool SetSortKey(std::int32_t in_lMode);
    bool SaveCurrent();
    void SetCheckDuplicates(bool in_bCheck);
    bool SetHistoryListSize(std::int16_t in_sHistoryListSize);

    // ---- Finding -----------------------------------------------------------------------------
    bool GoToDO(const KrdDO* in_pDO);
    void GoToLocation(const wstring& in_Key);
    bool ContainsDO(const KrdDO* in_pDO);
    bool ContainsDOOf(KrnDONav* in_pOther);

    // ---- Expansion ---------------------------------------------------------------------------
    void CollapseAll();
    void SetAllCollapsed(bool in_bCollapsed);
    void ExpandToLevel(std::int16_t in_sLevel);
    bool IsCurrentHidden();
    void PruneAndExpand();
    void Rebuild();
    bool ReleaseAllNodes();
    // Whether every son of the root that exists passes the node's own validity test
    // (KrnNode::CheckNodeValidity with the upper bound: numbered in order below the root's
    // count, holding an object in its brothers' order); true for a tree without sons. A son
    // that fails is reported as the test reports it.
    bool AreAllSonsValid();

    // ---- Notifications -----------------------------------------------------------------------
    bool NotifyChanged();
    bool NotifyRemoved();
    bool NotifyBookActivation();
    bool NotifyBinderChange(bool in_bFlag);

    // ---- Query lists -------------------------------------------------------------------------
    bool ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    void GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    bool IsCurrentNodeApproximate();

    // ---- Media -------------------------------------------------------------------------------
    bool IsCurrentAmiMedia();
    bool IsCurrentPlacedMedia();
    bool IsCurrentMediaInLoadedBook();
    std::unique_ptr<KrdDO> CreateMediaDOForBook(const KrdDO* in_pMedia, KrdDO* in_pBook);
    bool GoToMediaDO(const KrdDO* in_pMedia, KrdDO* in_pBook);
    std::unique_ptr<KrdDO> FindMergingParent(KrdDO* in_pMedia);
    std::unique_ptr<KrnDONav> CreateMediaSiblingsNav(bool in_bRootVisible);

private:
    std::unique_ptr<KrnImpDONav> m_pImp;
};
