/*
 * Copies two navigator settings at construction and writes them back at destruction, overwriting
 * whatever either was set to in between.
 */
#include "Navigator/Source/KrnSettingsKeeper.h"

#include "Navigator/Source/KrnImpDONav.h"

KrnSettingsKeeper::KrnSettingsKeeper(KrnImpDONav& io_Navigator)
    : m_pNavigator(&io_Navigator),
      m_bRootVisible(io_Navigator.IsRootVisible() ? 1 : 0),
      m_sMaxLevel(io_Navigator.GetMaxLevel()) {}

KrnSettingsKeeper::~KrnSettingsKeeper() {
    m_pNavigator->SetRootVisible(m_bRootVisible != 0);
    m_pNavigator->SetMaxLevel(m_sMaxLevel);
}

// Leaves the recorded values untouched, so calling it twice still restores the constructor's
// values.
void KrnSettingsKeeper::WalkFirstLevel() {
    m_pNavigator->SetMaxLevel(1);
    m_pNavigator->SetRootVisible(false);
}
