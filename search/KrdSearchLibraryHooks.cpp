/*
 * Plugs the search into the library's hook table. Each function in the unnamed namespace adapts
 * one hook to the object factory or to KrdQryControlVerity, and RegisterSearchLibraryHooks stores
 * their addresses, so a hook leads here only after that call. The adapters keep no state of their
 * own between calls.
 */
#include "search/KrdSearchLibraryHooks.h"

#include <memory>

#include "datamodel/KrdFactory.h"
#include "library/KrdBook.h"
#include "library/KrdLibraryHooks.h"
#include "search/KrdQryControl.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandler.h"

namespace {

// The caller owns the control, handed over as the library's base type.
std::unique_ptr<KrdSearchControl> CreateQryControl(int in_lKind) {
    return KrdFactory().CreateQryControl(in_lKind);
}

bool CreateLocaleFolders(const wstring& in_ConfigPath) {
    return KrdQryControlVerity::CreateLocaleFolders(in_ConfigPath);
}

bool CheckBookLanguage(std::int32_t in_lLanguage, const wstring& in_BookName) {
    KrdQryControlVerity control;
    return control.CheckBookLanguage(in_lLanguage, in_BookName);
}

wstring& CollectMissingLanguages(wstring& io_Languages, std::int32_t in_lLanguage,
                                 wstring& io_BookName, bool in_bTake) {
    return KrdQryControlVerity::CollectMissingLanguages(io_Languages, in_lLanguage, io_BookName,
                                                        in_bTake);
}

bool IsLanguageAvailable(std::int32_t in_lLanguage) {
    return KrdQryControlVerity().IsLanguageAvailable(in_lLanguage);
}

// The handler lives for this call only. A control that is null or no KrdQryControl reaches the
// factory as null, and the answer is false when the factory makes no handler.
bool OptimiseCollection(int in_lEngineType, KrdBook* in_pBook, KrdSearchControl* in_pControl) {
    const std::unique_ptr<KrdQryHandler> pHandler = KrdFactory().CreateQryHandler<KrdQryHandler>(
        in_lEngineType, in_pBook, dynamic_cast<KrdQryControl*>(in_pControl));
    return pHandler && pHandler->OptimiseCollection();
}

}  // namespace

// Overwrites the six entries with the same addresses each time, so a repeated call changes
// nothing.
void RegisterSearchLibraryHooks() {
    KrdLibraryHooks& hooks = KrdLibraryHooks::Get();
    hooks.m_pCreateQryControl = &CreateQryControl;
    hooks.m_pCreateLocaleFolders = &CreateLocaleFolders;
    hooks.m_pCheckBookLanguage = &CheckBookLanguage;
    hooks.m_pCollectMissingLanguages = &CollectMissingLanguages;
    hooks.m_pIsLanguageAvailable = &IsLanguageAvailable;
    hooks.m_pOptimiseCollection = &OptimiseCollection;
}
