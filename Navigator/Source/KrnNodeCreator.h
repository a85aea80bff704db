// KrnNodeCreator: decides what a navigator shows. Each node container (KrnContainer) owns
// one; the navigator type (0 to 36) fixes where the objects come from (a data source of the
// library asked for by data-source type, the suppliers list merged from one source per book,
// or a given root object's own children), how the tree of KrnNodes is built and rebuilt,
// which objects are hidden, whether a long list is scrolled approximately, and what adding or
// removing an object writes back to the data sources.
//
// The creator makes, replaces and deletes the container's root (KrnContainer::SetRoot). Every
// node it makes holds its own data object and, when the object has children, a data source
// that the library's factory made; the creator hands each source back when the node goes.
// Before a node is deleted the container's navigators are asked (KrnContainer::
// NotifyNavigators); a refusal keeps the node.
//
// Node-change kinds that deletions hand to the navigators: 0 trimming, 2 a son that left the
// source or a reset root, 3 a rebuild (every node goes), 4 a removal, 9 a reload (each
// navigator saves its location as a path first).
//
// Bounds kept here: a node-trimming navigator frees nodes below the second level when the root
// holds the high-water mark (1600) of allocated nodes, down to the low-water mark (1200); the
// history list (type 15) keeps at most its size + 1 nodes, the root included. A suppliers list
// of at least 800 items (or more than 10 while a search scope is still pending) is scrolled
// approximately: the root numbers the list's items and a KrnApproximateScroller makes the
// root's sons as they are visited (it also has the say over trimming the root's sons);
// a shorter list is filled node by node up to the fill limit (1000).
//
// Checks report with the unit "Navigator\Source\KrnNodeCreator" (see KrnCheck.h) and take the
// neutral fallback (null, false, 0). The operations are virtual so that the container's tests
// can put a double in the creator's place (the protected constructor makes an empty creator
// that builds nothing).
//
// Single-threaded (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdDS;
class KrdDSFactory;
class KrdDSListCursor;
class KrdQuery;
class KrnApproximateScroller;
class KrnContainer;
class KrnControlTower;
class KrnFollowMeSupplier;
class KrnNode;
struct KrnNavigatorTraits;

class KrnNodeCreator {
public:
    // Node-change kinds.
    static constexpr int kDeleteTrim = 0;
    static constexpr int kDeleteLeftSource = 2;
    static constexpr int kDeleteRebuild = 3;
    static constexpr int kDeleteRemoval = 4;

    // Limits set at construction.
    static constexpr std::uint16_t kSuppliersFillLimit = 1000;
    static constexpr std::uint16_t kLargeListThreshold = 800;
    static constexpr std::int32_t kNodeHighWaterMark = 1600;
    static constexpr std::int32_t kNodeLowWaterMark = 1200;
    static constexpr std::int16_t kDefaultHistoryListSize = 50;

    // Sets the flags by type, takes the root object (a clone; for types 0, 1, 2, 31 and 32 given
    // a book, the book's root media object), builds the root, makes the suppliers list and
    // builds the tree (Rebuild (true, true)), leaving every son of the root collapsed. A
    // negative in_sMaxLevel sets no maximum level. Types 7 and 13 need a query-type object
    // ("in_pQryTypeDO"), 20 and 21 a root object ("in_pDO"); a type above 36 reports "0" and
    // shows nothing.
    KrnNodeCreator(KrnContainer& io_Container, KrnControlTower* in_pControlTower, int in_lType,
                   const KrdDO* in_pRootDO, const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel);
    // Hands back every node's source and the suppliers list's sources; the container deletes
    // its nodes first (DeleteAllNodes).
    virtual ~KrnNodeCreator();
    KrnNodeCreator(const KrnNodeCreator&) = delete;
    KrnNodeCreator& operator=(const KrnNodeCreator&) = delete;

    // The number of results: type 5 the root's logical weight less its son count less 1, type
    // 4 the root's logical weight less 1, any other the suppliers list's count. Exact.
    virtual std::uint32_t GetResultCount(bool* io_pExact);

    virtual int GetType() const { return m_lType; }
    virtual KrnControlTower* GetControlTower() const { return m_pControlTower; }
    // The suppliers list's query-type object, or null.
    const KrdDO* GetQryTypeDO() const;

