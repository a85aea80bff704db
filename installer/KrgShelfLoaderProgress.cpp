/*
 * Holds the process-wide singleton, instance count and cancel flag, and gives the default reports,
 * of which SetPosition alone stores anything, while SetPos and SetProgress answer true even after
 * a cancel unless a derived class reads the flag.
 */
#include "installer/KrgShelfLoaderProgress.h"

namespace {

KrgShelfLoaderProgress* s_pInstance = nullptr;
std::int16_t s_sInstances = 0;
bool s_bCancelled = false;

}  // namespace

KrgShelfLoaderProgress::KrgShelfLoaderProgress() {
    if (s_sInstances == 0) {
        s_pInstance = this;
    }
    ++s_sInstances;
    s_bCancelled = false;
}

KrgShelfLoaderProgress::~KrgShelfLoaderProgress() {
    // Compared by address, so a second instance that goes first leaves the singleton registered;
    // when the singleton goes first, no surviving instance takes its place.
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
    --s_sInstances;
    s_bCancelled = false;
}

KrgShelfLoaderProgress* KrgShelfLoaderProgress::GetInstance() {
    return s_pInstance;
}

bool KrgShelfLoaderProgress::IsCancelled() {
    return s_bCancelled;
}

void KrgShelfLoaderProgress::SetCancelled() {
    s_bCancelled = true;
}

bool KrgShelfLoaderProgress::SetPos(std::int32_t) {
    return true;
}

bool KrgShelfLoaderProgress::SetProgress(std::int32_t, std::int32_t, std::int32_t) {
    return true;
}

void KrgShelfLoaderProgress::SetPosition(std::int32_t in_lValue) {
    // Only the value is kept here, for GetPosition; drawing it is left to an override.
    m_lPosition = in_lValue;
}

void KrgShelfLoaderProgress::ShowBook(const KrdSwapDO&) {}

void KrgShelfLoaderProgress::ShowError(std::uint8_t, const wstring&, const plat::Status&) {}

void KrgShelfLoaderProgress::SetStatusText(const std::string&) {}

void KrgShelfLoaderProgress::SetStatusTextId(int) {}

void KrgShelfLoaderProgress::SetTitleId(int) {}

void KrgShelfLoaderProgress::SetTitle(const std::string&) {}
