// The book compiler's object, its book object and library entry, and the full-text collection.
#include "compiler/KrdBookCompiler.h"

#include <algorithm>

#include "compiler/KrdMetaData.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaDO.h"
#include "search/IndexBookItems.h"
#include "search/KrdQryControl.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandler.h"
#include "storage/KrdTable.h"

namespace {

// The library entry table of a compile folder, and its fields the compiler reads.
constexpr const char* kTempNameField = "TEMPNAME";
constexpr const char* kNameField = "NAME";
constexpr const char* kIsbnField = "ISBN";

// The library open mode that opens the preferences and the language only.
constexpr std::int32_t kPreferencesOnlyMode = 3;

// The endings of the folders beside the query folder: a collection being built, and the
// previous collection while the new one takes its place.
const wstring kBuildingSuffix = u".building";
const wstring kPreviousSuffix = u".previous";

// The compiler's book object: a book of the product's own format whose query folder (where
// its full-text collection lives) can be pointed elsewhere while a collection is built.
class KrdCompiledBook : public KrdQLBook {
public:
    // An empty folder gives the book its own query folder back.
    void SetQueryFolder(const wstring& in_sFolder) { m_sQueryFolder = in_sFolder; }

    bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck) override {
        if (in_lKind != KrdLibraryKind::kQueryTypeTable || m_sQueryFolder.empty()) {
            return KrdQLBook::GetKindPath(io_Path, in_lKind, in_lLocation, in_bNoCheck);
        }
        io_Path = m_sQueryFolder;
        return in_bNoCheck || FolderExists(io_Path, true);
    }

private:
    wstring m_sQueryFolder;
};

// Removes a folder with its contents when it exists.
void RemoveFolderIfThere(const wstring& in_sFolder) {
    if (FolderExists(in_sFolder, true)) {
        wstring folder = in_sFolder;
        RemoveFolderTree(folder);
    }
}

}  // namespace

KrdBookCompiler::KrdBookCompiler() = default;

KrdBookCompiler::KrdBookCompiler(std::int32_t in_lSourceKind) : m_lSourceKind(in_lSourceKind) {}

KrdBookCompiler::~KrdBookCompiler() {
    m_pMetaData.reset();
    KrdQryControl* pControl = FullTextControl();
    if (m_pBook) {
        if (pControl != nullptr) {
            pControl->CloseBookCollection(m_pBook.get());
        }
        m_pBook.reset();
    }
    if (m_bLibraryBorrowed != 0) {
        if (pControl != nullptr) {
            pControl->SetCompiler(nullptr);
        }
        return;
    }
    m_pOwnControl.reset();
    m_pOwnLibrary.reset();
    if (!m_sTempFolder.empty()) {
        RemoveFolderTree(m_sTempFolder);
    }
}

wstring KrdBookCompiler::CompilePath(const wstring& in_sName) const {
    wstring path = m_Folder2;
    AppendBackslash(path);
    return path + in_sName;
}

std::unique_ptr<KrdTable> KrdBookCompiler::OpenLibraryEntry(bool in_bReport) {
    const wstring path = LibEntryPath();
    if (!FileExists(path, false)) {
        if (in_bReport) {
            AskMessage(146, &path);
        }
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, path);
    if (!pTable && in_bReport) {
        AskMessage(31, &path);
    }
    return pTable;
}

KrdQryControl* KrdBookCompiler::FullTextControl() const {
    if (m_pOwnControl) {
        return m_pOwnControl.get();
    }
    if (m_pLibrary == nullptr) {
        return nullptr;
    }
    return dynamic_cast<KrdQryControl*>(m_pLibrary->GetQryControl());
}

