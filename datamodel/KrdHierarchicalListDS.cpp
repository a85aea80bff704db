/*
 * Joins two record sources into one tree: media records reached through the inherited seeks, and
 * annotations reached through the list that OpenAnnotations sets up. GetChild goes from a shown
 * place to a record, SetChildPosition from a record to its shown place; GetPath and Reload read
 * records again and finish them with SetChildPosition. Both sources work by a current record, so a
 * helper called between a seek and the reads that depend on it can move the position. The
 * annotation list rests in article order between calls, which the searches by article count on.
 */
#include "datamodel/KrdHierarchicalListDS.h"

#include "datamodel/KrdAnnotatedBook.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdListedMedia.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/files/KruFileUtils.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdAnnotationTables.h"

namespace {

const char* const kArticleTag = "ARTCLENAME";

bool IsAnnotation(const KrdDO& in_Object) {
    return in_Object.GetDOType() == KrdDOType::kAnnotation;
}

// The number of annotations of a media item; 0 for any other object.
std::uint16_t AnnotationCountOf(const KrdDO& in_Object) {
    const auto* pMedia = dynamic_cast<const KrdListedMedia*>(&in_Object);
    return pMedia != nullptr ? pMedia->GetAnnotationCount() : 0;
}

}  // namespace

KrdHierarchicalListDS::KrdHierarchicalListDS(int in_lDSType) : KrdHierarchicalDS(in_lDSType) {}

// Defined here and not in the header, because destroying the unique_ptr needs the full
// KrdTagListDS, which the header only forward-declares.
KrdHierarchicalListDS::~KrdHierarchicalListDS() = default;

bool KrdHierarchicalListDS::UpdateDO(KrdDO& io_Object) {
    if (IsAnnotation(io_Object)) {
        return m_pAnnotations && m_pAnnotations->UpdateDO(io_Object);
    }
    // The media table's own update keeps the record's tree fields: the object carries its
    // shown place, which counts the annotations before it.
    return KrdHierarchicalDS::UpdateDO(io_Object);
}

bool KrdHierarchicalListDS::InsertChild(KrdDO&, KrdDO&, std::uint32_t) {
    return false;
}

bool KrdHierarchicalListDS::RemoveChild(KrdDO&, std::uint32_t) {
    return false;
}

bool KrdHierarchicalListDS::DeleteSubtree(std::uint32_t) {
    return false;
}

std::unique_ptr<KrdDOPath> KrdHierarchicalListDS::GetNextLeafPath(KrdDO&) {
    return nullptr;
}

std::unique_ptr<KrdDOPath> KrdHierarchicalListDS::GetPreviousLeafPath(KrdDO&) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdHierarchicalListDS::GetLeaf(std::uint32_t, bool) {
    return nullptr;
}

// Reads the record that the last GetDOByKey or Next left current, so it has to follow that call
// directly. GetUInt32 answering 0 is taken as success.
bool KrdHierarchicalListDS::CurrentArticle(std::uint32_t& io_lArticle) {
    KrdTable* pTable = m_pAnnotations ? m_pAnnotations->GetTable() : nullptr;
    return pTable != nullptr && pTable->GetUInt32("MOID", io_lArticle) == 0;
}

std::unique_ptr<KrdDO> KrdHierarchicalListDS::NthAnnotation(std::uint32_t in_lArticle,
                                                            std::uint32_t in_lNumber) {
    if (!m_pAnnotations || in_lNumber == 0) {
        return nullptr;
    }
    // The key lands on the article's first annotation and the loop steps on from there: number 3
    // means one search and two calls of Next.
    std::unique_ptr<KrdDO> pNote = m_pAnnotations->GetDOByKey(&in_lArticle);
    for (std::uint32_t l = 1; pNote && l < in_lNumber; ++l) {
        pNote = m_pAnnotations->Next(nullptr);
    }
    // A count that promises more annotations than the article has must not hand out the next
    // article's.
    std::uint32_t lArticle = 0;
    if (!pNote || !CurrentArticle(lArticle) || lArticle != in_lArticle) {
        return nullptr;
    }
    return pNote;
}

// Moves the media table's current record to this node, so callers must first have read what they
// need from the earlier record.
std::uint16_t KrdHierarchicalListDS::AnnotationCountOfNode(std::uint32_t in_lID) {
    if (!SeekNode(in_lID)) {
        return 0;
    }
    std::unique_ptr<KrdDO> pNode = MakeCurrentDO();
    return pNode ? AnnotationCountOf(*pNode) : 0;
}

