/*
 * Shows a modal prompt for a disk by name, passing itself to the active insert-disk dialog as the
 * controller that supplies the text and button settings.
 */
#include "installer/KrgSwapDlg.h"

#include "foundation/KruText.h"
#include "installer/KrgResourceLibrary.h"

namespace {

// String 141: the disk name.
constexpr int kSwapDiskString = 141;

}  // namespace

KrgSwapDlg::KrgSwapDlg(const wstring& in_DiskName, bool in_bHideCancel)
    : m_DiskName(in_DiskName), m_bHideCancel(in_bHideCancel) {}

plat::ui::InsertDiskEnd KrgSwapDlg::DoModal() {
    return plat::ui::ActiveInsertDiskDialog()->Run(*this);
}

std::string KrgSwapDlg::Message() const {
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    // Format throws on a wrong count or kind; string 141 declares "t", so exactly one text is
    // passed.
    return pLibrary != nullptr
               ? pLibrary->Strings().Format(kSwapDiskString, {NarrowText(m_DiskName)})
               : std::string();
}
