#include "storage/KrdSettings.h"

#include "platform/xbase/Context.h"

KrdSettings::~KrdSettings() = default;

KrdSettingsCodeBase::KrdSettingsCodeBase() : m_pContext(std::make_shared<plat::xbase::Context>()) {
    plat::xbase::Settings& settings = m_pContext->GetSettings();
    settings.m_wMemoBlockSize = 33;
    settings.m_CodePageMark = 3;
    settings.m_bSafetyOnCreate = false;
    settings.m_Access = plat::xbase::AccessMode::kShared;
    settings.m_bReadOnly = false;
    settings.m_bAutoOpenIndex = true;
    settings.m_Collation = plat::xbase::Collation::kMachine;
}

KrdSettingsCodeBase::~KrdSettingsCodeBase() = default;
