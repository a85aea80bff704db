/*
 * Finds and operates a drive through a library in the program's folder. The found letter, the
 * search flag and the loaded library are shared by all objects, while each object has its own
 * m_pDrive, set by Attach. The medium, lock, eject and text queries go to that drive and give
 * fixed answers while it is null. A FindDrive answered from the shared letter opens nothing, so a
 * new object must be attached before those queries can tell anything.
 */
#include "foundation/drives/KruIomega.h"

#include <optional>

#include "foundation/config/KruLocations.h"
#include "platform/fs/DriveMap.h"
#include "platform/removable/DriveLibrary.h"

namespace {

constexpr int kFamily512 = 512;

struct IomegaState {
    char m_cFound = 0;
    bool m_bSearched = false;
    std::optional<bool> m_bLibraryPresent;                            // looked for once
    std::shared_ptr<const plat::removable::DriveLibrary> m_pLibrary;  // loaded on first use
};

IomegaState& TheIomegaState() {
    static IomegaState s_State;
    return s_State;
}

std::string AppFolder() {
    std::string folder;
    return GetAppFolderA(folder) ? folder : std::string();
}

// The loaded library; null when it is missing or cannot be loaded.
std::shared_ptr<const plat::removable::DriveLibrary> Library() {
    IomegaState& state = TheIomegaState();
    // A library found absent is not tried again, as IsLibraryPresent remembers its answer. A
    // failed load is not remembered, so the next call tries once more.
    if (!state.m_pLibrary && KruIomega::IsLibraryPresent()) {
        plat::Result<std::shared_ptr<const plat::removable::DriveLibrary>> library =
            plat::removable::DriveLibrary::LoadFrom(AppFolder());
        if (library) {
            state.m_pLibrary = *library;
        }
    }
    return state.m_pLibrary;
}

// The library's lock and eject answers in the kind's status values.
int MapLibraryStatus(int in_lStatus) {
    if (in_lStatus == 0) {
        return kDiskOk;
    }
    // Status 2 is kept apart from the other failures because Lock accepts it; a status of 1 or 5,
    // say, becomes kDiskFailed.
    return in_lStatus == 2 ? kDiskNotSupported : kDiskFailed;
}

}  // namespace

KruIomega::KruIomega() = default;
KruIomega::~KruIomega() = default;

bool KruIomega::IsLibraryPresent() {
    IomegaState& state = TheIomegaState();
    if (!state.m_bLibraryPresent) {
        // An empty text means the program's folder could not be determined, which is recorded as
        // "not present" for the rest of the process.
        const std::string folder = AppFolder();
        state.m_bLibraryPresent =
            !folder.empty() && plat::removable::DriveLibrary::IsInFolder(folder);
    }
    return *state.m_bLibraryPresent;
}

int KruIomega::FindDrive(char& io_cLetter) {
    if (!IsLibraryPresent()) {
        io_cLetter = 0;
        return kFindNoLibrary;
    }
    IomegaState& state = TheIomegaState();
    // A letter stored by SetDriveLetter prevents the scan just as a found one does, and
    // ResetSearch brings a new scan only while no letter is stored.
    if (!state.m_bSearched && state.m_cFound == 0) {
        bool bSawCdDrive = false;
        // Each drive examined is attached to this object in turn. After a hit m_pDrive is the
        // found drive; after a scan without one it is whatever the last attempt left.
        for (char cDrive : plat::fs::MappedDrives()) {
            // A: and B: are floppy drives, never examined.
            if (cDrive >= 'C' && IsCandidateDrive(cDrive, bSawCdDrive)) {
                state.m_cFound = cDrive;
                break;
            }
        }
        state.m_bSearched = true;
    }
    io_cLetter = state.m_cFound;
    return state.m_cFound != 0 ? kFindFound : kFindNone;
}

bool KruIomega::HasMedium() {
    return m_pDrive && m_pDrive->HasDisk();
}

bool KruIomega::Attach(char in_cLetter) {
    std::shared_ptr<const plat::removable::DriveLibrary> pLibrary = Library();
    // Replaces the drive attached before, with null when there is no library. The result is true
    // either way, so callers have to look at m_pDrive.
    m_pDrive = pLibrary ? pLibrary->OpenDrive(in_cLetter) : nullptr;
    return true;
}

