/*
 * Holds a web link stored as a table record, together with the frozen copy of its page that may
 * lie in a folder named after its id. The object's type tells the two states apart, and location,
 * sameness, media type and removal all depend on it. Freeze fetches and indexes the page but
 * leaves the type alone; MarkFrozen sets it, and Unfreeze deletes the copy and sets it back. Work
 * on the copy needs both an id and a library, so the library has to be given first, through
 * SetOwner or as an argument.
 */
#include "pages/KrdUrlMediaDO.h"

#include <string>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryHitSource.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "html/KrdFreezeURL.h"
#include "library/KrdBinderImportsName.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "pages/KrdPageFields.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"

namespace {

const char* const kDescriptionField = "DESCRIPT";
const char* const kURLField = "URL";

// The id list's first buffer and its growth, in bytes.
constexpr std::int32_t kIdListBytes = 40;
// The full-text handler kind.
constexpr int kFullTextHandler = 1;

void DropTrailingBackslash(wstring& io_Path) {
    if (!io_Path.empty() && io_Path.back() == u'\\') {
        io_Path.pop_back();
    }
}

// An empty path becomes a lone backslash, so callers test for an empty path before they call this.
void EndWithBackslash(wstring& io_Path) {
    if (io_Path.empty() || io_Path.back() != u'\\') {
        io_Path += u'\\';
    }
}

}  // namespace

KrdUrlMediaDO::KrdUrlMediaDO() {
    m_lDOType = KrdDOType::kUrlMedia;
    m_lChildDSType = KrdDSType::kNone;
}

// Clone copies through this list, so a field added to the class has to be added here as well, or
// clones lose it.
KrdUrlMediaDO::KrdUrlMediaDO(const KrdUrlMediaDO& in_Other)
    : KrdMediaDO(in_Other),
      KrdReadingPlace(in_Other),
      m_sLabel(in_Other.m_sLabel),
      m_sURL(in_Other.m_sURL),
      m_sDescription(in_Other.m_sDescription),
      m_sLocalPath(in_Other.m_sLocalPath),
      m_bIndexOnRemoval(in_Other.m_bIndexOnRemoval) {}

// Starts as a plain link and then takes over what the record with this id holds. When the seek
// finds no such record, the object stays as the default constructor left it.
KrdUrlMediaDO::KrdUrlMediaDO(KrdBriefCase& io_BriefCase, const KrdBinderID& in_ID)
    : KrdUrlMediaDO() {
    std::unique_ptr<KrdTable> pTable = io_BriefCase.OpenTable();
    if (pTable && pTable->SeekUInt32(in_ID.GetValue(), kIDTag, true) == 0) {
        // A constructor has no answer: an item that cannot be read stays as one not found.
        static_cast<void>(ReadRecord(*pTable));
    }
}

KrdUrlMediaDO::~KrdUrlMediaDO() = default;

// ---- the slots of KrdDO and KrdMediaDO

KrdDOCompareResult KrdUrlMediaDO::Compare(const KrdDO& in_Other, bool in_bDeep) const {
    // The address decides only between two links that the base class finds equal; a different base
    // result or another kind of object keeps the base's answer.
    const KrdDOCompareResult result = KrdMediaDO::Compare(in_Other, in_bDeep);
    const auto* pOther = dynamic_cast<const KrdUrlMediaDO*>(&in_Other);
    if (result != kDOEqual || pOther == nullptr) {
        return result;
    }
    const int lOrder = m_sURL.compare(pOther->m_sURL);
    return lOrder < 0 ? kDOBefore : lOrder > 0 ? kDOAfter : kDOEqual;
}

std::unique_ptr<KrdDO> KrdUrlMediaDO::Clone() const {
    return std::make_unique<KrdUrlMediaDO>(*this);
}

bool KrdUrlMediaDO::IsSame(const KrdDO& in_Other) const {
    const auto* pConstOther = dynamic_cast<const KrdUrlMediaDO*>(&in_Other);
    if (pConstOther == nullptr) {
        return false;
    }
    // Comparing settles the other's type from its location, as a web page whose address lies
    // in the imports folder is a frozen page wherever it came from.
    auto* pOther = const_cast<KrdUrlMediaDO*>(pConstOther);
    if (pOther->UpdateTypeFromLocation() != GetDOType()) {
        return false;
    }
    // Plain links are the same when their addresses match exactly. Frozen pages are compared by id
    // instead, since each id has its own copy: two copies of one address are different items, and
    // a frozen page without an id is the same as nothing.
    if (GetDOType() != KrdDOType::kLocalUrlMedia) {
        return m_sURL == pOther->m_sURL;
    }
    const KrdDOID* pMine = GetBinderID();
    const KrdDOID* pTheirs = pOther->GetBinderID();
    return pMine != nullptr && pTheirs != nullptr && pMine->GetValue() == pTheirs->GetValue();
}

