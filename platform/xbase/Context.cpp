#include "platform/xbase/Context.h"

#include <utility>

namespace plat::xbase {

bool Context::Fail(std::string in_Text) {
    m_LastError = std::move(in_Text);
    if (m_LastError.empty()) {
        m_LastError = "unknown failure";
    }
    return false;
}

}  // namespace plat::xbase
