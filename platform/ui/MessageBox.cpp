/*
 * Holds one process-wide pointer to the installed message boxes and sends every request through
 * it. ShowMessageBox asks ActiveMessageBoxes for the current object, which is a headless fallback
 * with an empty script while the pointer is null. The mutex covers only reading and swapping the
 * pointer.
 */
#include "platform/ui/MessageBox.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "platform/ui/HeadlessMessageBoxes.h"

namespace plat::ui {

namespace {

std::mutex s_BoxesMutex;
std::shared_ptr<MessageBoxes> s_pBoxes;

}  // namespace

MessageAnswer DefaultAnswer(MessageButtons in_Buttons) {
    return in_Buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

bool OffersAnswer(MessageButtons in_Buttons, MessageAnswer in_Answer) {
    if (in_Buttons == MessageButtons::YesNo) {
        return in_Answer == MessageAnswer::Yes || in_Answer == MessageAnswer::No;
    }
    return in_Answer == MessageAnswer::Ok;
}

const char* AnswerName(MessageAnswer in_Answer) {
    switch (in_Answer) {
        case MessageAnswer::Ok:
            return "OK";
        case MessageAnswer::Yes:
            return "Yes";
        case MessageAnswer::No:
            return "No";
    }
    return "?";
}

std::shared_ptr<MessageBoxes> ActiveMessageBoxes() {
    // Without a user interface a box still reaches someone: it is written to standard error.
    static const std::shared_ptr<MessageBoxes> s_pNone =
        std::make_shared<HeadlessMessageBoxes>(std::cerr, std::vector<MessageAnswer>{});
    std::lock_guard<std::mutex> lock(s_BoxesMutex);
    // Returns an owning copy, so boxes replaced by another thread meanwhile stay alive until this
    // caller is done.
    return s_pBoxes ? s_pBoxes : s_pNone;
}

std::shared_ptr<MessageBoxes> InstallMessageBoxes(std::shared_ptr<MessageBoxes> in_pBoxes) {
    std::lock_guard<std::mutex> lock(s_BoxesMutex);
    return std::exchange(s_pBoxes, std::move(in_pBoxes));
}

MessageAnswer ShowMessageBox(const MessageBoxRequest& in_Request) {
    // The lock is already released when Show runs, so a box left open does not block
    // InstallMessageBoxes.
    return ActiveMessageBoxes()->Show(in_Request);
}

}  // namespace plat::ui
