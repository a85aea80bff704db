// A folder opened once, below which the entries that outside input names (a book source's
// files) are opened so that no open leaves it: the kernel checks every link on the way in the
// same step that opens the entry (File::OpenBeneath), so a folder or a file swapped for a link
// out at any moment, before a look or after it, is never opened through it. Links that stay
// inside are followed.
//
// Paths are Windows form, named below the folder (the folder's own path, then the entry's
// names, as a caller joins them); letter case is matched as every path of the layer is. A path
// that leads outside the folder fails with AccessDenied naming the path and the folder, and
// LeadsOutside tells that failure from the host's other refusals. A folder that cannot be opened
// fails every open with NotFound (it does not exist) or the host's cause.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/File.h"

namespace plat::fs {

class InsideFolder {
public:
    // in_Folder: the Windows-form folder; opened at the first open below it.
    explicit InsideFolder(std::string in_Folder);

    // The file of that path, opened for reading.
    Result<File> OpenFile(std::string_view in_Path);
    // The file of a relative name in host form (UTF-8, "/" between names), opened for reading:
    // for a name that code page 1252 cannot hold, which no Windows-form path can name. Each name
    // on the way is found without regard to case as the layer finds names (FindHostPathNoCase),
    // with no Windows-form path made for it. A rooted name or one holding ".." fails as a path
    // that leads outside; a missing file fails with NotFound naming its host path.
    Result<File> OpenFileByHostName(std::string_view in_HostName);
    // The folder of that path, opened to work on its entries.
    Result<File> OpenFolder(std::string_view in_Path);
    // For a name only looked at: OK when the entry lies inside (the folder itself counts) and
    // when there is no entry of that path (nothing to read: the caller's own read tells it is
    // missing); AccessDenied when it leads outside; the folder's and the mapping's failures.
    Status Check(std::string_view in_Path);

    const std::string& GetFolder() const { return m_Folder; }

private:
    // The folder, opened at the first call.
    const Result<File>& Folder();
    // The host path of in_Path relative to the folder's host path, the folder opened first.
    Result<std::string> Below(std::string_view in_Path);

    std::string m_Folder;
    std::optional<Result<File>> m_Open;
};

// Whether a failure of InsideFolder, File::OpenBeneath or a copy kept inside is the refusal of
// a path that leads outside its folder (not a missing file, not the host's refusal to read).
bool LeadsOutside(const Status& in_Status);

}  // namespace plat::fs
