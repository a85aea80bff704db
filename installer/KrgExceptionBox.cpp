#include "installer/KrgExceptionBox.h"

#include <algorithm>
#include <string>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"
#include "platform/ui/MessageBox.h"

void ShowExceptionBox(const KruException& in_Exception) {
    const std::string message = NarrowText(in_Exception.GetMessage());
    plat::ui::MessageBoxRequest box;
    box.m_Buttons = plat::ui::MessageButtons::Ok;
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    if (pLibrary == nullptr) {
        box.m_Caption = "ShelfLoader";
        box.m_Text = "Error " + std::to_string(in_Exception.GetCode()) + ": " + message;
    } else if (in_Exception.GetCode() == KruExceptionCode::kTableOpenFailed) {
        // The message is the table's path, followed by ": " and the cause when the table told
        // one (a path of the system holds no ": ").
        const std::size_t lCause = message.find(": ");
        const std::string tablePath = message.substr(0, lCause);
        // The path as the user knows it (the host's form), kept in code page 1252 like every
        // text of a box; a host name without that form is shown as the system names it.
        std::string path;
        if (!plat::fs::Utf8ToCp1252(plat::fs::DisplayPath(tablePath), path)) {
            path = tablePath;
        }
        box.m_Text = pLibrary->Strings().Format(26, {path});
        if (lCause != std::string::npos) {
            // The cause on a line of its own right after the line that names the table, before
            // what it means for the run: the file and why (missing, in use, read-only, a
            // damaged index and its tag).
            const std::size_t lLineEnd = std::min(box.m_Text.find('\n'), box.m_Text.size());
            box.m_Text.insert(lLineEnd, "\n" + message.substr(lCause + 2));
        }
        box.m_Caption = pLibrary->Strings().Format(27, {});
    } else {
        box.m_Text = pLibrary->Strings().Format(28, {});
        box.m_Caption = pLibrary->Strings().Format(29, {});
    }
    plat::ui::ShowMessageBox(box);
}
