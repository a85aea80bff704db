// The library as a data-source factory: the library-wide sources it serves itself, and the
// requests it passes on to the bookcase, the briefcase and the loaded books.
#include "datamodel/KrdBookListDS.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdSeqListDS.h"
#include "datamodel/KrdSharedDS.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "library/KrdBook.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryBooks.h"
#include "storage/tables/KrdAnnotationTables.h"
#include "storage/tables/KrdBookRightsTable.h"
#include "storage/tables/KrdNetworkUsersTable.h"

namespace {

using Kind = KrdLibraryKind;

// The arguments of every library-wide source's open: the table's third value, and shareable.
constexpr int kLibrarySourcesOpenMode = 0;
constexpr bool kLibrarySourcesShareable = true;

// CreateDS and ReleaseDS both consult this list, so a type added here is created and given back by
// the same briefcase. CreateChildDS names these four types again in its own switch and has to be
// kept in step.
bool IsBriefcaseType(int in_lDSType) {
    return in_lDSType == KrdDSType::kBriefcase || in_lDSType == KrdDSType::kBinderImports ||
           in_lDSType == KrdDSType::kBinderUrls || in_lDSType == KrdDSType::kBriefcaseHits;
}

// Creates the table of the class at the path when its data file is missing; false when it
// cannot be created.
template <class Table>
bool EnsureTable(const wstring& in_Path, std::int32_t in_lTableKind) {
    // Callers do not look at GetKindPath's result for these tables, so a path it left empty is
    // stopped here, before a table is attached to it.
    if (in_Path.empty()) {
        return false;
    }
    if (FileExists(in_Path, false)) {
        return true;
    }
    // This table object serves only to create the file and is gone on return; the caller's data
    // source then opens the path itself.
    Table table;
    table.Attach(in_Path, in_lTableKind, nullptr);
    return table.CreateTable();
}

}  // namespace

// Gives the address of the member rather than its value, so that ReleaseDS works on the slot
// itself. A nullptr answer means the type is not kept in a slot. Each type listed here must also
// be handed out through HandOutSharedDS on the same member in CreateDS, or hand-outs and returns
// would not meet.
KrdDS** KrdLibrary::SharedSlot(int in_lDSType) {
    switch (in_lDSType) {
        case KrdDSType::kBookList:
            return &m_pBookListDS;
        case KrdDSType::kPurchaseRecords:
            return &m_pPurchaseRecordsDS;
        case KrdDSType::kNetworkUsers:
            return &m_pNetworkUsersDS;
        default:
            return nullptr;
    }
}

// Runs only as the maker passed to HandOutSharedDS. Unlike the other makers it never creates its
// table: when GetKindPath finds none, the answer is nullptr.
KrdDS* KrdLibrary::MakeBookListDS() {
    wstring path;
    if (!GetKindPath(path, Kind::kLibraryTable, KrdPathLocation::kDataOrSecondary, false)) {
        return nullptr;
    }
    auto pSource = std::make_unique<KrdTagListDS>(KrdDSType::kBookList);
    pSource->Open(path, m_lTableKind, kLibrarySourcesOpenMode, KrdDOType::kPerRecord,
                  kLibrarySourcesShareable);
    pSource->SetOwner(this);
    pSource->SetTagName("ID");
    return pSource.release();
}

// Creates the table first if its file is missing, so a library without purchase records still
// yields a source; nullptr is left for a path that is empty or a table that cannot be created.
KrdDS* KrdLibrary::MakePurchaseRecordsDS() {
    wstring path;
    GetKindPath(path, Kind::kBookRightsTable, KrdPathLocation::kDataOnly, true);
    if (!EnsureTable<KrdBookRightsTable>(path, m_lTableKind)) {
        return nullptr;
    }
    // Comes after EnsureTable because only then is the file known to exist, whether it was found
    // or has just been made.
    UpdatePathCache(path, true);
    auto pSource = std::make_unique<KrdTagListDS>(KrdDSType::kPurchaseRecords);
    pSource->Open(path, m_lTableKind, kLibrarySourcesOpenMode, KrdDOType::kBookRights,
                  kLibrarySourcesShareable);
    pSource->SetOwner(this);
    pSource->SetTagName("ID");
    return pSource.release();
}

