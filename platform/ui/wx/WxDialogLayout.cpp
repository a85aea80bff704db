/*
 * Turns an XRC document, fetched by template number, into a live dialog and maps control numbers
 * to window ids. Dialogs and controls share the naming scheme "ID_<number>", so a number is
 * resolved through XRC's id table and is not itself the window id. LoadDialogLayout fetches,
 * parses, creates and checks in that order and stops at the first stage that fails.
 */
#include "platform/ui/wx/WxDialogLayout.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <memory>
#include <string>

namespace plat::ui {

namespace {

wxString LayoutName(int in_lNumber) {
    return wxString::Format("ID_%d", in_lNumber);
}

std::string TemplateName(int in_lTemplate) {
    return "dialog layout " + std::to_string(in_lTemplate);
}

}  // namespace

int LayoutControlId(int in_lNumber) {
    return wxXmlResource::GetXRCID(LayoutName(in_lNumber));
}

// XRC allots a fresh id to a name it has not met, so an unknown number matches no child and gives
// null.
wxWindow* FindLayoutControl(const wxWindow& in_Dialog, int in_lNumber) {
    return in_Dialog.FindWindow(LayoutControlId(in_lNumber));
}

Status LoadDialogLayout(const DialogLayoutSource& in_Source, int in_lTemplate,
                        std::span<const int> in_Controls, wxWindow* in_pParent,
                        wxDialog& io_Dialog) {
    // An unset source and one that returns nothing both end as NotFound.
    const std::string document = in_Source ? in_Source(in_lTemplate) : std::string();
    if (document.empty()) {
        return Status::Failure(ErrorCode::NotFound,
                               TemplateName(in_lTemplate) + " is not in the resource library");
    }
    // A resource object of our own (not the process-wide one): it holds this one document and
    // goes with the call; the dialog it creates does not depend on it.
    wxXmlResource resource(wxXRC_NO_SUBCLASSING);
    resource.InitAllHandlers();
    auto pXml = std::make_unique<wxXmlDocument>();
    // The stream reads the string's bytes in place, so document has to outlive the parse.
    wxMemoryInputStream stream(document.data(), document.size());
    {
        wxLogNull noLogWindows;  // a parse error is answered below, not in a log window
        if (!pXml->Load(stream) || !pXml->IsOk()) {
            return Status::Failure(ErrorCode::Corrupt,
                                   TemplateName(in_lTemplate) + " is not an XML document");
        }
    }
    const wxString name = LayoutName(in_lTemplate);
    // LoadDocument takes ownership of the document, hence the release.
    if (!resource.LoadDocument(pXml.release(), name)) {
        return Status::Failure(ErrorCode::Corrupt,
                               TemplateName(in_lTemplate) + " is not an XRC document");
    }
    {
        wxLogNull noLogWindows;
        if (!resource.LoadDialog(&io_Dialog, in_pParent, name)) {
            return Status::Failure(
                ErrorCode::Corrupt,
                TemplateName(in_lTemplate) + " has no dialog named " + name.ToStdString());
        }
    }
    // The window already exists here, so a failure leaves io_Dialog created but not shown.
    for (const int lControl : in_Controls) {
        if (FindLayoutControl(io_Dialog, lControl) == nullptr) {
            return Status::Failure(
                ErrorCode::Corrupt,
                TemplateName(in_lTemplate) + " lacks control " + std::to_string(lControl));
        }
    }
    return Status();
}

void ReportDialogNotShown(const char* in_pDialog, const Status& in_Why) {
    std::fprintf(stderr, "The %s cannot be shown: %s\n", in_pDialog, in_Why.Message().c_str());
}

}  // namespace plat::ui
