// The book as a data-source factory: the lists and trees that stand on the book's own tables.
#include <cstdint>
#include <memory>
#include <string>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdHierarchicalListDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQryHierarchicalDS.h"
#include "datamodel/KrdQryIDDS.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/KrdSharedDS.h"
#include "datamodel/KrdTagListDS.h"
#include "datamodel/KrdTagValueListDS.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookAnnotationPacket.h"
#include "library/KrdBookDO.h"
#include "library/KrdBookMediaObject.h"
#include "library/KrdLibrary.h"
#include "platform/fs/CodePage.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdAnnotationTables.h"

namespace {

// The table kind of the template set's query table and of the query-field tables.
constexpr int kQueryTableKind = 1;
constexpr int kBookSourcesOpenMode = 0;
constexpr bool kBookSourcesShareable = true;

// An object without an ID gives 0, and the callers then use 0 as the key of their list.
std::uint32_t IDValue(KrdDO& io_Object) {
    const KrdDOID* pID = io_Object.GetID(nullptr, false);
    return pID != nullptr ? pID->GetValue() : 0;
}

}  // namespace

// The type set here is what ReleaseDS later reads to choose between taking a source back and
// deleting it. The owner and the book ID are pointers into the book, which is why
// ReleaseSharedSources must clear them in a source that outlives it.
void KrdBook::SetUpSource(KrdDS& io_Source, int in_lDSType) {
    io_Source.SetDSType(in_lDSType);
    io_Source.SetOwner(this);
    io_Source.SetBookID(GetBookID());
}

// Null means that the tree table could not be opened and the book has been noted as unreadable.
// Only kTableOpenFailed is handled this way; any other KruException goes on to the caller.
std::unique_ptr<KrdTable> KrdBook::OpenTreeTableOrNote() {
    try {
        return OpenTreeTable(0);
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        // A damaged tree table (cut, emptied) makes the book unreadable, not the library: the
        // book is noted for the reader to report and its tree has no source. The status names
        // the file at fault and why (the message may name only the table).
        if (error.GetStatus().IsOk()) {
            NoteUnreadable(error.GetMessage());
        } else {
            NoteUnreadable(error.GetStatus());
        }
        return nullptr;
    }
}

// Does nothing for a book without a library. A book without an ID is reported as 0, and one
// without its data object under an empty name, so the cause still gets through.
void KrdBook::NoteUnreadable(const wstring& in_Cause) {
    if (m_pLibrary == nullptr) {
        return;
    }
    wstring name;
    const KrdDOID* pID = GetBookID();
    if (m_pBookDO) {
        m_pBookDO->GetDisplayName(name, 0);
    }
    m_pLibrary->NoteUnreadableBook(pID != nullptr ? pID->GetValue() : 0, name, in_Cause);
}

void KrdBook::NoteUnreadable(const plat::Status& in_Cause) {
    // The status speaks UTF-8 (host paths); the system's texts are code page 1252.
    std::string cause;
    // An é arrives as the two bytes C3 A9 and leaves as the single byte E9. If the conversion
    // fails, the text is passed on in its original bytes, so that the cause is not lost.
    if (!plat::fs::Utf8ToCp1252(in_Cause.Message(), cause)) {
        cause = in_Cause.Message();
    }
    NoteUnreadable(WidenText(cause));
}

// Opens the table before building the source, so a damaged table ends in null with nothing half
// made. The source takes over the open table through Attach. T needs a constructor that takes the
// source type, and an Attach that takes the table and the object type.
template <class T>
std::unique_ptr<T> KrdBook::MakeTreeSource(int in_lDSType) {
    std::unique_ptr<KrdTable> pTree = OpenTreeTableOrNote();
    if (!pTree) {
        return nullptr;
    }
    auto pSource = std::make_unique<T>(in_lDSType);
    pSource->Attach(std::move(pTree), KrdDOType::kPerRecord);
    SetUpSource(*pSource, in_lDSType);
    return pSource;
}