// Takes a library directly, or the library of a briefcase; any other owner leaves the present
// library in place.
void KrdUrlMediaDO::SetOwner(KrdDSFactory* in_pOwner) {
    if (auto* pLibrary = KrdLibrary::FromFactory(in_pOwner)) {
        m_pLibrary = pLibrary;
    } else if (auto* pBriefCase = dynamic_cast<KrdBriefCase*>(in_pOwner)) {
        m_pLibrary = pBriefCase->GetLibrary();
    }
}

bool KrdUrlMediaDO::ReadRecord(KrdTable& io_Table) {
    // A link whose identity cannot be read would be written back as another.
    std::uint32_t lID = 0;
    if (!ReadIdentity(io_Table, kIDField, lID)) {
        return false;
    }
    const KrdBinderID id(lID);
    SetBinderID(&id);
    char cType = 0;
    // A type that cannot be read leaves the one the object already has. The cast to an unsigned
    // byte keeps stored values above 127 from turning negative.
    if (io_Table.GetChar(kDOTypeField, cType) == 0) {
        m_lDOType = DOTypeFromStored(static_cast<std::uint8_t>(cType));
    }
    // A failed read leaves the default: no description, no address.
    static_cast<void>(io_Table.GetString(kDescriptionField, m_sDescription));
    static_cast<void>(io_Table.GetString(kURLField, m_sURL));
    return KrdMediaDO::ReadRecord(io_Table);
}

bool KrdUrlMediaDO::WriteRecord(KrdTable& io_Table) {
    // An object without an id takes that of the record it is written to. This comes before the
    // fields, so a record with an unreadable identity is left unchanged.
    if (GetBinderID() == nullptr) {
        std::uint32_t lID = 0;
        if (!ReadIdentity(io_Table, kIDField, lID)) {
            return false;  // the table keeps the cause
        }
        const KrdBinderID id(lID);
        SetBinderID(&id);
    }
    // The chain stops at the first store that fails, and the later ones are not tried.
    return StoreString(io_Table, kDescriptionField, m_sDescription) &&
           StoreString(io_Table, kURLField, m_sURL) && KrdDO::WriteRecord(io_Table);
}

// Without an id the answer is null, unless in_bCreate is set: then the object is first given
// 0xFFFFFFFF.
KrdDOID* KrdUrlMediaDO::GetID(const wstring*, bool in_bCreate) {
    if (GetBinderID() == nullptr && in_bCreate) {
        const KrdBinderID id(0xFFFFFFFFu);
        SetBinderID(&id);
    }
    // The identifier is this object's own; the base hands it out read-only.
    return const_cast<KrdDOID*>(GetBinderID());
}

// Refuses every identifier that is not a binder id and keeps the present one.
bool KrdUrlMediaDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdBinderID*>(&in_ID) == nullptr) {
        return false;
    }
    SetBinderID(&in_ID);
    return true;
}

bool KrdUrlMediaDO::PrepareRemoval() {
    // A plain link has no copy and is ready at once; for a frozen page, false means that its
    // folder could not be named or removed.
    return DeleteLocalCopy();
}

KrdMediaType KrdUrlMediaDO::GetMediaType() const {
    return GetDOType() == KrdDOType::kLocalUrlMedia ? KrdMediaType::kFrozenPage
                                                    : KrdMediaType::kUrl;
}

std::uint16_t KrdUrlMediaDO::GetMediaFormat() const {
    return 0;
}

std::uint8_t KrdUrlMediaDO::GetPlacement() const {
    return 0;
}

std::unique_ptr<KrdDOPath> KrdUrlMediaDO::GetAncestors() {
    return nullptr;
}

// ---- own slots

void KrdUrlMediaDO::GetLocation(wstring& io_Location, bool in_bUrlOnly,
                                bool in_bWithIndexFile) const {
    // The answers are tried in order: the folder of a frozen page, then the local path if an index
    // file is wanted, then the address. A frozen page whose folder cannot be named falls through
    // to the later ones. With in_bUrlOnly the address is given whatever the type.
    if (!in_bUrlOnly) {
        wstring folder;
        if (GetDOType() == KrdDOType::kLocalUrlMedia && GetLocalCopyFolder(folder)) {
            // The folder arrives with a closing backslash. It is given back without one, or with
            // exactly one before the index file's name.
            DropTrailingBackslash(folder);
            if (in_bWithIndexFile) {
                folder += u'\\';
                folder += kIndexFileName;
            }
            io_Location = folder;
            return;
        }
        if (in_bWithIndexFile && !m_sLocalPath.empty()) {
            io_Location = m_sLocalPath;
            return;
        }
    }
    io_Location = m_sURL;
}

