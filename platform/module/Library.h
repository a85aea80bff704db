// Libraries loaded at run time under the names the system gives them.
//
// The system names a library as "X.dll" (or "X"); the file is the shared library "libX.so".
// It is looked for first in the folder of the running executable, then along the library
// path of the dynamic loader (LD_LIBRARY_PATH, the executable's run path, the system's
// library folders). The current folder is never searched, so a file planted there can never
// be loaded in place of ours.
//
// Failures throw LibraryError with a message that names the library (and the entry point),
// so a caller that answers failure by a result catches it, and one that does not shows it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plat::module {

class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "X.dll" (the extension in any letter case) or "X" -> "libX.so". Throws LibraryError for an
// empty name or one holding a folder ('/' or '\').
std::string HostLibraryName(std::string_view in_Name);

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

class Library {
public:
    // Loads the library; throws LibraryError naming it and every file tried when it cannot.
    explicit Library(std::string_view in_Name);
    // Unloads the library: entry points bound from it must no longer be called.
    ~Library();
    Library(Library&& io_Other) noexcept;
    Library& operator=(Library&& io_Other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of an entry point; throws LibraryError naming the library and the entry.
    void* FindEntry(std::string_view in_EntryName) const;

    // An entry point as a function of the given type, for example
    // Bind<int(const char*)>("Compress").
    template <typename Function>
    Function* Bind(std::string_view in_EntryName) const {
        return reinterpret_cast<Function*>(FindEntry(in_EntryName));
    }

    // The name as the system gave it, and the file that was loaded.
    const std::string& Name() const { return m_Name; }
    const std::string& LoadedFrom() const { return m_LoadedFrom; }

private:
    std::string m_Name;
    std::string m_LoadedFrom;
    void* m_pHandle = nullptr;
};

}  // namespace plat::module
