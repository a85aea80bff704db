/*
 * Keeps the open full-text collections of a control, filed by search language and then by book ID,
 * and opens those not yet held. FindOrOpen looks in the row first, then settles the folder and
 * whether to create, and only then asks the control for the language's session. What it opens is
 * stored through Add and handed out as a plain pointer that the list still owns. Reasons for
 * failure go to the control, not to the caller.
 */
#include "search/KrdCollectionList.h"

#include <algorithm>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "platform/fs/PathMap.h"
#include "search/KrdQryControlVerity.h"

namespace {

// The host form of a path of the system; the failure names the path.
plat::Result<std::string> HostPathOf(const wstring& in_Path) {
    return plat::fs::ToHostPath(NarrowText(in_Path));
}

}  // namespace

KrdCollectionList::KrdCollectionList(KrdQryControlVerity* in_pOwner) : m_pOwner(in_pOwner) {}

KrdCollectionList::~KrdCollectionList() = default;

// Checking the language here is what keeps the index inside m_Rows, so the other methods rely on
// this null result instead of checking again. io_lID is written only when a row is returned.
KrdCollectionList::Row* KrdCollectionList::RowOf(KrdBook* in_pObject, std::int32_t in_lLanguage,
                                                 std::uint32_t& io_lID) {
    KrdDOID* pID = in_pObject != nullptr ? in_pObject->GetBookID() : nullptr;
    if (pID == nullptr || !KrdSearchLanguage::IsValid(in_lLanguage)) {
        return nullptr;
    }
    io_lID = pID->GetValue();
    return &m_Rows[static_cast<std::size_t>(in_lLanguage)];
}

// The pointer handed out stays good while the row grows, since only the owning entries move. It
// dangles once Close, or an Add for the same ID and language, removes the entry. On failure
// io_pCollection is left unchanged.
bool KrdCollectionList::Find(KrdBook* in_pObject, std::int32_t in_lLanguage,
                             plat::fulltext::Collection*& io_pCollection) {
    std::uint32_t lID = 0;
    Row* pRow = RowOf(in_pObject, in_lLanguage, lID);
    if (pRow == nullptr) {
        return false;
    }
    auto found = std::find_if(pRow->begin(), pRow->end(),
                              [lID](const Entry& in_Entry) { return in_Entry.m_lID == lID; });
    if (found == pRow->end()) {
        return false;
    }
    io_pCollection = found->m_pCollection.get();
    return true;
}

// With no valid row the collection is not kept and is destroyed with the parameter. An entry
// already held under this ID is destroyed first, which ends any pointer Find gave out for it.
void KrdCollectionList::Add(KrdBook* in_pObject, std::int32_t in_lLanguage,
                            std::unique_ptr<plat::fulltext::Collection> in_pCollection) {
    std::uint32_t lID = 0;
    if (Row* pRow = RowOf(in_pObject, in_lLanguage, lID)) {
        Close(in_pObject, in_lLanguage);  // one entry per ID
        pRow->push_back({lID, std::move(in_pCollection)});
    }
}

// Erasing the entry destroys its collection. The language must be the one it was added under, as
// other rows are not searched.
bool KrdCollectionList::Close(KrdBook* in_pObject, std::int32_t in_lLanguage) {
    std::uint32_t lID = 0;
    if (Row* pRow = RowOf(in_pObject, in_lLanguage, lID)) {
        std::erase_if(*pRow, [lID](const Entry& in_Entry) { return in_Entry.m_lID == lID; });
    }
    return true;
}

std::size_t KrdCollectionList::CountOpen(std::int32_t in_lLanguage) const {
    return KrdSearchLanguage::IsValid(in_lLanguage)
               ? m_Rows[static_cast<std::size_t>(in_lLanguage)].size()
               : 0;
}

