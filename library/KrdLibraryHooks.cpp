/*
 * Passes each library call on to a function pointer held in one process-wide hook set, or gives a
 * fixed answer while that pointer is null. Each forwarder first copies its pointer into a local,
 * so the null test and the call use the same value. The subsystems fill the set through the
 * reference that Get returns, so whatever they install there is what the next forwarded call
 * finds.
 */
#include "library/KrdLibraryHooks.h"

#include "library/KrdSearchControl.h"

KrdLibraryHooks& KrdLibraryHooks::Get() {
    // Constructed on the first call, so a caller running during another source's static
    // initialisation still gets a ready object.
    static KrdLibraryHooks s_Hooks;
    return s_Hooks;
}

std::unique_ptr<KrdSearchControl> KrdLibraryHooks::CreateQryControl(int in_lKind) {
    const auto pHook = Get().m_pCreateQryControl;
    return pHook != nullptr ? pHook(in_lKind) : nullptr;
}

bool KrdLibraryHooks::CreateLocaleFolders(const wstring& in_ConfigPath) {
    const auto pHook = Get().m_pCreateLocaleFolders;
    return pHook != nullptr && pHook(in_ConfigPath);
}

bool KrdLibraryHooks::CheckBookLanguage(std::int32_t in_lLanguage, const wstring& in_BookName) {
    const auto pHook = Get().m_pCheckBookLanguage;
    // The null test is reversed here: with no hook the language passes, although
    // IsLanguageAvailable answers false for it.
    return pHook == nullptr || pHook(in_lLanguage, in_BookName);
}

wstring& KrdLibraryHooks::CollectMissingLanguages(wstring& io_Languages, std::int32_t in_lLanguage,
                                                  wstring& io_BookName, bool in_bTake) {
    const auto pHook = Get().m_pCollectMissingLanguages;
    if (pHook == nullptr) {
        // Clearing keeps names left from an earlier call from being read as missing languages; the
        // book name stays untouched.
        io_Languages.clear();
        return io_Languages;
    }
    return pHook(io_Languages, in_lLanguage, io_BookName, in_bTake);
}

bool KrdLibraryHooks::IsLanguageAvailable(std::int32_t in_lLanguage) {
    const auto pHook = Get().m_pIsLanguageAvailable;
    return pHook != nullptr && pHook(in_lLanguage);
}

bool KrdLibraryHooks::OptimiseCollection(int in_lEngineType, KrdBook* in_pBook,
                                         KrdSearchControl* in_pControl) {
    const auto pHook = Get().m_pOptimiseCollection;
    return pHook != nullptr && pHook(in_lEngineType, in_pBook, in_pControl);
}

bool KrdLibraryHooks::CompileBook(KrdLibrary* in_pLibrary, const wstring& in_BookFolder,
                                  const KrdProgressCallback& in_Progress) {
    const auto pHook = Get().m_pCompileBook;
    return pHook != nullptr && pHook(in_pLibrary, in_BookFolder, in_Progress);
}

void KrdLibraryHooks::PrepareOverviewMediaDO(KrdDO& io_Media) {
    if (const auto pHook = Get().m_pPrepareOverviewMediaDO) {
        pHook(io_Media);
    }
}
