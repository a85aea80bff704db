// KrnImpDONav: the implementation behind a navigator (KrnDONav). It walks the node tree of a
// KrnContainer, possibly shared with other navigators, from its own current position
// (KrnCurrentLocation), reads the data object there, derives positions, scroll positions and
// counts from the nodes' weights, edits the first level of the tree and tells the other
// navigators of the library what changed.
//
// Walk order is a depth-first pre-order walk: a node, its sons left to right, then its right
// brother. Positions are 0-based indexes into that walk; the root counts as the first item
// even when hidden (then every position is shifted by one). The container creates the sons of
// sequentially numbered nodes only when a step or a position lands on them, so a position in
// a list of any length costs the nodes on the way down, not a walk.
//
// Settings (root visibility, maximum level, filter kind, node creation, automatic expansion)
// belong to the shared node creator: changing them through one navigator changes them for
// every navigator on the tree. Maximum level 0 means none.
//
// Filter kinds (the data object passes when): 0 always; 1 a media object with a media type
// placed in its article's page (MC, ME, MB, MG); 2 such a media object with a page of its own
// (AMI); 3 either; 4 anything but the AMI media objects; 5 a binder with children; 6 anything
// but a bookshelf of shelf type 4; others always. A null object never passes.
//
// Ownership: the implementation owns its current location; the container belongs to all the
// navigators registered with it and the last one to let go deletes it.
//
// Checks report with the unit "Navigator\Source\KrnImpDONav" (see KrnCheck.h) and take the
// stated fallback (null, false, 0, an unchanged position); nothing throws.
// Single-threaded (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnConnectable.h"
#include "Navigator/Source/KrnContainer.h"
#include "foundation/WideString.h"

class KrdDO;
class KrdQuery;
class KrnControlTower;
class KrnCurrentLocation;
class KrnDONav;
class KrnNode;

class KrnImpDONav : public KrnConnectable {
public:
    // Filter kinds with a meaning of their own here.
    static constexpr std::int32_t kFilterNone = 0;
    static constexpr std::int32_t kFilterPlacedMedia = 1;
    static constexpr std::int32_t kFilterAmiMedia = 2;
    static constexpr std::int32_t kFilterShownMedia = 3;
    static constexpr std::int32_t kFilterNoAmiMedia = 4;
    static constexpr std::int32_t kFilterFilledBinders = 5;
    static constexpr std::int32_t kFilterNoType4Shelf = 6;

    // ---- Construction and lifetime -------------------------------------------------------
    // A new container over (tower, type, root object, query-type object, maximum level: 0 for
    // none) and a location on it: the root's first created son, else the root. Registers with
    // the container; a sorted list is sorted at once (without renumbering). Without a root
    // "pRoot" is reported and the navigator does not register.
    KrnImpDONav(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
                const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel);
    // The same over a container whose node creator the maker builds (a node creator of the
    // caller's own, as the tests' doubles).
    KrnImpDONav(KrnControlTower* in_pControlTower,
                const KrnContainer::CreatorMaker& in_MakeCreator);
    // Shared: other's container, starting on other's location. Not shared: a new container of
    // other's type over the object of other's root and other's query-type object, without a
    // level limit, starting on the root. Without a location of other, no location and no
    // registration.
    KrnImpDONav(KrnImpDONav& io_Other, bool in_bShared);
    // Disconnect (true).
    ~KrnImpDONav() override;
    KrnImpDONav(const KrnImpDONav&) = delete;
    KrnImpDONav& operator=(const KrnImpDONav&) = delete;

    // Leaves the container (deleting it, or with in_bDeleteContainer false only its node
    // creator, when this was its last navigator) and drops the location. Afterwards every
    // operation gives its neutral result.
    void Disconnect(bool in_bDeleteContainer);

    // ---- Notifications from the container -------------------------------------------------
    // A change: kind 10 resolves a saved path; with a node the answer is OnNodeChange; kind 4
    // without a node re-sorts a sorted list. true when nothing objects.
    bool OnChange(int in_lKind, KrnNode* in_pNode) override;
    // The container's list goes with this navigator in it: Disconnect (false).
    void Detach() override;
    // The data object of the current location's node, without the visibility and filter
    // adjustments of GetCurrentDO; null without a location.
    virtual KrdDO* GetLocationDO();
    // Takes over the other's node when both walk one container; its data object, else null.
    virtual KrdDO* SetLocationFrom(KrnImpDONav* in_pOther);
    // Whether the node may be deleted: the location's answer; true without one.
    virtual bool OnNodeChange(KrnNode* in_pNode, int in_lKind);
    // Commits the pending status change of every book of the first level; whether any changed
    // (then kind 4 goes out on the book-activation list).
    virtual bool CommitBooks();

