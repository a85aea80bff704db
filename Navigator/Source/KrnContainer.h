// KrnContainer: the node tree shared by the navigators built on one another with sharing. It
// owns the root of the tree (made, replaced and deleted by the node creator), the node
// creator that fills it, and the list of the navigators registered with it; it joins the
// control tower's change lists that its node creator asks for (never for navigator type 19)
// and turns each change into a rebuild of its tree, passed on to its navigators.
//
// It also supplies the single steps of a walk (first son, brothers, last descendant, next and
// previous node, son by number), creating the sons of sequentially numbered nodes that the
// step lands on: a numbered list of any length costs one node per item visited, plus the
// brothers its numbering needs around it.
//
// Navigator settings (root visibility, maximum level, node creation, automatic expansion)
// live in the node creator; the steps read them there. Checks report with the unit
// "Navigator\Source\KrnContainer" (see KrnCheck.h) and take the fallback: null, false or 0
// (OnChange and IsEmpty: true).
//
// Single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Navigator/Source/KrnConnectable.h"
#include "foundation/WideString.h"

class KrdDO;
class KrdQuery;
class KrnBaseList;
class KrnControlTower;
class KrnNode;
class KrnNodeCreator;

class KrnContainer : public KrnConnectable {
public:
    // Makes the node creator for a container; it is called once, from the constructor.
    using CreatorMaker = std::function<std::unique_ptr<KrnNodeCreator>(KrnContainer&)>;

    // Sets the defaults, makes the node creator (which may build the root), checks the tower
    // ("in_pControlTower"), joins the tower's lists when the creator has books as root nodes
    // or uses the bookshelf, annotation or binder list (type 19 never), and makes the empty
    // navigator list.
    KrnContainer(KrnControlTower* in_pControlTower, const CreatorMaker& in_MakeCreator);
    // The container of a navigator of that type: its node creator is made with (this
    // container, tower, type, root object, query-type object, maximum level; a negative level
    // sets none).
    KrnContainer(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
                 const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel);
    // Leaves the tower's lists, lets the node creator delete every node, deletes it, and
    // deletes the navigator list, which must be empty.
    ~KrnContainer() override;
    KrnContainer(const KrnContainer&) = delete;
    KrnContainer& operator=(const KrnContainer&) = delete;

    // A change from the tower's lists: the tree is rebuilt by kind and the kind passed on to
    // the navigators (see the .cpp); the answer is the AND of their answers, true when the
    // change is not passed on.
    bool OnChange(int in_lKind, KrnNode* in_pNode) override;
    // Tears the navigator list down with the navigators still in it.
    void Detach() override;
    std::uint32_t GetResultCount(bool* io_pExact);
    // Deletes every node and the node creator; for a navigator that lets go of an unused
    // container without deleting it.
    void DestroyCreator();

    // Navigators.
    void AddNavigator(KrnConnectable* in_pNavigator);
    void RemoveNavigator(KrnConnectable* in_pNavigator);
    bool IsUnused() const { return m_wReferenceCounter == 0; }
    std::int16_t GetReferenceCount() const { return m_wReferenceCounter; }
    // Broadcasts (kind, node) to the navigators; the AND of their answers. The node creator
    // asks this before it deletes a node. false without a creator or list.
    bool NotifyNavigators(KrnNode* in_pNode, int in_lKind);
    // Kind 10: every navigator makes its saved location into a node again.
    bool ResolveLocations();

    // Changes.
    // The rebuild put off by a change (rebuild pending), done now.
    void Rebuild();
    // Deletes every node below the root (kind 9); whether all went. true without a root.
    bool ReleaseAllNodes();
    bool IsEmpty();
    bool IsRebuildPending() const { return m_bRebuildPending != 0; }
    bool IsRegistered() const { return m_bRegistered != 0; }
    void SetWaitingForQuery(bool in_bWaiting) { m_bWaitingForQuery = in_bWaiting ? 1 : 0; }
    // The node creator's: a rebuild it put off, or took up.
    void SetRebuildPending(bool in_bPending) { m_bRebuildPending = in_bPending ? 1 : 0; }

