/*
 * Serves tree roots by walking a book list that belongs to the library. A walking method fetches a
 * book from m_pBookList, FirstLoadedRoot steps on until a book yields a root, and GetBookRoot
 * makes that root through a short-lived tree source. SetLibrary has to run before a walk can find
 * anything, since it obtains the book list. The position is kept by the book list, not here.
 */
#include "datamodel/KrdBookListDS.h"

#include "datamodel/KrdBookListOwner.h"
#include "datamodel/KrdBookRecord.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdHierarchicalDS.h"

KrdBookListDS::KrdBookListDS(int in_lDSType) : KrdListDS(in_lDSType) {}

// The library must still exist at this point if a book list was taken from it.
KrdBookListDS::~KrdBookListDS() {
    ReleaseBookList();
}

void KrdBookListDS::ReleaseBookList() {
    if (m_pLibrary != nullptr && m_pBookList != nullptr) {
        m_pLibrary->ReleaseDS(m_pBookList);
    }
    m_pBookList = nullptr;
}

bool KrdBookListDS::SetLibrary(KrdDSFactory* in_pLibrary) {
    // Comes before m_pLibrary is overwritten, because the old list has to go back to the library
    // that made it.
    ReleaseBookList();
    m_pLibrary = in_pLibrary;
    // The cast gives null for a null library or one without a book vector, and NamesUnknownBook
    // then refuses nothing.
    m_pBookVector = dynamic_cast<const KrdBookListOwner*>(in_pLibrary);
    if (m_pLibrary == nullptr) {
        return true;
    }
    KrdDS* pSource = m_pLibrary->CreateDS(KrdDSType::kBookList, nullptr);
    m_pBookList = dynamic_cast<KrdListDS*>(pSource);
    if (m_pBookList == nullptr && pSource != nullptr) {
        // Not a list: nothing this source can walk.
        m_pLibrary->ReleaseDS(pSource);
    }
    return true;
}

std::unique_ptr<KrdDO> KrdBookListDS::GetBookRoot(std::unique_ptr<KrdDO> in_pBookDO) {
    if (m_pLibrary == nullptr || !in_pBookDO) {
        return nullptr;
    }
    KrdDS* pSource = m_pLibrary->CreateDS(KrdDSType::kBookTree, in_pBookDO.get());
    // The book is gone before the tree is read, so a tree source must not rely on it after being
    // made.
    in_pBookDO.reset();
    if (pSource == nullptr) {
        return nullptr;
    }
    // Set before GetRoot, which may build the root according to the type. A list left at
    // kPerRecord keeps the source's own type.
    if (GetDOType() != KrdDOType::kPerRecord) {
        pSource->SetDOType(GetDOType());
    }
    auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource);
    std::unique_ptr<KrdDO> pRoot = pTree != nullptr ? pTree->GetRoot() : nullptr;
    // Reached for a source that is no tree as well, so that one also goes back.
    m_pLibrary->ReleaseDS(pSource);
    return pRoot;
}

std::unique_ptr<KrdDO> KrdBookListDS::FirstLoadedRoot(std::unique_ptr<KrdDO> in_pBook,
                                                      KrdDO* in_pCurrent, bool in_bForward) {
    while (in_pBook) {
        auto* pBookDO = dynamic_cast<KrdBookRecord*>(in_pBook.get());
        if (pBookDO != nullptr && pBookDO->IsAttributesLoaded()) {
            // A book whose tree cannot be read has no root: it is passed over like a book that
            // is not loaded.
            if (std::unique_ptr<KrdDO> pRoot = GetBookRoot(std::move(in_pBook))) {
                return pRoot;
            }
        }
        // in_pCurrent stays the same at each step, so progress depends on the book list advancing
        // its own position.
        in_pBook =
            in_bForward ? m_pBookList->Next(in_pCurrent) : m_pBookList->Previous(in_pCurrent);
    }
    return nullptr;
}

bool KrdBookListDS::NamesUnknownBook(KrdDO* in_pObject) const {
    // An object without a book (the throwaway of the argument-less walk) names none.
    KrdDOID* pBookID = in_pObject != nullptr ? in_pObject->GetBookID() : nullptr;
    // With three books the vector has 4 slots, 0 to 3: ID 3 passes and ID 4 is refused.
    return pBookID != nullptr && m_pBookVector != nullptr &&
           pBookID->GetValue() >= m_pBookVector->GetBookCount();
}

bool KrdBookListDS::UpdateDO(KrdDO&) {
    return false;
}

std::unique_ptr<KrdDO> KrdBookListDS::Next(KrdDO* in_pCurrent) {
    if (m_pBookList == nullptr || NamesUnknownBook(in_pCurrent)) {
        return nullptr;
    }
    return FirstLoadedRoot(m_pBookList->Next(in_pCurrent), in_pCurrent, true);
}

std::unique_ptr<KrdDO> KrdBookListDS::Previous(KrdDO* in_pCurrent) {
    if (m_pBookList == nullptr || NamesUnknownBook(in_pCurrent)) {
        return nullptr;
    }
    return FirstLoadedRoot(m_pBookList->Previous(in_pCurrent), in_pCurrent, false);
}

std::unique_ptr<KrdDO> KrdBookListDS::GoTo(std::uint32_t in_lPosition) {
    // A position past the end gives no book, which GetBookRoot answers with none.
    return m_pBookList != nullptr ? GetBookRoot(m_pBookList->GoTo(in_lPosition)) : nullptr;
}

std::uint32_t KrdBookListDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (m_pBookList != nullptr) {
        return m_pBookList->GetCount(io_pFirst, io_pSecond);
    }
    ReportFurtherCounts(io_pFirst, io_pSecond, 0, 0);
    return 0;
}

std::unique_ptr<KrdDO> KrdBookListDS::First() {
    return m_pBookList != nullptr ? FirstLoadedRoot(m_pBookList->First(), nullptr, true) : nullptr;
}

std::unique_ptr<KrdDO> KrdBookListDS::Last() {
    return m_pBookList != nullptr ? FirstLoadedRoot(m_pBookList->Last(), nullptr, false) : nullptr;
}

bool KrdBookListDS::RemoveCurrent(KrdDO&) {
    return false;
}

std::uint32_t KrdBookListDS::GetPosition() {
    return m_pBookList != nullptr ? m_pBookList->GetPosition() : 0;
}
