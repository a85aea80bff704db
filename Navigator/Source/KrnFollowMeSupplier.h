// KrnFollowMeSupplier: finds, inside one book, the media object that a navigator follows to.
// Given the root media object of a book's tree, the book and a key text, it answers the first
// media object of the book, in the order of the book's by-name list (data-source type 13),
// whose name key is not below the key and that the root accepts: the media object's own test
// against the root (KrdMediaDO::IsSameInBook: same book, and the root is its parent).
//
// Every node creator owns one. The supplier keeps the last book (a clone) and that book's list
// source between calls, so that following within one book asks the factory for one source
// only; a call for another book hands the kept source back before it asks for the new one.
//
// Ownership: the list source belongs to the factory and goes back to it (ReleaseDS) when the
// book changes and when the supplier is deleted; the factory is borrowed and must outlive the
// supplier. Objects answered belong to the caller.
//
// Checks report with the unit "Navigator\Source\KrnFollowMeSupplier" (see KrnCheck.h) and the
// answer is then null; nothing throws. Single-threaded (the GUI thread).
#pragma once

#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdDSFactory;
class KrdListDS;

class KrnFollowMeSupplier {
public:
    // No book and no source yet; "m_pDSFactory" without a factory.
    explicit KrnFollowMeSupplier(KrdDSFactory* in_pDSFactory);
    // Hands the kept source back to the factory.
    ~KrnFollowMeSupplier();
    KrnFollowMeSupplier(const KrnFollowMeSupplier&) = delete;
    KrnFollowMeSupplier& operator=(const KrnFollowMeSupplier&) = delete;

    // The first media object of the book at or after the key that the root accepts, new and
    // owned by the caller; null when the list runs out first, when the root is no media
    // object, the key is empty, or the book has no by-name list ("in_pBookDO", "in_pRootDO"
    // and "m_pListDS" report the missing pieces).
    std::unique_ptr<KrdDO> FindMedia(const KrdDO* in_pRootDO, const KrdDO* in_pBookDO,
                                     const wstring& in_Key);

    // The book whose source is kept (null: none), for the owner's tests.
    const KrdDO* GetBookDO() const { return m_pBookDO.get(); }

private:
    // Hands the kept source back to the factory and forgets the book.
    void Release();

    KrdListDS* m_pListDS = nullptr;
    std::unique_ptr<KrdDO> m_pBookDO;
    KrdDSFactory* m_pDSFactory = nullptr;
};
