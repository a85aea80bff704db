#include "datamodel/KrdQueryDS.h"

#include "datamodel/KrdFactory.h"
#include "library/KrdBook.h"
#include "pages/KrdMediaDO.h"
#include "search/KrdQryHandler.h"
#include "search/KrdQuery.h"

KrdQueryDS::KrdQueryDS(int in_lDSType, KrdBook* in_pBook)
    : KrdListDS(in_lDSType), m_pBook(in_pBook) {}

KrdQueryDS::~KrdQueryDS() = default;

bool KrdQueryDS::AttachQuery(KrdQuery& io_Query) {
    m_pHandler.reset();
    if (m_pBook == nullptr) {
        return false;
    }
    int lKind = io_Query.IsMediaSearch() ? m_pBook->GetMediaSearchEngineType()
                                         : m_pBook->GetSearchEngineType();
    m_pHandler = KrdFactory().CreateQryHandler(lKind, m_pBook, nullptr);
    if (!m_pHandler) {
        return false;
    }
    m_pHandler->SetDataSource(this);
    m_pHandler->BindTarget(GetTable(), 0);
    if (!m_pHandler->Prepare()) {
        return false;
    }
    m_lSortKind = io_Query.GetSortKind();
    return m_pHandler->RunQuery(io_Query);
}

void KrdQueryDS::SetHandler(std::unique_ptr<KrdQryHandler> in_pHandler) {
    m_pHandler = std::move(in_pHandler);
}

std::unique_ptr<KrdDO> KrdQueryDS::StampResult(std::unique_ptr<KrdDO> in_pResult,
                                               std::uint8_t in_Rank) {
    if (auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pResult.get())) {
        pMedia->SetResultRank(in_Rank);
        pMedia->SetSortKind(m_lSortKind);
        pMedia->SetQueryHandler(m_pHandler.get());
    }
    return in_pResult;
}

bool KrdQueryDS::UpdateDO(KrdDO&) {
    return false;
}

std::unique_ptr<KrdDO> KrdQueryDS::Next(KrdDO*) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->NextResult(rank), rank) : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::Previous(KrdDO*) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->PreviousResult(rank), rank) : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                              bool in_bAllowLast) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->FindResultByText(in_Name, in_lLow, in_lHigh,
                                                                 in_bAllowLast, rank),
                                    rank)
                      : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::OnEvent(int in_lCode, KrdDO* in_pObject) {
    return m_pHandler ? m_pHandler->OnEvent(in_lCode, in_pObject) : nullptr;
}

bool KrdQueryDS::HasCursor() {
    return m_pHandler && m_pHandler->HasCursor();
}

std::unique_ptr<KrdDO> KrdQueryDS::GetPending() {
    return m_pHandler ? m_pHandler->GetPending() : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::GoTo(std::uint32_t in_lPosition) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->FetchResult(in_lPosition, rank), rank) : nullptr;
}

std::uint32_t KrdQueryDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (m_pHandler) {
        return m_pHandler->GetSearchCounts(io_pFirst, io_pSecond);
    }
    if (io_pFirst != nullptr) {
        *io_pFirst = 0;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = 0;
    }
    return 0;
}

std::unique_ptr<KrdDO> KrdQueryDS::First() {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->FirstResult(rank), rank) : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::Last() {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->LastResult(rank), rank) : nullptr;
}

bool KrdQueryDS::RemoveCurrent(KrdDO&) {
    return false;
}

std::uint32_t KrdQueryDS::GetPosition() {
    return m_pHandler ? m_pHandler->GetCurrentResultNumber() : 0;
}
