// KrdPublisherPreferences: the settings that come with a library from the publisher of its
// books, kept in the NAME/VALUE table "PublisherPrefs" of the library's data folder (library
// kind 20; the secondary data folder when the data folder has none). They are the three
// templates of the update report: the report, its title and one item.
//
// Load opens the table once, reads the three templates and keeps the store open for the
// object's lifetime. A library without the table loads nothing: Load answers false and the
// templates stay empty (the library keeps the object all the same).
#pragma once

#include <memory>

#include "foundation/WideString.h"
#include "preferences/KrdPreferences.h"

class KrdLibraryPaths;

// The keys of the three templates.
inline const wstring UpdateReportKey = u"UpdateReport";
inline const wstring UpdateReportTitleKey = u"UpdateReportTitle";
inline const wstring UpdateReportItemKey = u"UpdateReportItem";

class KrdPublisherPreferences {
public:
    KrdPublisherPreferences();
    // Copies the source and the templates; a store of the other object is copied as a store
    // of its own on the same table (its own cursor).
    KrdPublisherPreferences(const KrdPublisherPreferences& in_Other);
    KrdPublisherPreferences& operator=(const KrdPublisherPreferences&) = delete;
    virtual ~KrdPublisherPreferences();

    // Locates the table through the library, opens it and reads the templates (an absent key
    // leaves its template empty). False for no library, no table, or a store that does not
    // open. A table file that exists but cannot be opened throws KruException code 9. Called
    // once, on a new object.
    bool Load(KrdLibraryPaths* in_pSource);

    const wstring& GetUpdateReport() const { return m_sUpdateReport; }
    const wstring& GetUpdateReportTitle() const { return m_sUpdateReportTitle; }
    const wstring& GetUpdateReportItem() const { return m_sUpdateReportItem; }
    KrdPreferences* GetPreferences() { return m_pPreferences.get(); }

private:
    std::unique_ptr<KrdPreferences> m_pPreferences;
    KrdLibraryPaths* m_pSource = nullptr;  // not owned
    wstring m_sUpdateReport;
    wstring m_sUpdateReportTitle;
    wstring m_sUpdateReportItem;
};
