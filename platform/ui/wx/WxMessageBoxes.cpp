#include "platform/ui/wx/WxMessageBoxes.h"

#include <wx/msgdlg.h>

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

}  // namespace

MessageAnswer WxMessageBoxes::Show(const MessageBoxRequest& in_Request) {
    const auto text = [&](const std::string& in_Text) {
        return in_Request.m_bUtf8 ? wxString::FromUTF8(in_Text.data(), in_Text.size())
                                  : FromCp1252(in_Text);
    };
    wxMessageDialog dialog(nullptr, text(in_Request.m_Text), text(in_Request.m_Caption),
                           StyleOf(in_Request));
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