bool KrdBookCompiler::CreateBook(const wstring& in_sProgramFolder, KrdLibrary* in_pLibrary,
                                 std::int32_t in_lBookId, bool in_bReadEntry,
                                 bool in_bConvertMacTemplates) {
    NotifyMessage(11);
    if (in_pLibrary != nullptr) {
        m_pLibrary = in_pLibrary;
        m_bLibraryBorrowed = 1;
        m_pLibrary->GetKindPath(m_sTempFolder, KrdLibraryKind::kUserFolder,
                                KrdPathLocation::kDataOrSecondary, true);
        if (KrdQryControl* pControl = FullTextControl()) {
            pControl->SetCompiler(this);
        }
    } else if (m_pLibrary == nullptr) {
        m_pOwnLibrary = std::make_unique<KrdLibrary>();
        m_pLibrary = m_pOwnLibrary.get();
        m_bLibraryBorrowed = 0;
        m_sTempFolder = CompilePath(u"Temp");
        CreateFolder(m_sTempFolder);
        m_pLibrary->Open(in_sProgramFolder, m_sTempFolder, kPreferencesOnlyMode);
        std::unique_ptr<KrdQryControl> pControl = KrdFactory().CreateQryControl(1);
        wstring configPath;
        m_pLibrary->GetKindPath(configPath, KrdLibraryKind::kQryConfigTable,
                                KrdPathLocation::kDataOrSecondary, true);
        if (!pControl || !pControl->Open(configPath, m_sTempFolder, this)) {
            return false;
        }
        m_pOwnControl = std::move(pControl);
    }

    KrdBookDO bookDO(m_pLibrary);
    bookDO.SetBookPath(m_Folder2);
    bookDO.SetID(KrdBookID(static_cast<std::uint32_t>(in_lBookId)));
    if (m_sTemplateName.empty()) {
        if (in_bReadEntry) {
            ReadLibraryEntry(&bookDO);
        } else {
            ReadSourceTempName();
        }
    }
    if (in_bConvertMacTemplates) {
        m_pLibrary->ConvertMacTemplates(m_sTemplateName, m_Folder3);
    }
    bookDO.SetTempName(m_sTemplateName);
    if (m_sIsbn.empty()) {
        ReadSourceIsbn(m_sIsbn);
    }
    bookDO.SetISBN(m_sIsbn);

    m_pBook.reset();
    m_pBook = std::make_unique<KrdCompiledBook>();
    m_pBook->Attach(&bookDO, m_pLibrary);
    if (in_lBookId != -1 && m_pBook->GetBookDO() != nullptr) {
        const KrdBookID id(static_cast<std::uint32_t>(in_lBookId));
        if (KrdBook* pLoaded = m_pLibrary->GetBook(&id)) {
            m_pBook->GetBookDO()->SetName(pLoaded->GetDisplayName());
        }
    }
    return true;
}

void KrdBookCompiler::ReadLibraryEntry(KrdBookDO* in_pBookDO) {
    std::unique_ptr<KrdTable> pTable = OpenLibraryEntry(true);
    if (!pTable) {
        return;
    }
    if (pTable->Top(nullptr) != 0 || pTable->IsEof()) {
        pTable.reset();
        SetBookIdentity(in_pBookDO);
        return;
    }
    wstring value;
    if (m_sTemplateName.empty() && pTable->GetString(kTempNameField, value) == 0) {
        AcceptFolderName(value, m_sTemplateName);
    }
    if (m_sName.empty() && pTable->GetString(kNameField, value) == 0) {
        m_sName = value;
    }
    value.clear();
    // A failed read leaves the default: a book entry without an ISBN.
    static_cast<void>(pTable->GetString(kIsbnField, value));
    m_sIsbn = value;
    pTable.reset();
    SetBookIdentity(in_pBookDO);
}

void KrdBookCompiler::CreateMetaData() {
    m_pMetaData = KrdFactory().CreateMetaData(m_lSourceKind);
}

