// KrdQryControl: the control of a search engine kind, shared by the query handlers of that
// kind: where the engine keeps its data, which languages it can search, and the collections
// (per-book indexes) it holds open. The object factory makes the full-text one
// (KrdQryControlVerity); the library keeps it as this base.
//
// Books are borrowed for the length of a call; a null book is answered as a book without a
// collection.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "search/KrdBookCollection.h"

class KrdBook;
class KrdCompiler;

class KrdQryControl {
public:
    KrdQryControl();
    KrdQryControl(const KrdQryControl&) = delete;
    KrdQryControl& operator=(const KrdQryControl&) = delete;
    virtual ~KrdQryControl();

    // Sets the control up on the library's query configuration path and the user's query
    // folder; the compiler (not owned, may be null) receives indexing progress.
    virtual bool Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
                      KrdCompiler* in_pCompiler) = 0;
    // Opens the book's collection, or finds it open: the control's record of it (owned by the
    // control), or null when the book has none.
    virtual const KrdBookCollection* OpenBookCollection(KrdBook* in_pBook) = 0;
    // Closes the book's collection when it is open. True.
    virtual bool CloseBookCollection(KrdBook* in_pBook) = 0;
    // Whether the engine can index and search the language (KrdSearchLanguage).
    virtual bool IsLanguageAvailable(std::int32_t in_lLanguage) = 0;
    // Makes sure the book's collection marks the highlight element as a zone. The base has
    // nothing to patch: true.
    virtual bool PatchStyleZones(KrdBook* in_pBook);
};
