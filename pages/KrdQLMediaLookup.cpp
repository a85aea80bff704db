// The media record lookup of KrdQLMediaDO: view-data and media-table records in the user's
// library and on the book's distribution disk, and the disk requests to the host.
#include <vector>

#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

KrdTable* KrdQLMediaDO::LocateViewData(std::uint32_t in_lID, int*, int*) {
    m_lLookedUpID = in_lID;
    return nullptr;
}

KrdTable* KrdQLMediaDO::FindRecordInKind(int, std::uint32_t, int*) {
    return nullptr;
}

KrdTable* KrdQLMediaDO::FindViewDataRecord(std::uint32_t, int*) {
    return nullptr;
}

KrdTable* KrdQLMediaDO::FindMediaTableRecord(std::uint32_t, int*) {
    return nullptr;
}

KrdTable* KrdQLMediaDO::LoadMediaRecord(std::uint32_t, bool, int*, int*) {
    return nullptr;
}

KrdTable* KrdQLMediaDO::OpenBookTable(int, int) {
    return nullptr;
}

KrdTable* KrdQLMediaDO::OpenViewDataTable(const wstring&, int) {
    return nullptr;
}

KrdTable* KrdQLMediaDO::OpenDiskMediaTable(std::uint32_t) {
    return nullptr;
}

bool KrdQLMediaDO::RequestDisk(int, int) {
    return false;
}

bool KrdQLMediaDO::NotifyHost(int) {
    return false;
}

bool KrdQLMediaDO::LoadViewData(KrdTable&, int, const wstring&, wstring&) {
    return false;
}

bool KrdQLMediaDO::ReadIndexText(wstring&) {
    return false;
}

bool KrdQLMediaDO::OpenIndexText() {
    return true;
}

bool KrdQLMediaDO::CloseIndexText() {
    return true;
}

std::uint16_t KrdQLMediaDO::GetMediaFormat() const {
    return m_wFormat;
}

bool KrdQLMediaDO::CanShowFullScreen() {
    return false;
}
