/*
 * Lays down a collection's zone file in two stages: it first settles the whole text in memory,
 * then writes that text through a staged replacement. The default text is the starting point, and
 * a style folder's own file takes its place when one is found. The target folder is not touched
 * until the text is settled, so a style file that cannot be read changes nothing there.
 */
#include "platform/fulltext/ZoneFile.h"

#include <memory>
#include <string>
#include <system_error>

#include "platform/HostFailure.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fs/Replacement.h"
#include "platform/fulltext/FullText.h"

namespace plat::fulltext {

namespace {

namespace stdfs = std::filesystem;

// A style folder's zone file is a few lines; anything near this is not one.
constexpr std::size_t kZoneFileLimit = 1 << 20;

}  // namespace

Status LayDownZoneFile(const stdfs::path& in_Folder, const stdfs::path& in_StyleFolder) {
    std::string text(kDefaultZoneFile);
    std::error_code error;
    // An empty path, a missing folder or a plain file here all keep the default text.
    if (!in_StyleFolder.empty() && stdfs::is_directory(in_StyleFolder, error)) {
        for (const stdfs::directory_entry& entry :
             stdfs::directory_iterator(in_StyleFolder, error)) {
            // The folder is scanned because a host file system may tell "sTyLe.ZoN" from
            // "style.zon"; the first match wins.
            if (entry.is_regular_file(error) &&
                plat::fs::EqualsNoCase(entry.path().filename().string(), "style.zon")) {
                Result<plat::fs::File> style =
                    plat::fs::File::OpenHost(entry.path().string(), plat::fs::Access::Read,
                                             plat::fs::Disposition::OpenExisting);
                Result<std::string> content = style ? style->ReadToEnd(kZoneFileLimit)
                                                    : Result<std::string>(style.GetStatus());
                // A style file that is found but unreadable fails the call; the default does not
                // stand in for it.
                if (!content) {
                    return content.GetStatus();
                }
                text = std::move(content).Value();
                break;
            }
        }
    }
    const stdfs::path zoneFile = in_Folder / kZoneFile;
    // This call clears error on success, so nothing left over from the scan reaches the test
    // below.
    stdfs::create_directories(zoneFile.parent_path(), error);
    if (error) {
        return Status::Failure(
            CodeForErrno(error.value()),
            "cannot make the folder " + zoneFile.parent_path().string() + ": " + error.message(),
            error.value());
    }
    Result<std::unique_ptr<plat::fs::Replacement>> pZone =
        plat::fs::Replacement::Begin(zoneFile.string(), plat::fs::Staging::Always);
    if (!pZone) {
        return pZone.GetStatus();
    }
    // Returning here leaves the replacement uncommitted, so an older zone file stays.
    if (Status written = (*pZone)->Data().Write(text.data(), text.size()); !written) {
        return written;
    }
    return (*pZone)->Commit(true);
}

}  // namespace plat::fulltext
