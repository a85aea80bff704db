// The book compiler's object, its book object and library entry, and the full-text collection.
#include "compiler/KrdBookCompiler.h"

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
#include "search/KrdQryControl.h"

namespace {

// The library entry table of a compile folder, and its fields the compiler reads.
const wstring kLibEntryName = u"libentry";
constexpr const char* kTempNameField = "TEMPNAME";
constexpr const char* kNameField = "NAME";
constexpr const char* kIsbnField = "ISBN";

// The library open mode that opens the preferences and the language only.
constexpr std::int32_t kPreferencesOnlyMode = 3;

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
    m_pBook = std::make_unique<KrdQLBook>();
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
    const wstring path = CompilePath(kLibEntryName);
    if (!FileExists(path, false)) {
        AskMessage(146, &path);
        return;
    }
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, path);
    if (!pTable) {
        AskMessage(31, &path);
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
    pTable->GetString(kIsbnField, value);
    m_sIsbn = value;
    pTable.reset();
    SetBookIdentity(in_pBookDO);
}

void KrdBookCompiler::CreateMetaData() {
    m_pMetaData = KrdFactory().CreateMetaData(m_lSourceKind);
}
