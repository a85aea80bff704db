#include "library/KrdLibraryTree.h"

#include <memory>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdSharedDS.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"

namespace {

constexpr int kTreeOpenMode = 0;
constexpr bool kTreeShareable = true;

// The IDs of the records that the key names. The table is closed again before the caller
// changes the tree through its own table object.
bool FindTreeEntries(const wstring& in_Path, int in_lTableType, const KrdTreeEntryKey& in_Key,
                     std::vector<std::uint32_t>& io_IDs) {
    const std::unique_ptr<KrdTable> pTable = OpenExistingTable(in_lTableType, in_Path);
    if (!pTable) {
        return false;
    }
    KrdTable& table = *pTable;
    // A seek that finds a record stands on it; records marked deleted are never found.
    auto Seek = [&](bool in_bFromStart) {
        return (in_Key.m_bHasSecond
                    ? table.SeekInt32Pair(static_cast<std::int32_t>(in_Key.m_lValue),
                                          static_cast<std::int32_t>(in_Key.m_lSecond),
                                          in_Key.m_pTag, in_bFromStart)
                    : table.SeekUInt32(in_Key.m_lValue, in_Key.m_pTag, in_bFromStart)) == 0;
    };
    for (bool bFound = Seek(true); bFound; bFound = Seek(false)) {
        char cType = 0;
        if (in_Key.m_lDOType != KrdDOType::kPerRecord &&
            (table.GetChar("DOTYPE", cType) != 0 ||
             DOTypeFromStored(static_cast<std::uint8_t>(cType)) != in_Key.m_lDOType)) {
            continue;
        }
        std::uint32_t lID = 0;
        io_IDs.push_back(table.GetUInt32("ID", lID) == 0 ? lID : 0);
    }
    return true;
}

}  // namespace

KrdHierarchicalDS* HandOutLibraryTree(KrdHierarchicalDS*& io_pShared, KrdLibrary* in_pLibrary,
                                      int in_lKind, int in_lDSType, int in_lTableType) {
    return HandOutSharedDS(io_pShared, [&]() -> KrdHierarchicalDS* {
        wstring path;
        if (in_pLibrary == nullptr ||
            !in_pLibrary->GetKindPath(path, in_lKind, KrdPathLocation::kDataOrSecondary, false)) {
            return nullptr;
        }
        auto pSource = std::make_unique<KrdHierarchicalDS>(in_lDSType);
        pSource->SetPackAfterRemoval(true);
        // A source without its table would answer every later request with nothing: the
        // caller is told now instead.
        if (!pSource->Open(path, in_lTableType, kTreeOpenMode, KrdDOType::kPerRecord,
                           kTreeShareable)) {
            return nullptr;
        }
        pSource->SetDSType(in_lDSType);
        pSource->SetOwner(in_pLibrary);
        return pSource.release();
    });
}

bool TakeBackLibraryTree(KrdHierarchicalDS*& io_pShared, const KrdDS* in_pSource) {
    return TakeBackSharedDS(io_pShared, in_pSource);
}

void LetGoLibraryTree(KrdHierarchicalDS*& io_pShared) noexcept {
    if (io_pShared == nullptr) {
        return;
    }
    if (io_pShared->ReleaseShare() == 0) {
        delete io_pShared;
    } else {
        io_pShared->SetOwner(nullptr);
    }
    io_pShared = nullptr;
}

bool RemoveLibraryTreeEntries(KrdHierarchicalDS& io_Tree, const wstring& in_Path, int in_lTableType,
                              const KrdTreeEntryKey& in_Key) {
    std::vector<std::uint32_t> matches;
    if (!FindTreeEntries(in_Path, in_lTableType, in_Key, matches)) {
        return false;
    }

    KrdTable* pTable = io_Tree.GetTable();
    if (pTable == nullptr) {
        return matches.empty();
    }
    bool bAllRemoved = true;
    for (std::uint32_t lID : matches) {
        if (lID == 0) {
            bAllRemoved = false;
            continue;
        }
        // The seek and the removal hold the table's lock as one step: another process that
        // removes the same entries and packs the table in between renumbers the records, and
        // the records found would then be other entries. The subtree removal leaves its last
        // change in the record buffer: it is written before the lock goes back, so that every
        // other reader of the table sees the whole removal.
        KrdHeldTableLock lock(*pTable);
        const KrdDOID id(lID);
        if (!lock) {
            bAllRemoved = false;
        } else if (io_Tree.SeekID(&id)) {
            bAllRemoved = io_Tree.DeleteSubtree(lID) && bAllRemoved;
            bAllRemoved = pTable->Flush() == 0 && bAllRemoved;
        }
        // Not found: gone with the subtree of an entry removed before, here or elsewhere.
    }
    return bAllRemoved;
}