// Gives the path of an annotation table and makes the table first when its data file is missing,
// so a book without annotations still gets a list, only an empty one. False means that there is no
// path or that the table could not be made. m_pBookDO must be set, which both CreateDS overloads
// check on entry.
bool KrdBook::GetAnnotationTablePath(int in_lKind, wstring& io_Path) {
    GetKindPath(io_Path, in_lKind, KrdPathLocation::kDataOnly, true);
    if (io_Path.empty()) {
        return false;
    }
    // Only the table's data file counts: a stray file of the base name with another
    // extension must not keep the table from being made.
    if (!TableFileExists(io_Path, false)) {
        if (in_lKind == KrdLibraryKind::kAnnotationPacketsTable) {
            KrdAnnotationPacketTable table;
            table.Attach(io_Path, GetTableType(), nullptr);
            table.SetSource(m_pLibrary);
            if (!table.CreateTable()) {
                return false;
            }
        } else {
            KrdAnnotationsTable table;
            table.Attach(io_Path, GetTableType(), nullptr);
            if (!table.CreateTable()) {
                return false;
            }
        }
        // The library's path cache may still remember the table as missing.
        m_pLibrary->RefreshBookPath(in_lKind, m_pBookDO->GetBookPath(), true);
    }
    // Asked again after the table may have been made and the cached path refreshed, so that the
    // caller gets the path as the library now resolves it.
    GetKindPath(io_Path, in_lKind, KrdPathLocation::kDataOnly, false);
    return true;
}

KrdDS* KrdBook::MakeTreeDS() {
    return MakeTreeSource<KrdHierarchicalDS>(KrdDSType::kBookTree).release();
}

KrdDS* KrdBook::MakeChildListDS() {
    std::unique_ptr<KrdHierarchicalListDS> pSource =
        MakeTreeSource<KrdHierarchicalListDS>(KrdDSType::kAnnotatedTree);
    // The annotations are opened only once MakeTreeSource has given the source its table, owner
    // and book ID. The annotation list has an owner and book ID of its own, which
    // ReleaseSharedSources clears separately.
    if (pSource) {
        pSource->OpenAnnotations();
    }
    return pSource.release();
}

// The caller gives each source back through ReleaseDS and does not delete it. kBookTree and
// kAnnotatedTree come from the book's two shared slots; the other types are built anew on each
// call. Null means that there is no such source, and the second parameter is not used.
KrdDS* KrdBook::CreateDS(int in_lDSType, KrdDO*) {
    if (!m_pBookDO) {
        return nullptr;
    }
    switch (in_lDSType) {
        case KrdDSType::kQuery: {
            // A search over many books leaves out one whose tree is damaged (noted).
            std::unique_ptr<KrdTable> pTree = OpenTreeTableOrNote();
            // The tree is opened before IsLoaded is asked, so a damaged table is noted even for a
            // book that is not loaded.
            if (!pTree || !IsLoaded()) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdQueryDS>(KrdDSType::kQuery, this);
            pSource->Attach(std::move(pTree), KrdDOType::kPerRecord);
            SetUpSource(*pSource, KrdDSType::kQuery);
            return pSource.release();
        }
        case KrdDSType::kQueryFields: {
            wstring path;
            // The query table belongs to the template set and is not made when missing, unlike the
            // annotation tables: without it the book has no query fields and the answer is null.
            // It is opened with kQueryTableKind, not with the book's own table type.
            GetKindPath(path, KrdLibraryKind::kTemplateQueryTable,
                        KrdPathLocation::kDataOrSecondary, false);
            if (path.empty() || !FileExists(path, false)) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdTagListDS>(KrdDSType::kQueryFields);
            SetUpSource(*pSource, KrdDSType::kQueryFields);
            if (!pSource->Open(path, kQueryTableKind, kBookSourcesOpenMode, KrdDOType::kQryType,
                               kBookSourcesShareable)) {
                return nullptr;
            }
            pSource->SetTagName("QRYNAME");
            return pSource.release();
        }
        case KrdDSType::kBookTree:
            return HandOutSharedDS(m_pTreeDS, [this] { return MakeTreeDS(); });
        // Reads the same tree table as kBookTree, but through its NAME tag and with a table opened
        // for this source alone. It is therefore not shared, and ReleaseDS deletes it.
        case KrdDSType::kBookTreeByName: {
            std::unique_ptr<KrdTagListDS> pSource =
                MakeTreeSource<KrdTagListDS>(KrdDSType::kBookTreeByName);
            if (pSource) {
                pSource->SetTagName("NAME");
            }
            return pSource.release();
        }
        case KrdDSType::kAnnotations:
        case KrdDSType::kAnnotationPackets: {
            const bool bPackets = in_lDSType == KrdDSType::kAnnotationPackets;
            wstring path;
            // IsLoaded comes first because GetAnnotationTablePath may create the table on disk,
            // which must not happen for a book that is not loaded.
            if (!IsLoaded() ||
                !GetAnnotationTablePath(bPackets ? KrdLibraryKind::kAnnotationPacketsTable
                                                 : KrdLibraryKind::kAnnotationTable,
                                        path)) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdTagListDS>(in_lDSType);
            SetUpSource(*pSource, in_lDSType);
            if (!pSource->Open(path, GetTableType(), kBookSourcesOpenMode,
                               bPackets ? KrdDOType::kAnnotationPacket : KrdDOType::kAnnotation,
                               kBookSourcesShareable)) {
                return nullptr;
            }
            pSource->SetTagName(bPackets ? "NAMEAUTHOR" : "NAME");
            return pSource.release();
        }
        case KrdDSType::kAnnotatedTree:
            return HandOutSharedDS(m_pChildListDS, [this] { return MakeChildListDS(); });
        default:
            return nullptr;
    }
}

