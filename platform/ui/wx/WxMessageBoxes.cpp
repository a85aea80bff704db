#include "platform/ui/wx/WxMessageBoxes.h"

#include <dlfcn.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "platform/ui/StopRequest.h"
#include "platform/ui/wx/WxStopWatch.h"
#include "platform/ui/wx/WxText.h"

namespace plat::ui {

namespace {

long StyleOf(const MessageBoxRequest& in_Request) {
    long lStyle = in_Request.m_Buttons == MessageButtons::YesNo ? (wxYES_NO | wxNO_DEFAULT) : wxOK;
    switch (in_Request.m_Icon) {
        case MessageIcon::Error:
            lStyle |= wxICON_ERROR;
            break;
        case MessageIcon::Exclamation:
            lStyle |= wxICON_EXCLAMATION;
            break;
        case MessageIcon::None:
            lStyle |= wxICON_NONE;
            break;
    }
    return lStyle;
}

// Ends an open box once a stop is requested (Ctrl-C, SIGTERM: StopRequest.h), as closing its
// window does: with the default answer, which the caller takes as the box's Cancel. The box is
// the toolkit's own dialog, run by the toolkit's loop, not wx's: EndModal cannot end it, so it
// is given the toolkit's answer of a window closed (GtkDialog's response -4). The toolkit's
// function is looked up in the running process, which holds it when wx runs on it.
class BoxStopWatch {
public:
    explicit BoxStopWatch(wxMessageDialog& io_Dialog) {
        m_Timer.Bind(wxEVT_TIMER, [&io_Dialog](wxTimerEvent&) {
            using Respond = void (*)(void*, int);
            constexpr int kWindowClosed = -4;
            static const auto pRespond =
                reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
            if (IsStopRequested() && pRespond != nullptr && io_Dialog.GetHandle() != nullptr) {
                pRespond(io_Dialog.GetHandle(), kWindowClosed);
            }
        });
        m_Timer.Start(DialogStopWatch::kStopLookMilliseconds);
    }
    ~BoxStopWatch() { m_Timer.Stop(); }
    BoxStopWatch(const BoxStopWatch&) = delete;
    BoxStopWatch& operator=(const BoxStopWatch&) = delete;

private:
    wxTimer m_Timer;
};

}  // namespace

MessageAnswer WxMessageBoxes::Show(const MessageBoxRequest& in_Request) {
    const auto text = [&](const std::string& in_Text) {
        return in_Request.m_bUtf8 ? wxString::FromUTF8(in_Text.data(), in_Text.size())
                                  : FromCp1252(in_Text);
    };
    wxMessageDialog dialog(nullptr, text(in_Request.m_Text), text(in_Request.m_Caption),
                           StyleOf(in_Request));
    const BoxStopWatch stopWatch(dialog);
    switch (dialog.ShowModal()) {
        case wxID_OK:
            return MessageAnswer::Ok;
        case wxID_YES:
            return MessageAnswer::Yes;
        case wxID_NO:
            return MessageAnswer::No;
        default:
            return DefaultAnswer(in_Request.m_Buttons);
    }
}

}  // namespace plat::ui
