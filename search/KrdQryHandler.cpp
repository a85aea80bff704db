/*
 * Holds what the concrete query handlers share: the tie to a query control, the target table with
 * its optional ownership, and neutral answers for operations a handler may not support. The
 * control is settled once, in the constructor, and the kept pointer serves the destructor too, so
 * registering and unregistering meet the same object. Requests from the data layer enter through
 * the last RunQuery and go on to the concrete handler.
 */
#include "search/KrdQryHandler.h"

#include "datamodel/KrdDO.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "search/KrdQryControl.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"

namespace {

// A control passed in wins over the library's; the cast gives null for a library control of
// another type, and the handler then stays unregistered.
KrdQryControl* ControlOf(KrdBook* in_pOwner, KrdQryControl* in_pControl) {
    if (in_pControl != nullptr) {
        return in_pControl;
    }
    if (in_pOwner != nullptr && in_pOwner->GetLibrary() != nullptr) {
        return dynamic_cast<KrdQryControl*>(in_pOwner->GetLibrary()->GetQryControl());
    }
    return nullptr;
}

}  // namespace

KrdQryHandler::KrdQryHandler(KrdBook* in_pOwner, KrdQryControl* in_pControl)
    : m_pOwner(in_pOwner), m_pControl(ControlOf(in_pOwner, in_pControl)) {
    // Only the base part exists here, so a virtual call on this from RegisterHandler would not
    // reach a derived override.
    if (m_pControl != nullptr) {
        m_pControl->RegisterHandler(this);
    }
}

KrdQryHandler::~KrdQryHandler() {
    if (m_pControl != nullptr) {
        m_pControl->UnregisterHandler(this);
    }
}

void KrdQryHandler::BindTarget(KrdTable* in_pTarget, bool in_bOwns) {
    if (m_pOwnedTarget.get() == in_pTarget) {
        // The same table bound again: it must not be deleted by the reset below.
        static_cast<void>(m_pOwnedTarget.release());
    }
    m_pOwnedTarget.reset(in_bOwns ? in_pTarget : nullptr);
    m_pTarget = in_pTarget;
}

void KrdQryHandler::SetDataSource(KrdDS* in_pSource) {
    m_pDataSource = in_pSource;
}

KrdBook* KrdQryHandler::GetOwner() const {
    return m_pOwner;
}

bool KrdQryHandler::AddDocumentId(std::uint32_t) {
    return false;
}

bool KrdQryHandler::GetResultText(std::uint32_t, wstring&) {
    return false;
}

bool KrdQryHandler::OptimiseCollection() {
    return false;
}

std::uint32_t KrdQryHandler::GetCurrentIndex() {
    return 0;
}

bool KrdQryHandler::HighlightDocument(std::uint32_t, wstring&, std::int32_t, bool) {
    return true;
}

bool KrdQryHandler::UpdateDocument(KrdDO&, std::int32_t) {
    return false;
}

bool KrdQryHandler::AddDocumentIdList(KrdIdList&, std::int32_t, bool) {
    return false;
}

std::unique_ptr<KrdDO> KrdQryHandler::NotifyChange(int, KrdDO*) {
    return nullptr;
}

bool KrdQryHandler::HasMergedList() {
    return false;
}

std::unique_ptr<KrdDO> KrdQryHandler::GetLastItem() {
    return nullptr;
}

bool KrdQryHandler::RunQuery(KrdQryRequest& io_Query) {
    auto* pQuery = dynamic_cast<KrdQuery*>(&io_Query);
    // Passing a KrdQuery selects the other overload, which the concrete handler implements, so
    // this does not call itself.
    return pQuery != nullptr && RunQuery(*pQuery);
}
