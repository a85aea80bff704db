// The entry points of libioReady.so (IoReadyApi.h).
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fs/File.h"
#include "platform/removable/DriveProbe.h"
#include "platform/removable/IoReadyApi.h"

// Holds the upper-case letter and no facts, so an object can be made for a drive that isn't mapped
// yet.
struct IoDrive {
    char m_cLetter;
};

namespace {

const char* const kIomegaVendor = "IOMEGA";

// The lengths must match first, since std::equal would otherwise read past the constant. Just the
// sysfs name is raised to upper case, so the constant must stay upper case: "Iomega" matches,
// "IOMEGA ZIP" doesn't.
bool IsIomegaVendor(const std::string& in_Vendor) {
    return in_Vendor.size() == std::strlen(kIomegaVendor) &&
           std::equal(in_Vendor.begin(), in_Vendor.end(), kIomegaVendor, [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// Turns a null object into a failed result, so callers handle it in the same branch as a failed
// probe.
plat::Result<plat::removable::DriveFacts> Probe(const IoDrive* in_pDrive) {
    if (in_pDrive == nullptr) {
        return plat::Status::Failure(plat::ErrorCode::NotFound, "no drive object");
    }
    return plat::removable::ProbeDrive(in_pDrive->m_cLetter);
}

// With a null buffer or a size of 0 or less nothing is written and the call just measures. "E:\"
// into 3 bytes stores "E:" and the NUL but answers 3; an answer not below the size means the text
// was cut.
int PutText(const std::string& in_Text, char* io_pText, int in_lSize) {
    if (io_pText != nullptr && in_lSize > 0) {
        const std::size_t lCopy = std::min(in_Text.size(), static_cast<std::size_t>(in_lSize - 1));
        std::memcpy(io_pText, in_Text.data(), lCopy);
        io_pText[lCopy] = '\0';
    }
    return static_cast<int>(in_Text.size());
}

// A failed probe also gives 0, so callers can't tell it from a drive of another maker.
int Family(const IoDrive* in_pDrive) {
    plat::Result<plat::removable::DriveFacts> facts = Probe(in_pDrive);
    return facts && IsIomegaVendor(facts->m_Vendor) ? kIoFamilyIomega : 0;
}

}  // namespace

IoDrive* ioDriveOpen(char in_cLetter) {
    const char cUpper = static_cast<char>(std::toupper(static_cast<unsigned char>(in_cLetter)));
    if (cUpper < 'A' || cUpper > 'Z') {
        return nullptr;
    }
    // The caller owns the object and must hand it back to ioDriveClose, which frees it inside this
    // library.
    return new IoDrive{cUpper};
}

void ioDriveClose(IoDrive* in_pDrive) {
    delete in_pDrive;
}

int ioDriveIsIomega(const IoDrive* in_pDrive) {
    return Family(in_pDrive) != 0 ? 1 : 0;
}

int ioDriveFamily(const IoDrive* in_pDrive) {
    return Family(in_pDrive);
}

int ioDriveFamilyText(const IoDrive* in_pDrive, char* io_pText, int in_lSize) {
    // The text follows from the family code, so its spelling doesn't depend on how sysfs writes
    // the maker.
    return PutText(Family(in_pDrive) != 0 ? "Iomega" : "", io_pText, in_lSize);
}

int ioDriveSubFamily(const IoDrive*) {
    return 0;
}

int ioDriveSubFamilyText(const IoDrive*, char* io_pText, int in_lSize) {
    // Still goes through PutText, so the caller's buffer ends up as an empty string instead of
    // keeping old content.
    return PutText("", io_pText, in_lSize);
}

int ioDriveRootPath(const IoDrive* in_pDrive, char* io_pText, int in_lSize) {
    // Needs no probe: the path is built from the letter even when the drive isn't mapped.
    return PutText(in_pDrive != nullptr ? std::string(1, in_pDrive->m_cLetter) + ":\\" : "",
                   io_pText, in_lSize);
}

int ioDriveLabelText(const IoDrive* in_pDrive, char* io_pText, int in_lSize) {
    plat::Result<plat::removable::DriveFacts> facts = Probe(in_pDrive);
    return PutText(facts ? facts->m_Label : "", io_pText, in_lSize);
}

uintptr_t ioDriveIcon(const IoDrive*, int) {
    return 0;
}

int ioDriveHasDisk(const IoDrive* in_pDrive) {
    plat::Result<plat::removable::DriveFacts> facts = Probe(in_pDrive);
    return facts && facts->m_bMediumPresent ? 1 : 0;
}

int ioDriveIsRemovable(const IoDrive*) {
    return 1;
}

int ioDriveEject(IoDrive* in_pDrive) {
    plat::Result<plat::removable::DriveFacts> facts = Probe(in_pDrive);
    // rfind from position 0 tests the prefix alone. Network shares and virtual file systems, whose
    // source is no device path, are turned away before anything is opened.
    if (!facts || facts->m_Mount.m_Source.rfind("/dev/", 0) != 0) {
        return kIoErrorFailed;
    }
    // The kernel's eject request, which CD drives and SCSI disks (USB sticks, Zip drives)
    // alike carry out.
    plat::Result<plat::fs::File> device = plat::fs::File::OpenHost(
        facts->m_Mount.m_Source, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    // The open is tested first, as a failed one has no handle to pass on. Both failures give the
    // same code.
    if (!device || ioctl(device->NativeHandle(), CDROMEJECT, 0) != 0) {
        return kIoErrorFailed;
    }
    return 0;
}

int ioDriveMakeNonRemovable(IoDrive*, int) {
    return kIoErrorNotSupported;
}

int ioDriveMakeRemovable(IoDrive*, int) {
    return kIoErrorNotSupported;
}

int ioDiskState(const IoDrive* in_pDrive) {
    // The codes run opposite to ioDriveHasDisk: ready is 0 and no disk is 1.
    return ioDriveHasDisk(in_pDrive) != 0 ? kIoDiskReady : kIoDiskNone;
}

int ioDiskFreeSpace(const IoDrive* in_pDrive, uint32_t* io_pLow, uint32_t* io_pHigh) {
    std::uint64_t lFree = 0;
    plat::Result<plat::removable::DriveFacts> facts = Probe(in_pDrive);
    // Without a medium the root folder may still exist, and measuring it would report the space of
    // whatever volume holds it.
    if (facts && facts->m_bMediumPresent) {
        plat::Result<std::uint64_t> lBytes = plat::removable::FreeBytes(*facts);
        lFree = lBytes ? *lBytes : 0;
    }
    // Either half may be left out with null. For 5 GiB (5368709120 bytes) the high half is 1 and
    // the low half 1073741824.
    if (io_pLow != nullptr) {
        *io_pLow = static_cast<uint32_t>(lFree);
    }
    if (io_pHigh != nullptr) {
        *io_pHigh = static_cast<uint32_t>(lFree >> 32);
    }
    return 0;
}

void ioUseSourcesForTesting(const char* in_pMountTable, const char* in_pSysRoot,
                            const char* in_pLabelFolder) {
    // Starts from a copy of the current sources, so a null argument keeps its path. The strings
    // are copied, so the caller may free its own afterwards.
    plat::removable::Sources sources = plat::removable::CurrentSources();
    if (in_pMountTable != nullptr) {
        sources.m_MountTable = in_pMountTable;
    }
    if (in_pSysRoot != nullptr) {
        sources.m_SysRoot = in_pSysRoot;
    }
    if (in_pLabelFolder != nullptr) {
        sources.m_LabelFolder = in_pLabelFolder;
    }
    plat::removable::UseSourcesForTesting(sources);
}
