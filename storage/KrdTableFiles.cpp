/*
 * Answers whether a table's files can be written and clears their read-only attributes, working on
 * the host file system without opening the table. The checks walk the same extension list, build
 * each path from the base and sort the file into missing, writable or read-only. The folder check
 * instead works on open tables, first releasing this process's own and then asking the engine
 * about other holders.
 */
#include "storage/KrdTableFiles.h"

#include <string>

#include "foundation/KruText.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/PathMap.h"
#include "platform/xbase/HeldTables.h"
#include "storage/KrdTablePaths.h"
#include "storage/KrdThreadTableState.h"

namespace {

// The data file must stay first: the loops compare against element 0 to tell the required file
// from the optional ones.
constexpr const char* kExtensions[] = {".dbf", ".cdx", ".fpt"};

// base + extension, or false when it does not fit a path buffer.
bool TableFilePath(const char* in_pBase, const char* in_pExtension, std::string& io_Path) {
    if (in_pBase == nullptr) {
        return false;
    }
    io_Path = std::string(in_pBase) + in_pExtension;
    // The strict comparison leaves room for a terminator: with a 260-byte buffer, a 255-byte base
    // plus four for the extension passes, and 256 does not.
    return io_Path.size() < kTablePathBufferSize;
}

enum class FileState { kMissing, kWritable, kReadOnly };

FileState StateOf(const std::string& in_Path) {
    plat::Result<plat::fs::FileInfo> info = plat::fs::GetFileInfo(in_Path);
    // A failed lookup, whatever its cause, and a folder of that name both count as missing.
    if (!info || info->IsFolder()) {
        return FileState::kMissing;
    }
    return info->IsReadOnly() ? FileState::kReadOnly : FileState::kWritable;
}

// Clears the read-only attribute when it is set; keeps the other attributes.
bool ClearReadOnly(const std::string& in_Path) {
    plat::Result<std::uint32_t> attributes = plat::fs::GetAttributes(in_Path);
    if (!attributes) {
        return false;
    }
    if ((*attributes & plat::fs::kAttributeReadOnly) == 0) {
        return true;
    }
    return plat::fs::SetAttributes(in_Path, *attributes & ~plat::fs::kAttributeReadOnly).IsOk();
}

}  // namespace

bool IsTableReadOnlyA(const char* in_pBase) {
    std::string path;
    for (const char* pExtension : kExtensions) {
        if (!TableFilePath(in_pBase, pExtension, path)) {
            // A null or overlong base is reported as read-only here, whereas HasReadOnlyTableFileA
            // answers false for it.
            return true;
        }
        FileState state = StateOf(path);
        bool bDataFile = pExtension == kExtensions[0];
        if (state == FileState::kReadOnly || (bDataFile && state == FileState::kMissing)) {
            return true;
        }
    }
    return false;
}

bool HasReadOnlyTableFileA(const char* in_pBase) {
    std::string path;
    for (const char* pExtension : kExtensions) {
        if (TableFilePath(in_pBase, pExtension, path) && StateOf(path) == FileState::kReadOnly) {
            return true;
        }
    }
    return false;
}

bool ClearTableFilesReadOnlyA(const char* in_pBase) {
    std::string path;
    for (const char* pExtension : kExtensions) {
        if (!TableFilePath(in_pBase, pExtension, path)) {
            return false;
        }
        bool bDataFile = pExtension == kExtensions[0];
        FileState state = StateOf(path);
        if (state == FileState::kMissing) {
            if (bDataFile) {
                return false;
            }
            continue;
        }
        if (!ClearReadOnly(path)) {
            // Stopping here does not restore the attribute on files already cleared.
            return false;
        }
    }
    return true;
}

bool ClearTableFilesReadOnly(wstring_view in_Base) {
    std::string base;
    return NarrowTablePath(in_Base, base) && ClearTableFilesReadOnlyA(base.c_str());
}

plat::Status CheckTablesFreeBelow(wstring_view in_Folder) {
    NotifyFileReplaced(in_Folder);
    plat::Result<std::string> host = plat::fs::ToHostPath(NarrowText(in_Folder));
    if (!host) {
        return host.GetStatus();
    }
    return plat::xbase::CheckTablesNotHeldBelow(*host);
}
