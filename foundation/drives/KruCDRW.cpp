/*
 * Answers for a CD drive from one process-wide record and from fresh probes. FindDrive scans the
 * mapped letters and stores the first candidate; the medium and free-space queries then probe the
 * stored letter anew at each call. The lock flag is a stored number only, and locking, ejecting
 * and the icon have fixed answers that touch no device.
 */
#include "foundation/drives/KruCDRW.h"

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "platform/fs/DriveMap.h"
#include "platform/removable/DriveProbe.h"

namespace {

struct CdrwState {
    char m_cFound = 0;
    bool m_bSearched = false;
    int m_lLockFlag = 0;
};

CdrwState& TheCdrwState() {
    static CdrwState s_State;
    return s_State;
}

// The drive's root holds a medium that can be written.
bool IsWritableRoot(const plat::Result<plat::removable::DriveFacts>& in_Facts) {
    return in_Facts && in_Facts->m_bMediumPresent && !in_Facts->m_bReadOnly;
}

}  // namespace

// A stored letter answers at once, even after ResetSearch, which clears only the searched flag.
// With nothing but a pressed CD mapped, the first call returns kFindOnlyPressedCd (4) and the next
// kFindNone (2), because bSawCdDrive lives only as long as the scan.
int KruCDRW::FindDrive(char& io_cLetter) {
    CdrwState& state = TheCdrwState();
    if (state.m_cFound != 0) {
        io_cLetter = state.m_cFound;
        return kFindFound;
    }
    io_cLetter = 0;
    if (state.m_bSearched) {
        return kFindNone;
    }
    bool bSawCdDrive = false;
    for (char cDrive : plat::fs::MappedDrives()) {
        if (IsCandidateDrive(cDrive, bSawCdDrive)) {
            state.m_cFound = cDrive;
            io_cLetter = cDrive;
            break;
        }
    }
    state.m_bSearched = true;
    if (state.m_cFound != 0) {
        return kFindFound;
    }
    return bSawCdDrive ? kFindOnlyPressedCd : kFindNone;
}

bool KruCDRW::HasMedium() {
    const char cFound = TheCdrwState().m_cFound;
    return cFound != 0 && IsWritableRoot(plat::removable::ProbeDrive(cFound));
}

bool KruCDRW::Attach(char) {
    return true;
}

void KruCDRW::SetDriveLetter(char in_cLetter) {
    TheCdrwState().m_cFound = in_cLetter;
}

bool KruCDRW::IsDriveLetter(char in_cLetter) {
    return in_cLetter == TheCdrwState().m_cFound;
}

// The flag is set before the medium is judged, so a CD drive that is refused still counts as seen.
// It is not cleared here: the caller starts it at false and lets it gather over the whole scan.
bool KruCDRW::IsCandidateDrive(char in_cLetter, bool& io_bSawCdDrive) {
    plat::Result<plat::removable::DriveFacts> facts = plat::removable::ProbeDrive(in_cLetter);
    if (!facts || facts->m_Type != plat::fs::DriveType::CdRom) {
        return false;
    }
    io_bSawCdDrive = true;
    return IsWritableRoot(facts);
}

void KruCDRW::ResetSearch() {
    TheCdrwState().m_bSearched = false;
}

int KruCDRW::GetMediumState() {
    return 1;
}

bool KruCDRW::Lock() {
    return true;
}

int KruCDRW::GetLockState() {
    return TheCdrwState().m_lLockFlag;
}

std::uint64_t KruCDRW::GetFreeBytes() {
    const char cFound = TheCdrwState().m_cFound;
    if (cFound == 0) {
        return 0;
    }
    // The disk interface answers a count; 0 stands for "unknown" there, as for no drive.
    const plat::Result<std::uint64_t> free =
        GetFreeSpaceBytes(WidenText(std::string(1, cFound) + ":\\"));
    return free ? *free : 0;
}

void KruCDRW::SetLockState(int in_lValue) {
    TheCdrwState().m_lLockFlag = in_lValue;
}

int KruCDRW::Eject() {
    return kDiskOk;
}

std::uintptr_t KruCDRW::GetIcon(int) {
    return 0;
}

int KruCDRW::MakeNonRemovable(bool) {
    return kDiskOk;
}

int KruCDRW::MakeRemovable(bool) {
    return kDiskOk;
}

void KruCDRW::ResetForTest() {
    TheCdrwState() = CdrwState();
}
