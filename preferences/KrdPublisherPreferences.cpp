/*
 * Reads three report templates from a store found through the library into strings, which the
 * getters return without going back to the store.
 */
#include "preferences/KrdPublisherPreferences.h"

#include "datamodel/KrdLibraryKind.h"
#include "preferences/KrdLibraryStore.h"

KrdPublisherPreferences::KrdPublisherPreferences() = default;

KrdPublisherPreferences::KrdPublisherPreferences(const KrdPublisherPreferences& in_Other)
    : m_pSource(in_Other.m_pSource),
      m_sUpdateReport(in_Other.m_sUpdateReport),
      m_sUpdateReportTitle(in_Other.m_sUpdateReportTitle),
      m_sUpdateReportItem(in_Other.m_sUpdateReportItem) {
    // A unique_ptr cannot be copied, so the store is duplicated by hand; with none to copy, the
    // pointer stays null.
    if (in_Other.m_pPreferences) {
        m_pPreferences = std::make_unique<KrdPreferences>(*in_Other.m_pPreferences);
    }
}

KrdPublisherPreferences::~KrdPublisherPreferences() = default;

bool KrdPublisherPreferences::Load(KrdLibraryPaths* in_pSource) {
    if (in_pSource == nullptr) {
        return false;
    }
    // Assigned before the open, so it stays set even when Load returns false there.
    m_pSource = in_pSource;
    if (!OpenLibraryStore(*in_pSource, KrdLibraryKind::kPublisherPrefsTable,
                          KrdPathLocation::kDataOrSecondary, m_pPreferences)) {
        return false;
    }
    // The results are ignored, so a missing key does not make Load fail.
    m_pPreferences->GetString(UpdateReportKey, m_sUpdateReport);
    m_pPreferences->GetString(UpdateReportTitleKey, m_sUpdateReportTitle);
    m_pPreferences->GetString(UpdateReportItemKey, m_sUpdateReportItem);
    return true;
}
