/*
 * Loads a shared library with a C interface to drives, binds its entries and wraps its drive
 * handles in C++ objects. LoadFrom turns a folder into a host path and answers the library already
 * loaded from there, or loads and binds it; OpenDrive on that library then gives LibraryDrive
 * objects. Each of these shares ownership of its library, so the function pointers stay valid
 * until its destructor has closed the handle. The drive's methods call through Api() and turn C
 * ints into bool and sized buffers into strings.
 */
#include "platform/removable/DriveLibrary.h"

#include <map>
#include <string>

#include "platform/fs/PathMap.h"
#include "platform/module/Library.h"
#include "platform/removable/DriveProbe.h"
#include "platform/removable/IoReadyApi.h"

namespace plat::removable {

// Keeps the loaded library together with the pointers into it, so they live equally long. The
// pointers are null only while LoadFrom is binding; a set with a missing entry is never handed
// out, which is why the callers do not test them.
struct DriveLibrary::Entries {
    module::Library m_Library;
    IoDriveOpenFn m_pOpen = nullptr;
    IoDriveCloseFn m_pClose = nullptr;
    IoDriveQueryFn m_pIsIomega = nullptr;
    IoDriveQueryFn m_pFamily = nullptr;
    IoDriveTextFn m_pFamilyText = nullptr;
    IoDriveQueryFn m_pSubFamily = nullptr;
    IoDriveTextFn m_pSubFamilyText = nullptr;
    IoDriveTextFn m_pRootPath = nullptr;
    IoDriveTextFn m_pLabelText = nullptr;
    IoDriveIconFn m_pIcon = nullptr;
    IoDriveQueryFn m_pHasDisk = nullptr;
    IoDriveQueryFn m_pIsRemovable = nullptr;
    IoDriveActionFn m_pEject = nullptr;
    IoDriveLockFn m_pMakeNonRemovable = nullptr;
    IoDriveLockFn m_pMakeRemovable = nullptr;
    IoDriveQueryFn m_pDiskState = nullptr;
    IoDiskFreeSpaceFn m_pDiskFreeSpace = nullptr;
    IoUseSourcesFn m_pUseSources = nullptr;
};

namespace {

// The host path of the library's file in a folder (Windows form).
Result<std::string> LibraryFile(std::string_view in_Folder) {
    Result<std::string> hostName = module::HostLibraryName(DriveLibrary::kName);
    if (!hostName) {
        return hostName.GetStatus();
    }
    std::string path(in_Folder);
    // Adds a separator only where one is missing: "C:\Setup" gains a backslash and "C:\" stays as
    // it is. An empty folder gets none, as that would turn the bare file name into a path from the
    // root.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    return fs::ToHostPath(path + *hostName);
}

template <typename Function>
Status BindEntry(const module::Library& in_Library, const char* in_pName, Function& io_pEntry) {
    // Bind is given the function type, while the members are pointers to functions, so the pointer
    // is taken off first.
    Result<Function> pEntry = in_Library.Bind<std::remove_pointer_t<Function>>(in_pName);
    if (!pEntry) {
        // The library was loaded but lacks an entry it must have, so the failure counts as a
        // corrupt file and keeps the message that came from Bind. io_pEntry is left as it was.
        return Status::Failure(ErrorCode::Corrupt, pEntry.Message());
    }
    io_pEntry = *pEntry;
    return {};
}

// Asks twice: the call with a null buffer gives the length, the second fills the text. The length
// leaves out the terminator, so a text of 3 gets a buffer of 4 and is cut back to 3 afterwards.
// Zero or a negative answer gives an empty string.
std::string ReadText(IoDriveTextFn in_pEntry, const IoDrive* pDrive) {
    const int lLength = in_pEntry(pDrive, nullptr, 0);
    if (lLength <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(lLength) + 1, '\0');
    in_pEntry(pDrive, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(lLength));
    return text;
}

}  // namespace

// Defined here, where Entries is complete; outside this source it is only a declared name.
DriveLibrary::DriveLibrary() = default;
DriveLibrary::~DriveLibrary() = default;

bool DriveLibrary::IsInFolder(std::string_view in_Folder) {
    Result<std::string> file = LibraryFile(in_Folder);
    std::error_code error;
    // Only asks whether a regular file is there and does not load it. A folder that cannot be
    // mapped and a file system error both read as false.
    return file && std::filesystem::is_regular_file(*file, error);
}

Result<std::shared_ptr<const DriveLibrary>> DriveLibrary::LoadFrom(std::string_view in_Folder) {
    Result<std::string> file = LibraryFile(in_Folder);
    if (!file) {
        return file.GetStatus();
    }
    // A library once loaded stays loaded for the rest of the process: the state of its own
    // copy of the file layer (the drive map it has read) lives as long as the process does.
    static auto* s_pLoaded = new std::map<std::string, std::shared_ptr<const DriveLibrary>>();
    // The key is the host path, so two spellings of a folder that map to one path share a library.
    // Failures are not stored, and a later call tries again.
    if (auto found = s_pLoaded->find(*file); found != s_pLoaded->end()) {
        return found->second;
    }
    Result<module::Library> library = module::Library::LoadFile(*file, kName);
    if (!library) {
        return library.GetStatus();
    }
    // Fills the first member and leaves each entry at its null default. The library is moved in
    // before binding, so the pointers come from the object that will own them.
    auto pEntries = std::make_unique<Entries>(Entries{std::move(*library)});
    const module::Library& loaded = pEntries->m_Library;
    // The list is built in full before the loop starts, so every entry is tried and the first
    // failure in this order is the one returned. pEntries is then dropped and nothing has reached
    // the map.
    for (Status bound : {
             BindEntry(loaded, "ioDriveOpen", pEntries->m_pOpen),
             BindEntry(loaded, "ioDriveClose", pEntries->m_pClose),
             BindEntry(loaded, "ioDriveIsIomega", pEntries->m_pIsIomega),
             BindEntry(loaded, "ioDriveFamily", pEntries->m_pFamily),
             BindEntry(loaded, "ioDriveFamilyText", pEntries->m_pFamilyText),
             BindEntry(loaded, "ioDriveSubFamily", pEntries->m_pSubFamily),
             BindEntry(loaded, "ioDriveSubFamilyText", pEntries->m_pSubFamilyText),
             BindEntry(loaded, "ioDriveRootPath", pEntries->m_pRootPath),
             BindEntry(loaded, "ioDriveLabelText", pEntries->m_pLabelText),
             BindEntry(loaded, "ioDriveIcon", pEntries->m_pIcon),
             BindEntry(loaded, "ioDriveHasDisk", pEntries->m_pHasDisk),
             BindEntry(loaded, "ioDriveIsRemovable", pEntries->m_pIsRemovable),
             BindEntry(loaded, "ioDriveEject", pEntries->m_pEject),
             BindEntry(loaded, "ioDriveMakeNonRemovable", pEntries->m_pMakeNonRemovable),
             BindEntry(loaded, "ioDriveMakeRemovable", pEntries->m_pMakeRemovable),
             BindEntry(loaded, "ioDiskState", pEntries->m_pDiskState),
             BindEntry(loaded, "ioDiskFreeSpace", pEntries->m_pDiskFreeSpace),
             BindEntry(loaded, "ioUseSourcesForTesting", pEntries->m_pUseSources),
         }) {
        if (!bound) {
            return bound;
        }
    }
    std::shared_ptr<DriveLibrary> pLibrary(new DriveLibrary());
    pLibrary->m_pEntries = std::move(pEntries);
    // A weak reference to itself, from which the const OpenDrive makes the share each drive holds.
    // An owning pointer here would be a cycle.
    pLibrary->m_Self = pLibrary;
    s_pLoaded->emplace(*file, pLibrary);
    return std::shared_ptr<const DriveLibrary>(std::move(pLibrary));
}

std::unique_ptr<LibraryDrive> DriveLibrary::OpenDrive(char in_cLetter) const {
    // The loaded library has its own copy of the file layer and does not see sources replaced in
    // this process. They have to be handed over before the drive is opened.
    if (SourcesReplaced()) {
        const Sources& sources = CurrentSources();
        m_pEntries->m_pUseSources(sources.m_MountTable.c_str(), sources.m_SysRoot.c_str(),
                                  sources.m_LabelFolder.c_str());
    }
    IoDrive* pDrive = m_pEntries->m_pOpen(in_cLetter);
    // No LibraryDrive is made for a null handle, so its methods and its destructor can use the
    // handle without a test.
    if (pDrive == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<LibraryDrive>(new LibraryDrive(m_Self.lock(), pDrive));
}

LibraryDrive::LibraryDrive(std::shared_ptr<const DriveLibrary> in_pLibrary, ::IoDrive* in_pDrive)
    : m_pLibrary(std::move(in_pLibrary)), m_pDrive(in_pDrive) {}

LibraryDrive::~LibraryDrive() {
    // The body runs before m_pLibrary is released, so the close entry can still be called even if
    // this drive holds the last share.
    m_pLibrary->m_pEntries->m_pClose(m_pDrive);
}

// The reference is good for as long as this drive lives, since the drive keeps the library.
const DriveLibrary::Entries& LibraryDrive::Api() const {
    return *m_pLibrary->m_pEntries;
}

bool LibraryDrive::IsIomegaDrive() const {
    return Api().m_pIsIomega(m_pDrive) != 0;
}
int LibraryDrive::GetFamily() const {
    return Api().m_pFamily(m_pDrive);
}
std::string LibraryDrive::GetFamilyText() const {
    return ReadText(Api().m_pFamilyText, m_pDrive);
}
int LibraryDrive::GetSubFamily() const {
    return Api().m_pSubFamily(m_pDrive);
}
std::string LibraryDrive::GetSubFamilyText() const {
    return ReadText(Api().m_pSubFamilyText, m_pDrive);
}
std::string LibraryDrive::GetRootPath() const {
    return ReadText(Api().m_pRootPath, m_pDrive);
}
std::string LibraryDrive::GetLabelText() const {
    return ReadText(Api().m_pLabelText, m_pDrive);
}
std::uintptr_t LibraryDrive::GetIcon(int in_lSize) const {
    return Api().m_pIcon(m_pDrive, in_lSize);
}
bool LibraryDrive::HasDisk() const {
    return Api().m_pHasDisk(m_pDrive) != 0;
}
bool LibraryDrive::IsRemovable() const {
    return Api().m_pIsRemovable(m_pDrive) != 0;
}
int LibraryDrive::Eject() {
    return Api().m_pEject(m_pDrive);
}
int LibraryDrive::MakeNonRemovable(bool in_bFlag) {
    // The flag crosses the C interface as 1 or 0, and the library's own int answer is passed back
    // unchanged.
    return Api().m_pMakeNonRemovable(m_pDrive, in_bFlag ? 1 : 0);
}
int LibraryDrive::MakeRemovable(bool in_bFlag) {
    return Api().m_pMakeRemovable(m_pDrive, in_bFlag ? 1 : 0);
}
int LibraryDrive::GetDiskState() const {
    return Api().m_pDiskState(m_pDrive);
}
void LibraryDrive::GetDiskFreeSpace(std::uint32_t& io_lLow, std::uint32_t& io_lHigh) const {
    Api().m_pDiskFreeSpace(m_pDrive, &io_lLow, &io_lHigh);
}

}  // namespace plat::removable
