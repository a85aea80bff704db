// KrdLibrary: the user's library, the root of its folders, tables and books.
//
// So far it holds what the data layer reads of it: the user's preferences, held for the
// library's whole life.
#pragma once

#include "preferences/KrdUserPreferences.h"

class KrdLibrary {
public:
    KrdLibrary();
    virtual ~KrdLibrary();
    KrdLibrary(const KrdLibrary&) = delete;
    KrdLibrary& operator=(const KrdLibrary&) = delete;

    KrdUserPreferences& GetUserPreferences() { return m_UserPreferences; }
    const KrdUserPreferences& GetUserPreferences() const { return m_UserPreferences; }

private:
    KrdUserPreferences m_UserPreferences;
};