KrdDS* KrdLibrary::MakeNetworkUsersDS() {
    wstring path;
    GetKindPath(path, Kind::kNetworkUsersTable, KrdPathLocation::kDataOnly, true);
    if (!EnsureTable<KrdNetworkUsersTable>(path, m_lTableKind)) {
        return nullptr;
    }
    UpdatePathCache(path, true);
    auto pSource = std::make_unique<KrdTagListDS>(KrdDSType::kNetworkUsers);
    pSource->Open(path, m_lTableKind, kLibrarySourcesOpenMode, KrdDOType::kPerRecord,
                  kLibrarySourcesShareable);
    pSource->SetTagName("ID");
    // Network users belong to no book and no library: no owner is set.
    pSource->SetDOType(KrdDOType::kNetworkUser);
    return pSource.release();
}

// Builds a new source on each call. No slot keeps it, so the caller holds the only pointer until
// ReleaseDS deletes it.
KrdDS* KrdLibrary::MakePacketInfoDS() {
    wstring path;
    GetKindPath(path, Kind::kPacketInfoTable, KrdPathLocation::kDataOnly, true);
    // The folder has to be made before EnsureTable tries to create the file in it. With the file
    // already present this step is skipped.
    if (!path.empty() && !FileExists(path, false)) {
        // Nothing else makes the user's Export folder.
        wstring folder;
        GetKindPath(folder, Kind::kExportFolder, KrdPathLocation::kDataOnly, true);
        CreateFolderPath(folder);
    }
    if (!EnsureTable<KrdAnnotationPacketInfoTable>(path, m_lTableKind)) {
        return nullptr;
    }
    auto pSource = std::make_unique<KrdSeqListDS>(KrdDSType::kPacketInfo);
    pSource->Open(path, m_lTableKind, kLibrarySourcesOpenMode, KrdDOType::kAnnotationPacket,
                  kLibrarySourcesShareable);
    pSource->SetOwner(this);
    return pSource.release();
}

// Answers nullptr for a null object, for an object without a book ID, and when GetBookOfID knows
// no such book, so callers need just one check.
KrdBook* KrdLibrary::BookOfObject(KrdDO* in_pObject) const {
    if (in_pObject == nullptr) {
        return nullptr;
    }
    KrdDOID* pBookID = in_pObject->GetBookID();
    return pBookID != nullptr ? GetBookOfID(pBookID->GetValue()) : nullptr;
}

// Serves two types only and answers nullptr for any other. The parent is used solely to find the
// book and is not passed on: the book receives the value and a null parent.
KrdDS* KrdLibrary::CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) {
    if (in_pParent == nullptr) {
        return nullptr;
    }
    KrdBook* pBook = nullptr;
    if (in_lDSType == KrdDSType::kMediaUses) {
        pBook = BookOfObject(in_pParent);
    } else if (in_lDSType == KrdDSType::kArticleAnnotations) {
        // An article annotations request needs a parent that is itself a book record; for an
        // object of another class the cast gives nullptr and no source is made.
        auto* pRecord = dynamic_cast<KrdBookDO*>(in_pParent);
        pBook = pRecord != nullptr ? pRecord->GetBook() : nullptr;
    }
    return pBook != nullptr ? pBook->CreateDS(in_lDSType, in_pValue, nullptr) : nullptr;
}

// The object's own child type decides the route: library-wide types go to the two-argument
// CreateDS, the rest to a book.
KrdDS* KrdLibrary::CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) {
    if (in_pObject == nullptr) {
        return nullptr;
    }
    const int lType = in_pObject->GetChildDSType();
    switch (lType) {
        case KrdDSType::kBookList:
        case KrdDSType::kBookcase:
        case KrdDSType::kBriefcase:
        case KrdDSType::kBookRoots:
        case KrdDSType::kBinderImports:
        case KrdDSType::kBinderUrls:
        case KrdDSType::kBriefcaseHits:
            // Passes the parent, not the object. Apart from kBookRoots, these types are refused by
            // CreateDS when a parent is given, so their object must sit at the top level.
            return CreateDS(lType, in_pParent);
        case KrdDSType::kNoChildren:
            return nullptr;
        default:
            break;
    }
    // A given parent alone decides the book; if it leads to none, the object's own book ID is not
    // tried.
    KrdBook* pBook = BookOfObject(in_pParent != nullptr ? in_pParent : in_pObject);
    if (pBook == nullptr) {
        return nullptr;
    }
    if (lType == KrdDSType::kPacketAnnotations) {
        return pBook->CreateDS(KrdDSType::kPacketAnnotations, in_pObject, in_pParent);
    }
    return pBook->CreateChildDS(in_pObject, in_pParent);
}

