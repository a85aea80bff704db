// The choice dialog: four rows, one per way of installing a disk set, as radio buttons in one
// group: 0 the default row, 1 in full, 2 in compact form, 3 book by book. Rows 0 to 2 show the
// space they need. The installer's choice model fills the content; the dialog shows it modally
// and answers how it ended and which row was selected.
//
// Contract of an implementation: a row that is not shown is hidden and the rows below it move
// up; a row that is not enabled cannot be selected (its button, text and size are disabled);
// the selection starts at m_lSelection; OK answers the selected row, Cancel (or closing the
// window) answers Cancel with the selection as it started. Only Ok and Cancel are answered.
//
// The windowed session installs the toolkit's dialog (layout 137 of the resource library, its
// controls named by number); a headless session installs HeadlessDialogs.h. While none is
// installed, a headless dialog without a script is used: it prints on standard error and
// answers Cancel, so that nothing is chosen behind the user's back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/DialogEnd.h"

namespace plat::ui {

struct ChoiceRow {
    std::string m_SizeText;  // code page 1252; empty for the book-by-book row
    bool m_bEnabled = true;
    bool m_bShown = true;
};

struct ChoiceDialogContent {
    static constexpr std::int32_t kDefaultRow = 0;
    static constexpr std::int32_t kFullRow = 1;
    static constexpr std::int32_t kCompactRow = 2;
    static constexpr std::int32_t kBookByBookRow = 3;

    std::array<ChoiceRow, 4> m_Rows;
    // Replaces the default row's text when not empty (code page 1252); empty keeps the
    // layout's own text.
    std::string m_DefaultRowText;
    // The row selected when the dialog opens: 0 to 3, enabled and shown.
    std::int32_t m_lSelection = 0;
    // Host path of the picture shown beside the rows; a missing or unreadable file leaves the
    // picture empty and changes nothing else.
    std::string m_PicturePath;
};

struct ChoiceDialogAnswer {
    DialogEnd m_End = DialogEnd::Cancel;
    std::int32_t m_lSelection = 0;  // the selected row when m_End is Ok
};

class ChoiceDialog {
public:
    virtual ~ChoiceDialog() = default;

    // Shows the dialog modally until the user ends it.
    virtual ChoiceDialogAnswer Run(const ChoiceDialogContent& in_Content) = 0;
};

// The choice dialog installed for the process (never null; see the file comment).
std::shared_ptr<ChoiceDialog> ActiveChoiceDialog();
// Installs in_pDialog (nullptr: none) and returns the one installed before.
std::shared_ptr<ChoiceDialog> InstallChoiceDialog(std::shared_ptr<ChoiceDialog> in_pDialog);

}  // namespace plat::ui
