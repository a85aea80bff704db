#include "storage/KrdThreadTableState.h"

#include <mutex>
#include <vector>

#include "foundation/KruText.h"
#include "platform/fs/ReplaceNotice.h"
#include "storage/KruTableManager.h"

namespace {

struct KrdThreadTableState {
    KrdSettingsCodeBase* m_pSettings = nullptr;
    std::uint8_t m_NoSharing = 0;
    KruTableManager* m_pManager = nullptr;
};

thread_local KrdThreadTableState t_State;

// The process-wide list. It lives until the process ends, so that announcements made while
// other globals are destroyed still find it.
struct ManagerList {
    std::mutex m_Mutex;
    std::vector<KruTableManager*> m_Managers;  // an unregistered manager leaves null
};

ManagerList& TheManagerList() {
    static ManagerList* list = new ManagerList;
    return *list;
}

// The base path of a table file (".dbf", ".cdx" or ".fpt" in any letter case), or empty.
wstring TableBaseOfFile(const wstring& in_Path) {
    static constexpr wstring_view kTableExtensions[] = {u".dbf", u".cdx", u".fpt"};
    wstring lower = ToLowerText(in_Path);
    for (wstring_view extension : kTableExtensions) {
        if (lower.size() > extension.size() && lower.ends_with(extension)) {
            return in_Path.substr(0, in_Path.size() - extension.size());
        }
    }
    return wstring();
}

// The file layer announces its own replacements; once any manager exists, they reach it.
// The layer names the very file it replaces, while managers keep tables under their base
// paths (and an announced "base.dbf" does not begin a kept "base"), so a table file's
// announcement is also made for its base path: no kept table goes on using a file that the
// file layer replaced or deleted.
void ListenToFileLayer() {
    static std::once_flag once;
    std::call_once(once, [] {
        plat::fs::AddReplaceListener([](const plat::fs::ReplaceNotice& in_Notice) {
            try {
                wstring path = WidenText(in_Notice.m_Path);
                NotifyFileReplaced(path);
                wstring base = TableBaseOfFile(path);
                if (!base.empty()) {
                    NotifyFileReplaced(base);
                }
            } catch (...) {
                // A listener must not throw; closing cached files has nothing to report.
            }
        });
    });
}

}  // namespace

void ResetThreadTableState(bool in_bNoSharing) {
    t_State.m_pSettings = nullptr;
    t_State.m_pManager = nullptr;
    t_State.m_NoSharing = in_bNoSharing ? 1 : 0;
}

void SetThreadCodeBaseSettings(KrdSettingsCodeBase* in_pSettings) {
    t_State.m_pSettings = in_pSettings;
}

KrdSettingsCodeBase* GetThreadCodeBaseSettings() {
    return t_State.m_pSettings;
}

std::uint8_t GetThreadTableFlag() {
    return t_State.m_NoSharing;
}

KruTableManager* GetThreadCurrentObject() {
    return t_State.m_pManager;
}

void RegisterTableManager(KruTableManager* in_pManager) {
    ListenToFileLayer();
    ManagerList& list = TheManagerList();
    {
        std::lock_guard lock(list.m_Mutex);
        list.m_Managers.push_back(in_pManager);
    }
    t_State.m_pManager = in_pManager;
}

void UnregisterTableManager(KruTableManager* in_pManager) {
    if (in_pManager != nullptr) {
        ManagerList& list = TheManagerList();
        std::lock_guard lock(list.m_Mutex);
        for (KruTableManager*& pEntry : list.m_Managers) {
            if (pEntry == in_pManager) {
                pEntry = nullptr;
            }
        }
    }
    t_State.m_pManager = nullptr;
}

void NotifyFileReplaced(wstring_view in_Path) {
    ManagerList& list = TheManagerList();
    // Held for the whole walk: a manager cannot be unregistered (and then deleted) while an
    // announcement is closing its files.
    std::lock_guard lock(list.m_Mutex);
    for (KruTableManager* pManager : list.m_Managers) {
        if (pManager != nullptr) {
            pManager->CloseTablesUnder(in_Path);
        }
    }
}

void NotifyFileReplacedA(const char* in_pPath) {
    if (in_pPath != nullptr) {
        NotifyFileReplaced(WidenText(in_pPath));
    }
}

std::size_t GetTableManagerListSize() {
    ManagerList& list = TheManagerList();
    std::lock_guard lock(list.m_Mutex);
    return list.m_Managers.size();
}