    // Flags that steer the container.
    virtual bool HasBooksAsRootNodes() const { return m_bHasBooksAsRootNodes; }
    virtual bool UsesBookshelfList() const { return m_bUsesBookshelfList; }
    virtual bool UsesAnnotationList() const { return m_bUsesAnnotationList; }
    virtual bool UsesBinderList() const { return m_bUsesBinderList; }
    virtual bool IsRootVisible() const { return m_bRootVisible; }
    virtual bool HasMaxLevel() const { return m_bHasMaxLevel; }
    virtual std::int16_t GetMaxLevel() const { return m_sMaxLevel; }
    virtual bool MayCreateNodes() const { return m_bMayCreateNodes; }
    virtual bool AutoExpands() const { return m_bAutoExpand; }
    virtual bool UsesApproximateScroller() const { return m_bUsesApproximateScroller; }
    bool IsBookRoot() const { return m_bIsBookRoot; }
    bool TrimsNodes() const { return m_bTrimsNodes; }
    bool UsesListOfSuppliers() const { return m_bUsesListOfSuppliers; }
    bool IsSorted() const { return m_bIsSorted; }
    bool MovesDuplicates() const { return m_bMovesDuplicates; }
    bool WritesToSource() const { return m_bWritesToSource; }
    bool ExpandsSecondLevel() const { return m_bExpandsSecondLevel; }

    // Settings.
    // Rebuilds (set-up false, recount true) when the old or the new kind is 6.
    void SetFilterKind(std::int32_t in_lKind);
    std::int32_t GetFilterKind() const { return m_lFilterKind; }
    // A negative level sets none.
    void SetMaxLevel(std::int16_t in_sMaxLevel);
    // History list only ("GetType() == KrnDONav::HistoryList", "in_sHistoryListSize > 0"):
    // stores the size and trims the list to it.
    bool SetHistoryListSize(std::int16_t in_sHistoryListSize);
    std::int16_t GetHistoryListSize() const { return m_sHistoryListSize; }
    void SetMayCreateNodes(bool in_bMay) { m_bMayCreateNodes = in_bMay; }
    // Settings the navigators change for every navigator on the tree.
    void SetRootVisible(bool in_bVisible) { m_bRootVisible = in_bVisible; }
    void SetAutoExpands(bool in_bAuto) { m_bAutoExpand = in_bAuto; }
    void SetTrimsNodes(bool in_bTrims) { m_bTrimsNodes = in_bTrims; }
    bool ChecksDuplicates() const { return m_bChecksDuplicates; }
    void SetChecksDuplicates(bool in_bCheck) { m_bChecksDuplicates = in_bCheck; }