    // ---- Access --------------------------------------------------------------------------
    KrnContainer* GetContainer() const { return m_pContainer; }
    KrnCurrentLocation* GetCurrentLocation() const { return m_pCurrentLocation.get(); }
    // The node of the current location (a saved path is re-created); null without one.
    KrnNode* GetCurrentNode();
    // Stands on the node (null: the root). Nothing without a location.
    void SetCurrentNode(KrnNode* in_pNode);
    KrnControlTower* GetControlTower() const;

    // ---- Reading the current position -----------------------------------------------------
    // The data object at the current position: a hidden root (or one without object) moves
    // the location to the root's first created son; an object that fails the filter gives the
    // object of one unfiltered step forward.
    KrdDO* GetCurrentDO();
    // Whether the node's object passes the filter (the root always under filter kind 2).
    bool Passes(const KrnNode* in_pNode) const;
    // Whether the object passes the filter kind.
    static bool PassesFilter(const KrdDO* in_pDO, std::int32_t in_lFilterKind);
    int GetType() const;
    // The current node's level, counted from 0 at the first visible level (-1 at a hidden
    // root).
    std::int32_t GetCurrentLevel();
    std::int32_t GetNumberAmongBrothers();
    std::int32_t GetNumberOfBrothers();
    bool HasParent();
    bool HasRightBrother();
    bool HasLeftBrother();

    // ---- Moving: each answers the new current object, or null leaving the position ---------
    KrdDO* GoToRoot();
    // With in_bUnfiltered false the first item that passes the filter.
    KrdDO* GoToFirst(bool in_bUnfiltered);
    KrdDO* GoToLast();
    KrdDO* GoToNext();
    KrdDO* GoToPrevious();
    KrdDO* GoToNextUnfiltered();
    KrdDO* GoToPreviousUnfiltered();
    KrdDO* GoToNextFiltered();
    KrdDO* GoToPreviousFiltered();
    // Climbs while the current node lies below the maximum level.
    void ClampToMaxLevel();
    KrdDO* GoToParent();
    KrdDO* GoToRightBrother();
    KrdDO* GoToLeftBrother();
    KrdDO* GoToLeftSon();
    KrdDO* GoToBrotherNumber(std::int32_t in_lBrotherNumber);
    // Moves the current node up to its first-level ancestor (the root stays); the node, or
    // null without a location.
    KrnNode* ClimbToFirstLevel();

    // ---- Settings (the shared node creator's) ---------------------------------------------
    void SetMaxLevel(std::int16_t in_sMaxLevel);
    // 0 when none is set.
    std::int16_t GetMaxLevel() const;
    void SetRootVisible(bool in_bVisible);
    bool IsRootVisible() const;
    bool GetRootVisible() const { return IsRootVisible(); }
    // Kind 6 (set or left) makes the node creator rebuild the root's sons.
    void SetFilterKind(std::int32_t in_lKind);
    std::int32_t GetFilterKind() const;
    bool IsFiltered() const { return GetFilterKind() != kFilterNone; }
    void SetScrollingRange(std::int32_t in_lRange);

    // ---- Positions and counts (from the weights) ------------------------------------------
    // Goes to the item at the position (clamped to the list); false only when the approximate
    // scroller marked the position as estimated.
    bool GoToPosition(std::int32_t in_lPosition);
    // The node at the weight below in_pParent (0 is the parent itself), creating the one son
    // of a numbering node that the weight falls on.
    KrnNode* FindNodeAtWeight(KrnNode* in_pParent, std::int32_t in_lWeight);
    // Goes to the item at the scroll position (0 .. scrolling range).
    bool ScrollTo(std::int32_t in_lPosition);
    // The current item's position.
    std::int32_t GetAccumulatedWeight();
    std::int32_t GetScrollPosition();
    std::int32_t GetNumberOfObjects();
    bool IsEmpty();
    bool IsAtSameLocation(KrnImpDONav* in_pOther);
    bool IsAtOtherLocation(KrnImpDONav* in_pOther);
    std::uint32_t GetResultCount(bool* io_pExact);

    // ---- Editing, order, finding, expansion, notifications --------------------------------
    // (The first level of the tree; a navigator standing deeper climbs to its first-level
    // ancestor first.)
    bool InsertDO(const KrdDO* in_pDO, bool in_bAfter, bool in_bNotify);
    bool AddAllFrom(KrnImpDONav* in_pSource, bool in_bAfter);
    bool MoveCurrentTo(KrnImpDONav* in_pTarget, bool in_bKeep, bool in_bAfter, bool in_bNotify);
    bool SwapCurrentWith(KrnImpDONav* in_pTarget, bool in_bRenumber);
    bool MoveCurrent(bool in_bUp);
    bool DeleteCurrent(bool in_bNotify);
    bool Sort(bool in_bRenumber);
    // Whether this navigator's current object orders before the other's (the comparison of
    // Sort).
    bool IsBefore(KrnImpDONav* in_pOther);
    std::int32_t GetSortKey() const;
    bool SetSortKey(std::int32_t in_lMode);
    bool SaveCurrent();
    void SetCheckDuplicates(bool in_bCheck);
    bool SetHistoryListSize(std::int16_t in_sHistoryListSize);

