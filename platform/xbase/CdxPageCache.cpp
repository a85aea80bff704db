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
    m_lBytes = 0;
    m_lRoot.reset();
    m_Counts.clear();
    m_bStamped = false;
}

std::optional<std::uint64_t> CdxPageCache::FindCount(std::uint32_t in_lPage) const {
    auto found = m_Counts.find(in_lPage);
    if (found == m_Counts.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::shared_ptr<const CdxNode> CdxPageCache::Find(std::uint32_t in_lPage) {
    auto found = m_Pages.find(in_lPage);
    if (found == m_Pages.end()) {
        return nullptr;
    }
    m_Uses.splice(m_Uses.begin(), m_Uses, found->second);
    return found->second->m_pNode;
}

std::size_t CdxPageCache::BytesOf(const CdxNode& in_Node) {
    std::size_t lBytes = sizeof(Slot) + sizeof(CdxNode) + 64;  // list, map and control blocks
    for (const CdxEntry& entry : in_Node.m_Entries) {
        lBytes += sizeof(CdxEntry);
        if (entry.m_Key.capacity() > std::string().capacity()) {
            lBytes += entry.m_Key.capacity() + 1;  // held outside the string object
        }
    }
    return lBytes + in_Node.m_Children.size() * sizeof(std::uint32_t);
}

void CdxPageCache::Put(std::uint32_t in_lPage, std::shared_ptr<const CdxNode> in_pNode) {
    Forget(in_lPage);
    std::size_t lBytes = BytesOf(*in_pNode);
    while (!m_Uses.empty() && m_lBytes + lBytes > m_lBudget) {
        Drop(m_Pages.find(m_Uses.back().m_lPage));
    }
    m_Uses.push_front(Slot{in_lPage, std::move(in_pNode), lBytes});
    m_Pages[in_lPage] = m_Uses.begin();
    m_lBytes += lBytes;
}

void CdxPageCache::Forget(std::uint32_t in_lPage) {
    auto found = m_Pages.find(in_lPage);
    if (found != m_Pages.end()) {
        Drop(found);
    }
}

void CdxPageCache::Drop(std::unordered_map<std::uint32_t, UseList::iterator>::iterator in_At) {
    m_lBytes -= in_At->second->m_lBytes;
    m_Uses.erase(in_At->second);
    m_Pages.erase(in_At);
}

}  // namespace plat::xbase
