// Message windows (MessageWindow.h) as modeless wxWidgets dialogs on layout 140 of the resource
// library, without an owner window.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

class WxMessageWindows : public MessageWindows {
public:
    static constexpr int kTemplate = 140;
    static constexpr int kText = 1025;

    explicit WxMessageWindows(DialogLayoutSource in_Layouts) : m_Layouts(std::move(in_Layouts)) {}
    // Of an 8-point sans-serif font: the width of the 52 letters, divided by 52, rounded up.
    int AverageCharWidth() const override;
    // Null, reported on standard error, when the layout cannot be loaded.
    std::unique_ptr<MessageWindow> Open(const MessageWindowContent& in_Content) override;

private:
    DialogLayoutSource m_Layouts;
};

}  // namespace plat::ui
