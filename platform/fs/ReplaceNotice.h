// The announcement made before a file or folder is replaced, moved or deleted.
//
// On the original platform an open file could not be replaced; on Linux a replaced or deleted
// file leaves every old handle reading and writing an unlinked file. So whoever keeps files
// open in a cache (the table layer keeps closed tables open for reuse) registers a listener
// here, and closes every handle it keeps on or below the announced path when called.
//
// The layer announces on its own before it deletes, replaces or moves anything (FileOperations.h,
// and File::Open when it cuts an existing file), announcing the paths that change: the target of
// a copy, the source and the target of a move, the file or folder that is removed. Callers may
// announce more (a folder before emptying it); announcing twice is harmless.
//
// Listeners are called on the announcing thread, in order of registration, without any lock of
// this unit held, so a listener may close files through this layer. A listener must not throw.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace plat::fs {

struct ReplaceNotice {
    std::string_view m_Path;      // the Windows-form path as the caller gave it (code page 1252)
    std::string_view m_HostPath;  // its host path; empty when the path cannot be mapped
};

using ReplaceListener = std::function<void(const ReplaceNotice&)>;
using ReplaceListenerId = std::uint64_t;

// Registers a listener; the id removes it again.
ReplaceListenerId AddReplaceListener(ReplaceListener in_Listener);

// Removes a listener; nothing when the id is unknown. A call to the listener that has already
// begun on another thread may still be running when this returns.
void RemoveReplaceListener(ReplaceListenerId in_Id);

// Announces that the file or folder at a Windows-form path is about to be replaced, moved or
// deleted: every registered listener is called.
void NotifyFileReplaced(std::string_view in_Path);

// The same when the caller has already mapped the path.
void NotifyFileReplaced(std::string_view in_Path, std::string_view in_HostPath);

}  // namespace plat::fs
