// Libraries loaded at run time under the names the system gives them.
//
// The system names a library as "X.dll" (or "X"); the file is the shared library "libX.so".
// It is looked for first in the folder of the running executable, then along the library
// path of the dynamic loader (LD_LIBRARY_PATH, the executable's run path, the system's
// library folders). The current folder is never searched, so a file planted there can never
// be loaded in place of ours.
//
// Failures answer a plat::Status (platform/Status.h) whose message names the library (and the
// entry point): InvalidName for a name that is empty or names a folder, NotFound for a library
// no file was found for or an entry point it lacks, Corrupt for a file found that the loader
// cannot load. Using a library that was moved from is misuse (UsageError).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::module {

// "X.dll" (the extension in any letter case) or "X" -> "libX.so". InvalidName for an empty
// name or one holding a folder ('/' or '\').
Result<std::string> HostLibraryName(std::string_view in_Name);

// The folder of the running executable.
Result<std::filesystem::path> ExecutableFolder();

class Library {
public:
    // Loads the library; the failure names it and the file tried.
    static Result<Library> Load(std::string_view in_Name);
    // Loads exactly the file at a host path (for a library the system looks for in a folder of
    // its own choosing), never another of its name; in_Name is the system's name for messages.
    // NotFound when the file does not exist, Corrupt when the loader cannot load it.
    static Result<Library> LoadFile(const std::filesystem::path& in_HostFile,
                                    std::string_view in_Name);
    // Unloads the library: entry points bound from it must no longer be called.
    ~Library();
    Library(Library&& io_Other) noexcept;
    Library& operator=(Library&& io_Other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of an entry point; NotFound names the library and the entry.
    Result<void*> FindEntry(std::string_view in_EntryName) const;

    // An entry point as a function of the given type, for example
    // Bind<int(const char*)>("Compress").
    template <typename Function>
    Result<Function*> Bind(std::string_view in_EntryName) const {
        Result<void*> pEntry = FindEntry(in_EntryName);
        if (!pEntry) {
            return pEntry.GetStatus();
        }
        return reinterpret_cast<Function*>(*pEntry);
    }

    // The name as the system gave it, and the file that was loaded.
    const std::string& Name() const { return m_Name; }
    const std::string& LoadedFrom() const { return m_LoadedFrom; }

private:
    Library() = default;

    std::string m_Name;
    std::string m_LoadedFrom;
    void* m_pHandle = nullptr;
};

}  // namespace plat::module