// Makes the sources that depend on an object: in_pValue supplies the key or, for a packet, also
// decides which table is read. An object of the wrong class gives null, as does a missing one.
KrdDS* KrdBook::CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO*) {
    if (!m_pBookDO || in_pValue == nullptr) {
        return nullptr;
    }
    switch (in_lDSType) {
        case KrdDSType::kMediaUses: {
            auto* pMedia = dynamic_cast<KrdBookMediaObject*>(in_pValue);
            if (pMedia == nullptr) {
                return nullptr;
            }
            std::unique_ptr<KrdTagValueListDS> pSource =
                MakeTreeSource<KrdTagValueListDS>(KrdDSType::kMediaUses);
            if (pSource) {
                pSource->SetTagName("MEDIADBID");
                // Limits the list to the tree records that carry this medium's MEDIADBID. The key
                // is the media number, not the object's own ID as in the annotation lists below.
                pSource->SetKey(pMedia->GetMediaDBID(), kNoSecondKey, kKeyKind32);
            }
            return pSource.release();
        }
        case KrdDSType::kPacketAnnotations: {
            auto* pPacket = dynamic_cast<KrdBookAnnotationPacket*>(in_pValue);
            if (!IsLoaded() || pPacket == nullptr) {
                return nullptr;
            }
            // An exported packet has its annotations in a table of the library's Export folder,
            // which is listed whole by its ID tag. The annotations of any other packet lie among
            // the book's own and are picked out by the packet's ID.
            if (pPacket->IsExported()) {
                wstring path;
                m_pLibrary->GetKindPath(path, KrdLibraryKind::kPacketAnnotationsTable,
                                        KrdPathLocation::kDataOnly, true);
                if (path.empty()) {
                    return nullptr;
                }
                if (!TableFileExists(path, false)) {
                    // Nothing else makes the user's Export folder.
                    wstring folder;
                    m_pLibrary->GetKindPath(folder, KrdLibraryKind::kExportFolder,
                                            KrdPathLocation::kDataOnly, true);
                    // The folder must exist before CreateTable can put the table's files into it.
                    // The result is not looked at here: if the folder could not be made,
                    // CreateTable fails and the answer is null.
                    CreateFolderPath(folder);
                    KrdAnnotationsOfPacketTable table;
                    table.Attach(path, GetTableType(), nullptr);
                    if (!table.CreateTable()) {
                        return nullptr;
                    }
                }
                auto pSource = std::make_unique<KrdTagListDS>(KrdDSType::kPacketAnnotations);
                SetUpSource(*pSource, KrdDSType::kPacketAnnotations);
                if (!pSource->Open(path, GetTableType(), kBookSourcesOpenMode,
                                   KrdDOType::kAnnotation, kBookSourcesShareable)) {
                    return nullptr;
                }
                pSource->SetTagName("ID");
                return pSource.release();
            }
            wstring path;
            if (!GetAnnotationTablePath(KrdLibraryKind::kAnnotationTable, path)) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdTagValueListDS>(KrdDSType::kPacketAnnotations);
            SetUpSource(*pSource, KrdDSType::kPacketAnnotations);
            if (!pSource->Open(path, GetTableType(), kBookSourcesOpenMode, KrdDOType::kAnnotation,
                               kBookSourcesShareable)) {
                return nullptr;
            }
            pSource->SetTagName("PACKTNAME");
            // In spite of its name, the PACKTNAME tag is searched by number: a packet with ID 12
            // lists the annotations whose key is 12.
            pSource->SetKey(IDValue(*in_pValue), kNoSecondKey, kKeyKind32);
            return pSource.release();
        }
        case KrdDSType::kArticleAnnotations: {
            // The cast only tests the class. The key below is the object's ID and not its media
            // number, so kArticleAnnotations and kMediaUses look for different values of the same
            // object.
            const bool bMedia = dynamic_cast<KrdBookMediaObject*>(in_pValue) != nullptr;
            wstring path;
            if (!IsLoaded() || !bMedia ||
                !GetAnnotationTablePath(KrdLibraryKind::kAnnotationTable, path)) {
                return nullptr;
            }
            auto pSource = std::make_unique<KrdTagValueListDS>(KrdDSType::kArticleAnnotations);
            SetUpSource(*pSource, KrdDSType::kArticleAnnotations);
            if (!pSource->Open(path, GetTableType(), kBookSourcesOpenMode, KrdDOType::kAnnotation,
                               kBookSourcesShareable)) {
                return nullptr;
            }
            pSource->SetTagName("ARTCLENAME");
            pSource->SetKey(IDValue(*in_pValue), kNoSecondKey, kKeyKind32);
            return pSource.release();
        }
        default:
            return nullptr;
    }
}

