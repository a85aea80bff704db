#include "platform/compress/FolderWriter.h"

#include <string>

#include "platform/fs/CodePage.h"

namespace plat::compress {

namespace {

using plat::fs::Access;
using plat::fs::Disposition;

// The key under which a host name is found without regard to case; empty for a name with no
// code page 1252 form, which no entry name can match.
std::string FoldedKey(const std::string& in_HostName) {
    std::string windowsName;
    if (!plat::fs::Utf8ToCp1252(in_HostName, windowsName)) {
        return {};
    }
    return plat::fs::FoldCase(windowsName);
}

}  // namespace

FolderWriter::FolderWriter(const std::string& in_Folder) {
    Result<plat::fs::File> root = plat::fs::File::OpenFolder(in_Folder);
    if (!root) {
        return;
    }
    auto pRoot = std::make_unique<Folder>();
    pRoot->m_File = std::move(root).Value();
    if (!ListOnce(*pRoot)) {
        return;
    }
    m_Folders.emplace("", std::move(pRoot));
    m_bOpen = true;
}

FolderWriter::~FolderWriter() = default;

Status FolderWriter::ListOnce(Folder& io_Folder) {
    Result<std::vector<std::string>> names = io_Folder.m_File.ListNames();
    if (!names) {
        return names.GetStatus();
    }
    for (std::string& name : *names) {
        std::string key = FoldedKey(name);
        if (key.empty()) {
            continue;
        }
        // The name as written wins where several fold alike: keep the first in byte order.
        auto [it, bNew] = io_Folder.m_Names.emplace(std::move(key), name);
        if (!bNew && name < it->second) {
            it->second = std::move(name);
        }
    }
    return {};
}

std::string FolderWriter::ExistingName(const Folder& in_Folder, const std::string& in_Name) {
    const auto found = in_Folder.m_Names.find(FoldedKey(in_Name));
    return found == in_Folder.m_Names.end() ? in_Name : found->second;
}

Result<FolderWriter::Folder*> FolderWriter::OpenFolder(const std::vector<std::string>& in_Parts,
                                                       std::size_t in_lCount) {
    if (!m_bOpen) {
        return Status::Failure(ErrorCode::NotFound, "the destination folder is not open");
    }
    Folder* pCurrent = m_Folders.at("").get();
    std::string path;
    for (std::size_t lIndex = 0; lIndex < in_lCount; ++lIndex) {
        path += "/" + FoldedKey(in_Parts[lIndex]);
        const auto known = m_Folders.find(path);
        if (known != m_Folders.end()) {
            pCurrent = known->second.get();
            continue;
        }
        const std::string name = ExistingName(*pCurrent, in_Parts[lIndex]);
        bool bMade = false;
        if (name == in_Parts[lIndex] && !pCurrent->m_Names.contains(FoldedKey(name))) {
            Status made = pCurrent->m_File.MakeFolderAt(name);
            if (!made && made.Code() != ErrorCode::Exists) {
                return made;
            }
            bMade = made.IsOk();
            pCurrent->m_Names.emplace(FoldedKey(name), name);
        }
        Result<plat::fs::File> opened = pCurrent->m_File.OpenFolderAt(name);
        if (!opened) {
            return opened.GetStatus();
        }
        auto pFolder = std::make_unique<Folder>();
        pFolder->m_File = std::move(opened).Value();
        if (!bMade) {
            if (Status listed = ListOnce(*pFolder); !listed) {
                return listed;
            }
        }
        pCurrent = pFolder.get();
        m_Folders.emplace(path, std::move(pFolder));
    }
    return pCurrent;
}

Status FolderWriter::MakeFolders(const std::vector<std::string>& in_Parts) {
    Result<Folder*> folder = OpenFolder(in_Parts, in_Parts.size());
    return folder ? Status() : folder.GetStatus();
}

Result<std::unique_ptr<plat::fs::Replacement>> FolderWriter::CreateFile(
    const std::vector<std::string>& in_Parts) {
    if (in_Parts.empty()) {
        return Status::Failure(ErrorCode::InvalidName, "an entry without a name");
    }
    Result<Folder*> parent = OpenFolder(in_Parts, in_Parts.size() - 1);
    if (!parent) {
        return parent.GetStatus();
    }
    Folder& folder = **parent;
    const std::string name = ExistingName(folder, in_Parts.back());
    Result<std::unique_ptr<plat::fs::Replacement>> replacement =
        plat::fs::Replacement::BeginAt(folder.m_File, name);
    if (replacement) {
        folder.m_Names.emplace(FoldedKey(name), name);
    }
    return replacement;
}

}  // namespace plat::compress
