#include "search/KrdQryHandlerVerity.h"

#include "datamodel/KrdDO.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdTable.h"

struct KrdQryHandlerVerity::RunningSearch {};

namespace {

KrdQryControlVerity* FullTextControlOf(KrdBook* in_pOwner, KrdQryControl* in_pControl) {
    if (in_pControl == nullptr && in_pOwner != nullptr && in_pOwner->GetLibrary() != nullptr) {
        in_pControl = in_pOwner->GetLibrary()->GetQryControl();
    }
    return dynamic_cast<KrdQryControlVerity*>(in_pControl);
}

}  // namespace

KrdQryHandlerVerity::KrdQryHandlerVerity(KrdBook* in_pOwner, KrdQryControl* in_pControl)
    : KrdQryHandler(in_pOwner, in_pControl),
      m_pControl(FullTextControlOf(in_pOwner, in_pControl)),
      m_pLibrary(in_pOwner != nullptr ? in_pOwner->GetLibrary() : nullptr) {}

KrdQryHandlerVerity::~KrdQryHandlerVerity() = default;

bool KrdQryHandlerVerity::Open() {
    return true;
}

bool KrdQryHandlerVerity::Close() {
    return true;
}

bool KrdQryHandlerVerity::BeginIndexUpdate(std::uint32_t, std::int32_t, bool) {
    return false;
}

bool KrdQryHandlerVerity::AddDocumentId(std::uint32_t) {
    return false;
}

bool KrdQryHandlerVerity::AddDocument(KrdDO&) {
    return false;
}

bool KrdQryHandlerVerity::EndIndexUpdate(bool) {
    return false;
}

bool KrdQryHandlerVerity::AddAllDocuments() {
    return false;
}

bool KrdQryHandlerVerity::AddDocumentIdList(KrdIdList&, std::int32_t, bool) {
    return false;
}

bool KrdQryHandlerVerity::UpdateDocument(KrdDO&, std::int32_t) {
    return false;
}

bool KrdQryHandlerVerity::OptimiseCollection() {
    return false;
}

bool KrdQryHandlerVerity::RunQuery(KrdQuery&) {
    return false;
}

bool KrdQryHandlerVerity::FreeSearch() {
    m_pSearch.reset();
    m_bInterrupted = false;
    m_FieldName.clear();
    return true;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::FirstResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::NextResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::PreviousResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::LastResult(std::uint8_t&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::FetchResult(std::uint32_t, std::uint8_t&) {
    return nullptr;
}

std::uint32_t KrdQryHandlerVerity::GetSearchCounts(int* io_pSearched, int* io_pTotal) {
    if (io_pSearched != nullptr) {
        *io_pSearched = 0;
    }
    if (io_pTotal != nullptr) {
        *io_pTotal = 0;
    }
    return 0;
}

bool KrdQryHandlerVerity::IsReady() {
    return true;
}

bool KrdQryHandlerVerity::GetResultText(std::uint32_t, wstring&) {
    return false;
}

std::uint32_t KrdQryHandlerVerity::GetCurrentIndex() {
    return m_lCurrentIndex;
}

bool KrdQryHandlerVerity::HighlightDocument(std::uint32_t, wstring&, std::int32_t, bool) {
    return false;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::FindResultByText(const wstring&, int, int, bool,
                                                             std::uint8_t&) {
    return nullptr;
}

bool KrdQryHandlerVerity::OpenCollection(bool) {
    return false;
}

bool KrdQryHandlerVerity::PrepareCollection(std::int32_t) {
    return false;
}

bool KrdQryHandlerVerity::SubmitDocumentBatch() {
    return false;
}
