#include "library/KrdLibraryBooks.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"

namespace {

// The book type that the factory makes for a record's BOOKTYPE: 0 (a record written before
// the field was filled) stands for the product's own book.
int FactoryBookType(const KrdBookDO& in_Record) {
    return in_Record.GetBookType() == 0 ? 1 : in_Record.GetBookType();
}

// Whether the ID can name a slot: 0 is never given, kNoDOID is "no identifier".
bool IsSlotID(std::uint32_t in_lID) {
    return in_lID != 0 && in_lID != kNoDOID;
}

}  // namespace

KrdLibraryBooks::KrdLibraryBooks() = default;

KrdLibraryBooks::~KrdLibraryBooks() {
    DeleteAll();
}

void KrdLibraryBooks::GrowTo(std::size_t in_lCount) {
    if (m_Books.size() < in_lCount) {
        m_Books.resize(in_lCount);
    }
}

bool KrdLibraryBooks::Load() {
    if (m_pLibrary == nullptr) {
        return false;
    }
    KrdDS* pSource = m_pLibrary->CreateDS(KrdDSType::kBookList, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pSource);
    if (pList == nullptr) {
        if (pSource != nullptr) {
            m_pLibrary->ReleaseDS(pSource);
        }
        return false;
    }
    pList->SetTagName("ID");
    for (std::unique_ptr<KrdDO> pObject = pList->First(); pObject; pObject = pList->Next()) {
        auto* pRecord = dynamic_cast<KrdBookDO*>(pObject.get());
        const std::uint32_t lID = pRecord != nullptr ? pRecord->GetIDValue() : 0;
        if (!IsSlotID(lID)) {
            continue;  // not a book's record: it names no slot
        }
        GrowTo(lID);
        if (m_Books.size() == lID) {
            Add(pRecord);
        }
    }
    return m_pLibrary->ReleaseDS(pSource);
}

bool KrdLibraryBooks::Add(KrdBookDO* in_pRecord) {
    if (in_pRecord == nullptr) {
        m_Books.push_back(nullptr);
        return true;
    }
    m_Books.push_back(CreateBook(*in_pRecord));
    // The record was read from its row just now: only a row read as being removed is asked
    // again, so that loading a library reads each of the other rows once.
    if (m_pLibrary != nullptr && in_pRecord->GetReadStatus() == KrdBookDO::kStatusRemoving &&
        in_pRecord->GetStoredStatus() == KrdBookDO::kStatusRemoving) {
        m_pLibrary->ApplyBookStatus(in_pRecord);
    }
    return true;
}

std::unique_ptr<KrdBook> KrdLibraryBooks::CreateBook(KrdBookDO& io_Record) const {
    std::unique_ptr<KrdBook> pBook = KrdFactory().CreateBook(FactoryBookType(io_Record));
    if (pBook == nullptr || !pBook->Attach(&io_Record, m_pLibrary)) {
        return nullptr;
    }
    return pBook;
}

KrdBook* KrdLibraryBooks::Get(std::uint32_t in_lID) const {
    return in_lID < m_Books.size() ? m_Books[in_lID].get() : nullptr;
}

KrdBook* KrdLibraryBooks::FindByISBN(const wstring& in_Isbn) const {
    const wstring wanted = ToUpperText(in_Isbn);
    for (std::size_t lID = 1; lID < m_Books.size(); ++lID) {
        KrdBook* pBook = m_Books[lID].get();
        KrdBookDO* pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
        if (pRecord != nullptr && ToUpperText(pRecord->GetISBN()) == wanted) {
            return pBook;
        }
    }
    return nullptr;
}

bool KrdLibraryBooks::LoadBook(std::uint32_t in_lID) {
    if (m_pLibrary == nullptr || !IsSlotID(in_lID)) {
        return false;
    }
    KrdDS* pSource = m_pLibrary->CreateDS(KrdDSType::kBookList, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pSource);
    if (pList == nullptr) {
        if (pSource != nullptr) {
            m_pLibrary->ReleaseDS(pSource);
        }
        return false;
    }
    pList->SetTagName("ID");
    std::unique_ptr<KrdDO> pObject = pList->GetDOByKey(&in_lID);
    auto* pRecord = dynamic_cast<KrdBookDO*>(pObject.get());
    bool bResult = false;
    if (m_Books.size() <= in_lID) {
        GrowTo(in_lID);
        bResult = Add(pRecord);
    } else {
        // A book loaded again: without its record there is nothing to load it from, and the
        // book that stands there stays.
        bResult = pRecord != nullptr && ReplaceBook(*pRecord);
    }
    pObject.reset();
    return m_pLibrary->ReleaseDS(pSource) && bResult;
}

bool KrdLibraryBooks::ReplaceBook(KrdBookDO& io_Record) {
    const std::uint32_t lID = io_Record.GetIDValue();
    if (!IsSlotID(lID)) {
        return false;
    }
    std::unique_ptr<KrdBook> pBook = CreateBook(io_Record);
    if (pBook == nullptr) {
        return false;
    }
    return Put(lID, std::move(pBook));
}

bool KrdLibraryBooks::Put(std::uint32_t in_lID, std::unique_ptr<KrdBook> in_pBook) {
    if (!IsSlotID(in_lID) || in_pBook == nullptr) {
        return false;
    }
    GrowTo(static_cast<std::size_t>(in_lID) + 1);
    m_Books[in_lID] = std::move(in_pBook);
    return true;
}

bool KrdLibraryBooks::Remove(std::uint32_t in_lID) {
    if (Get(in_lID) == nullptr) {
        return false;
    }
    // The book leaves its slot before it is deleted, so that nothing it calls while it goes
    // finds it in the vector.
    std::unique_ptr<KrdBook> pBook = std::move(m_Books[in_lID]);
    if (in_lID + 1 == m_Books.size()) {
        while (!m_Books.empty() && m_Books.back() == nullptr) {
            m_Books.pop_back();
        }
    }
    pBook.reset();
    return true;
}

std::uint32_t KrdLibraryBooks::CountLoaded() const {
    std::uint32_t lCount = 0;
    for (const auto& pBook : m_Books) {
        lCount += pBook != nullptr ? 1 : 0;
    }
    return lCount;
}

KrdBook* KrdLibraryBooks::First() {
    m_lCursor = 0;
    return Next();
}

KrdBook* KrdLibraryBooks::Next() {
    while (m_lCursor < m_Books.size()) {
        KrdBook* pBook = m_Books[m_lCursor++].get();
        if (pBook != nullptr) {
            return pBook;
        }
    }
    return nullptr;
}

void KrdLibraryBooks::DeleteAll() {
    // Each book leaves the vector before it goes, as in Remove.
    while (!m_Books.empty()) {
        std::unique_ptr<KrdBook> pBook = std::move(m_Books.back());
        m_Books.pop_back();
    }
    m_lCursor = 0;
}
