#include "platform/fs/Replacement.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/fs/Attributes.h"
#include "platform/fs/HostPath.h"

namespace plat::fs {

namespace {

// A hidden sibling name no other replacement of this or another process uses.
std::string TemporaryName(const std::string& in_Name) {
    static std::atomic<unsigned> s_lCounter{0};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~%d-%u", static_cast<int>(getpid()), s_lCounter++);
    return "." + in_Name + suffix;
}

}  // namespace

Result<std::unique_ptr<Replacement>> Replacement::Begin(const std::string& in_HostPath,
                                                        Staging in_Staging) {
    Result<File> folder = File::OpenFolder(HostParent(in_HostPath));
    if (!folder) {
        return folder.GetStatus();
    }
    auto pOwnFolder = std::make_unique<File>(std::move(folder).Value());
    Result<std::unique_ptr<Replacement>> replacement =
        BeginAt(*pOwnFolder, HostBaseName(in_HostPath), in_Staging);
    if (replacement) {
        (*replacement)->m_pOwnFolder = std::move(pOwnFolder);
    }
    return replacement;
}

Result<std::unique_ptr<Replacement>> Replacement::BeginAt(const File& in_Folder,
                                                          const std::string& in_Name,
                                                          Staging in_Staging) {
    std::unique_ptr<Replacement> pReplacement(new Replacement());
    pReplacement->m_pFolder = &in_Folder;
    pReplacement->m_Name = in_Name;
    const std::string host = JoinHostPath(in_Folder.HostPath(), in_Name);
    Result<EntryFacts> old = in_Folder.FactsAt(in_Name, false);
    if (old) {
        if (old->m_bFolder) {
            return Status::Failure(ErrorCode::IsFolder, "cannot replace the folder " + host);
        }
        if (old->m_bReadOnly) {
            return Status::Failure(ErrorCode::ReadOnly,
                                   "cannot replace " + host + ": the file is read-only");
        }
        pReplacement->m_Temporary = TemporaryName(in_Name);
        pReplacement->m_bReplacing = true;
        pReplacement->m_lKeepMode = old->m_bLink ? 0 : old->m_lMode;
        pReplacement->m_lKeepDos = old->m_bLink ? 0 : ReadDosAttributes(host);
    } else if (old.Code() != ErrorCode::NotFound) {
        return old.GetStatus();
    } else if (in_Staging == Staging::Always) {
        pReplacement->m_Temporary = TemporaryName(in_Name);
    }
    const std::string& written =
        pReplacement->m_Temporary.empty() ? in_Name : pReplacement->m_Temporary;
    Result<File> file = in_Folder.OpenAt(written, Access::Write, Disposition::CreateNew);
    if (!file) {
        pReplacement->m_bDone = true;  // nothing of ours to remove
        return file.GetStatus();
    }
    pReplacement->m_File = std::move(file).Value();
    return pReplacement;
}

Replacement::~Replacement() {
    Discard();
}

void Replacement::Discard() {
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    // A discarded replacement is given up: the caller reports why, not the clean-up.
    m_File.Close().IgnoreError();
    m_pFolder->RemoveFileAt(m_Temporary.empty() ? m_Name : m_Temporary).IgnoreError();
}

Status Replacement::Commit(bool in_bSync) {
    if (m_bDone) {
        throw UsageError("a replacement of " + m_Name + " committed after it ended");
    }
    if (m_lModifiedNs >= 0) {
        if (Status timed = m_File.SetModifiedNs(m_lModifiedNs); !timed) {
            return timed;
        }
    }
    if (!m_Temporary.empty() || m_bAttributesGiven) {
        if (m_lKeepMode != 0) {
            if (Status kept = m_File.SetMode(m_lKeepMode); !kept) {
                return kept;
            }
        }
        // The file written was made by this replacement (CreateNew), so it holds no stored
        // attributes: only ones to keep are written.
        if (m_lKeepDos != 0) {
            if (Status kept =
                    WriteDosAttributes(m_File.NativeHandle(), m_File.HostPath(), m_lKeepDos);
                !kept) {
                return kept;
            }
        }
    }
    if (in_bSync) {
        if (Status synced = m_File.Flush(); !synced) {
            return synced;
        }
    }
    if (Status closed = m_File.Close(); !closed) {
        return closed;
    }
    if (!m_Temporary.empty()) {
        if (Status renamed = m_pFolder->RenameAt(m_Temporary, m_Name); !renamed) {
            return renamed;
        }
    }
    m_bDone = true;
    if (in_bSync) {
        // The rename itself lasts once the folder is written through; a failure here leaves
        // the new file in place, which is what the caller asked for.
        const_cast<File*>(m_pFolder)->Flush().IgnoreError();
    }
    return {};
}

}  // namespace plat::fs