bool KrdUrlMediaDO::Freeze(bool& io_bCancelled, KrdLibrary* in_pLibrary,
                           KruInetProgress in_pCallback, std::uint32_t in_lCallbackValue) {
    io_bCancelled = false;
    // The library has to be in place before the folder is looked for, which fails without one. A
    // null argument keeps the present library.
    if (in_pLibrary != nullptr) {
        m_pLibrary = in_pLibrary;
    }
    wstring title;
    GetTitle(title, 0, 0);
    const wstring idText = GetIDText();
    if (idText.empty() || !FindOrMakeImportsFolder(idText, m_sLocalFolder)) {
        return false;
    }
    wstring url;
    // Asks for the address only, so that a page that is already frozen is fetched from the web and
    // not from its own copy.
    GetLocation(url, true, true);

    KrdFreezeURL freezer;
    freezer.SetProgress(in_pCallback, in_lCallbackValue);
    wstring fileName = kIndexFileName;
    if (!freezer.Freeze(fileName, url, m_sLocalFolder, title, u"", u"")) {
        io_bCancelled = freezer.IsCancelled();
        // The item was not indexed: its next removal leaves the index alone.
        m_bIndexOnRemoval = false;
        return false;
    }
    UpdateIndex(kIndexAdd);
    return true;
}

bool KrdUrlMediaDO::Unfreeze(KrdLibrary* in_pLibrary) {
    if (GetDOType() != KrdDOType::kLocalUrlMedia) {
        return false;
    }
    if (in_pLibrary != nullptr) {
        m_pLibrary = in_pLibrary;
    }
    // The type must still be the frozen one here, because DeleteLocalCopy does nothing for a plain
    // link. If the removal fails, the item stays frozen.
    if (!DeleteLocalCopy()) {
        return false;
    }
    m_lDOType = KrdDOType::kUrlMedia;
    return true;
}

// ---- operations

bool KrdUrlMediaDO::CopyToBinderImports(const KrdUrlMediaDO& in_Source) {
    const wstring idText = GetIDText();
    const wstring sourceText = in_Source.GetIDText();
    wstring root;
    // An empty id text gives the imports folder itself, with its closing backslash, so adding the
    // source's id text names the source's folder: "Imports\" and "41" give "Imports\41".
    if (idText.empty() || sourceText.empty() || !FindOrMakeImportsFolder(u"", root) ||
        !FindOrMakeImportsFolder(idText, m_sLocalFolder)) {
        return false;
    }
    // With equal ids, source and target are one folder: there is nothing to copy, and only the
    // index is brought up to date.
    if (sourceText != idText) {
        wstring sourceFolder = root + sourceText;
        if (!CopyFolderFiles(sourceFolder, m_sLocalFolder, false, false)) {
            return false;
        }
    }
    UpdateIndex(kIndexAdd);
    return true;
}

bool KrdUrlMediaDO::DeleteLocalCopy() {
    if (GetDOType() != KrdDOType::kLocalUrlMedia) {
        return true;
    }
    if (GetBinderID() == nullptr) {
        return true;  // no id, no copy of this item's to name: nothing is removed
    }
    wstring folder;
    // Success here also means that m_pLibrary is set, which the cache calls below rely on.
    if (!GetLocalCopyFolder(folder)) {
        return false;
    }
    // The index is told before the files go. Skipping it counts for one removal only: the flag
    // that a failed Freeze cleared is set again here.
    if (m_bIndexOnRemoval) {
        UpdateIndex(kIndexRemove);
    } else {
        m_bIndexOnRemoval = true;
    }
    // A folder that is already gone counts as removed.
    bool bRemoved = true;
    if (FolderExists(folder, true)) {
        bRemoved = RemoveFolderTree(folder);
    }
    // The path cache is told of both spellings of the folder, without and with the closing
    // backslash.
    DropTrailingBackslash(folder);
    m_pLibrary->UpdatePathCache(folder, false);
    EndWithBackslash(folder);
    m_pLibrary->UpdatePathCache(folder, false);
    return bRemoved;
}