    bool GoToDO(const KrdDO* in_pDO);
    // An empty key counts as no key.
    void GoToLocation(const wstring& in_Key);
    bool ContainsDO(const KrdDO* in_pDO) const;
    bool ContainsDOOf(KrnImpDONav* in_pOther);

    virtual bool ToggleCurrent();
    void CollapseAll();
    void SetAllCollapsed(bool in_bCollapsed);
    void ExpandToLevel(std::int16_t in_sLevel);
    bool IsCurrentHidden();
    void PruneAndExpand();
    void Rebuild();
    bool ReleaseAllNodes();

    // Sends the kind on the tower's lists this navigator's container belongs to.
    bool Notify(int in_lKind);
    bool NotifyChanged() { return Notify(4); }
    bool NotifyRemoved() { return Notify(5); }
    bool NotifyBookActivation();
    bool NotifyBinderChange(bool in_bFlag);

    bool ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    void GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    bool IsCurrentNodeApproximate();

    // ---- Media (KrnImpDONavMedia.cpp) ---------------------------------------------------
    // The current object is a medium with a media type shown in a page of its own (AMI), or
    // one placed in its article's page (MC, ME, MB, MG).
    bool IsCurrentAmiMedia();
    bool IsCurrentPlacedMedia();
    // The current object is a medium whose book is active (stored status 0) with its
    // attributes loaded; "pBookDO" for a medium without a book record.
    bool IsCurrentMediaInLoadedBook();
    // A fresh copy of the medium read from the book's tree source (the node creator's), owned
    // by the caller; null on failure.
    std::unique_ptr<KrdDO> CreateMediaDOForBook(const KrdDO* in_pMedia, KrdDO* in_pBook);
    // Goes down the tree along the medium's chain (each step the son at the step's CHILDNUM,
    // created when missing) from the book's node (a list of books) or from the root (which
    // must be a medium of the chain). Only when the medium's own node is reached and passes
    // the navigator's filter does it become current and take the fresh copy as its object:
    // true. Otherwise the nodes opened on the way are closed again, the position and every
    // object stay, and the answer is false.
    bool GoToMediaDO(const KrdDO* in_pMedia, KrdDO* in_pBook);
    // GoToLocation where the node creator follows media: climbs to the first level ("pNode"
    // without a node); when that object is a medium with a book, an empty key goes to the first
    // item, any other to the medium that the follow-me supplier finds for it (GoToMediaDO).
    void GoToMediaLocation(const wstring& in_Key);
    // The medium at the book's merging level on the medium's chain (the first item being the
    // top of the book), a clone owned by the caller, when it is placed in its article's page;
    // null otherwise, for a merging level below 1 (nothing is merged), and for a chain shorter
    // than the level. "pBookDO" for an object without a book record.
    std::unique_ptr<KrdDO> FindMergingParent(KrdDO* in_pMedia);
    // A flat navigator over the AMI media below the current medium's parent medium (with the
    // user's "SubArticles" on: its merging parent; for a medium that is not AMI: itself), in
    // walk order, standing on the current medium when it is among them, else on the first.
    // Its nodes hold no data sources, so it never reloads. Null when there is none, without a
    // control tower, or when the current object is no medium or a media-table record.
    std::unique_ptr<KrnDONav> CreateMediaSiblingsNav(bool in_bRootVisible);
    // Whether the root numbers its sons sequentially; "false" without a root.
    bool SetRootSequential(bool in_bSequential);
    // The root's sons go and the navigator stands on the empty root.
    void ResetRoot();
    // Every node, the root included, lets go of its data source; "0" without a root.
    bool ReleaseDataSources();

private:
    // Editing helpers (KrnImpDONavEdit.cpp)
    // (end of the editing helpers)

    // FindNodeAtWeight in a numbering parent none of whose sons is expanded: the son with
    // the number (made when missing), looked for from the nearer end.
    KrnNode* SonNumbered(KrnNode* in_pParent, std::int32_t in_lNumber);
    // FindNodeAtWeight in a numbering parent, walking its sons from the last one: the same
    // answer, reached sooner for a weight in the parent's second half.
    KrnNode* FindNodeAtWeightFromTheEnd(KrnNode* in_pParent, std::int32_t in_lWeight);

    // Registers with the container and stands on the root's first created son (or the root);
    // a sorted list is sorted. "pRoot" without a root.
    void SetUp();

    KrnContainer* m_pContainer = nullptr;
    std::unique_ptr<KrnCurrentLocation> m_pCurrentLocation;
};
