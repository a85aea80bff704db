// KrnBaseList: a change list, a doubly linked list of entries (KrnBaseNode) that each point to
// a connectable (not owned while it stands in the list). The control tower keeps one per kind
// of change; a node container keeps one of its navigators.
//
// A broadcast calls every entry from head to tail, all of them even after a false answer, and
// answers the AND (true for an empty list). Receivers may change the list while it runs (a
// navigator that re-sorts adds and removes temporary navigators; a container may leave a
// list): the broadcast walks a snapshot of the entries taken when it started. An entry removed
// meanwhile is skipped and never touched again (its deletion waits until no broadcast runs);
// an entry added meanwhile is not called by that broadcast. A list deleted by a receiver
// ends the broadcast that was running over it.
//
// Checks report with the unit "Navigator\Source\KrnBaseList" (see KrnCheck.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class KrnConnectable;
class KrnNode;

class KrnBaseNode {
public:
    // Links itself after in_pPrevious (between it and its old next); alone without one.
    KrnBaseNode(KrnConnectable* in_pConnectable, KrnBaseNode* in_pPrevious);
    // Unlinks itself from its neighbours.
    virtual ~KrnBaseNode();
    KrnBaseNode(const KrnBaseNode&) = delete;
    KrnBaseNode& operator=(const KrnBaseNode&) = delete;

    // The connectable's OnChange; false without a connectable.
    virtual bool Notify(int in_lKind, KrnNode* in_pNode);

    KrnBaseNode* GetPrevious() const { return m_pPrevious; }
    KrnBaseNode* GetNext() const { return m_pNext; }
    KrnConnectable* GetConnectable() const { return m_pConnectable; }

private:
    friend class KrnBaseList;
    void Unlink();

    KrnBaseNode* m_pPrevious = nullptr;
    KrnBaseNode* m_pNext = nullptr;
    KrnConnectable* m_pConnectable = nullptr;
    bool m_bRemoved = false;  // taken out of its list while a broadcast ran
};

class KrnBaseList {
public:
    KrnBaseList();
    // The list must be empty; entries left over are torn down with DetachAll.
    virtual ~KrnBaseList();
    KrnBaseList(const KrnBaseList&) = delete;
    KrnBaseList& operator=(const KrnBaseList&) = delete;

    // Appends an entry at the tail.
    virtual void Add(KrnConnectable* in_pConnectable);
    // Unlinks and deletes the first entry holding the connectable; false (reported "0") when
    // none does.
    virtual bool Remove(KrnConnectable* in_pConnectable);
    // See the header comment.
    virtual bool Broadcast(int in_lKind, KrnNode* in_pNode);
    virtual std::int32_t GetNumberOfNodes() const { return m_lNumberOfNodes; }
    // While entries remain: the head's connectable is detached, removed from the list when it
    // is still there, and deleted.
    void DetachAll();
    bool Contains(const KrnConnectable* in_pConnectable) const;

private:
    // Shared with running broadcasts, so that they notice removed entries and a deleted list.
    struct State {
        bool m_bAlive = true;
        int m_lBroadcasts = 0;
        // Entries removed while a broadcast ran; deleted when the last broadcast ends.
        std::vector<std::unique_ptr<KrnBaseNode>> m_Removed;
    };

    KrnBaseNode* Find(const KrnConnectable* in_pConnectable) const;

    KrnBaseNode* m_pHead = nullptr;
    KrnBaseNode* m_pTail = nullptr;
    std::int32_t m_lNumberOfNodes = 0;
    std::shared_ptr<State> m_pState;
};