    // Building.
    // Builds the root when there is none, then fills it by the type: the suppliers list, a
    // merge of the root's sons, or a merge of the whole tree (the two upper levels for the
    // list-driven types). True.
    virtual bool Rebuild(bool in_bSetUp, bool in_bRecount);
    // The son numbered in_lNumber of in_pParent, made after in_pLeftBrother; null when none
    // can be made (a number past the sons a numbering parent counts, a hidden shelf, an empty
    // source). Trims first (TrimNodes).
    virtual KrnNode* CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                               KrnNode* in_pLeftBrother);
    // The object of son number in_lNumber as the parent's source gives it (filtered by type),
    // new and owned by the caller; null when none. Hidden shelves are the callers' to skip.
    std::unique_ptr<KrdDO> GetSonDO(KrnNode* in_pParent, std::int32_t in_lNumber,
                                    KrnNode* in_pLeftBrother);
    // A node for the object as son in_lNumber of the parent, after in_pLeftBrother. Types 20
    // and 21 prepare the object first (PrepareMediaDO); the new node's object takes the marks
    // of its type (MarkNode).
    KrnNode* MakeNode(KrnNode* in_pParent, std::int32_t in_lNumber, KrnNode* in_pLeftBrother,
                      std::unique_ptr<KrdDO> in_pDO);
    // Merges the node's sons with its source's objects in order, keeping the unchanged nodes
    // (sorted types: MatchSons).
    void MergeSons(KrnNode* in_pNode);
    // Matches the root's sons with its source's objects by identity.
    void MatchSons(KrnNode* in_pNode);
    // MergeSons of the root, and of the root's sons when the type expands the second level.
    void MergeTree();
    // The node's object takes the node's son count and its child state.
    void SetChildState(KrnNode* in_pNode);
    // Whether the root stands for the object (the book, for a book's root).
    bool RootMatches(const KrdDO* in_pDO) const;

    // Suppliers list.
    void FillFromSuppliers(bool in_bSetUp, bool in_bRecount);
    // Decides whether the list is scrolled approximately (see NeedsApproximateScroller) and
    // replaces the approximate scroller: a new one on the suppliers list when it is, none
    // otherwise.
    void ResetScroller();
    // The root numbers the list's items (son count = the list's count) and the scroller makes
    // its first and last sons.
    void StartApproximate();
    // The rule of ResetScroller: a list of more than 10 items while a search scope is still
    // pending, or one of at least the threshold's items.
    static bool NeedsApproximateScroller(std::uint32_t in_lCount, bool in_bScopePending,
                                         std::uint16_t in_wThreshold);
    // Nodes for the list's items from 0 up to the fill limit; whether the limit was reached.
    bool FillFromList();
    void FillFromTree();
    void FillSonsFromList(KrnNode* in_pNode);
    // Without the suppliers list: ApplyQueryToTree. Otherwise the list takes the query as its
    // scope and is rebuilt; its two counts are handed out; the list's valid flag.
    bool ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    bool ApplyQueryToTree(KrdQuery* in_pQuery);
    void GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal);

    // Edits.
    // A node for a clone of the object after in_pNode (under the root with MovesDuplicates or
    // when in_pNode has no parent); written to the source first where the type writes through.
    // Null when the source refuses the write ("in_pDO" without an object).
    KrnNode* InsertNodeFor(KrnNode* in_pNode, const KrdDO* in_pDO);
    // Removes the node (weight 1) with its sons, written to the source first where the type
    // writes through (type 14: stored status 1; type 16: only the pending removal mark; other
    // types: the record leaves the parent's source). A source that refuses to delete the record
    // keeps the node and answers false; so does a navigator that refuses the node's deletion.
    bool RemoveNode(KrnNode* in_pNode);
    // Deletes the node after its sons (the navigators asked first); whether it went.
    bool DeleteNode(KrnNode* in_pNode, int in_lKind);
    virtual bool DeleteSons(KrnNode* in_pNode, int in_lKind);
    bool DeleteSubtree(KrnNode* in_pNode, int in_lKind);
    // Deletes every node, the root included (kind 3).
    virtual void DeleteAllNodes();
    void ReleaseDataSource(KrnNode* in_pNode);
    // The suppliers list is told, the container's pending mark cleared, every node deleted.
    virtual void Refresh();
    // The root's sons go (kind 2); the root is left empty and not filled.
    void ResetRoot();
    virtual void OnBinderChange(bool in_bFlag);
    virtual void OnAnnotationChange();
    void RefreshMediaTree(KrnNode* in_pNode);
    void PrepareToggle(KrnNode* in_pNode);
    // History list: deletes the root's last sons while more than size + 1 nodes are held.
    void TrimHistory();
    // Every son of the root collapsed (true) or expanded (false); "pRoot" without a root.
    void SetAllCollapsed(bool in_bCollapsed);
    // With TrimsNodes, when the root holds at least the high-water mark of allocated nodes:
    // frees nodes below the second level (below the first for a book's root) that are not
    // ancestors of in_pKeep (nor of in_pAlsoKeep: the left brother a new son is linked after),
    // until at most the low-water mark remain.
    void TrimNodes(KrnNode* in_pKeep, KrnNode* in_pAlsoKeep = nullptr);
    // Type 22: one chain of nodes under the root, from the top of the media object's book tree
    // down to (a clone of) the object itself; every node above the object holds its one son
    // and is expanded. A media object that no book's tree holds stands alone under the root;
    // an object that is no media object reports "pMedia" and leaves the root empty.
    void BuildFromMediaChildren(const KrdDO* in_pDO);

    // Media and changes.
    // The medium of the book that the key names under the node's object (under the book's
    // root object when the tree is a book's and the node lies below the root), found by the
    // follow-me supplier; new and owned by the caller, or null.
    std::unique_ptr<KrdDO> FollowMedia(KrnNode* in_pNode, const KrdDO* in_pBook,
                                       const wstring& in_Key);
    std::unique_ptr<KrdDO> CreateMediaDOForBook(const KrdDO* in_pMedia, KrdDO* in_pBook);
    bool CanFollowMedia() const;
    virtual bool HandlesBookActivation() const;
    // Whether a rebuild put off has work waiting (the suppliers list's count changed).
    virtual bool HasPendingWork();

    // Approximate scrolling, forwarded to the scroller (without one: false, null, not
    // estimated).
    // Refines the root's sons near the node (KrnApproximateScroller::RefineNear).
    bool IsApproximate(const KrnNode* in_pNode) const;
    virtual KrnNode* FindApproximate(KrdDO* in_pDO, int in_lMode);
    // The list item a key text stands for (the first not before it, else the last).
    std::unique_ptr<KrdDO> MakeDOForKey(const wstring& in_Key);
    // The root's son for the first list item not before the key.
    KrnNode* FindNodeByKey(const wstring& in_Key);
    bool GetPositionEstimated() const;
    void SetPositionEstimated(bool in_bEstimated);
    KrnApproximateScroller* GetApproximateScroller() const { return m_pApproximateScroller.get(); }

    KrdDSListCursor* GetSuppliersList() const { return m_pSuppliersList.get(); }
    const KrdDO* GetRootDO() const { return m_pRootDO.get(); }

protected:
    // An empty creator for test doubles: no tower, no type, nothing built.
    explicit KrnNodeCreator(KrnContainer& io_Container);

