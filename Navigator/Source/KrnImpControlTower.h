// KrnImpControlTower: the control tower's implementation. It keeps four change lists (book
// activation, bookshelves, annotations, binders) of node containers. A container joins the
// lists its node creator asks for (RegisterContainer); a navigator that changed something
// broadcasts a change kind on the lists its own container belongs to, and every container on
// such a list, the sender's own included, rebuilds its tree and passes the kind on to its
// navigators, synchronously and in the order of registration.
//
// Change kinds on the lists: 4 objects changed, 5 an object was removed, 6 a book was
// activated or deactivated (book-activation list only), 7 annotations changed (every notice
// on the annotation list), 8 and 9 a binder changed (binder list only; 9 with the flag set).
//
// The lists must be empty when the tower is deleted. Checks report with the unit
// "Navigator\Source\KrnImpControlTower" (see KrnCheck.h).
#pragma once

#include <cstdint>
#include <memory>

class KrdDSFactory;
class KrnBaseList;
class KrnConnectable;
class KrnContainer;

class KrnImpControlTower {
public:
    // Makes the four lists; the factory must be a KrdLibrary ("pLibrary"). "UseLongNames" is
    // copied from the library's user preferences when they are open (else its default, 1).
    explicit KrnImpControlTower(KrdDSFactory* in_pDSFactory);
    virtual ~KrnImpControlTower();
    KrnImpControlTower(const KrnImpControlTower&) = delete;
    KrnImpControlTower& operator=(const KrnImpControlTower&) = delete;

    // Adds a node container (the argument must be one, "pContainer") to the book-activation,
    // bookshelf, annotation and binder lists, in that order, as far as its node creator has
    // books as root nodes or uses the list. UnregisterContainer takes it out of the same lists.
    void RegisterContainer(KrnConnectable* in_pContainer);
    void UnregisterContainer(KrnConnectable* in_pContainer);

    // Each answers the AND of the list's answers (false, reported, when the list is missing).
    bool BroadcastBookActivation(int in_lKind);
    bool BroadcastBookshelf(int in_lKind);
    bool BroadcastBinder(int in_lKind);
    // Kind 7 on the annotation list.
    bool BroadcastAnnotation();
    // Kind 9 when the flag is set, else 8, on the binder list.
    bool BroadcastBinderFlag(bool in_bFlag);

    // The library's "SubArticles" read now; false without open user preferences.
    bool GetSubArticles() const;
    KrdDSFactory* GetDSFactory() const { return m_pDSFactory; }
    bool GetUseLongNames() const { return m_bUseLongNames != 0; }

    // The lists, for the code that shows what they hold.
    const KrnBaseList* GetBookActivationChangeList() const;
    const KrnBaseList* GetBookshelfChangeList() const;
    const KrnBaseList* GetAnnotationChangeList() const;
    const KrnBaseList* GetBinderChangeList() const;

private:
    // Runs the action on each list the container belongs to by its creator's flags, in the
    // order book activation, bookshelves, annotations, binders.
    template <typename Action>
    void ForListsOf(KrnConnectable* in_pContainer, Action in_Act);

    KrdDSFactory* m_pDSFactory = nullptr;
    std::unique_ptr<KrnBaseList> m_pBookActivationChangeList;
    std::unique_ptr<KrnBaseList> m_pBookshelfChangeList;
    std::unique_ptr<KrnBaseList> m_pAnnotationChangeList;
    std::unique_ptr<KrnBaseList> m_pBinderChangeList;
    std::uint8_t m_bUseLongNames = 1;
};