std::unique_ptr<KrdDO> KrdHierarchicalListDS::GetChild(KrdDO& io_Parent, std::uint32_t in_lNumber) {
    std::uint32_t lParent = 0;
    if (IsAnnotation(io_Parent) || in_lNumber == 0 || !NumberOf(io_Parent, lParent)) {
        return nullptr;
    }
    const std::uint32_t lAnnotations = AnnotationCountOf(io_Parent);
    std::unique_ptr<KrdDO> pChild;
    if (in_lNumber > lAnnotations) {
        // With 2 annotations, shown place 3 is the media child stored at 3 - 2 = 1. The branch
        // condition keeps the unsigned subtraction from wrapping.
        if (SeekChildAt(lParent, in_lNumber - lAnnotations)) {
            pChild = MakeCurrentDO();
        }
    } else {
        pChild = NthAnnotation(lParent, in_lNumber);
    }
    auto* pMediaChild = dynamic_cast<KrdListedMedia*>(pChild.get());
    if (pMediaChild != nullptr) {
        if (const auto* pMediaParent = dynamic_cast<const KrdListedMedia*>(&io_Parent)) {
            pMediaChild->SetQueryHandler(pMediaParent->GetQueryHandler());
        }
        // Media objects are tree nodes.
        if (auto* pNode = dynamic_cast<KrdHierarchicalDO*>(pChild.get())) {
            pNode->SetChildNumber(in_lNumber);
        }
    }
    return pChild;
}

void KrdHierarchicalListDS::SetChildPosition(KrdDO& io_Object, int in_lChildDSType) {
    io_Object.SetChildDSType(in_lChildDSType);
    auto* pNode = dynamic_cast<KrdHierarchicalDO*>(&io_Object);
    if (pNode == nullptr || dynamic_cast<KrdListedMedia*>(&io_Object) == nullptr) {
        return;
    }
    if (!IsAnnotation(io_Object)) {
        const KrdDOID* pParent = pNode->GetParentID();
        if (pParent != nullptr && pParent->GetValue() != 0) {
            // Adds to the stored place, so the object must come fresh from its record: stored 2
            // under a parent with 3 annotations becomes 5, and a second call would make it 8.
            pNode->SetChildNumber(pNode->GetChildNumber() +
                                  AnnotationCountOfNode(pParent->GetValue()));
        }
        return;
    }
    std::uint32_t lArticle = 0;
    // Gives the article to count in, and fails when no list is open, so the walk below can use
    // m_pAnnotations unchecked.
    if (!ReadAnnotation(io_Object, lArticle)) {
        return;
    }
    // Count from the article's first annotation until this one; the walk stops where the
    // article's annotations end.
    std::uint32_t lRank = 1;
    std::uint32_t lCurrent = 0;
    for (std::unique_ptr<KrdDO> pNote = m_pAnnotations->GetDOByKey(&lArticle);
         pNote && CurrentArticle(lCurrent) && lCurrent == lArticle;
         pNote = m_pAnnotations->Next(nullptr), ++lRank) {
        if (pNote->IsSame(io_Object)) {
            pNode->SetChildNumber(lRank);
            return;
        }
    }
}

std::unique_ptr<KrdDO> KrdHierarchicalListDS::ReadAnnotation(KrdDO& io_Annotation,
                                                             std::uint32_t& io_lArticle) {
    const KrdDOID* pID = io_Annotation.GetID(nullptr, false);
    if (!m_pAnnotations || pID == nullptr) {
        return nullptr;
    }
    const std::uint32_t lID = pID->GetValue();
    // The search by identifier needs the ID order. The article order comes back below whether or
    // not the note was found, since later searches pass an article as the key.
    m_pAnnotations->SetTagName("ID");
    std::unique_ptr<KrdDO> pNote = m_pAnnotations->GetDOByKey(&lID);
    // The article is read while the found record is still current; a note whose article cannot be
    // read counts as not found.
    if (pNote && !CurrentArticle(io_lArticle)) {
        pNote.reset();
    }
    m_pAnnotations->SetTagName(kArticleTag);
    return pNote;
}