private:
    // The scroller makes the root's sons through MakeNode and reads the root and the limits.
    friend class KrnApproximateScroller;

    // The behaviour flags of the type's row (KrnNavigatorTraits); "0" for a type without one.
    void SetFlagsByType(bool in_bHasRootDO);
    // Whether a book given as root object stands for its root media object.
    bool TakesBookRoot() const;
    std::unique_ptr<KrdDO> FindBookRootMediaDO(const KrdDO& in_Book);
    bool BuildRoot();
    // The container's root, or null.
    KrnNode* Root() const;
    // Whether the book (a book record, or a media object's book) is hidden in this type. A
    // book record that a list has just handed out (in_bFromList) answers the status read with
    // its row (KrdBookDO::GetStatusOfFreshRow); any other object asks the library table, so a
    // node's object kept since an earlier walk never answers an old status.
    bool IsBookHidden(const KrdDO* in_pDO, bool in_bFromList = false) const;
    bool IsFilteredOut(const KrdDO* in_pDO, bool in_bFromList = false) const;
    // Type 9 does not show shelves whose type is neither 1 nor 4.
    bool IsHiddenShelf(const KrdDO* in_pDO) const;
    void SetSonChildDSType(KrdDO* in_pDO, const KrnNode* in_pParent) const;
    // After a refused removal: the sons deleted beforehand are shown again.
    void RestoreSons(KrnNode* in_pNode);
    // The factory's source of the object's children (a media object's book's), or null.
    KrdDS* ChildSourceOf(KrdDO* in_pDO) const;
    // Whether a node over this source numbers its sons lazily.
    bool NumbersSons(const KrdDS* in_pSource) const;
    // The navigators' answer; true while the container does not hold this creator yet (during
    // its construction no navigator can be registered).
    bool AskNavigators(KrnNode* in_pNode, int in_lKind);
    bool IsScopePending() const;
    // Types 20 and 21: a media object listed under a medium shows its section and its book's
    // name; one without a parent is replaced by a copy of the list's own medium ("false" for
    // an object that is no media object, which is kept as it is).
    std::unique_ptr<KrdDO> PrepareMediaDO(std::unique_ptr<KrdDO> in_pDO);
    // The marks a node's media object takes by type, when the node is made and when it takes
    // a fresh object: types 24 to 26 show every title with its section; the binder lists and
    // types 3, 4 and 6 do so for neighbours whose titles are equal (MarkEqualNeighbours).
    void MarkNode(KrnNode* in_pNode);
    void MarkEqualNeighbours(KrnNode* in_pNode);

    KrnContainer& m_rContainer;
    std::int32_t m_lFilterKind = 0;
    int m_lType = 0;
    // The type's row; null for a type outside 0 to 36.
    const KrnNavigatorTraits* m_pTraits = nullptr;
    std::unique_ptr<KrdDSListCursor> m_pSuppliersList;
    std::unique_ptr<KrdDO> m_pRootDO;
    std::unique_ptr<KrnApproximateScroller> m_pApproximateScroller;
    KrnControlTower* m_pControlTower = nullptr;
    KrdDSFactory* m_pDSFactory = nullptr;
    // The behaviour flags.
    bool m_bHasBooksAsRootNodes = false;
    bool m_bIsBookRoot = false;
    bool m_bUsesBookshelfList = false;
    bool m_bUsesAnnotationList = false;
    bool m_bTrimsNodes = false;
    bool m_bUsesBinderList = false;
    bool m_bUsesListOfSuppliers = false;
    bool m_bIsSorted = false;
    bool m_bMovesDuplicates = false;
    bool m_bWritesToSource = false;
    bool m_bAutoExpand = false;
    bool m_bExpandsSecondLevel = false;
    bool m_bRootVisible = false;
    bool m_bHasMaxLevel = false;
    std::int16_t m_sMaxLevel = -1;
    std::int16_t m_sHistoryListSize = kDefaultHistoryListSize;
    bool m_bUsesApproximateScroller = false;
    bool m_bMayCreateNodes = true;
    std::uint16_t m_wSuppliersFillLimit = kSuppliersFillLimit;
    std::uint16_t m_wLargeListThreshold = kLargeListThreshold;
    bool m_bSkipsDuplicates = false;
    std::int32_t m_lNodeHighWaterMark = kNodeHighWaterMark;
    std::int32_t m_lNodeLowWaterMark = kNodeLowWaterMark;
    bool m_bExpandsToBookLevel = false;
    std::int16_t m_sBookLevel = 0;
    bool m_bChecksDuplicates = true;
    // Made at construction (not for type 22, which follows nothing).
    std::unique_ptr<KrnFollowMeSupplier> m_pFollowMeSupplier;
};
