#include "platform/ui/UiSession.h"

#include <utility>

#include "platform/ui/HeadlessMessageBoxes.h"

namespace plat::ui {

namespace {

class HeadlessSession : public UiSession {
public:
    HeadlessSession(std::ostream& io_Out, std::vector<MessageAnswer> in_Answers)
        : m_pBefore(InstallMessageBoxes(
              std::make_shared<HeadlessMessageBoxes>(io_Out, std::move(in_Answers)))) {}
    ~HeadlessSession() override { InstallMessageBoxes(std::move(m_pBefore)); }

private:
    std::shared_ptr<MessageBoxes> m_pBefore;
};

}  // namespace

std::unique_ptr<UiSession> StartHeadlessSession(std::ostream& io_Out,
                                                std::vector<MessageAnswer> in_Answers) {
    return std::make_unique<HeadlessSession>(io_Out, std::move(in_Answers));
}

}  // namespace plat::ui
