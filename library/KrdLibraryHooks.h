// KrdLibraryHooks: what the library and its books start in the subsystems that stand above
// them: the full-text search (a control for the library, the engine's languages, a book's
// collection upkeep) and the book compiler (the rebuild of a damaged book). Each of those
// subsystems installs its hooks when it registers (RegisterSearchLibraryHooks,
// RegisterCompilerLibraryHooks), as do the pages for the media object of a book's overview
// page (RegisterPageTypes); the library calls them through the functions below, which
// answer "not available" while a hook is unset: no control, false, nothing noted.
//
// The hooks are plain function pointers, set once at start-up before any library is opened and
// only read afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"
#include "storage/KrdCompiler.h"

class KrdBook;
class KrdDO;
class KrdLibrary;
class KrdSearchControl;

struct KrdLibraryHooks {
    // ---- installed by the full-text search
    // A new control of the search engine kind (1: the full-text control), or null.
    std::unique_ptr<KrdSearchControl> (*m_pCreateQryControl)(int in_lKind) = nullptr;
    // Creates the locale folders of every language of the full-text engine under the query
    // configuration path.
    bool (*m_pCreateLocaleFolders)(const wstring& in_ConfigPath) = nullptr;
    // A new full-text control's CheckBookLanguage: true when the language is available,
    // otherwise the language and the book are noted.
    bool (*m_pCheckBookLanguage)(std::int32_t in_lLanguage, const wstring& in_BookName) = nullptr;
    // The full-text control's CollectMissingLanguages.
    wstring& (*m_pCollectMissingLanguages)(wstring& io_Languages, std::int32_t in_lLanguage,
                                           wstring& io_BookName, bool in_bTake) = nullptr;
    // A new full-text control's IsLanguageAvailable.
    bool (*m_pIsLanguageAvailable)(std::int32_t in_lLanguage) = nullptr;
    // A query handler of the engine type on the book and the control (null: the book's
    // library's) optimises the book's collection; false without such a handler.
    bool (*m_pOptimiseCollection)(int in_lEngineType, KrdBook* in_pBook,
                                  KrdSearchControl* in_pControl) = nullptr;

    // ---- installed by the book compiler
    // Compiles the book of the folder name in the library again (KrdBookOperator::CompileBook),
    // reporting on the progress callback (which may be empty).
    bool (*m_pCompileBook)(KrdLibrary* in_pLibrary, const wstring& in_BookFolder,
                           const KrdProgressCallback& in_Progress) = nullptr;

    // ---- installed by the pages
    // Prepares a new media object for a book's overview page: the page is shown without the
    // book's copyright footer (the media object's page option set to 0).
    void (*m_pPrepareOverviewMediaDO)(KrdDO& io_Media) = nullptr;

    // The one set of hooks of the process.
    static KrdLibraryHooks& Get();

    // The calls the library makes through the hooks; while a hook is unset: null, false (no
    // locale folders made), true (no engine to check the language with: nothing is noted), an
    // empty text, false, false and false.
    static std::unique_ptr<KrdSearchControl> CreateQryControl(int in_lKind);
    static bool CreateLocaleFolders(const wstring& in_ConfigPath);
    static bool CheckBookLanguage(std::int32_t in_lLanguage, const wstring& in_BookName);
    static wstring& CollectMissingLanguages(wstring& io_Languages, std::int32_t in_lLanguage,
                                            wstring& io_BookName, bool in_bTake);
    static bool IsLanguageAvailable(std::int32_t in_lLanguage);
    static bool OptimiseCollection(int in_lEngineType, KrdBook* in_pBook,
                                   KrdSearchControl* in_pControl);
    static bool CompileBook(KrdLibrary* in_pLibrary, const wstring& in_BookFolder,
                            const KrdProgressCallback& in_Progress);
    // Nothing while the hook is unset.
    static void PrepareOverviewMediaDO(KrdDO& io_Media);
};