    KrnNode* GetRoot() const { return m_pRoot; }
    // The node creator's: it makes, replaces and deletes the root.
    void SetRoot(KrnNode* in_pRoot) { m_pRoot = in_pRoot; }
    std::int32_t GetScrollingRange() const { return m_lScrollingRange; }
    void SetScrollingRange(std::int32_t in_lRange) { m_lScrollingRange = in_lRange; }
    std::int32_t GetSortKey() const { return m_lSortMode; }
    bool SetSortKey(std::int32_t in_lMode) {
        m_lSortMode = in_lMode;
        return true;
    }
    std::int32_t GetRootWeight() const;
    KrnNodeCreator* GetCreator() const { return m_pCreator.get(); }

    // Walking steps.
    bool IsExpandable(const KrnNode* in_pNode) const;
    // A collapsed node is closed, unless the creator expands automatically (then it is
    // expanded here).
    bool IsClosed(KrnNode* in_pNode);
    KrnNode* FirstSon(KrnNode* in_pNode);
    KrnNode* LastDescendant(KrnNode* in_pNode);
    KrnNode* RightBrother(KrnNode* in_pCurrentNode);
    KrnNode* LeftBrother(KrnNode* in_pCurrentNode);
    KrnNode* NextNode(KrnNode* in_pNode);
    KrnNode* PreviousNode(KrnNode* in_pNode);
    KrnNode* SonByNumber(KrnNode* in_pNode, std::int32_t in_lNumber, KrdDO* in_pDO);
    KrnNode* CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber, KrnNode* in_pLeftBrother);

    // Forwarded to the node creator (false, 0 or null without one).
    int GetType() const;
    KrnControlTower* GetControlTower() const;
    bool HasBooksAsRootNodes() const;
    bool UsesBookshelfList() const;
    bool UsesAnnotationList() const;
    bool UsesBinderList() const;
    bool IsRootVisible() const;
    bool HasMaxLevel() const;
    std::int16_t GetMaxLevel() const;
    bool MayCreateNodes() const;
    bool AutoExpands() const;
    bool UsesApproximateScroller() const;

    // Edits and lists, forwarded to the node creator (null, false or nothing without one).
    KrnNode* InsertNodeFor(KrnNode* in_pNode, const KrdDO* in_pDO);
    bool RemoveNode(KrnNode* in_pNode);
    bool DeleteNode(KrnNode* in_pNode, int in_lKind);
    bool ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    void GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal);
    bool SetHistoryListSize(std::int16_t in_sSize);
    void SetFilterKind(std::int32_t in_lKind);
    void SetMaxLevel(std::int16_t in_sMaxLevel);
    void ResetRoot();
    void PrepareToggle(KrnNode* in_pNode);
    bool RootMatches(const KrdDO* in_pDO) const;
    bool CanFollowMedia() const;
    std::unique_ptr<KrdDO> FollowMedia(KrnNode* in_pNode, const KrdDO* in_pBook,
                                       const wstring& in_Key);

    // Editing settings and edits of the whole first level, forwarded to the node creator
    // (false, null or nothing without one).
    bool ChecksDuplicates() const;
    void SetCheckDuplicates(bool in_bCheck);
    bool MovesDuplicates() const;
    bool IsSorted() const;
    void SetMayCreateNodes(bool in_bMay);
    void SetAutoExpand(bool in_bAutoExpand);
    void SetTrimsNodes(bool in_bTrims);
    void SetAllCollapsed(bool in_bCollapsed);
    std::unique_ptr<KrdDO> MakeDOForKey(const wstring& in_Key);

private:
    // The creator, or null after reporting "m_pCreator".
    KrnNodeCreator* Creator() const;

    std::int32_t m_lSortMode = 1;
    KrnNode* m_pRoot = nullptr;
    std::unique_ptr<KrnNodeCreator> m_pCreator;
    std::int16_t m_wReferenceCounter = 0;
    std::unique_ptr<KrnBaseList> m_pConnectedNavigators;
    std::int32_t m_lScrollingRange = 100;
    std::uint8_t m_bRegistered = 0;
    std::uint8_t m_bRebuildPending = 0;
    std::uint8_t m_bWaitingForQuery = 0;
};
