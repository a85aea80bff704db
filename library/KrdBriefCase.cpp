#include "library/KrdBriefCase.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/KrdTagValueListDS.h"
#include "foundation/KruException.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "library/KrdBinderImportsName.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryTree.h"
#include "library/KrdOpenTable.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdBriefCaseTable.h"

namespace {

constexpr std::int32_t kBriefcaseKind = 3;
// The template set of the briefcase.
const wstring kReferenceSet = u"Reference";
// The layout version that UpgradeTable makes.
constexpr std::int16_t kCurrentVersion = 2;

bool IsTemplateEntryKind(int in_lKind) {
    return in_lKind >= KrdLibraryKind::kTemplatePath &&
           in_lKind <= KrdLibraryKind::kTemplateQueryTable;
}

}  // namespace

KrdBriefCase::KrdBriefCase() : m_pBriefcaseID(std::make_unique<KrdBookID>(kNoDOID)) {}

KrdBriefCase::~KrdBriefCase() {
    LetGoLibraryTree(m_pBriefcaseDS);
}

KrdDS* KrdBriefCase::CreateDS(int, KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdBriefCase::CreateChildDS(KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdBriefCase::CreateDS(int in_lDSType, KrdDO*) {
    KrdLibrary* pLibrary = GetLibrary();
    switch (in_lDSType) {
        case KrdDSType::kBriefcase:
            return HandOutLibraryTree(m_pBriefcaseDS, pLibrary, KrdLibraryKind::kBriefcaseTable,
                                      KrdDSType::kBriefcase, m_lTableType);
        case KrdDSType::kBinderImports:
        case KrdDSType::kBinderUrls: {
            std::unique_ptr<KrdTable> pTable = OpenTable();
            if (!pTable) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdTagValueListDS>(in_lDSType);
            pSource->Attach(std::move(pTable), KrdDOType::kPerRecord);
            pSource->SetOwner(pLibrary);
            pSource->SetTagName("BINDIMP");
            // The "BINDIMP" key begins with the DOTYPE byte.
            pSource->SetKey(
                StoredDOType(in_lDSType == KrdDSType::kBinderImports ? KrdDOType::kLocalUrlMedia
                                                                     : KrdDOType::kUrlMedia)
                    .GetValue(),
                kNoSecondKey, kKeyKind8);
            return pSource.release();
        }
        case KrdDSType::kBriefcaseHits: {
            std::unique_ptr<KrdTable> pTable = OpenTable();
            if (!pTable) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdQueryDS>(KrdDSType::kBriefcaseHits, this);
            pSource->Attach(std::move(pTable), KrdDOType::kPerRecord);
            pSource->SetOwner(pLibrary);
            pSource->SetDSType(KrdDSType::kBriefcaseHits);
            pSource->SetBookID(m_pBriefcaseID.get());
            return pSource.release();
        }
        default:
            return nullptr;
    }
}

bool KrdBriefCase::ReleaseDS(KrdDS* in_pSource) {
    if (in_pSource == nullptr) {
        return false;
    }
    switch (in_pSource->GetDSType()) {
        case KrdDSType::kBriefcase:
            return TakeBackLibraryTree(m_pBriefcaseDS, in_pSource);
        case KrdDSType::kBinderImports:
        case KrdDSType::kBinderUrls:
        case KrdDSType::kBriefcaseHits:
            delete in_pSource;
            return true;
        default:
            return true;
    }
}

std::int32_t KrdBriefCase::GetBookKind() const {
    return kBriefcaseKind;
}

KrdDOID* KrdBriefCase::GetBookID() {
    return m_pBriefcaseID.get();
}

bool KrdBriefCase::GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck) {
    KrdLibrary* pLibrary = GetLibrary();
    if (pLibrary == nullptr) {
        io_Path.clear();
        return false;
    }
    return pLibrary->GetBookKindPath(
        io_Path, in_lKind, IsTemplateEntryKind(in_lKind) ? kReferenceSet : BinderImportsName,
        in_lLocation, in_bNoCheck);
}

wstring KrdBriefCase::GetQueryTablePath(int in_lLocation, bool in_bNoCheck) {
    wstring path;
    if (KrdLibrary* pLibrary = GetLibrary()) {
        pLibrary->GetKindPath(path, KrdLibraryKind::kBinderImportsQueryTable, in_lLocation,
                              in_bNoCheck);
    }
    return path;
}

bool KrdBriefCase::AttachLibrary(KrdLibrary* in_pLibrary) {
    SetLibrary(in_pLibrary);
    if (in_pLibrary != nullptr) {
        SetSearchEngineType(in_pLibrary->GetUserPreferences().GetSearchEngineType());
    }
    return true;
}

std::unique_ptr<KrdTable> KrdBriefCase::OpenTable() {
    KrdLibrary* pLibrary = GetLibrary();
    wstring path;
    if (pLibrary == nullptr || !pLibrary->GetKindPath(path, KrdLibraryKind::kBriefcaseTable,
                                                      KrdPathLocation::kDataOrSecondary, false)) {
        return nullptr;
    }
    return OpenExistingTable(m_lTableType, path);
}

bool KrdBriefCase::RemoveBookEntries(KrdDO& io_Book) {
    KrdLibrary* pLibrary = GetLibrary();
    const KrdDOID* pBookID = io_Book.GetBookID();
    wstring path;
    if (pLibrary == nullptr || pBookID == nullptr ||
        !pLibrary->GetKindPath(path, KrdLibraryKind::kBriefcaseTable,
                               KrdPathLocation::kDataOrSecondary, false) ||
        !FileExists(path, false)) {
        return false;
    }
    KrdDS* pTree = CreateDS(KrdDSType::kBriefcase, nullptr);
    if (pTree == nullptr) {
        return false;
    }
    const KrdTreeEntryKey key{"BOOKID", pBookID->GetValue(), false, 0, KrdDOType::kPerRecord};
    const bool bRemoved = RemoveLibraryTreeEntries(*m_pBriefcaseDS, path, m_lTableType, key);
    ReleaseDS(pTree);
    return bRemoved;
}

bool KrdBriefCase::RemoveMediaObjectEntries(std::uint32_t in_lMediaObjectID,
                                            std::uint32_t in_lBookID) {
    KrdLibrary* pLibrary = GetLibrary();
    wstring path;
    if (pLibrary == nullptr || !pLibrary->GetKindPath(path, KrdLibraryKind::kBriefcaseTable,
                                                      KrdPathLocation::kDataOrSecondary, false)) {
        return true;
    }
    KrdDS* pTree = CreateDS(KrdDSType::kBriefcase, nullptr);
    if (pTree == nullptr) {
        return true;
    }
    const KrdTreeEntryKey key{"FULLMOID", in_lBookID, true, in_lMediaObjectID,
                              KrdDOType::kPerRecord};
    RemoveLibraryTreeEntries(*m_pBriefcaseDS, path, m_lTableType, key);
    ReleaseDS(pTree);
    return true;
}

bool KrdBriefCase::UpgradeTable() {
    KrdLibrary* pLibrary = GetLibrary();
    if (pLibrary == nullptr) {
        return false;
    }
    KrdUserPreferences& preferences = pLibrary->GetUserPreferences();
    const std::int16_t wVersion = preferences.GetBriefcaseVersion();
    if (wVersion >= kCurrentVersion) {
        return true;
    }
    // Only a version-1 table can be copied: any other layout stays as it is rather than be
    // replaced by an empty briefcase. A briefcase in use keeps its files open.
    if (wVersion != static_cast<std::int16_t>(KrdBriefCaseTable::kCopyableVersion) ||
        m_pBriefcaseDS != nullptr) {
        return false;
    }
    // Both tables in the user's data folder only: a briefcase that the library finds only in
    // the secondary data folder (a distribution disk) is not the user's to convert.
    wstring oldPath;
    wstring newPath;
    if (!pLibrary->GetKindPath(oldPath, KrdLibraryKind::kBriefcaseTable, KrdPathLocation::kDataOnly,
                               true) ||
        !pLibrary->GetKindPath(newPath, KrdLibraryKind::kNewBriefcaseTable,
                               KrdPathLocation::kDataOnly, true)) {
        return false;
    }
    if (!TableFileExists(oldPath, false)) {
        if (!TableFileExists(newPath, false)) {
            return false;
        }
        // An earlier upgrade stopped after the old table's data file went: what is left of
        // the old table goes too, and the new table takes its name.
        DeleteFilesByPattern(oldPath);
        return PutNewTableInPlace(oldPath, newPath);
    }

    bool bFilled = false;
    {
        KrdBriefCaseTable table;
        table.Attach(newPath, m_lTableType, nullptr);
        try {
            bFilled = table.CreateWithFields() &&
                      table.CopyFromOldTable(oldPath, KrdBriefCaseTable::kCopyableVersion);
        } catch (const KruException& error) {
            if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
                throw;
            }
            // A table the layer refuses ends the conversion as a failed copy does: nothing is
            // lost (the old table stays the briefcase) and the next start tries again.
        }
    }
    if (!bFilled) {
        // The old table stays the briefcase; a part copy must not be taken for it later.
        DeleteFilesByPattern(newPath);
        pLibrary->UpdatePathCache(newPath, false);
        return false;
    }
    // The old data file goes first: once it is gone, the new table is the briefcase, and a
    // stop from here on is completed by the next call.
    if (!DeleteFileAt(oldPath + u".dbf")) {
        DeleteFilesByPattern(newPath);
        pLibrary->UpdatePathCache(newPath, false);
        return false;
    }
    DeleteFilesByPattern(oldPath);
    return PutNewTableInPlace(oldPath, newPath);
}

bool KrdBriefCase::PutNewTableInPlace(const wstring& in_OldPath, const wstring& in_NewPath) {
    KrdLibrary* pLibrary = GetLibrary();
    if (!RenameFilesWithBaseName(in_NewPath, in_OldPath)) {
        pLibrary->UpdatePathCache(in_OldPath, false);
        return false;
    }
    pLibrary->UpdatePathCache(in_NewPath, false);
    pLibrary->UpdatePathCache(in_OldPath, true);
    return pLibrary->GetUserPreferences().SetBriefcaseVersion(kCurrentVersion);
}
