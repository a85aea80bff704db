// Message boxes as wxWidgets message dialogs (platform/ui/wx internal).
#pragma once

#include "platform/ui/MessageBox.h"

namespace plat::ui {

// Opens each box as a modal wxMessageDialog without an owner window, with the box's icon;
// a Yes/No question has No as its default button. Texts are converted from code page 1252.
// A dialog closed without a button (its window closed, Escape) gives the default answer, and
// so does a stop requested while it is open (Ctrl-C, SIGTERM: StopRequest.h), which closes it.
class WxMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageBoxRequest& in_Request) override;
};

}  // namespace plat::ui
