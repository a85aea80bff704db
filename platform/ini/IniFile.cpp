#include "platform/ini/IniFile.h"

#include <memory>
#include <utility>

#include "platform/fs/File.h"
#include "platform/fs/Replacement.h"
#include "platform/ini/IniDocument.h"

namespace plat::ini {

namespace {

using plat::fs::Access;
using plat::fs::Disposition;
using plat::fs::File;

// Reads the whole file, refusing one beyond kMaxIniFileSize.
Result<std::string> ReadWholeFile(const std::filesystem::path& in_Path) {
    Result<File> file = File::OpenHost(in_Path.string(), Access::Read, Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    return file->ReadToEnd(kMaxIniFileSize);
}

Status Refuse(const std::filesystem::path& in_Path, const std::string& in_Cause,
              ErrorCode in_Code = ErrorCode::InvalidName) {
    return Status::Failure(in_Code, "cannot write ini file " + in_Path.string() + ": " + in_Cause);
}

Status Failed(const std::filesystem::path& in_Path, const Status& in_Cause) {
    return Status::Failure(in_Cause.Code(),
                           "cannot write ini file " + in_Path.string() + ": " + in_Cause.Message(),
                           in_Cause.HostError());
}

bool HoldsNul(std::string_view in_Text) {
    return in_Text.find('\0') != std::string_view::npos;
}

}  // namespace

Result<std::string> ReadValue(const std::filesystem::path& in_Path, std::string_view in_Section,
                              std::string_view in_Key) {
    Result<std::string> text = ReadWholeFile(in_Path);
    if (!text) {
        return text.GetStatus();
    }
    std::optional<std::string> value = IniDocument(std::move(*text)).FindValue(in_Section, in_Key);
    if (!value) {
        return Status::Failure(ErrorCode::NotFound, "no value [" + std::string(in_Section) + "] " +
                                                        std::string(in_Key) + " in " +
                                                        in_Path.string());
    }
    return std::move(*value);
}

Status WriteValue(const std::filesystem::path& in_Path, std::string_view in_Section,
                  std::string_view in_Key, std::string_view in_Value) {
    // A NUL byte would end the text for every reader written in C: refused, like a line break.
    if (HoldsNul(in_Section) || !IniDocument::IsValidSectionName(in_Section)) {
        return Refuse(in_Path, "invalid section name \"" + std::string(in_Section) + "\"");
    }
    if (HoldsNul(in_Key) || !IniDocument::IsValidKeyName(in_Key)) {
        return Refuse(in_Path, "invalid key name \"" + std::string(in_Key) + "\"");
    }
    if (HoldsNul(in_Value)) {
        return Refuse(in_Path, "the value of \"" + std::string(in_Key) + "\" holds a NUL byte");
    }
    if (!IniDocument::IsValidValue(in_Value)) {
        return Refuse(in_Path, "the value of \"" + std::string(in_Key) + "\" holds a line break");
    }

    // Writers of files in one folder take turns on a lock of the folder itself: a lock on
    // the file would be lost with the inode that the rename replaces.
    std::filesystem::path folderPath = in_Path.parent_path();
    if (folderPath.empty()) {
        folderPath = ".";
    }
    Result<File> folder = File::OpenFolder(folderPath.string());
    if (!folder) {
        return Failed(in_Path, folder.GetStatus());
    }
    if (Status locked = folder->LockWhole(true, true); !locked) {
        return Failed(in_Path, locked);
    }

    Result<std::unique_ptr<plat::fs::Replacement>> replacement =
        plat::fs::Replacement::Begin(in_Path.string());
    if (!replacement) {
        return replacement.Code() == ErrorCode::ReadOnly
                   ? Refuse(in_Path, "the file is read-only", ErrorCode::ReadOnly)
                   : Failed(in_Path, replacement.GetStatus());
    }
    std::string oldText;
    if ((*replacement)->ReplacesAFile()) {
        Result<std::string> text = ReadWholeFile(in_Path);
        if (!text) {
            return Failed(in_Path, text.GetStatus());
        }
        oldText = std::move(*text);
    }
    IniDocument document(std::move(oldText));
    document.SetValue(in_Section, in_Key, in_Value);
    const std::string newText = document.Text();
    if (Status written = (*replacement)->Data().Write(newText.data(), newText.size()); !written) {
        return Failed(in_Path, written);
    }
    // Written through to the disk before the rename, so a crash leaves the old or the new file.
    if (Status committed = (*replacement)->Commit(true); !committed) {
        return Failed(in_Path, committed);
    }
    return {};
}

}  // namespace plat::ini
