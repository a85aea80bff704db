#include "storage/KrdTableManager.h"

#include <algorithm>
#include <iterator>

#include "foundation/KruText.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/OpenFileLimit.h"
#include "storage/KrdTablePaths.h"

KruTableManager::~KruTableManager() = default;

std::size_t KrdTableManager::DefaultMaxKept() {
    const std::size_t lLimit = plat::fs::OpenFileLimit();
    return std::clamp(lLimit / 4 / kFilesPerTable, kMinKept, kMaxKept);
}

KrdTableManager::KrdTableManager(std::size_t in_lMaxKept)
    : m_lMaxKept(std::max<std::size_t>(in_lMaxKept, 1)) {}

KrdTableManager::~KrdTableManager() {
    CloseAll();
}

void KrdTableManager::Keep(wstring_view in_Path, KrdTableHandle in_Handle) {
    if (in_Handle) {
        KeepByKey(TableKeyPath(in_Path), std::move(in_Handle));
    }
}

void KrdTableManager::KeepByKey(wstring in_Key, KrdTableHandle in_Handle) {
    if (!in_Handle) {
        return;
    }
    // Nothing may be left to write when another thread closes the file.
    in_Handle->Flush();
    wstring key = std::move(in_Key);
    std::lock_guard lock(m_Mutex);
    if (m_Kept.size() >= m_lMaxKept) {
        // The oldest file is the last of its path's entries only if it was kept last under
        // that path, so look for its own entry among them.
        auto oldest = std::prev(m_Kept.end());
        auto [first, last] = m_ByPath.equal_range(oldest->m_Path);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second == oldest) {
                CloseKept(entry);
                break;
            }
        }
    }
    m_Kept.push_front(Kept{key, std::move(in_Handle)});
    m_ByPath.emplace(std::move(key), m_Kept.begin());
}

KrdTableHandle KrdTableManager::Take(wstring_view in_Path, const std::string& in_HostDataPath) {
    const wstring key = TableKeyPath(in_Path);
    std::optional<plat::fs::FileIdentity> dataFile;
    if (plat::Result<plat::fs::FileIdentity> identity =
            plat::fs::HostFileIdentity(in_HostDataPath)) {
        dataFile = *identity;
    }
    return TakeByKey(key, dataFile);
}

KrdTableHandle KrdTableManager::TakeByKey(
    const wstring& in_Key, const std::optional<plat::fs::FileIdentity>& in_DataFile) {
    for (;;) {
        KrdTableHandle handle;
        {
            std::lock_guard lock(m_Mutex);
            auto entry = m_ByPath.find(in_Key);
            if (entry == m_ByPath.end()) {
                return KrdTableHandle();
            }
            handle = std::move(entry->second->m_Handle);
            m_Kept.erase(entry->second);
            m_ByPath.erase(entry);
        }
        // Another process may have deleted the table and made a new one at its path, or the
        // path's drive may lead elsewhere now, which no announcement of this process tells: a
        // kept file that is no longer the one there is closed, and the next (or none, and a
        // new open) is tried. The file is closed outside the mutex: the handle is the caller's.
        if (handle.IsFile(in_DataFile)) {
            return handle;
        }
        handle.Close();
    }
}

KrdTableManager::PathMap::iterator KrdTableManager::CloseKept(PathMap::iterator in_Entry) {
    in_Entry->second->m_Handle.Close();
    m_Kept.erase(in_Entry->second);
    return m_ByPath.erase(in_Entry);
}

void KrdTableManager::CloseTablesUnder(wstring_view in_Path) {
    wstring prefix = TableKeyPath(in_Path);
    std::lock_guard lock(m_Mutex);
    auto entry = m_ByPath.lower_bound(prefix);
    while (entry != m_ByPath.end() && entry->first.starts_with(prefix)) {
        entry = CloseKept(entry);
    }
}

void KrdTableManager::CloseTablesUnderA(const char* in_pPath) {
    if (in_pPath != nullptr) {
        CloseTablesUnder(WidenText(in_pPath));
    }
}

void KrdTableManager::CloseAll() {
    std::lock_guard lock(m_Mutex);
    for (Kept& kept : m_Kept) {
        kept.m_Handle.Close();
    }
    m_Kept.clear();
    m_ByPath.clear();
}

std::size_t KrdTableManager::GetKeptCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Kept.size();
}
