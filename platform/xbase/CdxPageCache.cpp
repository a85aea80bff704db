#include "platform/xbase/CdxPageCache.h"

namespace plat::xbase {

void CdxPageCache::Validate(std::uint32_t in_lCounter) {
    if (!m_bStamped || in_lCounter != m_lCounter) {
        Clear();
        m_bStamped = true;
        m_lCounter = in_lCounter;
    }
}

void CdxPageCache::Clear() {
    m_Pages.clear();
    m_Uses.clear();
    m_lRoot.reset();
    m_bStamped = false;
}

std::shared_ptr<const CdxNode> CdxPageCache::Find(std::uint32_t in_lPage) {
    auto found = m_Pages.find(in_lPage);
    if (found == m_Pages.end()) {
        return nullptr;
    }
    m_Uses.splice(m_Uses.begin(), m_Uses, found->second);
    return found->second->second;
}

void CdxPageCache::Put(std::uint32_t in_lPage, std::shared_ptr<const CdxNode> in_pNode) {
    Forget(in_lPage);
    if (m_Pages.size() >= m_lCapacity) {
        m_Pages.erase(m_Uses.back().first);
        m_Uses.pop_back();
    }
    m_Uses.emplace_front(in_lPage, std::move(in_pNode));
    m_Pages[in_lPage] = m_Uses.begin();
}

void CdxPageCache::Forget(std::uint32_t in_lPage) {
    auto found = m_Pages.find(in_lPage);
    if (found != m_Pages.end()) {
        m_Uses.erase(found->second);
        m_Pages.erase(found);
    }
}

}  // namespace plat::xbase
