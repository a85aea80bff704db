// What the units of the file layer share about host entries (struct stat), kept out of the
// layer's public headers so that no caller sees a host header. Only platform/fs includes it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {

// The file facts of a host entry whose stat the caller holds.
FileInfo HostFileInfo(const std::string& in_HostPath, const struct stat& in_Info, bool in_bLink);
// The read-only rule of Attributes.h on a host stat.
bool IsHostReadOnly(const struct stat& in_Info);

// The host path together with what its lookup learned about the entry, so that callers need
// not ask the host again: whether it exists, and its lstat when it does.
// Whether a lookup expects the entry to exist (most do) or to be created: for a name expected
// to be new the lookup asks the host one question less.
enum class Expect { Existing, New };

struct HostEntry {
    std::string m_Path;
    bool m_bExists = false;
    struct stat m_Info {};
};
Result<HostEntry> ResolveHostEntry(std::string_view in_Path, Expect in_Expect = Expect::Existing);
Result<HostEntry> ResolveHostEntry(const WindowsPath& in_Path, Expect in_Expect = Expect::Existing);

}  // namespace plat::fs
