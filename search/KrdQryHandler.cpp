#include "search/KrdQryHandler.h"

#include "datamodel/KrdDO.h"

KrdQryHandler::KrdQryHandler(KrdBook* in_pBook) : m_pBook(in_pBook) {}

KrdQryHandler::~KrdQryHandler() = default;

void KrdQryHandler::BindTarget(KrdTable*, int) {}

void KrdQryHandler::SetDataSource(KrdDS*) {}

bool KrdQryHandler::Prepare() {
    return false;
}

bool KrdQryHandler::MaintainCollection() {
    return false;
}

bool KrdQryHandler::RunQuery(KrdQuery&) {
    return false;
}

std::unique_ptr<KrdDO> KrdQryHandler::FirstResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandler::NextResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandler::PreviousResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandler::LastResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandler::FetchResult(std::uint32_t, std::uint8_t&) {
    return nullptr;
}

std::uint32_t KrdQryHandler::GetSearchCounts(int* io_pFirst, int* io_pSecond) {
    if (io_pFirst != nullptr) {
        *io_pFirst = 0;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = 0;
    }
    return 0;
}

std::uint32_t KrdQryHandler::GetCurrentResultNumber() {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryHandler::FindResultByText(const wstring&, int, int, bool,
                                                       std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandler::OnEvent(int, KrdDO*) {
    return nullptr;
}

bool KrdQryHandler::HasCursor() {
    return false;
}

std::unique_ptr<KrdDO> KrdQryHandler::GetPending() {
    return nullptr;
}
