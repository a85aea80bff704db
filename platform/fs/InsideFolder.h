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
    // The folder of that path, opened to work on its entries.
    Result<File> OpenFolder(std::string_view in_Path);
    // For a name only looked at: OK when the entry lies inside (the folder itself counts) and
    // when there is no entry of that path (nothing to read: the caller's own read tells it is
    // missing); AccessDenied when it leads outside; the folder's and the mapping's failures.
    Status Check(std::string_view in_Path);

    const std::string& GetFolder() const { return m_Folder; }

private:
    // The host path of in_Path relative to the folder's host path, the folder opened first.
    Result<std::string> Below(std::string_view in_Path);

    std::string m_Folder;
    std::optional<Result<File>> m_Open;
};

// Whether a failure of InsideFolder, File::OpenBeneath or a copy kept inside is the refusal of
// a path that leads outside its folder (not a missing file, not the host's refusal to read).
bool LeadsOutside(const Status& in_Status);

}  // namespace plat::fs
