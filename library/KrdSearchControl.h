// KrdSearchControl: the full-text control (the search's KrdQryControl) as the library holds it:
// set up on the library's query configuration and query folder, it opens and closes the loaded
// books' collections, patches a book's style zones and tells which languages the engine can
// index and search. The library owns the control it opened (KrdLibrary::GetQryControl); the
// search's control classes implement this with their own operations of the same names.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdBook;
class KrdCompiler;

class KrdSearchControl {
public:
    virtual ~KrdSearchControl() = default;

    // Sets the control up on the query configuration path and the user's query folder; the
    // compiler (not owned, may be null) receives indexing progress.
    virtual bool Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
                      KrdCompiler* in_pCompiler) = 0;
    // Opens the book's collection (or finds it open); whether it is open.
    virtual bool OpenBookCollection(KrdBook* in_pBook) = 0;
    // Closes the book's collection when it is open. True.
    virtual bool CloseBookCollection(KrdBook* in_pBook) = 0;
    // Makes sure the book's collection marks the highlight element as a zone.
    virtual bool PatchStyleZones(KrdBook* in_pBook) = 0;
    // Whether the engine can index and search the language (KrdSearchLanguage).
    virtual bool IsLanguageAvailable(std::int32_t in_lLanguage) = 0;
};