// Hands this one id to the full-text handler. The answer is true even when there is no id,
// briefcase or handler, so it does not tell whether anything was indexed.
bool KrdUrlMediaDO::UpdateIndex(std::int32_t in_lAction) {
    const KrdDOID* pID = GetBinderID();
    KrdBriefCase* pBriefCase = m_pLibrary != nullptr ? m_pLibrary->GetBriefCase() : nullptr;
    if (pID == nullptr || pBriefCase == nullptr) {
        return true;
    }
    std::unique_ptr<KrdQryHitSource> pHandler =
        KrdFactory().CreateQryHandler(kFullTextHandler, pBriefCase, nullptr);
    if (!pHandler) {
        return true;
    }
    KrdIdList ids;
    ids.SetBuffer(nullptr, 0, kIdListBytes, kIdListBytes);
    ids.Add(pID->GetValue());
    pHandler->AddDocumentIdList(ids, in_lAction, false);
    return true;
}

KrdDOType KrdUrlMediaDO::UpdateTypeFromLocation() {
    // Upper and lower case are ignored, and the imports folder's name may stand anywhere in the
    // address. The type is only ever changed to frozen here; Unfreeze and MarkUnfrozen change it
    // back.
    if (ToLowerText(m_sURL).find(ToLowerText(GetBinderImportsName())) != wstring::npos) {
        m_lDOType = KrdDOType::kLocalUrlMedia;
    }
    return m_lDOType;
}

bool KrdUrlMediaDO::MarkFrozen(KrdLibrary* in_pLibrary, const wstring& in_Name) {
    // Unlike in Freeze, a null library replaces the present one, and the call then answers false.
    // Type and name are already changed by that time. No page is fetched here.
    m_pLibrary = in_pLibrary;
    m_lDOType = KrdDOType::kLocalUrlMedia;
    SetName(in_Name);
    return FindOrMakeImportsFolder(u"", m_sLocalFolder);
}

bool KrdUrlMediaDO::MarkUnfrozen(const wstring& in_Name) {
    // Changes the name and type only; the copy on disk stays, whereas Unfreeze deletes it.
    SetName(in_Name);
    m_lDOType = KrdDOType::kUrlMedia;
    return true;
}

bool KrdUrlMediaDO::GetLocalCopyFolder(wstring& io_Folder) const {
    io_Folder.clear();
    const wstring idText = GetIDText();
    // The id text must not be empty: the path would then be that of the imports folder shared by
    // all items, and DeleteLocalCopy would remove it whole.
    if (idText.empty() || m_pLibrary == nullptr ||
        !m_pLibrary->GetBookKindPath(io_Folder, KrdLibraryKind::kBinderImportsFolder, idText,
                                     KrdPathLocation::kDataOnly, true) ||
        io_Folder.empty()) {
        io_Folder.clear();
        return false;
    }
    EndWithBackslash(io_Folder);
    return true;
}

// ---- KrdReadingPlace

KrdReadingPlaceKind KrdUrlMediaDO::GetReadingPlace(const KrdDO*& /*io_pArticle*/, wstring& io_URL,
                                                   wstring& io_Title) const {
    // A frozen page is read from its index file, a plain link without a local path from its
    // address.
    GetLocation(io_URL, false, true);
    GetTitle(io_Title, 0, 0);
    return KrdReadingPlaceKind::kWebPage;
}

// ---- private

bool KrdUrlMediaDO::FindOrMakeImportsFolder(const wstring& in_IDText, wstring& io_Folder) const {
    io_Folder.clear();
    if (m_pLibrary == nullptr) {
        return false;
    }
    // Not being found is no failure yet: as long as the library gives a path, the folder can be
    // made below.
    const bool bFound = m_pLibrary->GetBookKindPath(io_Folder, KrdLibraryKind::kBinderImportsFolder,
                                                    in_IDText, KrdPathLocation::kDataOnly, false);
    if (io_Folder.empty()) {  // a name the library refuses to join into a path
        return false;
    }
    EndWithBackslash(io_Folder);
    // The disk is asked as well before a folder is made, and the cache hears only of a folder that
    // was really created. Every false answer leaves io_Folder empty.
    if (!bFound && !FolderExists(io_Folder, true)) {
        if (!CreateFolderPath(io_Folder)) {
            io_Folder.clear();
            return false;
        }
        m_pLibrary->UpdatePathCache(io_Folder, true);
    }
    return true;
}

// The id in decimal digits, which is also the name of the item's folder: id 41 gives "41". Without
// an id the text is empty, and callers must stop there, since an empty text stands for the whole
// imports folder.
wstring KrdUrlMediaDO::GetIDText() const {
    const KrdDOID* pID = GetBinderID();
    return pID != nullptr ? WidenText(std::to_string(pID->GetValue())) : wstring();
}