// The three slot types, the bookcase and the briefcase types are served only without a parent.
// Types not named here belong to a book and need a parent that leads to one.
KrdDS* KrdLibrary::CreateDS(int in_lDSType, KrdDO* in_pParent) {
    switch (in_lDSType) {
        case KrdDSType::kBookList:
            return in_pParent == nullptr
                       ? HandOutSharedDS(m_pBookListDS, [this] { return MakeBookListDS(); })
                       : nullptr;
        case KrdDSType::kPurchaseRecords:
            return in_pParent == nullptr
                       ? HandOutSharedDS(m_pPurchaseRecordsDS,
                                         [this] { return MakePurchaseRecordsDS(); })
                       : nullptr;
        case KrdDSType::kNetworkUsers:
            return in_pParent == nullptr
                       ? HandOutSharedDS(m_pNetworkUsersDS, [this] { return MakeNetworkUsersDS(); })
                       : nullptr;
        case KrdDSType::kBookcase:
            // A library opened without its bookcase has none to ask.
            return in_pParent == nullptr && m_pBookCase != nullptr
                       ? m_pBookCase->CreateDS(in_lDSType, nullptr)
                       : nullptr;
        // The parent is ignored, and each call makes a separate source that ReleaseDS later
        // deletes.
        case KrdDSType::kBookRoots: {
            auto pBooks = std::make_unique<KrdBookListDS>(in_lDSType);
            pBooks->SetLibrary(this);
            return pBooks.release();
        }
        case KrdDSType::kPacketInfo:
            return MakePacketInfoDS();
        default:
            break;
    }
    if (IsBriefcaseType(in_lDSType)) {
        return in_pParent == nullptr && m_pBriefCase != nullptr
                   ? m_pBriefCase->CreateDS(in_lDSType, nullptr)
                   : nullptr;
    }
    KrdBook* pBook = BookOfObject(in_pParent);
    return pBook != nullptr ? pBook->CreateDS(in_lDSType, in_pParent) : nullptr;
}

// Mirrors CreateDS: the source's type leads back to whoever handed it out. False means that nobody
// here took it back.
bool KrdLibrary::ReleaseDS(KrdDS* in_pSource) {
    if (in_pSource == nullptr) {
        return false;
    }
    const int lType = in_pSource->GetDSType();
    if (KrdDS** ppShared = SharedSlot(lType)) {
        return TakeBackSharedDS(*ppShared, in_pSource);
    }
    switch (lType) {
        case KrdDSType::kBookcase:
            return m_pBookCase != nullptr && m_pBookCase->ReleaseDS(in_pSource);
        case KrdDSType::kBookRoots:
        // Both types were released from a unique_ptr to the caller with no other holder, so they
        // are deleted outright.
        case KrdDSType::kPacketInfo:
            delete in_pSource;
            return true;
        // Reported as given back, though nothing is done to the source.
        case KrdDSType::kNoChildren:
            return true;
        default:
            break;
    }
    if (IsBriefcaseType(lType)) {
        return m_pBriefCase != nullptr && m_pBriefCase->ReleaseDS(in_pSource);
    }
    const KrdDOID* pBookID = in_pSource->GetBookID();
    // A source with neither book ID nor owner goes to ReleaseSharedDS; one that still has an owner
    // is refused before that call is reached.
    if (pBookID == nullptr) {
        // A shared source whose book went while a caller held it was cut loose from the book:
        // its last hand-out is given back here.
        return in_pSource->GetOwner() == nullptr && ReleaseSharedDS(in_pSource);
    }
    KrdBook* pBook = GetBookOfID(pBookID->GetValue());
    return pBook != nullptr && pBook->ReleaseDS(in_pSource);
}
