// KrgSwapDlg: a disk dialog of the installer's family on dialog template 141 that the flow does
// not use: it asks for a disk by name (string 141), without a window title, and may hide its
// Cancel button. OK ends it at once; it does not watch the drive.
#pragma once

#include <string>

#include "foundation/WideString.h"
#include "platform/ui/InsertDiskDialog.h"

class KrgSwapDlg : public plat::ui::InsertDiskController {
public:
    // in_bHideCancel hides the Cancel button. There is no owner window.
    KrgSwapDlg(const wstring& in_DiskName, bool in_bHideCancel);

    // Shows the dialog modally until it ends.
    plat::ui::InsertDiskEnd DoModal();

    // String 141 formatted with the disk name (code page 1252); empty without a current
    // resource library.
    std::string Message() const override;
    bool IsCancelShown() const override { return !m_bHideCancel; }
    bool IsTitleShown() const override { return false; }
    bool AcceptOk() override { return true; }
    bool OnDeviceNotice(const plat::removable::DeviceNotice& /*in_Notice*/) override {
        return false;
    }

private:
    wstring m_DiskName;
    bool m_bHideCancel;
};
