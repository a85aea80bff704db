// KrdUserPreferencesOwner: what the user's preferences need of the library they belong to:
// the paths of its tables, the name of the user logged in to a network library (the shared
// store depends on it) and its loaded books (the last reading position names one). The
// library implements it; the operations answer as the library's own ones do.
#pragma once

#include "foundation/WideString.h"
#include "preferences/KrdLibraryPaths.h"

class KrdDOID;
class KrdReadingBook;

class KrdUserPreferencesOwner : public KrdLibraryPaths {
public:
    // The user who logged in to a network library; empty when none did.
    virtual const wstring& GetNetworkUserName() const = 0;
    // The loaded book of the identifier's value (not owned by the caller); null for none.
    virtual KrdReadingBook* GetReadingBook(const KrdDOID* in_pID) const = 0;
};
