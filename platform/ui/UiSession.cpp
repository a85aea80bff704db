/*
 * Runs the user interface without windows by exchanging the process-wide message boxes, dialogs
 * and message windows for headless ones. Starting a session wraps the steps in one shared script,
 * and the session's constructor installs each replacement and keeps what was there before. Its
 * destructor installs the kept objects again. Sessions may therefore nest, provided that the inner
 * one is destroyed first.
 */
#include "platform/ui/UiSession.h"

#include <iostream>
#include <utility>

#include "platform/ui/HeadlessDialogs.h"
#include "platform/ui/HeadlessInsertDiskDialog.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "platform/ui/HeadlessProgressDialog.h"
#include "platform/ui/MessageWindow.h"

namespace plat::ui {

namespace {

class HeadlessSession : public UiSession {
public:
    // The boxes, the choice, book-by-book and insert-disk dialogs hold the same script object, so
    // a step used by one is gone for the others. Progress dialogs ask about the terminal and its
    // width only when io_Out is std::cout itself, compared by address; for another stream they get
    // false and 0.
    HeadlessSession(std::ostream& io_Out, std::shared_ptr<UiScript> in_pScript,
                    std::vector<std::string> in_DiskFolders)
        : m_pBefore(
              InstallMessageBoxes(std::make_shared<HeadlessMessageBoxes>(in_pScript, io_Out))),
          m_pChoiceBefore(
              InstallChoiceDialog(std::make_shared<HeadlessChoiceDialog>(io_Out, in_pScript))),
          m_pBookListBefore(
              InstallBookListDialog(std::make_shared<HeadlessBookListDialog>(io_Out, in_pScript))),
          m_pProgressBefore(InstallProgressDialogs(std::make_shared<HeadlessProgressDialogs>(
              io_Out, &io_Out == &std::cout && HeadlessProgressDialogs::IsStandardOutputTerminal(),
              &io_Out == &std::cout ? HeadlessProgressDialogs::StandardOutputColumns() : 0))),
          m_pInsertDiskBefore(InstallInsertDiskDialog(std::make_shared<HeadlessInsertDiskDialog>(
              io_Out, in_pScript, std::move(in_DiskFolders)))),
          m_pMessageWindowsBefore(
              InstallMessageWindows(std::make_shared<HeadlessMessageWindows>(io_Out))) {}
    // Puts things back in the reverse order of installing.
    ~HeadlessSession() override {
        InstallMessageWindows(std::move(m_pMessageWindowsBefore));
        InstallInsertDiskDialog(std::move(m_pInsertDiskBefore));
        InstallProgressDialogs(std::move(m_pProgressBefore));
        InstallBookListDialog(std::move(m_pBookListBefore));
        InstallChoiceDialog(std::move(m_pChoiceBefore));
        InstallMessageBoxes(std::move(m_pBefore));
    }

private:
    // Members are initialised in the order of their declaration, so this order is also the order
    // of installing.
    std::shared_ptr<MessageBoxes> m_pBefore;
    std::shared_ptr<ChoiceDialog> m_pChoiceBefore;
    std::shared_ptr<BookListDialog> m_pBookListBefore;
    std::shared_ptr<ProgressDialogs> m_pProgressBefore;
    std::shared_ptr<InsertDiskDialog> m_pInsertDiskBefore;
    std::shared_ptr<MessageWindows> m_pMessageWindowsBefore;
};

}  // namespace

std::unique_ptr<UiSession> StartHeadlessSession(std::ostream& io_Out,
                                                std::vector<ScriptStep> in_Script,
                                                std::vector<std::string> in_DiskFolders) {
    return std::make_unique<HeadlessSession>(
        io_Out, std::make_shared<UiScript>(std::move(in_Script)), std::move(in_DiskFolders));
}

// Turns the answers into steps and uses the overload above, with no disk folders.
std::unique_ptr<UiSession> StartHeadlessSession(std::ostream& io_Out,
                                                std::vector<MessageAnswer> in_Answers) {
    return StartHeadlessSession(io_Out, UiScript::FromAnswers(in_Answers));
}

}  // namespace plat::ui