void KruIomega::SetDriveLetter(char in_cLetter) {
    TheIomegaState().m_cFound = in_cLetter;
}

bool KruIomega::IsDriveLetter(char in_cLetter) {
    return in_cLetter == TheIomegaState().m_cFound;
}

// Testing a letter attaches it, so the object's earlier drive is lost even when the answer is
// false. The CD flag is left untouched.
bool KruIomega::IsCandidateDrive(char in_cLetter, bool&) {
    Attach(in_cLetter);
    return m_pDrive && m_pDrive->GetFamily() != 0;
}

void KruIomega::ResetSearch() {
    TheIomegaState().m_bSearched = false;
}

int KruIomega::GetMediumState() {
    if (!m_pDrive) {
        return 0;
    }
    // Folds the library's states into the four values of the interface: 5 gives 1, 3 stays 3, and
    // an unlisted number such as 9 gives 0.
    switch (m_pDrive->GetDiskState()) {
        case 0:
        case 4:
        case 5:
        case 6:
            return 1;
        case 1:
            return 2;
        case 2:
        case 3:
            return 3;
        default:
            return 0;
    }
}

bool KruIomega::Lock() {
    const int lStatus = MakeNonRemovable(true);
    // A medium that does not support locking is accepted as locked; without a drive the status is
    // kDiskFailed and the answer false.
    return lStatus == kDiskOk || lStatus == kDiskNotSupported;
}

int KruIomega::GetLockState() {
    // 0 means the disk can be taken out, 1 that it is held, and 2 that there is no drive or no
    // disk to ask about.
    if (m_pDrive && m_pDrive->HasDisk()) {
        return m_pDrive->IsRemovable() ? 0 : 1;
    }
    return 2;
}

std::uint64_t KruIomega::GetFreeBytes() {
    if (!m_pDrive) {
        return 0;
    }
    std::uint32_t lLow = 0;
    std::uint32_t lHigh = 0;
    m_pDrive->GetDiskFreeSpace(lLow, lHigh);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // A high half of 1 and a low half of 5 give 4294967301.
    return std::uint64_t{lHigh} << 32 | lLow;
}

// Nothing is stored, because GetLockState asks the drive itself.
void KruIomega::SetLockState(int) {}

int KruIomega::Eject() {
    return m_pDrive && m_pDrive->Eject() == 0 ? kDiskOk : kDiskFailed;
}

std::uintptr_t KruIomega::GetIcon(int in_lSize) {
    return m_pDrive ? m_pDrive->GetIcon(in_lSize) : 0;
}

int KruIomega::MakeNonRemovable(bool in_bFlag) {
    return m_pDrive ? MapLibraryStatus(m_pDrive->MakeNonRemovable(in_bFlag)) : kDiskFailed;
}

int KruIomega::MakeRemovable(bool in_bFlag) {
    return m_pDrive ? MapLibraryStatus(m_pDrive->MakeRemovable(in_bFlag)) : kDiskFailed;
}

bool KruIomega::IsIomegaDrive() const {
    return m_pDrive && m_pDrive->IsIomegaDrive();
}
int KruIomega::GetFamily() const {
    return m_pDrive ? m_pDrive->GetFamily() : 0;
}
std::string KruIomega::GetFamilyText() const {
    return m_pDrive ? m_pDrive->GetFamilyText() : std::string();
}
int KruIomega::GetSubFamily() const {
    return m_pDrive ? m_pDrive->GetSubFamily() : 0;
}
std::string KruIomega::GetSubFamilyText() const {
    return m_pDrive ? m_pDrive->GetSubFamilyText() : std::string();
}
std::string KruIomega::GetRootPath() const {
    return m_pDrive ? m_pDrive->GetRootPath() : std::string();
}
std::string KruIomega::GetLabelText() const {
    return m_pDrive ? m_pDrive->GetLabelText() : std::string();
}
bool KruIomega::IsFamily512() const {
    return GetFamily() == kFamily512;
}

void KruIomega::ResetForTest() {
    // Drops the shared library reference and the remembered lookup too, so a library installed by
    // the next test is noticed.
    TheIomegaState() = IomegaState();
}
