/*
 * Loads shared libraries by Windows-style names and finds entry points in them through the dynamic
 * loader. Load turns "foo.dll" into "libfoo.so", prefers a file beside the running program and
 * otherwise leaves the search to the loader, while LoadFile takes a host path as given. Both
 * return a Library that owns the dlopen handle, hands it on when moved and closes it when
 * destroyed. Pointers from FindEntry must therefore not be used after the owning Library is gone.
 */
#include "platform/module/Library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/HostFailure.h"

namespace plat::module {

namespace {

// Folds only ASCII letters, so the locale has no influence and "Foo.DLL" matches. A bare ".dll"
// matches too, which leaves HostLibraryName an empty base to refuse.
bool EndsWithDll(std::string_view in_Name) {
    if (in_Name.size() < 4) {
        return false;
    }
    std::string_view extension = in_Name.substr(in_Name.size() - 4);
    const char kDll[] = ".dll";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kDll[i]) {
            return false;
        }
    }
    return true;
}

// Reading dlerror also clears it, so this can be called only once for each failure.
std::string LastLoaderError() {
    const char* pError = dlerror();
    return pError != nullptr ? pError : "unknown error";
}

}  // namespace

Result<std::string> HostLibraryName(std::string_view in_Name) {
    // Both kinds of separator are refused, since dlopen treats a name with a "/" as a path and
    // skips its search.
    if (in_Name.find_first_of("/\\") != std::string_view::npos) {
        return Status::Failure(ErrorCode::InvalidName,
                               "library name \"" + std::string(in_Name) +
                                   "\" names a folder; only a file name is allowed");
    }
    // One extension is removed and the case of the rest is kept: "Foo.DLL" becomes "libFoo.so",
    // and "a.dll.dll" becomes "liba.dll.so".
    std::string_view base = EndsWithDll(in_Name) ? in_Name.substr(0, in_Name.size() - 4) : in_Name;
    if (base.empty()) {
        return Status::Failure(ErrorCode::InvalidName,
                               "empty library name \"" + std::string(in_Name) + "\"");
    }
    return "lib" + std::string(base) + ".so";
}

Result<std::filesystem::path> ExecutableFolder() {
    std::error_code error;
    // The link names the running program's file whatever the current folder is or however the
    // program was started.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return Status::Failure(CodeForErrno(error.value()),
                               "cannot find the folder of the running program: " + error.message(),
                               error.value());
    }
    return executable.parent_path();
}

Result<Library> Library::Load(std::string_view in_Name) {
    Result<std::string> hostName = HostLibraryName(in_Name);
    if (!hostName) {
        return hostName.GetStatus();
    }
    Result<std::filesystem::path> folder = ExecutableFolder();
    if (!folder) {
        return folder.GetStatus();
    }
    Library library;
    library.m_Name = in_Name;
    const std::filesystem::path besideProgram = *folder / *hostName;
    std::error_code error;
    const bool bBeside = std::filesystem::exists(besideProgram, error);
    // Our own file beside the program is loaded or fails, never replaced by another library of
    // the same name; a bare name makes the loader search its library path (never the current
    // folder).
    library.m_LoadedFrom = bBeside ? besideProgram.string() : *hostName;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and RTLD_LOCAL
    // keeps this library's symbols from serving libraries loaded afterwards.
    library.m_pHandle = dlopen(library.m_LoadedFrom.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.m_pHandle == nullptr) {
        // Kept in a variable because the text is needed twice, for choosing the code and for the
        // message.
        const std::string loaderError = LastLoaderError();
        // A file that is there but cannot be loaded is damaged (or lacks what it needs).
        const bool bMissing =
            !bBeside && loaderError.find(std::strerror(ENOENT)) != std::string::npos;
        // NotFound needs both that no file lay beside the program and that the loader's text
        // contains the system's "no such file" message. The text is searched because dlopen gives
        // no error code.
        return Status::Failure(bMissing ? ErrorCode::NotFound : ErrorCode::Corrupt,
                               "cannot load library \"" + library.m_Name + "\" (" +
                                   library.m_LoadedFrom + "): " + loaderError);
    }
    return library;
}

Result<Library> Library::LoadFile(const std::filesystem::path& in_HostFile,
                                  std::string_view in_Name) {
    std::error_code error;
    // With an error code passed in, this does not throw; a folder or a path that cannot be
    // examined counts as not found.
    if (!std::filesystem::is_regular_file(in_HostFile, error)) {
        return Status::Failure(ErrorCode::NotFound, "library \"" + std::string(in_Name) +
                                                        "\" not found at " + in_HostFile.string());
    }
    Library library;
    library.m_Name = in_Name;
    // A path with a "/" is loaded as it is; the loader's search never takes part.
    library.m_LoadedFrom = std::filesystem::absolute(in_HostFile, error).string();
    // The absolute path always has a "/", even when the caller gave only a file name.
    library.m_pHandle = dlopen(library.m_LoadedFrom.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.m_pHandle == nullptr) {
        return Status::Failure(ErrorCode::Corrupt, "cannot load library \"" + library.m_Name +
                                                       "\" (" + library.m_LoadedFrom +
                                                       "): " + LastLoaderError());
    }
    return library;
}

Library::~Library() {
    // The handle is null after a move or a failed load, and then there is nothing to close.
    if (m_pHandle != nullptr) {
        dlclose(m_pHandle);
    }
}

// The source's handle becomes null, so only one of the two objects calls dlclose.
Library::Library(Library&& io_Other) noexcept
    : m_Name(std::move(io_Other.m_Name)),
      m_LoadedFrom(std::move(io_Other.m_LoadedFrom)),
      m_pHandle(std::exchange(io_Other.m_pHandle, nullptr)) {}

Library& Library::operator=(Library&& io_Other) noexcept {
    // Without this test, assigning an object to itself would close the handle and then keep it.
    if (this != &io_Other) {
        // The library held so far is released first, so entry points obtained from it must no
        // longer be used.
        if (m_pHandle != nullptr) {
            dlclose(m_pHandle);
        }
        m_Name = std::move(io_Other.m_Name);
        m_LoadedFrom = std::move(io_Other.m_LoadedFrom);
        m_pHandle = std::exchange(io_Other.m_pHandle, nullptr);
    }
    return *this;
}

Result<void*> Library::FindEntry(std::string_view in_EntryName) const {
    if (m_pHandle == nullptr) {
        // Asking a moved-from object is a mistake in the calling code, so it throws instead of
        // returning a Status as a missing entry does.
        throw UsageError("library \"" + m_Name + "\" is not loaded (moved from)");
    }
    // A string_view need not end in a zero byte, which dlsym requires, hence the copy.
    const std::string entryName(in_EntryName);
    dlerror();
    void* pEntry = dlsym(m_pHandle, entryName.c_str());
    // A null address is treated as a missing entry, so callers never get a null pointer in a
    // successful result.
    if (pEntry == nullptr) {
        return Status::Failure(ErrorCode::NotFound, "library \"" + m_Name + "\" (" + m_LoadedFrom +
                                                        ") has no entry point \"" + entryName +
                                                        "\"");
    }
    return pEntry;
}

}  // namespace plat::module
