#include "search/KrdQryHandlerMedia.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDSListDS.h"
#include "storage/KrdTable.h"

KrdQryHandlerMedia::KrdQryHandlerMedia(KrdBook* in_pOwner) : KrdQryHandler(in_pOwner, nullptr) {}

KrdQryHandlerMedia::~KrdQryHandlerMedia() = default;

bool KrdQryHandlerMedia::Open() {
    return false;
}

bool KrdQryHandlerMedia::Close() {
    return FreeSearch();
}

bool KrdQryHandlerMedia::AddAllDocuments() {
    return false;
}

bool KrdQryHandlerMedia::BeginIndexUpdate(std::uint32_t, std::int32_t, bool) {
    return false;
}

bool KrdQryHandlerMedia::AddDocument(KrdDO&) {
    return false;
}

bool KrdQryHandlerMedia::EndIndexUpdate(bool) {
    return false;
}

bool KrdQryHandlerMedia::RunQuery(KrdQuery&) {
    return false;
}

bool KrdQryHandlerMedia::FreeSearch() {
    m_pMergedList.reset();
    m_pMediaTable.reset();
    return true;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::FirstResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::NextResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::PreviousResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::LastResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::FetchResult(std::uint32_t, std::uint8_t&) {
    return nullptr;
}

std::uint32_t KrdQryHandlerMedia::GetSearchCounts(int* io_pSearched, int* io_pTotal) {
    if (io_pSearched != nullptr) {
        *io_pSearched = 0;
    }
    if (io_pTotal != nullptr) {
        *io_pTotal = 0;
    }
    return 0;
}

bool KrdQryHandlerMedia::IsReady() {
    return true;
}

std::uint32_t KrdQryHandlerMedia::GetCurrentIndex() {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::FindResultByText(const wstring&, int, int, bool,
                                                            std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::NotifyChange(int, KrdDO*) {
    return nullptr;
}

bool KrdQryHandlerMedia::HasMergedList() {
    return false;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::GetLastItem() {
    return nullptr;
}

bool KrdQryHandlerMedia::ConfirmQuery(KrdQuery*, std::int32_t) {
    return true;
}

bool KrdQryHandlerMedia::OpenMediaQueryTable() {
    return false;
}