bool KrdCollectionList::FindOrOpen(KrdBook* in_pObject, bool in_bCreate,
                                   plat::fulltext::Collection*& io_pCollection) {
    // Cleared first, so every failure below leaves the caller with null.
    io_pCollection = nullptr;
    if (in_pObject == nullptr || in_pObject->GetBookID() == nullptr) {
        m_pOwner->NoteFailure(
            plat::Status::Failure(plat::ErrorCode::NotFound, "the book has no identifier"));
        return false;
    }
    const std::int32_t lLanguage = in_pObject->GetSearchLanguage();
    if (!KrdSearchLanguage::IsValid(lLanguage)) {
        // A damaged "Search Language": GetLanguageSession tells which.
        m_pOwner->GetLanguageSession(lLanguage);
        return false;
    }
    // An open collection wins over in_bCreate: asking to create one that is already held returns
    // it and never reaches the folder checks.
    if (Find(in_pObject, lLanguage, io_pCollection)) {
        return true;
    }
    // The folder and whether to create the collection.
    auto* pBriefCase = dynamic_cast<KrdBriefCase*>(in_pObject);
    // The book's "query" folder, the briefcase's in the library.
    const wstring folder = in_pObject->GetQueryTablePath(KrdPathLocation::kDataOnly, true);
    if (folder.empty()) {
        m_pOwner->NoteFailure(plat::Status::Failure(plat::ErrorCode::NotFound,
                                                    "the book names no collection folder"));
        return false;
    }
    const bool bExists = FolderExists(folder, true);
    bool bCreate = false;
    // The briefcase ignores in_bCreate; only the state of its folder decides.
    if (pBriefCase != nullptr) {
        bCreate = !bExists;
    } else if (in_bCreate) {
        if (bExists) {
            m_pOwner->NoteBookFailure(plat::Status::Failure(
                plat::ErrorCode::Exists,
                "the collection folder " + NarrowText(folder) + " exists already"));
            return false;
        }
        bCreate = true;
    } else if (!bExists) {
        m_pOwner->NoteBookFailure(plat::Status::Failure(
            plat::ErrorCode::NotFound,
            "the collection folder " + NarrowText(folder) + " does not exist"));
        return false;
    }
    plat::fulltext::CollectionRequest request;
    // KrdIndexGateway casts its context back to KrdBook, so the pointer stored here must be of
    // exactly that type, not of a derived class.
    request.m_pContext = in_pObject;
    request.m_bCreate = bCreate;
    // A book's collection belongs to it by its ISBN (the briefcase's has no owner).
    if (pBriefCase == nullptr && in_pObject->GetBookDO() != nullptr) {
        request.m_Owner = NarrowText(in_pObject->GetBookDO()->GetISBN());
    }
    plat::Result<std::string> hostFolder = HostPathOf(folder);
    if (!hostFolder) {
        m_pOwner->NoteFailure(hostFolder.GetStatus());
        return false;
    }
    request.m_Folder = *hostFolder;
    wstring styles;
    // Styles matter only to a new collection. A missing style folder, or one whose path cannot be
    // converted, leaves the request without styles and does not stop the opening.
    if (bCreate && in_pObject->GetKindPath(styles, KrdLibraryKind::kTemplateFolder,
                                           KrdPathLocation::kDataOrSecondary, false)) {
        styles += u"\\VerityStyles";
        if (FolderExists(styles, true)) {
            plat::Result<std::string> hostStyles = HostPathOf(styles);
            if (hostStyles) {
                request.m_StyleFolder = *hostStyles;
            }
        }
    }
    plat::fulltext::Session* pSession = m_pOwner->GetLanguageSession(lLanguage);
    if (pSession == nullptr) {
        return false;
    }
    plat::Result<std::unique_ptr<plat::fulltext::Collection>> collection =
        pSession->OpenCollection(request);
    if (!collection) {
        m_pOwner->NoteBookFailure(collection.GetStatus());
        return false;
    }
    // Counted only after a successful opening, so failed attempts do not bring the renewal of the
    // session nearer.
    m_pOwner->CountCollectionOpened(lLanguage);
    // The plain pointer has to be taken before the next line moves the ownership into the list.
    io_pCollection = collection->get();
    Add(in_pObject, lLanguage, std::move(collection).Value());
    return true;
}
