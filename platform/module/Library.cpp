#include "platform/module/Library.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

namespace plat::module {

namespace {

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

std::string LastLoaderError() {
    const char* pError = dlerror();
    return pError != nullptr ? pError : "unknown error";
}

}  // namespace

std::string HostLibraryName(std::string_view in_Name) {
    if (in_Name.find_first_of("/\\") != std::string_view::npos) {
        throw LibraryError("library name \"" + std::string(in_Name) +
                           "\" names a folder; only a file name is allowed");
    }
    std::string_view base = EndsWithDll(in_Name) ? in_Name.substr(0, in_Name.size() - 4) : in_Name;
    if (base.empty()) {
        throw LibraryError("empty library name \"" + std::string(in_Name) + "\"");
    }
    return "lib" + std::string(base) + ".so";
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw LibraryError("cannot find the folder of the running program: " + error.message());
    }
    return executable.parent_path();
}

Library::Library(std::string_view in_Name) : m_Name(in_Name) {
    const std::string hostName = HostLibraryName(in_Name);
    const std::filesystem::path besideProgram = ExecutableFolder() / hostName;
    std::error_code error;
    if (std::filesystem::exists(besideProgram, error)) {
        // Our own file is there: load it or fail, never fall back on another library of the
        // same name.
        m_LoadedFrom = besideProgram.string();
    } else {
        // A bare name makes the loader search its library path (never the current folder).
        m_LoadedFrom = hostName;
    }
    m_pHandle = dlopen(m_LoadedFrom.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_pHandle == nullptr) {
        throw LibraryError("cannot load library \"" + m_Name + "\" (" + m_LoadedFrom +
                           "): " + LastLoaderError());
    }
}

Library::~Library() {
    if (m_pHandle != nullptr) {
        dlclose(m_pHandle);
    }
}

Library::Library(Library&& io_Other) noexcept
    : m_Name(std::move(io_Other.m_Name)),
      m_LoadedFrom(std::move(io_Other.m_LoadedFrom)),
      m_pHandle(std::exchange(io_Other.m_pHandle, nullptr)) {}

Library& Library::operator=(Library&& io_Other) noexcept {
    if (this != &io_Other) {
        if (m_pHandle != nullptr) {
            dlclose(m_pHandle);
        }
        m_Name = std::move(io_Other.m_Name);
        m_LoadedFrom = std::move(io_Other.m_LoadedFrom);
        m_pHandle = std::exchange(io_Other.m_pHandle, nullptr);
    }
    return *this;
}

void* Library::FindEntry(std::string_view in_EntryName) const {
    if (m_pHandle == nullptr) {
        throw LibraryError("library \"" + m_Name + "\" is not loaded (moved from)");
    }
    const std::string entryName(in_EntryName);
    dlerror();
    void* pEntry = dlsym(m_pHandle, entryName.c_str());
    if (pEntry == nullptr) {
        throw LibraryError("library \"" + m_Name + "\" (" + m_LoadedFrom +
                           ") has no entry point \"" + entryName + "\"");
    }
    return pEntry;
}

}  // namespace plat::module
