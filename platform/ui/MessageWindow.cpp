#include "platform/ui/MessageWindow.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "platform/fs/CodePage.h"

namespace plat::ui {

namespace {

std::mutex s_WindowsMutex;
std::shared_ptr<MessageWindows> s_pWindows;

}  // namespace

std::unique_ptr<MessageWindow> HeadlessMessageWindows::Open(
    const MessageWindowContent& in_Content) {
    if (in_Content.m_Lines.empty()) {
        return nullptr;
    }
    m_Out << "--- message window"
          << (in_Content.m_Caption.empty() ? std::string(" (no title bar)")
                                           : ": " + fs::Cp1252ToUtf8(in_Content.m_Caption))
          << " ---\n";
    for (const std::string& line : in_Content.m_Lines) {
        m_Out << fs::Cp1252ToUtf8(line) << "\n";
    }
    m_Out << "--- end of message window ---" << std::endl;
    return std::make_unique<MessageWindow>();
}

std::shared_ptr<MessageWindows> ActiveMessageWindows() {
    {
        std::lock_guard<std::mutex> lock(s_WindowsMutex);
        if (s_pWindows) {
            return s_pWindows;
        }
    }
    return std::make_shared<HeadlessMessageWindows>(std::cerr);
}

std::shared_ptr<MessageWindows> InstallMessageWindows(std::shared_ptr<MessageWindows> in_pWindows) {
    std::lock_guard<std::mutex> lock(s_WindowsMutex);
    std::swap(s_pWindows, in_pWindows);
    return in_pWindows;
}

}  // namespace plat::ui
