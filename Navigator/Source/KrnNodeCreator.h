// KrnNodeCreator: what a node container (KrnContainer) asks of the node creator that fills
// its tree. The creator decides, by navigator type, where the objects come from, builds and
// rebuilds the tree of KrnNodes, and creates and deletes nodes.
//
// Only the operations the container calls are declared here, as an interface; the creator
// over the library's data sources fills it in. The creator holds the navigator's settings
// (root visibility, maximum level, node creation, automatic expansion) and the flags that
// say which change lists of the control tower its container joins. It creates, replaces and
// deletes the container's root (KrnContainer::SetRoot).
//
// Node-change kinds that deletions hand to the navigators: 0 trimming, 2 a son that left the
// source or a reset root, 3 a rebuild (every node goes), 4 a removal, 9 a reload (each
// navigator saves its location as a path first).
#pragma once

#include <cstdint>

class KrdDO;
class KrnControlTower;
class KrnNode;

class KrnNodeCreator {
public:
    virtual ~KrnNodeCreator() = default;

    // The number of results of the list; *io_pExact tells whether it is exact.
    virtual std::uint32_t GetResultCount(bool* io_pExact) = 0;

    // The navigator type (0 to 36) and the tower the container was made on.
    virtual int GetType() const = 0;
    virtual KrnControlTower* GetControlTower() const = 0;

    // The change lists the container joins.
    virtual bool HasBooksAsRootNodes() const = 0;
    virtual bool UsesBookshelfList() const = 0;
    virtual bool UsesAnnotationList() const = 0;
    virtual bool UsesBinderList() const = 0;

    // Settings that steer the container's walking steps.
    virtual bool IsRootVisible() const = 0;
    virtual bool HasMaxLevel() const = 0;
    virtual std::int16_t GetMaxLevel() const = 0;
    virtual bool MayCreateNodes() const = 0;
    virtual bool AutoExpands() const = 0;
    virtual bool UsesApproximateScroller() const = 0;

    // Rebuilding on a change.
    virtual bool Rebuild(bool in_bSetUp, bool in_bRecount) = 0;
    // Tells the sources and deletes every node (the tree is rebuilt later).
    virtual void Refresh() = 0;
    virtual void OnAnnotationChange() = 0;
    virtual void OnBinderChange(bool in_bFlag) = 0;
    virtual bool HandlesBookActivation() const = 0;
    // Whether a rebuild put off has work waiting (a query not ready yet, for instance).
    virtual bool HasPendingWork() = 0;

    // Nodes.
    // The son numbered in_lNumber of in_pParent, made after in_pLeftBrother; null when none
    // can be made.
    virtual KrnNode* CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                               KrnNode* in_pLeftBrother) = 0;
    // Deletes the sons of the node (with their subtrees) with the node-change kind; true when
    // every one went.
    virtual bool DeleteSons(KrnNode* in_pNode, int in_lKind) = 0;
    // Deletes every node, the root included (kind 3).
    virtual void DeleteAllNodes() = 0;
    // The root's son for an object of an approximately scrolled list (mode as the scroller's).
    virtual KrnNode* FindApproximate(KrdDO* in_pDO, int in_lMode) = 0;
};