bool KrdBookCompiler::BuildFullTextIndex() {
    bool bResult = true;
    AskMessage(17);
    if (!m_pBook) {
        return false;
    }
    auto* pBook = static_cast<KrdCompiledBook*>(m_pBook.get());
    KrdQryControl* pControl = FullTextControl();
    wstring queryFolder;
    if (!pBook->GetKindPath(queryFolder, KrdLibraryKind::kQueryTypeTable,
                            KrdPathLocation::kDataOnly, true) ||
        queryFolder.empty()) {
        return false;
    }
    // The collection is built beside the query folder and takes its place only when complete.
    const wstring building = queryFolder + kBuildingSuffix;
    RemoveFolderIfThere(building);
    if (pControl != nullptr) {
        pControl->CloseBookCollection(pBook);
    }
    pBook->SetQueryFolder(building);
    std::unique_ptr<KrdQryHandler> pHandler =
        KrdFactory().CreateQryHandler<KrdQryHandler>(1, pBook, pControl);
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(0);
    const std::uint32_t lCount =
        pTree ? static_cast<std::uint32_t>(std::max(pTree->GetRecordCount(), 0)) : 0;
    if (!pHandler || !pHandler->BeginIndexUpdate(lCount, 1, true)) {
        pHandler.reset();
        pTree.reset();
        if (pControl != nullptr) {
            pControl->CloseBookCollection(pBook);
        }
        pBook->SetQueryFolder(wstring());
        RemoveFolderIfThere(building);
        return CollectionFailed(building);
    }
    // A build starts afresh, whatever an earlier one was told.
    m_bContinue = 1;
    m_lDocumentTotal = lCount;
    ReportProgress(1, static_cast<std::int32_t>(lCount), 1, 0, 0);
    m_lDocumentsSubmitted = 0;
    m_lDocumentsIndexed = 0;
    m_lItemsWalked = 0;

    // The items in name order; those placed inside another item's page (placement 4 and 5)
    // are found through that page and are not documents of their own.
    KrdQLMediaDO item;
    item.SetOwner(pBook);
    bool bMore = pTree && pTree->Top("NAME") == 0 && !pTree->IsEof();
    while (bMore) {
        // A record that cannot be read would go on with the previous item's id.
        if (!item.ReadRecord(*pTree)) {
            bResult = TableStepFailed(CompilePath(u"tree"), CauseOf(pTree->GetLastStatus()));
            break;
        }
        const unsigned placement = item.GetPlacement();
        ++m_lItemsWalked;
        if (placement != kEmbeddedPlacement && placement != kSecondMediumPlacement) {
            ++m_lDocumentsSubmitted;
            if (!pHandler->AddDocument(item)) {
                const wstring id = MessageNumberText(item.GetIDValue());
                AskMessage(20, &id);
            }
            KillPoint("index-document");
        }
        bMore = pTree->Skip("NAME", 1) == 0 && !pTree->IsEof();
        if (m_bContinue == 0) {
            bResult = false;
            break;
        }
    }
    pTree.reset();
    const bool bCommitted = pHandler->EndIndexUpdate(true);
    ReportProgress(static_cast<std::int32_t>(lCount), static_cast<std::int32_t>(lCount), 1, 0, 0);
    m_lDocumentTotal = 0;
    AskMessage(151);
    pHandler.reset();
    if (pControl != nullptr) {
        pControl->CloseBookCollection(pBook);
    }
    pBook->SetQueryFolder(wstring());
    // A cancel that came with the last documents, or a collection that was not committed,
    // leaves the build incomplete as well.
    bResult = bResult && bCommitted && m_bContinue != 0;
    if (!bResult) {
        RemoveFolderIfThere(building);
        // A cancel is no failure to report; a collection that was not committed is.
        return bCommitted ? false : CollectionFailed(building);
    }
    const plat::Status replaced = ReplaceFolder(building, queryFolder);
    KillPoint("index-built");
    return replaced ? true : CollectionFailed(queryFolder, replaced);
}

bool KrdBookCompiler::CollectionFailed(const wstring& in_sFolder, const plat::Status& in_Cause) {
    if (!in_Cause.IsOk()) {
        return TableStepFailed(in_sFolder, CauseOf(in_Cause));
    }
    const auto* pControl = dynamic_cast<const KrdQryControlVerity*>(FullTextControl());
    if (pControl == nullptr || pControl->GetLastFailure().IsOk()) {
        return TableStepFailed(in_sFolder, "the full-text collection could not be written");
    }
    return TableStepFailed(in_sFolder, CauseOf(pControl->GetLastFailure()));
}

plat::Status KrdBookCompiler::ReplaceFolder(const wstring& in_sNew, const wstring& in_sTarget) {
    const wstring previous = in_sTarget + kPreviousSuffix;
    RemoveFolderIfThere(previous);
    const bool bHadTarget = FolderExists(in_sTarget, true);
    if (bHadTarget) {
        if (plat::Status moved = RenameFileTo(in_sTarget, previous); !moved) {
            RemoveFolderIfThere(in_sNew);
            return moved;
        }
    }
    if (plat::Status moved = RenameFileTo(in_sNew, in_sTarget); !moved) {
        if (bHadTarget) {
            RenameFileTo(previous, in_sTarget).IgnoreError();  // best effort after the failure
        }
        RemoveFolderIfThere(in_sNew);
        return moved;
    }
    RemoveFolderIfThere(previous);
    return {};
}
