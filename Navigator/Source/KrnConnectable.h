// KrnConnectable: what can stand in a change list (KrnBaseList): a node container in the
// control tower's lists, a navigator in its container's list.
//
// Change kinds sent without a node: 4 objects of the list changed, 5 an object was removed,
// 6 a book was activated or deactivated, 7 annotations changed, 8 and 9 a binder changed
// (9 with the flag set), 10 the locations saved as paths are to be resolved again. Kinds sent
// with a node are the node-change kinds of the node creator.
#pragma once

class KrnNode;

// The change kinds sent without a node.
inline constexpr int kChangeObjectsChanged = 4;
inline constexpr int kChangeObjectRemoved = 5;
inline constexpr int kChangeBookActivation = 6;
inline constexpr int kChangeAnnotations = 7;
inline constexpr int kChangeBinder = 8;
inline constexpr int kChangeBinderWithFlag = 9;
inline constexpr int kChangeResolveLocations = 10;

class KrnConnectable {
public:
    virtual ~KrnConnectable() = default;
    // Takes one change; the answer is ANDed by the list. The base takes none: false.
    virtual bool OnChange(int in_lKind, KrnNode* in_pNode) {
        (void)in_lKind;
        (void)in_pNode;
        return false;
    }
    // Lets go of what the connectable holds when the list it stands in is torn down with it
    // still inside; the list then deletes it.
    virtual void Detach() = 0;
};
