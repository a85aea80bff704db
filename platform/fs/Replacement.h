// Writing a file so that it is either whole or not there: the one way the system replaces a
// file's content.
//
// A Replacement of a file that exists writes a hidden temporary sibling in the same folder and
// renames it over the file in one step only when Commit is called, after carrying over the old
// file's permissions and its hidden, system and archive attributes. A Replacement of a name
// that is free writes under that name at once, unless asked to stage it (Staging::Always):
// then the name appears only at Commit, whole, so that no one ever sees part of the file under
// it, not even after a crash (a download, which may run for minutes, asks for this). Dropped
// without Commit (a failed write, a full disk, a damaged source), the sibling or the partial new
// file is removed, and the old file, if any, stays as it was. A read-only file is never replaced
// (ReadOnly), a folder never (IsFolder). The last component is never followed as a link: a link is
// replaced itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Status.h"
#include "platform/fs/File.h"

namespace plat::fs {

// Whether a new file (a name that is free) is written under a temporary sibling as well.
enum class Staging { WhenReplacing, Always };

class Replacement {
public:
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The file at a host path.
    static Result<std::unique_ptr<Replacement>> Begin(const std::string& in_HostPath,
                                                      Staging in_Staging = Staging::WhenReplacing);
    // The entry in_Name of an open folder (File::OpenFolder), which must outlive this object.
    static Result<std::unique_ptr<Replacement>> BeginAt(
        const File& in_Folder, const std::string& in_Name,
        Staging in_Staging = Staging::WhenReplacing);

    // Where the new content goes.
    File& Data() { return m_File; }
    // True when a file of the name was there when the replacement began.
    bool ReplacesAFile() const { return m_bReplacing; }
    // The modification time the finished file gets (nanoseconds since 1970-01-01 UTC).
    void SetModifiedNs(std::int64_t in_ModifiedNs) { m_lModifiedNs = in_ModifiedNs; }
    // Gives the finished file these permissions and hidden, system and archive attributes
    // instead of the replaced file's (a copy takes its source's).
    void UseAttributes(std::uint32_t in_lMode, std::uint32_t in_lDosAttributes) {
        m_lKeepMode = in_lMode;
        m_lKeepDos = in_lDosAttributes;
        m_bAttributesGiven = true;
    }
    // Puts the new content in place. in_bSync writes it through to the disk first (and the
    // folder's entry after the rename), for files whose loss in a crash would cost data.
    Status Commit(bool in_bSync = false);

private:
    Replacement() = default;
    void Discard();

    std::unique_ptr<File> m_pOwnFolder;  // the folder, when opened by Begin
    const File* m_pFolder = nullptr;
    File m_File;
    std::string m_Name;       // the target's host name in its folder
    std::string m_Temporary;  // the sibling being written; empty for a new file
    std::int64_t m_lModifiedNs = -1;
    std::uint32_t m_lKeepMode = 0;
    std::uint32_t m_lKeepDos = 0;
    bool m_bAttributesGiven = false;
    bool m_bDone = false;
    bool m_bReplacing = false;  // a file of the name was there
};

}  // namespace plat::fs