// The object itself says which type of source holds its children. Query values need the object and
// go to CreateQueryValuesDS; other types go to the overload without a value, so a type that needs
// one, such as kMediaUses, ends in null here.
KrdDS* KrdBook::CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) {
    if (in_pObject == nullptr) {
        return nullptr;
    }
    const int lType = in_pObject->GetChildDSType();
    if (lType != KrdDSType::kQueryResult) {
        return CreateDS(lType, in_pParent);
    }
    return m_pBookDO ? CreateQueryValuesDS(*in_pObject) : nullptr;
}

// Finds the values table named by the query field, checks for the second table that some query
// types need, and only then builds the source for that type. Each missing piece gives null.
KrdDS* KrdBook::CreateQueryValuesDS(KrdDO& io_Field) {
    auto* pField = dynamic_cast<KrdQryTypeDO*>(&io_Field);
    if (pField == nullptr) {
        return nullptr;
    }
    const wstring name = pField->GetQueryName();
    // The field's name comes from a table: it must name one table of the book folder.
    if (!IsSingleName(name)) {
        return nullptr;
    }
    wstring folder;
    GetKindPath(folder, KrdLibraryKind::kBookFolder, KrdPathLocation::kDataOrSecondary, false);
    AppendBackslash(folder);
    wstring values = folder + name;
    if (folder.empty() || !FileExists(values, false)) {
        // The first look-up may settle on a folder that exists but lacks this table. If the table
        // TOPIC is only in the secondary folder, the first FileExists fails and this second
        // attempt finds it.
        const bool bFound = GetKindPath(folder, KrdLibraryKind::kBookFolder,
                                        KrdPathLocation::kSecondaryOnly, false);
        AppendBackslash(folder);
        values = folder + name;
        if (!bFound || !FileExists(values, false)) {
            return nullptr;
        }
    }
    const KrdQueryType lQueryType = pField->GetQueryType();
    wstring tree;
    // These three types read two tables of the same name: the values in the book folder and a
    // companion in the template path. A keyword query needs the values alone. Any other type,
    // kTitle among them, has no source and ends in null below.
    if (lQueryType == KrdQueryType::kSubject || lQueryType == KrdQueryType::kIdentifiers ||
        lQueryType == KrdQueryType::kMedia) {
        GetKindPath(tree, KrdLibraryKind::kTemplatePath, KrdPathLocation::kDataOrSecondary, false);
        AppendBackslash(tree);
        tree += name;
        if (!FileExists(tree, false)) {
            return nullptr;
        }
    }
    std::unique_ptr<KrdDS> pSource;
    // This starting value does not reach Open: each branch below either sets the object type that
    // fits its source or returns.
    KrdDOType lDOType = KrdDOType::kPerRecord;
    if (lQueryType == KrdQueryType::kKeyword) {
        auto pList = std::make_unique<KrdTagListDS>(KrdDSType::kQueryResult);
        pList->SetTagName("NAME");
        pSource = std::move(pList);
        lDOType = KrdDOType::kQryString;
    } else if (lQueryType == KrdQueryType::kSubject) {
        auto pTree = std::make_unique<KrdQryHierarchicalDS>(KrdDSType::kQueryResult);
        pTree->OpenTree(tree, kQueryTableKind);
        pSource = std::move(pTree);
        lDOType = KrdDOType::kQryHierarchical;
    } else if (lQueryType == KrdQueryType::kIdentifiers || lQueryType == KrdQueryType::kMedia) {
        auto pIds = std::make_unique<KrdQryIDDS>(KrdDSType::kQueryResult);
        pIds->OpenIds(tree, kQueryTableKind);
        pSource = std::move(pIds);
        lDOType = KrdDOType::kQryID;
    } else {
        return nullptr;
    }
    // Done once for the three kinds of source, through their common base, and before Open. If Open
    // fails, the unique_ptr deletes the source together with whatever OpenTree or OpenIds has
    // opened.
    SetUpSource(*pSource, KrdDSType::kQueryResult);
    if (!pSource->Open(values, kQueryTableKind, kBookSourcesOpenMode, lDOType,
                       kBookSourcesShareable)) {
        return nullptr;
    }
    return pSource.release();
}

