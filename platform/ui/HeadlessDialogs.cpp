#include "platform/ui/HeadlessDialogs.h"

#include <string>
#include <utility>

#include "platform/fs/CodePage.h"

namespace plat::ui {

namespace {

const char* const kChoiceRowNames[] = {"default", "full", "compact", "book by book"};

// Takes the next step of the script; null when there is none (or no script).
const ScriptStep* TakeStep(UiScript* in_pScript) {
    if (in_pScript == nullptr) {
        return nullptr;
    }
    const ScriptStep* pStep = in_pScript->Peek();
    in_pScript->Advance();
    return pStep;
}

void PrintRefused(std::ostream& io_Out, const ScriptStep& in_Step, const char* in_pWhy) {
    io_Out << "--- step \"" << in_Step.m_Line << "\" refused: " << in_pWhy << " ---\n";
}

int HeadlessMeasure(std::string_view in_Text) {
    int lWidth = 0;
    for (const char c : in_Text) {
        lWidth += c == ' ' ? HeadlessBookListDialog::kBlankWidth
                           : 2 * HeadlessBookListDialog::kBlankWidth;
    }
    return lWidth;
}

}  // namespace

HeadlessChoiceDialog::HeadlessChoiceDialog(std::ostream& io_Out,
                                           std::shared_ptr<UiScript> in_pScript)
    : m_Out(io_Out), m_pScript(std::move(in_pScript)) {}

ChoiceDialogAnswer HeadlessChoiceDialog::Run(const ChoiceDialogContent& in_Content) {
    ChoiceDialogAnswer answer;
    answer.m_lSelection = in_Content.m_lSelection;
    const auto print = [&] {
        m_Out << "--- choice dialog ---\n";
        for (std::size_t lRow = 0; lRow < in_Content.m_Rows.size(); ++lRow) {
            const ChoiceRow& row = in_Content.m_Rows[lRow];
            m_Out << (static_cast<std::int32_t>(lRow) == answer.m_lSelection ? "(*) " : "( ) ")
                  << lRow << " " << kChoiceRowNames[lRow];
            if (lRow == 0 && !in_Content.m_DefaultRowText.empty()) {
                m_Out << " \"" << fs::Cp1252ToUtf8(in_Content.m_DefaultRowText) << "\"";
            }
            if (!row.m_SizeText.empty()) {
                m_Out << ": " << fs::Cp1252ToUtf8(row.m_SizeText);
            }
            m_Out << (row.m_bEnabled ? "" : " [disabled]") << (row.m_bShown ? "" : " [hidden]")
                  << "\n";
        }
    };
    print();
    for (;;) {
        const ScriptStep* pStep = TakeStep(m_pScript.get());
        if (pStep == nullptr) {
            m_Out << "--- choice dialog ended Cancel (no further step) ---" << std::endl;
            answer.m_End = DialogEnd::Cancel;
            answer.m_lSelection = in_Content.m_lSelection;
            return answer;
        }
        switch (pStep->m_Kind) {
            case ScriptStep::Kind::Option: {
                const int lRow = pStep->m_lFirst;
                if (lRow < 0 || lRow >= static_cast<int>(in_Content.m_Rows.size())) {
                    PrintRefused(m_Out, *pStep, "no such row");
                } else if (!in_Content.m_Rows[lRow].m_bEnabled ||
                           !in_Content.m_Rows[lRow].m_bShown) {
                    PrintRefused(m_Out, *pStep, "the row is disabled or hidden");
                } else {
                    answer.m_lSelection = lRow;
                    print();
                }
                break;
            }
            case ScriptStep::Kind::Ok:
                answer.m_End = DialogEnd::Ok;
                m_Out << "--- choice dialog ended OK, row " << answer.m_lSelection << " ---"
                      << std::endl;
                return answer;
            case ScriptStep::Kind::Cancel:
                m_Out << "--- choice dialog ended Cancel ---" << std::endl;
                answer.m_End = DialogEnd::Cancel;
                answer.m_lSelection = in_Content.m_lSelection;
                return answer;
            default:
                PrintRefused(m_Out, *pStep, "not a step of the choice dialog");
                break;
        }
    }
}

HeadlessBookListDialog::HeadlessBookListDialog(std::ostream& io_Out,
                                               std::shared_ptr<UiScript> in_pScript)
    : m_Out(io_Out), m_pScript(std::move(in_pScript)) {}

void HeadlessBookListDialog::Print(const BookListController& in_Controller) const {
    const BookListState& state = in_Controller.State();
    m_Out << "--- book-by-book dialog ---\n"
          << fs::Cp1252ToUtf8(state.m_ColumnTitles[0]) << " | "
          << fs::Cp1252ToUtf8(state.m_ColumnTitles[1]) << " | "
          << fs::Cp1252ToUtf8(state.m_ColumnTitles[2]) << "\n";
    for (std::size_t lRow = 0; lRow < state.m_Rows.size(); ++lRow) {
        const BookListRow& row = state.m_Rows[lRow];
        m_Out << lRow << ": " << fs::Cp1252ToUtf8(row.m_Cells[0]) << " | "
              << fs::Cp1252ToUtf8(row.m_Cells[1]) << " | " << fs::Cp1252ToUtf8(row.m_Cells[2])
              << "\n";
    }
    m_Out << fs::Cp1252ToUtf8(state.m_FreeText) << "\n"
          << fs::Cp1252ToUtf8(state.m_CurrentText) << "\n"
          << fs::Cp1252ToUtf8(state.m_RequiredText) << "\n"
          << (state.m_bAgainShown ? "[OK] [Cancel] [Again]" : "[OK] [Cancel]") << std::endl;
}

DialogEnd HeadlessBookListDialog::Run(BookListController& io_Controller) {
    BookListLayout layout;
    layout.m_lFirstColumnWidth = kFirstColumnWidth;
    layout.m_lSecondColumnWidth = kSecondColumnWidth;
    layout.m_lListWidth = kListWidth;
    layout.m_Measure = HeadlessMeasure;
    io_Controller.Initialise(layout);
    io_Controller.UpdateFreeText();
    Print(io_Controller);
    constexpr int kActionColumn = 2;
    for (;;) {
        const ScriptStep* pStep = TakeStep(m_pScript.get());
        if (pStep == nullptr) {
            m_Out << "--- book-by-book dialog ended Cancel (no further step) ---" << std::endl;
            return DialogEnd::Cancel;
        }
        switch (pStep->m_Kind) {
            case ScriptStep::Kind::RowItem:
            case ScriptStep::Kind::RowEscape: {
                std::optional<DropDown> dropDown =
                    io_Controller.OpenDropDown(pStep->m_lFirst, kActionColumn);
                if (!dropDown) {
                    PrintRefused(m_Out, *pStep, "no such row");
                    break;
                }
                CellEdit edit;
                edit.m_lRow = pStep->m_lFirst;
                edit.m_lColumn = kActionColumn;
                if (pStep->m_Kind == ScriptStep::Kind::RowEscape) {
                    edit.m_lItemData = dropDown->m_Items[dropDown->m_lSelected].m_lItemData;
                } else if (pStep->m_lSecond < 0 ||
                           static_cast<std::size_t>(pStep->m_lSecond) >= dropDown->m_Items.size()) {
                    PrintRefused(m_Out, *pStep, "no such item");
                    break;
                } else {
                    const DropDownItem& item = dropDown->m_Items[pStep->m_lSecond];
                    edit.m_Text = item.m_Text;
                    edit.m_lItemData = item.m_lItemData;
                }
                io_Controller.EndEdit(edit);
                io_Controller.UpdateFreeText();
                Print(io_Controller);
                break;
            }
            case ScriptStep::Kind::Ok:
                if (io_Controller.AcceptOk()) {
                    m_Out << "--- book-by-book dialog ended OK ---" << std::endl;
                    return DialogEnd::Ok;
                }
                m_Out << "--- OK refused: the dialog stays open ---" << std::endl;
                break;
            case ScriptStep::Kind::Cancel:
                m_Out << "--- book-by-book dialog ended Cancel ---" << std::endl;
                return DialogEnd::Cancel;
            case ScriptStep::Kind::Again:
                if (!io_Controller.State().m_bAgainShown) {
                    PrintRefused(m_Out, *pStep, "the again button is hidden");
                    break;
                }
                io_Controller.PressAgain();
                m_Out << "--- book-by-book dialog ended Again ---" << std::endl;
                return DialogEnd::Again;
            default:
                PrintRefused(m_Out, *pStep, "not a step of the book-by-book dialog");
                break;
        }
    }
}

}  // namespace plat::ui
