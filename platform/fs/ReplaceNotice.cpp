#include "platform/fs/ReplaceNotice.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

struct Registration {
    ReplaceListenerId m_Id;
    std::shared_ptr<const ReplaceListener> m_Listener;
};

struct Registry {
    std::mutex m_Mutex;
    std::vector<Registration> m_Listeners;
    ReplaceListenerId m_NextId = 1;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives until the process ends
    return *registry;
}

bool AnyListeners() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.m_Mutex);
    return !registry.m_Listeners.empty();
}

}  // namespace

ReplaceListenerId AddReplaceListener(ReplaceListener in_Listener) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.m_Mutex);
    const ReplaceListenerId id = registry.m_NextId++;
    registry.m_Listeners.push_back(
        {id, std::make_shared<const ReplaceListener>(std::move(in_Listener))});
    return id;
}

void RemoveReplaceListener(ReplaceListenerId in_Id) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.m_Mutex);
    std::erase_if(registry.m_Listeners,
                  [in_Id](const Registration& in_Entry) { return in_Entry.m_Id == in_Id; });
}

void NotifyFileReplaced(std::string_view in_Path, std::string_view in_HostPath) {
    std::vector<std::shared_ptr<const ReplaceListener>> listeners;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.m_Mutex);
        if (registry.m_Listeners.empty()) {
            return;
        }
        for (const Registration& entry : registry.m_Listeners) {
            listeners.push_back(entry.m_Listener);
        }
    }
    const ReplaceNotice notice{in_Path, in_HostPath};
    for (const auto& listener : listeners) {
        (*listener)(notice);
    }
}

void NotifyFileReplaced(std::string_view in_Path) {
    if (!AnyListeners()) {
        return;
    }
    Result<std::string> host = ToHostPath(in_Path);
    NotifyFileReplaced(in_Path, host ? std::string_view(*host) : std::string_view());
}

}  // namespace plat::fs
