// The installer's resource library, "SLRes.dll" to the system: the file libSLRes.so, looked
// for only in the program's own folder (never along a search path, so no other file of that
// name can stand in for it), with its string table checked when it is loaded
// (KrgStringTable.h).
//
// One loaded library can be made the current one of the process: KruRCString::Get then
// answers its texts, and the installer's dialogs format theirs from it.
#pragma once

#include <filesystem>
#include <string>

#include "installer/KrgStringTable.h"
#include "platform/Status.h"
#include "platform/module/Library.h"

class KrgResourceLibrary {
public:
    // The library's base name; the system knows it by Name().
    static constexpr const char* kBaseName = "SLRes";
    // The name the system gives the library: the base name with the library-file suffix
    // (GetDllExtension), "SLRes.dll".
    static std::string Name();

    // The library's file in a host folder: in_HostFolder / "libSLRes.so".
    static std::filesystem::path FileIn(const std::filesystem::path& in_HostFolder);

    // Loads the library's file from the folder and checks its table. The failure names the
    // file: NotFound when it is missing, Corrupt when it cannot be loaded, lacks an entry
    // point, has another interface version or a table that does not match the installer's
    // strings.
    static plat::Result<KrgResourceLibrary> LoadFrom(const std::filesystem::path& in_HostFolder);

    // A library that is current stops being current when it is destroyed.
    ~KrgResourceLibrary();
    KrgResourceLibrary(KrgResourceLibrary&& io_Other) noexcept;
    KrgResourceLibrary& operator=(KrgResourceLibrary&&) = delete;
    KrgResourceLibrary(const KrgResourceLibrary&) = delete;
    KrgResourceLibrary& operator=(const KrgResourceLibrary&) = delete;

    const KrgStringTable& Strings() const { return m_Strings; }
    // The XRC document of dialog template in_lTemplate (133, 137, ...); empty when the library
    // has no such template or no dialog layouts at all.
    std::string DialogLayout(int in_lTemplate) const;
    // DialogLayout of the current library; empty while none is current.
    static std::string CurrentDialogLayout(int in_lTemplate);
    // The host path of the file that was loaded.
    const std::string& LoadedFrom() const { return m_Library.LoadedFrom(); }

    // Makes the library the current one of the process (null: none; KruRCString::Get then
    // answers empty texts). The library must stay alive while it is current.
    static void SetCurrent(const KrgResourceLibrary* in_pLibrary);
    static const KrgResourceLibrary* GetCurrent();

private:
    KrgResourceLibrary(plat::module::Library in_Library, KrgStringTable in_Strings);

    plat::module::Library m_Library;
    KrgStringTable m_Strings;
};
