#include "storage/KrdTableManager.h"

#include "foundation/KruText.h"
#include "storage/KrdTablePaths.h"

KruTableManager::~KruTableManager() = default;

KrdTableManager::~KrdTableManager() {
    CloseAll();
}

void KrdTableManager::Keep(wstring_view in_Path, KrdTableHandle in_Handle) {
    if (!in_Handle) {
        return;
    }
    // Nothing may be left to write when another thread closes the file.
    in_Handle->Flush();
    wstring key = TableKeyPath(in_Path);
    std::lock_guard lock(m_Mutex);
    for (Slot& slot : m_Slots) {
        if (!slot.m_Handle) {
            slot.m_Path = std::move(key);
            slot.m_Handle = std::move(in_Handle);
            return;
        }
    }
    m_Slots.push_back(Slot{std::move(key), std::move(in_Handle)});
}

KrdTableHandle KrdTableManager::Take(wstring_view in_Path) {
    wstring key = TableKeyPath(in_Path);
    std::lock_guard lock(m_Mutex);
    for (Slot& slot : m_Slots) {
        if (slot.m_Handle && slot.m_Path == key) {
            slot.m_Path.clear();
            return std::move(slot.m_Handle);
        }
    }
    return KrdTableHandle();
}

void KrdTableManager::CloseTablesUnder(wstring_view in_Path) {
    wstring prefix = TableKeyPath(in_Path);
    std::lock_guard lock(m_Mutex);
    for (auto slot = m_Slots.rbegin(); slot != m_Slots.rend(); ++slot) {
        if (slot->m_Handle && slot->m_Path.starts_with(prefix)) {
            slot->m_Handle.Close();
            slot->m_Path.clear();
        }
    }
}

void KrdTableManager::CloseTablesUnderA(const char* in_pPath) {
    if (in_pPath != nullptr) {
        CloseTablesUnder(WidenText(in_pPath));
    }
}

void KrdTableManager::CloseAll() {
    std::lock_guard lock(m_Mutex);
    for (auto slot = m_Slots.rbegin(); slot != m_Slots.rend(); ++slot) {
        slot->m_Handle.Close();
        slot->m_Path.clear();
    }
}

std::size_t KrdTableManager::GetKeptCount() const {
    std::lock_guard lock(m_Mutex);
    std::size_t lCount = 0;
    for (const Slot& slot : m_Slots) {
        lCount += slot.m_Handle ? 1 : 0;
    }
    return lCount;
}
