#include "storage/KrdTableHandle.h"

KrdTableHandle::KrdTableHandle(std::shared_ptr<plat::xbase::Context> in_pContext,
                               std::unique_ptr<plat::xbase::DataFile> in_pFile)
    : m_pContext(std::move(in_pContext)), m_pFile(std::move(in_pFile)) {
    if (!m_pFile) {
        return;
    }
    // The file was opened or created under the tables' lock, which every table operation of
    // every process holds, so the file at its path now is the one just opened.
    plat::Result<plat::fs::FileIdentity> identity =
        plat::fs::HostFileIdentity(m_pFile->DataPath().string());
    if (identity) {
        m_Identity = *identity;
    }
}

bool KrdTableHandle::IsFileAt(const std::string& in_HostDataPath) const {
    if (!m_pFile || !m_Identity) {
        return false;
    }
    plat::Result<plat::fs::FileIdentity> identity = plat::fs::HostFileIdentity(in_HostDataPath);
    return identity && *identity == *m_Identity;
}
