// Loads the kit library on first use and keeps it for the rest of the process: sessions and
// collections are objects of the library, so it must never be unloaded while one lives.
#include <optional>

#include "platform/fulltext/FullText.h"
#include "platform/module/Library.h"

namespace plat::fulltext {

namespace {

constexpr std::string_view kKitLibrary = "vdk200.dll";

struct LoadedKit {
    std::optional<plat::module::Library> m_Library;
    Kit* m_pKit = nullptr;
    Status m_Failure;
};

LoadedKit LoadOnce() {
    LoadedKit loaded;
    Result<plat::module::Library> library = plat::module::Library::Load(kKitLibrary);
    if (!library) {
        loaded.m_Failure = library.GetStatus();
        return loaded;
    }
    Result<KitEntry*> entry = library->Bind<KitEntry>(kKitEntry);
    if (!entry) {
        loaded.m_Failure = entry.GetStatus();
        return loaded;
    }
    loaded.m_pKit = (*entry)();
    if (loaded.m_pKit == nullptr) {
        loaded.m_Failure = Status::Failure(
            ErrorCode::Corrupt, "the full-text kit " + library->LoadedFrom() + " gave no kit");
        return loaded;
    }
    loaded.m_Library.emplace(std::move(library).Value());
    return loaded;
}

}  // namespace

Result<Kit*> LoadKit() {
    // Never destroyed: the library stays loaded until the process ends.
    static LoadedKit* s_pLoaded = new LoadedKit(LoadOnce());
    if (s_pLoaded->m_pKit == nullptr) {
        return s_pLoaded->m_Failure;
    }
    return s_pLoaded->m_pKit;
}

}  // namespace plat::fulltext
