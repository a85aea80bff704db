// KrnCurrentLocation: a navigator's current position in the shared tree of its container.
// It is either a node, or a path saved while the nodes are deleted and rebuilt (KrnLocation),
// which is walked again - creating the nodes it needs - the next time the position is read.
// Neither node nor path means the root.
//
// Invariants: the node and the path are never both set; the container is never null.
// It also compares positions (IsAt, IsEqual) and measures the distance between them in items
// from the weights (DistanceTo), and answers the node creator's question whether a node may
// be deleted (OnNodeChange).
//
// Checks report with the unit "Navigator\Source\KrnCurrentLocation" (see KrnCheck.h).
// Single-threaded.
#pragma once

#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnLocation.h"

class KrdDO;
class KrnContainer;
class KrnNode;

class KrnCurrentLocation {
public:
    // Standing on the root ("m_pContainer" reported for a null container).
    explicit KrnCurrentLocation(KrnContainer* in_pContainer);
    // The same container; the node is the other's GetNode (a saved path is re-created first).
    KrnCurrentLocation(KrnCurrentLocation& io_Other);
    ~KrnCurrentLocation();
    KrnCurrentLocation& operator=(const KrnCurrentLocation&) = delete;

    KrnContainer* GetContainer() const { return m_pContainer; }
    // The node, without re-creating a saved path (null: the root, or a path is saved).
    KrnNode* GetStoredNode() const { return m_pNode; }
    const KrnLocation* GetSavedLocation() const { return m_pLocation.get(); }

    // Takes over the other's node (both on one container, else null); answers its object.
    KrdDO* Assign(KrnCurrentLocation& io_Other);
    // Drops a saved path and stands on the node (null: the root).
    void SetNode(KrnNode* in_pNode);
    void Clear() { SetNode(nullptr); }
    // Saves the position of the node as a path and lets go of the node.
    void SaveLocation(const KrnNode* in_pNode);
    // Turns a saved path into a node now.
    void Resolve();

    // The node: the stored one, the root when nothing is set, or the one a saved path leads
    // to (expanding and creating nodes on the way; null, with the path kept, when a node on
    // the way cannot be made).
    KrnNode* GetNode();
    KrdDO* GetDO();

    // Whether the location stands on the node; a saved path that leads to it becomes the node.
    bool IsAt(KrnNode* in_pNode);
    bool IsEqual(KrnCurrentLocation& io_Other);
    bool IsDifferent(KrnCurrentLocation& io_Other) { return !IsEqual(io_Other); }

    // The number of items in walk order from the node to this location (negative when this
    // location comes first). Measured from the weights; the nodes on the common path are
    // created when missing.
    std::int32_t DistanceTo(KrnNode* in_pNode);

    // Whether the node may be deleted (see the .cpp for the kinds); the location moves off a
    // node that goes.
    bool OnNodeChange(KrnNode* in_pNode, int in_lKind);

private:
    // The items in walk order from the node (excluded) to the place the rest of a path leads
    // to (included): at each level the weight before the son with the entry's number, plus 1.
    // Levels below a node not created yet count their entry's number plus 1 (no son there
    // can be expanded).
    std::int32_t WeightUpTo(KrnNode* in_pParent, const KrnLocationNode* in_pPath);

    // Where the location goes when its node is deleted: the previous item in walk order, else
    // the next one past the node's own sons. Below the first level nothing is created there:
    // the node's parent may be going as well, and a son made under it would outlive it.
    KrnNode* NeighbourOf(KrnNode* in_pNode);

    // A node whose sons are counted by place (not numbered) has them all or none: after a
    // reload it has none, and its son number n is the n-th only once they are all back, so
    // the node creator merges them in again before a path goes through it.
    void RefillSons(KrnNode* in_pNode);

    KrnNode* m_pNode = nullptr;
    std::unique_ptr<KrnLocation> m_pLocation;
    KrnContainer* m_pContainer = nullptr;
};
