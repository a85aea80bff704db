// KrdQryControl: the control of a search engine kind, shared by the query handlers of that
// kind: where the engine keeps its data, which languages it can search, and the collections
// (per-book indexes) it holds open. The object factory makes the full-text one
// (KrdQryControlVerity); the library keeps it as this base.
//
// The control also keeps the set of live query handlers: a handler registers itself when it
// is made and unregisters when it goes. The handlers are not owned.
//
// Books are borrowed for the length of a call; a null book is answered as a book without a
// collection.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/WideString.h"
#include "library/KrdSearchControl.h"

class KrdBook;
class KrdCompiler;
class KrdQryHandler;

class KrdQryControl : public KrdSearchControl {
public:
    // ---- KrdSearchControl: Open, OpenBookCollection, CloseBookCollection, PatchStyleZones and
    // IsLanguageAvailable below, in their places among the control's virtual operations.

    KrdQryControl();
    KrdQryControl(const KrdQryControl&) = delete;
    KrdQryControl& operator=(const KrdQryControl&) = delete;
    // Empties the handler list (the handlers stay).
    virtual ~KrdQryControl();

    // Sets the control up on the library's query configuration path and the user's query
    // folder; the compiler (not owned, may be null) receives indexing progress.
    virtual bool Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
                      KrdCompiler* in_pCompiler) = 0;
    // The compiler that receives indexing progress from now on. The base has none to tell.
    virtual void SetCompiler(KrdCompiler* in_pCompiler);
    // Opens the book's collection (or finds it open); whether it is open.
    virtual bool OpenBookCollection(KrdBook* in_pBook) = 0;
    // Closes the book's collection when it is open. True.
    virtual bool CloseBookCollection(KrdBook* in_pBook) = 0;
    // Appends the handler to the list; the number of entries afterwards.
    virtual std::size_t RegisterHandler(KrdQryHandler* in_pHandler);
    // Removes every entry of the handler.
    virtual void UnregisterHandler(KrdQryHandler* in_pHandler);
    virtual bool IsHandlerRegistered(const KrdQryHandler* in_pHandler) const;
    // Makes sure the book's collection marks the highlight element as a zone. The base has
    // nothing to patch: true.
    virtual bool PatchStyleZones(KrdBook* in_pBook);
    // Whether the engine can index and search the language (KrdSearchLanguage).
    virtual bool IsLanguageAvailable(std::int32_t in_lLanguage) = 0;

private:
    std::vector<KrdQryHandler*> m_Handlers;
};
