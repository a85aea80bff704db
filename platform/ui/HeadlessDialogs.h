// The installer's dialogs without a window, for headless runs and tests: each dialog prints its
// state (rows, cells and texts, UTF-8) when it opens and after every step, and takes its steps
// from a shared script (UiScript.h). A step that does not apply (a disabled or hidden row, a
// row or item out of range, a word meant for another dialog) is printed as refused and
// skipped. When the script is used up the dialog ends with Cancel and says so.
#pragma once

#include <memory>
#include <ostream>

#include "platform/ui/BookListDialog.h"
#include "platform/ui/ChoiceDialog.h"
#include "platform/ui/UiScript.h"

namespace plat::ui {

class HeadlessChoiceDialog : public ChoiceDialog {
public:
    // io_Out must outlive the object; in_pScript may be null (no script).
    HeadlessChoiceDialog(std::ostream& io_Out, std::shared_ptr<UiScript> in_pScript);
    ChoiceDialogAnswer Run(const ChoiceDialogContent& in_Content) override;

private:
    std::ostream& m_Out;
    std::shared_ptr<UiScript> m_pScript;
};

class HeadlessBookListDialog : public BookListDialog {
public:
    // Blanks in the list's font measure this many pixels, every other character twice that.
    static constexpr int kBlankWidth = 3;
    // The geometry given to the controller.
    static constexpr int kFirstColumnWidth = 240;
    static constexpr int kSecondColumnWidth = 300;
    static constexpr int kListWidth = 900;

    // io_Out must outlive the object; in_pScript may be null (no script).
    HeadlessBookListDialog(std::ostream& io_Out, std::shared_ptr<UiScript> in_pScript);
    DialogEnd Run(BookListController& io_Controller) override;

private:
    void Print(const BookListController& in_Controller) const;

    std::ostream& m_Out;
    std::shared_ptr<UiScript> m_pScript;
};

}  // namespace plat::ui