// Builds the path from the object upwards, so the root comes last. lParent holds the next node to
// fetch: the article for an annotation, the PARENTID for a media object; 0 ends the climb.
std::unique_ptr<KrdDOPath> KrdHierarchicalListDS::GetPath(KrdDO& io_Object) {
    auto pPath = std::make_unique<KrdDOPath>();
    std::uint32_t lParent = 0;
    if (IsAnnotation(io_Object)) {
        std::unique_ptr<KrdDO> pNote = ReadAnnotation(io_Object, lParent);
        if (!pNote) {
            return nullptr;
        }
        SetChildPosition(*pNote, io_Object.GetChildDSType());
        pPath->push_back(std::move(pNote));
    } else {
        std::uint32_t lNumber = 0;
        if (!NumberOf(io_Object, lNumber) || !SeekNode(lNumber) ||
            !ReadField("PARENTID", lParent)) {
            return nullptr;
        }
        // The clone keeps the place the caller's object already shows; running it through
        // SetChildPosition would add the parent's annotations a second time.
        pPath->push_back(io_Object.Clone());
    }
    // An annotation at the front is no media record, so the path may grow one past the limit: with
    // a limit of 3, an annotation and three ancestors still pass, as the check sees sizes 1, 2 and
    // 3.
    const std::uint64_t lLimit = StepLimit();
    while (lParent != 0) {
        // A way up longer than the table has records goes round a cycle.
        if (pPath->size() > lLimit || !SeekNode(lParent)) {
            return nullptr;
        }
        std::unique_ptr<KrdDO> pNode = MakeCurrentDO();
        std::uint32_t lNext = 0;
        // PARENTID is read before SetChildPosition, which may seek the parent to count its
        // annotations and so leave another record current.
        if (!pNode || !ReadField("PARENTID", lNext)) {
            return nullptr;
        }
        SetChildPosition(*pNode, pPath->back()->GetChildDSType());
        pPath->push_back(std::move(pNode));
        lParent = lNext;
    }
    return pPath;
}

std::unique_ptr<KrdDO> KrdHierarchicalListDS::Reload(KrdDO& io_Object) {
    std::unique_ptr<KrdDO> pFresh;
    if (IsAnnotation(io_Object)) {
        std::uint32_t lArticle = 0;
        pFresh = ReadAnnotation(io_Object, lArticle);
    } else {
        std::uint32_t lNumber = 0;
        if (NumberOf(io_Object, lNumber) && SeekNode(lNumber)) {
            pFresh = MakeCurrentDO();
        }
    }
    if (!pFresh) {
        return nullptr;
    }
    auto* pNewMedia = dynamic_cast<KrdListedMedia*>(pFresh.get());
    const auto* pOldMedia = dynamic_cast<const KrdListedMedia*>(&io_Object);
    if (pNewMedia != nullptr && pOldMedia != nullptr) {
        pNewMedia->SetResultRank(pOldMedia->GetResultRank());
        pNewMedia->SetQueryHandler(pOldMedia->GetQueryHandler());
    }
    SetChildPosition(*pFresh, io_Object.GetChildDSType());
    return pFresh;
}

bool KrdHierarchicalListDS::OpenAnnotations() {
    auto* pBook = dynamic_cast<KrdAnnotatedBook*>(GetOwner());
    wstring path;
    if (pBook == nullptr || !pBook->GetKindPath(path, KrdLibraryKind::kAnnotationTable, 0, false)) {
        return false;
    }
    // Only the table's own data file counts: a stray file of the same name with another
    // extension (a backup) must not keep the table from being made.
    if (!TableFileExists(path, false)) {
        // This table object lives until the end of the block, so it is gone before the list opens
        // the same path.
        KrdAnnotationsTable table;
        table.Attach(path, pBook->GetTableType(), nullptr);
        if (!table.CreateTable()) {
            return false;
        }
    }
    // Replaces an earlier list after the steps that can return false, so a failed call leaves that
    // list in place.
    m_pAnnotations = std::make_unique<KrdTagListDS>(KrdDSType::kAnnotations);
    m_pAnnotations->Open(path, pBook->GetTableType(), 0, KrdDOType::kAnnotation, true);
    m_pAnnotations->SetTagName(kArticleTag);
    m_pAnnotations->SetOwner(GetOwner());
    m_pAnnotations->SetBookID(GetBookID());
    return true;
}
