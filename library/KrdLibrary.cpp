#include "library/KrdLibrary.h"

#include "datamodel/KrdBookListDS.h"
#include "datamodel/KrdDOType.h"
#include "library/KrdQLBook.h"

KrdLibrary::KrdLibrary() = default;

KrdLibrary::~KrdLibrary() = default;

KrdDS* KrdLibrary::CreateDS(int in_lDSType, KrdDO*) {
    if (in_lDSType != KrdDSType::kBookRoots) {
        return nullptr;
    }
    auto pBooks = std::make_unique<KrdBookListDS>(in_lDSType);
    pBooks->SetLibrary(this);
    return pBooks.release();
}

KrdDS* KrdLibrary::CreateDSForParent(int, KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdLibrary::CreateDSForFilter(KrdDO*, KrdDO*) {
    return nullptr;
}

void KrdLibrary::ReleaseDS(KrdDS* in_pSource) {
    ReleaseSharedDS(in_pSource);
}

std::uint32_t KrdLibrary::AddBook(std::unique_ptr<KrdQLBook> in_pBook) {
    m_Books.push_back(std::move(in_pBook));
    return GetBookCount();
}

KrdQLBook* KrdLibrary::GetBook(std::uint32_t in_lBookID) const {
    if (in_lBookID == 0 || in_lBookID > m_Books.size()) {
        return nullptr;
    }
    return m_Books[in_lBookID - 1].get();
}
