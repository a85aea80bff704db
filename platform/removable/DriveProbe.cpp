/*
 * Answers what the host knows of one drive letter by following a chain: letter to host folder,
 * folder to mount table entry, entry to block device in sysfs and to volume label. ProbeDrive
 * walks that chain and stops with a failure while the folder or the mount is unknown; a device
 * that sysfs doesn't know is no failure and leaves the defaults. FreeBytes then measures the
 * folder which a successful probe found. The paths read come from one set of sources shared by the
 * whole process, so tests must replace them before probing.
 */
#include "platform/removable/DriveProbe.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/HostFailure.h"
#include "platform/fs/DriveMap.h"

namespace plat::removable {
namespace {

// Built on first use, so even a call made during static initialisation finds the default host
// paths. Nothing here locks it.
Sources& SourcesState() {
    static Sources s_Sources;
    return s_Sources;
}
bool& ReplacedState() {
    static bool s_bReplaced = false;
    return s_bReplaced;
}

// The first line of a sysfs file, without surrounding blanks; empty when it cannot be read.
std::string ReadSysText(const std::filesystem::path& in_Path) {
    std::ifstream in(in_Path);
    std::string line;
    std::getline(in, line);
    // getline has dropped the newline, yet sysfs pads maker names: "SanDisk " keeps positions 0 to
    // 6, which gives "SanDisk". An unreadable file leaves the line empty and ends here too.
    const std::size_t lFirst = line.find_first_not_of(" \t\r\n");
    if (lFirst == std::string::npos) {
        return {};
    }
    return line.substr(lFirst, line.find_last_not_of(" \t\r\n") - lFirst + 1);
}

// The sysfs folder of a block device ("major:minor"), links resolved; empty when there is none.
std::filesystem::path BlockFolder(const std::string& in_Device) {
    std::error_code error;
    const std::filesystem::path link =
        std::filesystem::path(CurrentSources().m_SysRoot) / "dev" / "block" / in_Device;
    std::filesystem::path real = std::filesystem::canonical(link, error);
    return error ? std::filesystem::path() : real;
}

// A value of the device's own folder or, for a partition, of its disk's.
std::string DeviceOrDiskText(const std::filesystem::path& in_Block, const std::string& in_Name) {
    // A partition's folder lies inside its disk's folder in sysfs and lacks these files, so
    // sdb/sdb1 falls back to sdb. This needs the resolved path from BlockFolder; the parent of the
    // unresolved link would be dev/block.
    std::string value = ReadSysText(in_Block / in_Name);
    if (value.empty()) {
        value = ReadSysText(in_Block.parent_path() / in_Name);
    }
    return value;
}

}  // namespace

const Sources& CurrentSources() {
    return SourcesState();
}

bool SourcesReplaced() {
    return ReplacedState();
}

void UseSourcesForTesting(const Sources& in_Sources) {
    SourcesState() = in_Sources;
    ReplacedState() = true;
}

Result<DriveFacts> ProbeDrive(char in_cLetter) {
    Result<std::string> root = fs::DriveRoot(in_cLetter);
    if (!root) {
        return root.GetStatus();
    }
    DriveFacts facts;
    facts.m_cLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(in_cLetter)));
    std::error_code error;
    // Links are resolved first because the mount table names real folders.
    facts.m_HostRoot = std::filesystem::canonical(*root, error).string();
    if (error || !std::filesystem::is_directory(facts.m_HostRoot, error)) {
        return Status::Failure(ErrorCode::PathNotFound, std::string("the root ") + *root +
                                                            " of drive " + facts.m_cLetter +
                                                            ": is not a folder");
    }
    const Sources& sources = CurrentSources();
    std::ifstream in(sources.m_MountTable);
    if (!in) {
        return HostFailure(errno, "cannot read the mount table", sources.m_MountTable);
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<fs::MountEntry> table = fs::ParseMountInfo(text.str());
    const fs::MountEntry* pMount = fs::FindMount(table, facts.m_HostRoot);
    if (pMount == nullptr) {
        return Status::Failure(ErrorCode::NotFound, "no mount holds the root " + facts.m_HostRoot +
                                                        " of drive " + facts.m_cLetter + ":");
    }
    facts.m_Mount = *pMount;
    facts.m_Type = fs::ClassifyMount(*pMount, sources.m_SysRoot);
    facts.m_bMediumPresent = true;
    const std::filesystem::path block = BlockFolder(pMount->m_Device);
    if (!block.empty()) {
        facts.m_bRemovableMedium = DeviceOrDiskText(block, "removable") == "1";
        const std::string size = ReadSysText(block / "size");
        // An unreadable size counts as a medium present; just a plain "0" means an empty drive.
        // The size is the device's own, without falling back to the disk.
        facts.m_bMediumPresent = size.empty() || size != "0";
        facts.m_Vendor = DeviceOrDiskText(block, "device/vendor");
    }
    struct stat info {};
    // A failing stat leaves the answer to the mount options alone.
    facts.m_bReadOnly = pMount->IsReadOnlyMount() || (stat(facts.m_HostRoot.c_str(), &info) == 0 &&
                                                      (info.st_mode & S_IWUSR) == 0);
    facts.m_Label = fs::FindVolumeLabel(pMount->m_Source, sources.m_LabelFolder);
    return facts;
}

Result<std::uint64_t> FreeBytes(const DriveFacts& in_Drive) {
    struct statvfs space {};
    if (statvfs(in_Drive.m_HostRoot.c_str(), &space) != 0) {
        return HostFailure(errno, "cannot measure the free space of", in_Drive.m_HostRoot);
    }
    // Widened before multiplying, so large volumes can't overflow. f_bavail leaves out blocks
    // reserved for the superuser.
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

}  // namespace plat::removable