// The counterpart of CreateDS and CreateChildDS. The source's type alone decides: a shared one
// goes back to the slot it came from, the others are deleted. A source whose type was changed
// after SetUpSource would take the wrong way. Null is accepted and counts as released.
bool KrdBook::ReleaseDS(KrdDS* in_pSource) {
    if (in_pSource == nullptr) {
        return true;
    }
    const int lType = in_pSource->GetDSType();
    if (lType == KrdDSType::kBookTree || lType == KrdDSType::kAnnotatedTree) {
        return TakeBackSharedDS(lType == KrdDSType::kBookTree ? m_pTreeDS : m_pChildListDS,
                                in_pSource);
    }
    delete in_pSource;
    return true;
}

// Borrows the shared tree just long enough to fetch one object and gives it back before returning,
// so the share count is left balanced. The object belongs to the caller; null means that the tree
// has no source or no object was found.
std::unique_ptr<KrdDO> KrdBook::GetTreeDO(std::uint32_t in_lID) {
    KrdDS* pTree = CreateDS(KrdDSType::kBookTree, nullptr);
    if (pTree == nullptr) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pObject = pTree->GetDOByID(KrdLocalMOID(in_lID));
    ReleaseDS(pTree);
    return pObject;
}

// Empties both slots, so a second call finds nothing to do. A source that nobody holds is deleted
// here; one still in use is only detached from the book and left to its holder.
void KrdBook::ReleaseSharedSources() noexcept {
    for (KrdDS** ppShared : {&m_pTreeDS, &m_pChildListDS}) {
        KrdDS* pShared = *ppShared;
        *ppShared = nullptr;
        if (pShared == nullptr) {
            continue;
        }
        // A count of zero means that each hand-out has been given back, so the book is the last to
        // know the source and must delete it.
        if (pShared->GetShareCount() == 0) {
            delete pShared;
            continue;
        }
        // A caller still holds it: it outlives the book, so nothing in it may point back at
        // the book or at the book's record.
        pShared->SetOwner(nullptr);
        pShared->SetBookID(nullptr);
        // The annotation list inside the child list keeps its own pointers to the book, which
        // detaching the outer source does not reach. It is null when no annotations were opened.
        if (auto* pList = dynamic_cast<KrdHierarchicalListDS*>(pShared)) {
            if (KrdTagListDS* pAnnotations = pList->GetAnnotations()) {
                pAnnotations->SetOwner(nullptr);
                pAnnotations->SetBookID(nullptr);
            }
        }
    }
}
