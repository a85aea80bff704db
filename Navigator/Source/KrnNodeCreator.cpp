/*
 * Builds, refreshes, edits and prunes the tree of KrnNode objects that a container holds, taking
 * the objects from data sources. The constructor reads its switches from the navigator type's
 * traits, makes a root and fills it through Rebuild, which works from a cursor over suppliers,
 * from a merge of the root's sons, or from a merge of the first two levels. Other sons are made on
 * request by CreateSon; MakeNode gives a node its level, child count and source. Deletion works
 * from the sons upwards, and the container's navigators may refuse it, so callers must cope with a
 * node that stays. The root belongs to the container and is fetched with Root().
 */
#include "Navigator/Source/KrnNodeCreator.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Navigator/Source/KrnApproximateScroller.h"
#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnFollowMeSupplier.h"
#include "Navigator/Source/KrnNavigatorTraits.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListCursor.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdListDS.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/KrdRootDO.h"
#include "datamodel/KrdShelfType.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaDO.h"
#include "search/KrdQuery.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnNodeCreator"

namespace {

using T = KrnNavigatorType;

// The child count a plain root object is given after a rebuild.
constexpr std::uint32_t kPlainRootChildCount = 100;
// A book level outside 0..10 counts as 1.
constexpr std::int16_t kDefaultBookLevel = 1;
constexpr std::uint16_t kMaxBookLevel = 10;

// Filter kind that rebuilds on entering or leaving it.
constexpr std::int32_t kRebuildingFilterKind = 6;

bool IsOneOf(int in_lValue, std::initializer_list<int> in_Values) {
    return std::find(in_Values.begin(), in_Values.end(), in_lValue) != in_Values.end();
}

// Accepts null, so a node's object or the result of a failed Reload can go straight in and the
// caller tests only the answer.
KrdHierarchicalDO* Hierarchical(KrdDO* in_pDO) {
    return in_pDO ? in_pDO->AsHierarchical() : nullptr;
}

// The book a media object belongs to: the factory that made it. Null for other objects.
KrdBook* OwnerBook(const KrdDO* in_pDO) {
    const KrdMediaDO* pMedia = in_pDO ? in_pDO->AsMedia() : nullptr;
    return pMedia ? KrdBook::FromFactory(pMedia->GetOwner()) : nullptr;
}

// The identifier value of the book a media object or a book record stands for; 0 for none.
std::uint32_t BookIDValue(const KrdDO* in_pDO) {
    // A book record carries the identifier itself; a media object is followed to its owner book
    // and that book's record, and a missing link on the way gives 0. Callers must test for 0
    // before they compare, otherwise two objects without a book would pass as the same book.
    if (const auto* pRecord = dynamic_cast<const KrdBookDO*>(in_pDO)) {
        return pRecord->GetIDValue();
    }
    KrdBook* pBook = OwnerBook(in_pDO);
    KrdBookDO* pRecord = pBook ? pBook->GetBookDO() : nullptr;
    return pRecord ? pRecord->GetIDValue() : 0;
}

// The display name of the book the media object belongs to; false when it has none.
bool BookDisplayName(KrdMediaDO& io_Media, wstring& io_Name) {
    // The record that the media object reports itself comes first, the owner book's record is the
    // fallback. On false io_Name is left as it was.
    KrdBookDO* pRecord = io_Media.GetBookDO();
    if (!pRecord) {
        KrdBook* pBook = OwnerBook(&io_Media);
        pRecord = pBook ? pBook->GetBookDO() : nullptr;
    }
    if (!pRecord) {
        return false;
    }
    pRecord->GetDisplayName(io_Name, 0);
    return true;
}

}  // namespace

KrnNodeCreator::KrnNodeCreator(KrnContainer& io_Container) : m_rContainer(io_Container) {}

// The order of the steps matters. The flags must be set before BuildRoot, which reads the supplier
// flag and, through NumbersSons, the list flags. The supplier cursor must exist before Rebuild,
// which fills the list types from it.
KrnNodeCreator::KrnNodeCreator(KrnContainer& io_Container, KrnControlTower* in_pControlTower,
                               int in_lType, const KrdDO* in_pDO, const KrdDO* in_pQryTypeDO,
                               std::int16_t in_sMaxLevel)
    : m_rContainer(io_Container),
      m_lType(in_lType),
      m_pTraits(KrnNavigatorTraitsOf(in_lType)),
      m_pControlTower(in_pControlTower) {
    // A missing control tower is reported and construction goes on without fetching a factory,
    // which is why the code that makes or releases sources tests m_pDSFactory first.
    if (KRN_CHECK(in_pControlTower)) {
        m_pDSFactory = in_pControlTower->GetDSFactory();
    }
    SetFlagsByType(in_pDO != nullptr);
    if (m_lType == T::kQueryTypeResults || m_lType == T::kQueryFieldValues) {
        KRN_CHECK(in_pQryTypeDO);
    }
    if (m_lType == T::kLinkedMedia || m_lType == T::kRelatedMedia) {
        KRN_CHECK(in_pDO);
    }
    // Needed before any node is made, since MakeNode and SetChildState mark nodes at the maximum
    // level as leaves.
    SetMaxLevel(in_sMaxLevel);
    // The chain is complete after this call. Neither the supplier cursor nor the follow-me
    // supplier is made for this type, and Rebuild does not run.
    if (m_lType == T::kMediaChain) {
        BuildFromMediaChildren(in_pDO);
        return;
    }
    if (in_pDO) {
        const auto* pBook = dynamic_cast<const KrdBookDO*>(in_pDO);
        // A book record is exchanged for the media object at the root of that book's tree. If none
        // is found, the miss is reported and the root is built as if no object had been given,
        // with m_bIsBookRoot false.
        if (pBook && TakesBookRoot()) {
            m_pRootDO = FindBookRootMediaDO(*pBook);
            KRN_CHECK(m_pRootDO);
            m_bIsBookRoot = m_pRootDO != nullptr;
        } else {
            m_pRootDO = in_pDO->Clone();
        }
    }
    BuildRoot();
    // With an object given, the first level holds that object's children and not the list of
    // books, so Rebuild and RefreshMediaTree must not take their paths for books at the top.
    if (in_pDO) {
        m_bHasBooksAsRootNodes = false;
    }
    // Rebuild passes over the tree merge for a book root, so its first son is made here; the
    // others follow when CreateSon is asked for them.
    if (m_bIsBookRoot) {
        if (KrnNode* pRoot = Root()) {
            pRoot->SetCollapsed(false);
            CreateSon(pRoot, 0, nullptr);
        }
    }
    if (m_pDSFactory && m_pTraits) {
        // The cursor gets its type-dependent switches before Rebuild reads through it for the
        // first time.
        m_pSuppliersList = std::make_unique<KrdDSListCursor>(m_pDSFactory, m_pTraits->m_lDSType,
                                                             in_pQryTypeDO, m_bSkipsDuplicates);
        m_pSuppliersList->m_bRequireBookStatus = m_lType == T::kMergedResults;
        m_pSuppliersList->m_bAcceptAllBooks = m_lType == T::kAllBookResults;
    }
    m_pFollowMeSupplier = std::make_unique<KrnFollowMeSupplier>(m_pDSFactory);
    KRN_CHECK(m_pFollowMeSupplier);
    Rebuild(true, true);
    if (KrnNode* pRoot = Root()) {
        // The first level starts closed, even where CreateSon has just opened a son because of its
        // book level. Sons made later are not touched by this walk.
        for (KrnNode* pSon = pRoot->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            pSon->SetCollapsed(true);
        }
    }
}

KrnNodeCreator::~KrnNodeCreator() {
    // The container deletes every node first; what a refusing navigator kept goes now, since
    // nothing may outlive the creator that handed out the nodes' sources.
    if (KrnNode* pRoot = Root()) {
        // NextInTree gives a parent before its sons, so going through the collected list backwards
        // deletes sons first, as the KrnNode destructor demands. For root, a, a1, b the order of
        // deletion is b, a1, a, root.
        std::vector<KrnNode*> nodes;
        for (KrnNode* pNode = pRoot; pNode; pNode = pNode->NextInTree()) {
            nodes.push_back(pNode);
        }
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            KrnNode* pNode = *it;
            ReleaseDataSource(pNode);
            // Collapsing brings the node's logical weight down to 1 and passes the difference up,
            // so that taking exactly one item out of the parent's weights afterwards leaves the
            // sums right.
            pNode->SetCollapsed(true);
            if (KrnNode* pParent = pNode->GetParent()) {
                pParent->AddToWeights(false, true);
            }
            delete pNode;
        }
        // The container would otherwise go on holding a pointer to the deleted root.
        m_rContainer.SetRoot(nullptr);
    }
}

// Copies the traits into plain flags once. An unknown type is reported and leaves the flags as
// they were. The constructor may still override a flag afterwards, as it does with
// m_bHasBooksAsRootNodes.
void KrnNodeCreator::SetFlagsByType(bool in_bHasRootDO) {
    if (!m_pTraits) {
        KRN_REPORT("0");
        return;
    }
    using F = KrnNavigatorTraits;
    m_bHasBooksAsRootNodes = m_pTraits->Has(F::kHasBooksAsRootNodes);
    m_bTrimsNodes = m_pTraits->Has(F::kTrimsNodes);
    m_bAutoExpand = m_pTraits->Has(F::kAutoExpand);
    m_bUsesListOfSuppliers = m_pTraits->Has(F::kUsesListOfSuppliers);
    m_bSkipsDuplicates = m_pTraits->Has(F::kSkipsDuplicates);
    m_bUsesBookshelfList = m_pTraits->Has(F::kUsesBookshelfList);
    m_bUsesAnnotationList = m_pTraits->Has(F::kUsesAnnotationList);
    m_bUsesBinderList = m_pTraits->Has(F::kUsesBinderList);
    m_bWritesToSource = m_pTraits->Has(F::kWritesToSource);
    m_bIsSorted = m_pTraits->Has(F::kIsSorted);
    m_bMovesDuplicates = m_pTraits->Has(F::kMovesDuplicates);
    // Two traits lead to the same flag: one holds in any case, the other just when the navigator
    // was opened without a root object.
    m_bExpandsSecondLevel = m_pTraits->Has(F::kExpandsSecondLevel) ||
                            (m_pTraits->Has(F::kExpandsSecondLevelWithoutRoot) && !in_bHasRootDO);
    m_bExpandsToBookLevel = m_pTraits->Has(F::kExpandsToBookLevel);
    // The trait is stated the other way round: its presence switches the check off.
    m_bChecksDuplicates = !m_pTraits->Has(F::kNoDuplicateCheck);
}

bool KrnNodeCreator::TakesBookRoot() const {
    return m_pTraits && m_pTraits->Has(KrnNavigatorTraits::kTakesBookRoot);
}

// Walks a temporary list source of book roots until it meets a media object whose book has the
// same identifier as in_Book. Entries that are no media object or have no book are reported and
// skipped. The answer is null when nothing matches.
std::unique_ptr<KrdDO> KrnNodeCreator::FindBookRootMediaDO(const KrdDO& in_Book) {
    if (!m_pDSFactory) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pBook = in_Book.Clone();
    KrdDS* pSource = m_pDSFactory->CreateDS(KrdDSType::kBookRoots, nullptr);
    auto* pList = dynamic_cast<KrdListDS*>(pSource);
    std::unique_ptr<KrdDO> pResult;
    if (pList) {
        // Next continues from the current object, so that object must stay alive until its
        // successor has been fetched. Moving it into pResult is therefore followed at once by
        // leaving the loop.
        for (std::unique_ptr<KrdDO> pDO = pList->First(); pDO; pDO = pList->Next(pDO.get())) {
            KrdDO* pMediaDO = dynamic_cast<KrdMediaDO*>(pDO.get());
            if (!KRN_CHECK(pMediaDO)) {
                continue;
            }
            KrdBook* pBookDO = OwnerBook(pMediaDO);
            if (!KRN_CHECK(pBookDO)) {
                continue;
            }
            const std::uint32_t lOwnID = BookIDValue(pBook.get());
            if (lOwnID != 0 && lOwnID == BookIDValue(pMediaDO)) {
                pResult = std::move(pDO);
                break;
            }
        }
    }
    // The source served this one search, so it goes back to the factory whether or not a match was
    // found.
    if (pSource) {
        m_pDSFactory->ReleaseDS(pSource);
    }
    return pResult;
}

KrnNode* KrnNodeCreator::Root() const {
    return m_rContainer.GetRoot();
}

// The answer is null without an object or a factory. A node can be made with a null source all the
// same; NumbersSons then says that it does not number its sons.
KrdDS* KrnNodeCreator::ChildSourceOf(KrdDO* in_pDO) const {
    if (!in_pDO || !m_pDSFactory) {
        return nullptr;
    }
    // A media object's children are its book's to list (the library finds no book for it).
    if (KrdBook* pBook = OwnerBook(in_pDO)) {
        return pBook->CreateChildDS(in_pDO, nullptr);
    }
    return m_pDSFactory->CreateChildDS(in_pDO, nullptr);
}

// Decides whether a node counts its sons in advance and has them made by number. In the shelf,
// annotation and binder lists this holds for the book tree and the annotated tree alone; other
// levels there are filled by MergeSons, whose numbers count the sons made and not the places in
// the source.
bool KrnNodeCreator::NumbersSons(const KrdDS* in_pSource) const {
    if (!in_pSource || !in_pSource->AsHierarchical()) {
        return false;
    }
    if (m_bUsesBookshelfList || m_bUsesAnnotationList || m_bUsesBinderList) {
        const int lDSType = in_pSource->GetDSType();
        return lDSType == KrdDSType::kBookTree || lDSType == KrdDSType::kAnnotatedTree;
    }
    return true;
}

// Finds the root's object and source together. With a root object the source is derived from it;
// without one the source is asked for its root. Types filled from suppliers get no source here,
// and a root that still has no object gets a plain KrdRootDO. A root that exists already is
// reported and kept, and the answer is false.
bool KrnNodeCreator::BuildRoot() {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(!pRoot)) {
        return false;
    }
    std::unique_ptr<KrdDO> pRootObject = m_pRootDO ? m_pRootDO->Clone() : nullptr;
    if (pRootObject && m_lType == T::kBookContents) {
        // Set before ChildSourceOf is called with this very object, so that the source is asked
        // for with the child type in place.
        pRootObject->SetChildDSType(KrdDSType::kBookTree);
    }
    KrdDS* pSource = nullptr;
    if (!m_bUsesListOfSuppliers && m_pDSFactory && m_pTraits && m_lType != T::kMediaChain) {
        const int lDSType = m_pTraits->m_lDSType;
        if (pRootObject) {
            if (IsOneOf(m_lType, {T::kBookAnnotations, T::kBookPackets, T::kAnnotationPackets,
                                  T::kPacketInfo}) &&
                dynamic_cast<KrdBookDO*>(pRootObject.get())) {
                pSource = m_pDSFactory->CreateDS(lDSType, pRootObject.get());
            } else if (m_lType == T::kArticleAnnotations || m_lType == T::kDefaultPacketNotes) {
                // A media object's notes come from its book: the factory is given the object
                // and its book's record.
                auto* pMedia = dynamic_cast<KrdMediaDO*>(pRootObject.get());
                if (KRN_CHECK(pMedia)) {
                    pSource = m_pDSFactory->CreateDS(lDSType, pMedia, pMedia->GetBookDO());
                }
            } else {
                pSource = ChildSourceOf(pRootObject.get());
            }
            if (auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource)) {
                // The reloaded record brings the current child count. It is a new object, so the
                // child type set on the old one has to be carried over. When Reload gives nothing,
                // the copy stays in use.
                if (std::unique_ptr<KrdDO> pFresh = pTree->Reload(*pRootObject)) {
                    pFresh->SetChildDSType(pRootObject->GetChildDSType());
                    pRootObject = std::move(pFresh);
                }
            }
        } else {
            pSource = m_pDSFactory->CreateDS(lDSType, nullptr);
            if (auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource)) {
                pRootObject = pTree->GetRoot();
            }
        }
    }
    if (!pRootObject) {
        // Rebuild recognises this plain object by its class and gives it a fixed child count.
        pRootObject = std::make_unique<KrdRootDO>();
    }
    KrdHierarchicalDO* pTreeObject = Hierarchical(pRootObject.get());
    // Read after the reload and before the object is moved into the node, so the count is that of
    // the object the node will hold.
    const auto lSons = static_cast<std::int32_t>(pTreeObject ? pTreeObject->GetNumChildren() : 0);
    // A media object at the root of a book's tree counts its sons by its "NUMCHILD" whatever
    // its source, so that the sons not yet made are counted before they exist.
    const bool bMediaRoot =
        dynamic_cast<const KrdMediaDO*>(pRootObject.get()) != nullptr && TakesBookRoot();
    // A numbering root is counted in full before any son exists: with 12 children it starts with a
    // stored logical weight of 13.
    pRoot = new KrnNode(nullptr, 0, lSons, std::move(pRootObject), pSource, nullptr,
                        bMediaRoot || NumbersSons(pSource));
    m_rContainer.SetRoot(pRoot);
    // While collapsed the root would count as 1, whatever weight is stored.
    pRoot->SetCollapsed(false);
    return true;
}

// Brings the tree up to date with its sources, building the root first if there is none. The two
// flags matter to the supplier path alone. A type that fits none of the branches keeps the sons it
// has and gets further ones through CreateSon.
bool KrnNodeCreator::Rebuild(bool in_bSetUp, bool in_bRecount) {
    if (!Root()) {
        BuildRoot();
    }
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return false;
    }
    if (m_bUsesListOfSuppliers) {
        FillFromSuppliers(in_bSetUp, in_bRecount);
    } else if (m_bHasBooksAsRootNodes ||
               IsOneOf(m_lType, {T::kPurchaseRecords, T::kBriefcaseHits, T::kBinderImports,
                                 T::kBinderUrls, T::kNetworkUsers})) {
        MergeSons(pRoot);
    } else if ((m_bUsesBookshelfList || m_bUsesAnnotationList || m_bUsesBinderList) &&
               !m_bIsBookRoot) {
        MergeTree();
    }
    pRoot = Root();
    if (pRoot) {
        if (auto* pPlain = dynamic_cast<KrdRootDO*>(pRoot->GetDO())) {
            pPlain->SetNumChildren(kPlainRootChildCount);
        } else if (KrdHierarchicalDO* pTreeObject = Hierarchical(pRoot->GetDO())) {
            // For the types listed here the object keeps the child count it brought from its
            // source; for the others it takes the node's count.
            if (!IsOneOf(m_lType, {T::kBookContentsExpanding, T::kBookContents, T::kBookUpdates,
                                   T::kMediaItems}) &&
                !(m_lType == T::kBookContentsWithAnnotations && m_bIsBookRoot)) {
                pTreeObject->SetNumChildren(
                    static_cast<std::uint32_t>(pRoot->GetNumberOfChildren()));
            }
        }
    }
    // A creator that the container does not hold as its own leaves the locations alone.
    // AskNavigators makes the same test.
    if (m_bUsesBinderList && m_rContainer.GetCreator() == this) {
        m_rContainer.ResolveLocations();
    }
    return true;
}

// Rebuilds when the kind changes to or from kRebuildingFilterKind: 2 to 6 and 6 to 2 rebuild, 2 to
// 3 and 6 to 6 do not. The new kind is stored first, so it is in place while the rebuild runs.
void KrnNodeCreator::SetFilterKind(std::int32_t in_lKind) {
    const bool bRebuild = in_lKind != m_lFilterKind && (in_lKind == kRebuildingFilterKind ||
                                                        m_lFilterKind == kRebuildingFilterKind);
    m_lFilterKind = in_lKind;
    if (bRebuild) {
        Rebuild(false, true);
    }
}

// A negative value means no limit; 0 is a real limit that makes the root itself a leaf.
// m_sMaxLevel has a meaning only while m_bHasMaxLevel is set, so the two must be read together.
void KrnNodeCreator::SetMaxLevel(std::int16_t in_sMaxLevel) {
    m_bHasMaxLevel = in_sMaxLevel >= 0;
    m_sMaxLevel = in_sMaxLevel;
}

// A size below 1 or another navigator type is reported and changes nothing. A smaller size takes
// effect at once through TrimHistory.
bool KrnNodeCreator::SetHistoryListSize(std::int16_t in_sHistoryListSize) {
    if (!KRN_CHECK(GetType() == KrnDONav::HistoryList) || !KRN_CHECK(in_sHistoryListSize > 0)) {
        return false;
    }
    m_sHistoryListSize = in_sHistoryListSize;
    TrimHistory();
    return true;
}

const KrdDO* KrnNodeCreator::GetQryTypeDO() const {
    return m_pSuppliersList ? m_pSuppliersList->GetValueDO() : nullptr;
}

std::uint32_t KrnNodeCreator::GetResultCount(bool* io_pExact) {
    if (io_pExact) {
        *io_pExact = true;
    }
    KrnNode* pRoot = Root();
    if (m_lType == T::kBookResults || m_lType == T::kMergedResults) {
        if (!pRoot) {
            return 0;
        }
        // The count is read from the root's weight, less 1 for the root. In book results the sons
        // of the root are the books, which are no hits and are taken off too. Three open books
        // with 4, 5 and 6 hits give a weight of 1 + 5 + 6 + 7 = 19, and 19 - 1 - 3 = 15 hits.
        std::int32_t lCount = pRoot->GetLogicalWeight() - 1;
        if (m_lType == T::kBookResults) {
            lCount -= pRoot->GetNumberOfChildren();
        }
        return static_cast<std::uint32_t>(std::max<std::int32_t>(lCount, 0));
    }
    return m_pSuppliersList ? static_cast<std::uint32_t>(std::max(m_pSuppliersList->GetTotal(), 0))
                            : 0;
}

// ---- which objects are shown

bool KrnNodeCreator::IsBookHidden(const KrdDO* in_pDO, bool in_bFromList) const {
    // A media object is judged by the record of its book, and an object without any book is not
    // hidden. A book record that has just come from a list is asked for the status of its fresh
    // row, any other record for its stored status.
    const auto* pBook = dynamic_cast<const KrdBookDO*>(in_pDO);
    const bool bListedRecord = in_bFromList && pBook;
    if (!pBook) {
        KrdBook* pOwner = OwnerBook(in_pDO);
        pBook = pOwner ? pOwner->GetBookDO() : nullptr;
    }
    if (!pBook) {
        return false;
    }
    const int lStatus = bListedRecord ? pBook->GetStatusOfFreshRow() : pBook->GetStoredStatus();
    if (lStatus == 2 || lStatus == 4 || lStatus == 5) {
        return true;
    }
    // A book whose attributes are not loaded counts as hidden here, and the annotation question is
    // not put to it. The packet test below works in the same way.
    if (m_lType == T::kAnnotatedBooks &&
        !(pBook->IsAttributesLoaded() && pBook->HasAnnotations())) {
        return true;
    }
    if (m_lType == T::kPacketBooks &&
        !(pBook->IsAttributesLoaded() && const_cast<KrdBookDO*>(pBook)->HasAnnotationPackets())) {
        return true;
    }
    return IsOneOf(m_lType,
                   {T::kBookContents, T::kBookUpdates, T::kAnnotatedBooks, T::kPacketBooks}) &&
           lStatus != KrdBookDO::kStatusActive;
}

bool KrnNodeCreator::IsFilteredOut(const KrdDO* in_pDO, bool in_bFromList) const {
    // These types judge media objects alone; an object of another kind passes. The loops that read
    // a list use the answer to step on with Next, so a filtered object gets no node and no number.
    if (IsOneOf(m_lType, {T::kBookContentsExpanding, T::kBookContents, T::kBookUpdates,
                          T::kBookResults, T::kBookContentsWithAnnotations, T::kMediaItems})) {
        return in_pDO && in_pDO->AsMedia() && IsBookHidden(in_pDO);
    }
    if (m_lType == T::kActiveBooks) {
        const auto* pBook = dynamic_cast<const KrdBookDO*>(in_pDO);
        return pBook && (in_bFromList ? pBook->GetStatusOfFreshRow() : pBook->GetStoredStatus()) !=
                            KrdBookDO::kStatusActive;
    }
    if (IsOneOf(m_lType, {T::kLibraryBooks, T::kAnnotatedBooks, T::kPacketBooks, T::kUnlistedBooks,
                          T::kRelatedMedia})) {
        return IsBookHidden(in_pDO, in_bFromList);
    }
    if (m_lType == T::kDefaultPacketNotes) {
        // The user's own notes only: imported packets are listed elsewhere.
        const auto* pNote = dynamic_cast<const KrdAnnotationDO*>(in_pDO);
        return pNote && !pNote->IsInDefaultPacket();
    }
    return false;
}

bool KrnNodeCreator::IsHiddenShelf(const KrdDO* in_pDO) const {
    // The callers treat a hidden shelf differently: CreateSon gives up on the number asked for,
    // while MergeSons goes on to the next object.
    if (m_lType != T::kUserShelves) {
        return false;
    }
    // The user's shelves list shows the shelves the user made and the default one.
    const auto* pShelf = dynamic_cast<const KrdBookShelfDO*>(in_pDO);
    return pShelf && pShelf->GetShelfType() != KrdShelfType::kUser &&
           pShelf->GetShelfType() != KrdShelfType::kDefault;
}

void KrnNodeCreator::SetSonChildDSType(KrdDO* in_pDO, const KrnNode* in_pParent) const {
    // The child type must be on the object before MakeNode asks for its source. In book results
    // the parent's own parent decides: sons of the root get the query type, anything deeper the
    // annotated tree.
    if (m_lType == T::kBookResults) {
        in_pDO->SetChildDSType(in_pParent->GetParent() ? KrdDSType::kAnnotatedTree
                                                       : KrdDSType::kQuery);
    } else if (m_lType == T::kBookContentsWithAnnotations || m_lType == T::kMediaItems) {
        in_pDO->SetChildDSType(KrdDSType::kAnnotatedTree);
    } else if (m_lType == T::kBinderAnnotations && in_pDO->AsMedia()) {
        in_pDO->SetChildDSType(KrdDSType::kAnnotatedTree);
    }
}

std::unique_ptr<KrdDO> KrnNodeCreator::GetSonDO(KrnNode* in_pParent, std::int32_t in_lNumber,
                                                KrnNode* in_pLeftBrother) {
    // Son numbers start at 0 while sources count from 1, so number 0 asks for child 1. A negative
    // number is turned away before the casts below could make a huge unsigned value of it. A list
    // source ignores the number and goes by the left brother alone.
    if (!KRN_CHECK(in_pParent) || in_lNumber < 0) {
        return nullptr;
    }
    KrdDS* pSource = in_pParent->GetDataSource();
    std::unique_ptr<KrdDO> pResult;
    if (KrdHierarchicalDS* pTree = pSource ? pSource->AsHierarchical() : nullptr) {
        if (in_pParent->GetDO()) {
            pResult =
                pTree->GetChild(*in_pParent->GetDO(), static_cast<std::uint32_t>(in_lNumber) + 1);
        }
    } else if (auto* pQuery = dynamic_cast<KrdQueryDS*>(pSource)) {
        // This case stands before the list case because a source may be both, and a query can go
        // straight to a number where a list has to be walked.
        pResult = pQuery->GoTo(static_cast<std::uint32_t>(in_lNumber) + 1);
    } else if (auto* pList = dynamic_cast<KrdListDS*>(pSource)) {
        // A list hands out its objects in order from where it stands: the callers walk it
        // from the first object on.
        pResult = in_pLeftBrother && in_pLeftBrother->GetDO()
                      ? pList->Next(in_pLeftBrother->GetDO())
                      : pList->First();
        while (pResult && IsFilteredOut(pResult.get(), true)) {
            pResult = pList->Next(pResult.get());
        }
    }
    // Every kind of source passes through here, so the object gets its child type however it was
    // found.
    if (pResult) {
        SetSonChildDSType(pResult.get(), in_pParent);
    }
    return pResult;
}

// ---- nodes

KrnNode* KrnNodeCreator::CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                                   KrnNode* in_pLeftBrother) {
    // Makes the son with the given number in response to a request. The result can be a son with a
    // neighbouring number, a brother that existed already, or null, so the caller must take the
    // number from the node it gets back.
    if (!KRN_CHECK(in_pParent)) {
        return nullptr;
    }
    if (in_pParent->NumbersSonsSequentially() && in_lNumber >= in_pParent->GetNumberOfChildren()) {
        return nullptr;  // a tree record with more children than it counts: the count holds
    }
    // Trimming comes before the new node exists, so the new node cannot fall to it. The parent and
    // the left brother are named as nodes to keep, because both are used right afterwards.
    TrimNodes(in_pParent, in_pLeftBrother);
    if (m_pApproximateScroller && in_pParent == Root()) {
        return m_pApproximateScroller->CreateSon(in_pParent, in_lNumber, in_pLeftBrother);
    }
    std::unique_ptr<KrdDO> pDO = GetSonDO(in_pParent, in_lNumber, in_pLeftBrother);
    if (pDO && IsHiddenShelf(pDO.get())) {
        return nullptr;
    }
    std::int32_t lNumber = in_lNumber;
    // When the source gives nothing for the number, the next number is tried and then the previous
    // one, both inside the free gap so that no number is used twice. With a left brother 4 whose
    // right brother is 7, a failed 5 leads to 6; number 4 is not tried, as it is taken.
    if (!pDO && in_pParent->GetNumberOfChildren() > 0) {
        KRN_REPORT("0");
        KrnNode* pRightOfLeft = in_pLeftBrother ? in_pLeftBrother->GetRightBrother() : nullptr;
        const std::int32_t lUpper = pRightOfLeft ? pRightOfLeft->GetNumberAmongBrothers()
                                                 : in_pParent->GetNumberOfChildren();
        if (in_lNumber + 1 < in_pParent->GetNumberOfChildren() && in_lNumber + 1 < lUpper) {
            pDO = GetSonDO(in_pParent, in_lNumber + 1, in_pLeftBrother);
            lNumber = in_lNumber + 1;
        }
        if (!pDO && in_lNumber > 0 &&
            (!in_pLeftBrother || in_lNumber - 1 > in_pLeftBrother->GetNumberAmongBrothers())) {
            pDO = GetSonDO(in_pParent, in_lNumber - 1, in_pLeftBrother);
            lNumber = in_lNumber - 1;
        }
        if (!pDO) {
            // Nothing could be made in the gap, so the created brother beyond it is handed back
            // and a walk to the right can go on from there; null when there is none.
            return pRightOfLeft;
        }
    }
    if (!pDO) {
        return nullptr;
    }
    // Only the types that open each book to its level ask whether the object is a medium.
    KrdMediaDO* pMedia = m_bExpandsToBookLevel ? pDO->AsMedia() : nullptr;
    const bool bMedia = pMedia != nullptr;
    if (bMedia) {
        // The level the media item's book opens to.
        KrdBookDO* pBook = pMedia->GetBookDO();
        // The unsigned type turns a negative level into a large number, so a single comparison
        // catches both ends: -1 and 12 each count as 1.
        const std::uint16_t wLevel = pBook != nullptr ? pBook->GetBookLevel() : kDefaultBookLevel;
        m_sBookLevel =
            wLevel <= kMaxBookLevel ? static_cast<std::int16_t>(wLevel) : kDefaultBookLevel;
    }
    KrnNode* pNode = MakeNode(in_pParent, lNumber, in_pLeftBrother, std::move(pDO));
    if (bMedia && pNode) {
        // With a book level of 3, nodes on levels 1 and 2 are opened and a node on level 3 stays
        // closed. This happens after the node is linked, so its ancestors receive the added
        // weight.
        if (pNode->Level() < m_sBookLevel) {
            pNode->SetCollapsed(false);
        }
    }
    return pNode;
}

KrnNode* KrnNodeCreator::MakeNode(KrnNode* in_pParent, std::int32_t in_lNumber,
                                  KrnNode* in_pLeftBrother, std::unique_ptr<KrdDO> in_pDO) {
    // The common way to turn an object into a linked node. The object is taken over in any case
    // and is destroyed when the checks fail. The number is used as given; the caller keeps it free
    // and within the parent's count.
    if (!KRN_CHECK(in_pParent) || !KRN_CHECK(in_pDO)) {
        return nullptr;
    }
    // PrepareMediaDO may hand back a different object, so it must run before the level, the child
    // count and the source are taken from it.
    if (m_lType == T::kLinkedMedia || m_lType == T::kRelatedMedia) {
        in_pDO = PrepareMediaDO(std::move(in_pDO));
    }
    const auto wLevel = static_cast<std::uint16_t>(in_pParent->Level() + 1);
    std::int32_t lSons = 0;
    if (KrdHierarchicalDO* pTreeObject = Hierarchical(in_pDO.get())) {
        pTreeObject->SetLevel(wLevel);
        lSons = static_cast<std::int32_t>(pTreeObject->GetNumChildren());
        // At the maximum level a node is marked as a leaf although its child count is kept: with a
        // limit of 2, an object with 5 children on level 2 shows as a leaf while its node is still
        // made with 5.
        const bool bAtMax = m_bHasMaxLevel && wLevel >= m_sMaxLevel;
        pTreeObject->SetChildState(bAtMax || lSons == 0 ? kChildStateLeaf
                                                        : kChildStateMayHaveChildren);
    }
    KrdDS* pSource = nullptr;
    if (m_lType != T::kHistoryList && m_pDSFactory) {
        pSource = ChildSourceOf(in_pDO.get());
        if (pSource && m_lType == T::kBookUpdates) {
            pSource->SetDOType(KrdDOType::kQLMediaUpdate);
        }
    }
    // The child count and the source were read beforehand, since the object is moved away in this
    // call. The constructor also links the node and adds it to the weights of its ancestors.
    auto* pNode = new KrnNode(in_pParent, in_lNumber, lSons, std::move(in_pDO), pSource,
                              in_pLeftBrother, NumbersSons(pSource));
    // Comparing the node with its neighbours needs the brother links, so this can come only after
    // the constructor has run.
    MarkNode(pNode);
    return pNode;
}

std::unique_ptr<KrdDO> KrnNodeCreator::PrepareMediaDO(std::unique_ptr<KrdDO> in_pDO) {
    // An object that is not a medium is reported and returned unchanged, so the caller still has
    // something to make a node from.
    auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pDO.get());
    if (!pMedia) {
        KRN_REPORT("false");
        return in_pDO;
    }
    // An item without a parent stands for the list's own medium: it is shown as that medium
    // (a media-table record shows the book's medium it describes).
    if (!pMedia->GetParent()) {
        auto* pValue =
            m_pSuppliersList ? dynamic_cast<KrdMediaDO*>(m_pSuppliersList->GetValueDO()) : nullptr;
        std::unique_ptr<KrdDO> pCopy = pValue ? pValue->CloneObject() : nullptr;
        if (auto* pCopyMedia = dynamic_cast<KrdMediaDO*>(pCopy.get())) {
            // The assignment to in_pDO destroys the old object, so pMedia is pointed at the copy
            // first; the calls below still use it.
            pMedia = pCopyMedia;
            in_pDO = std::move(pCopy);
        }
    }
    // Items of many books under one medium: each title shows its section, and the item is
    // told apart by its book.
    pMedia->SetNumberedTitles(true);
    wstring bookName;
    if (BookDisplayName(*pMedia, bookName)) {
        pMedia->SetSecondaryText(bookName);
    }
    return in_pDO;
}

void KrnNodeCreator::MarkNode(KrnNode* in_pNode) {
    // The lists of types 24 to 26 gather items from many places of a book: every title shows
    // its section.
    const bool bNumberedTitles =
        IsOneOf(m_lType, {T::kBookAnnotations, T::kBookPackets, T::kObjectChildren});
    const bool bEqualNeighbours =
        m_bUsesBinderList ||
        IsOneOf(m_lType, {T::kQueryResults, T::kMergedResults, T::kAllBookResults});
    // The other types mark nothing: their nodes (made at every step of a long list) are not
    // asked whether their object is a medium.
    if (!bNumberedTitles && !bEqualNeighbours) {
        return;
    }
    KrdDO* pDO = in_pNode ? in_pNode->GetDO() : nullptr;
    KrdMediaDO* pMedia = pDO ? pDO->AsMedia() : nullptr;
    if (!pMedia) {
        return;
    }
    if (bNumberedTitles) {
        pMedia->SetNumberedTitles(true);
    }
    if (bEqualNeighbours) {
        MarkEqualNeighbours(in_pNode);
    }
}

void KrnNodeCreator::MarkEqualNeighbours(KrnNode* in_pNode) {
    // Two neighbours with the same title are told apart by their sections.
    auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pNode->GetDO());
    // Both sides are marked because the neighbour was made earlier, when it may have had no equal
    // beside it. MarkNode has made sure that in_pNode holds a medium.
    for (KrnNode* pNeighbour : {in_pNode->GetLeftBrother(), in_pNode->GetRightBrother()}) {
        auto* pOther = pNeighbour ? dynamic_cast<KrdMediaDO*>(pNeighbour->GetDO()) : nullptr;
        if (pOther && pMedia->Compare(*pOther, false) == kDOEqual) {
            pMedia->SetNumberedTitles(true);
            pOther->SetNumberedTitles(true);
        }
    }
}

void KrnNodeCreator::MergeSons(KrnNode* in_pNode) {
    // Brings the sons into line with the source by merging two ordered sequences, the existing
    // sons and the fresh objects. A son that matches keeps its node and subtree and just gets the
    // fresh object. With sons A, B, D and a source A, C, D, A is refreshed, B deleted, C made
    // after A and D refreshed. This relies on both sides standing in the order that Compare gives;
    // sorted navigators therefore go to MatchSons instead.
    if (!KRN_CHECK(in_pNode)) {
        return;
    }
    if (m_bIsSorted) {
        MatchSons(in_pNode);
        return;
    }
    // The source's objects in order, hidden shelves passed over; lIndex counts the source's
    // objects (numbers of a hierarchical source), lMade the sons kept or made.
    std::int32_t lIndex = 0;
    // Each object handed out is moved into a node, so a copy is kept here for the next call of
    // Next.
    std::unique_ptr<KrdDO> pLastObject;
    auto nextObject = [&]() -> std::unique_ptr<KrdDO> {
        while (true) {
            std::unique_ptr<KrdDO> pDO;
            KrdDS* pSource = in_pNode->GetDataSource();
            // A query source can pass as a list too; it is excluded here and read by number
            // through GetSonDO.
            if (auto* pList = dynamic_cast<KrdListDS*>(pSource);
                pList && !dynamic_cast<KrdQueryDS*>(pSource)) {
                pDO = pLastObject ? pList->Next(pLastObject.get()) : pList->First();
                while (pDO && IsFilteredOut(pDO.get(), true)) {
                    pDO = pList->Next(pDO.get());
                }
                if (pDO) {
                    SetSonChildDSType(pDO.get(), in_pNode);
                    pLastObject = pDO->Clone();
                }
            } else {
                // The node's object counts the sons shown (SetChildState), not the source's:
                // the source's end is where it gives no more.
                pDO = GetSonDO(in_pNode, lIndex, nullptr);
            }
            ++lIndex;
            if (!pDO || !IsHiddenShelf(pDO.get())) {
                return pDO;
            }
        }
    };
    KrnNode* pExisting = in_pNode->GetLeftSon();
    KrnNode* pLastKept = nullptr;
    std::int32_t lMade = 0;
    std::unique_ptr<KrdDO> pNew = nextObject();
    while (pExisting || pNew) {
        // The source has ended, so the remaining sons go. The right brother is read before the
        // deletion, because the node may be gone afterwards.
        if (!pNew) {
            KrnNode* pNext = pExisting->GetRightBrother();
            DeleteSubtree(pExisting, kDeleteLeftSource);
            pExisting = pNext;
            continue;
        }
        if (!pExisting) {
            pLastKept = MakeNode(in_pNode, lMade++, pLastKept, std::move(pNew));
            pNew = nextObject();
            continue;
        }
        // A son without an object counts as standing before the fresh one and is therefore
        // deleted.
        const KrdDOCompareResult lOrder =
            pExisting->GetDO() ? pExisting->GetDO()->Compare(*pNew, true) : kDOBefore;
        if (lOrder == kDOBefore || (lOrder == kDOEqual && !pExisting->GetDO()->IsSame(*pNew))) {
            KrnNode* pNext = pExisting->GetRightBrother();
            // A son that a navigator refuses to give up stays in the tree. It becomes the left
            // brother of the next son and takes up a number, so that the order of the links and
            // the count of sons still agree.
            if (!DeleteSubtree(pExisting, kDeleteLeftSource)) {
                pLastKept = pExisting;
                ++lMade;
            }
            pExisting = pNext;
        } else if (lOrder == kDOEqual) {
            pExisting->ReplaceDO(std::move(pNew));
            // The fresh object shows as the one it replaces did.
            MarkNode(pExisting);
            pLastKept = pExisting;
            ++lMade;
            pExisting = pExisting->GetRightBrother();
            pNew = nextObject();
        } else {
            // The fresh object belongs before the existing son: it gets a node after the last one
            // kept, and the same existing son is compared again with the next object.
            pLastKept = MakeNode(in_pNode, lMade++, pLastKept, std::move(pNew));
            pNew = nextObject();
        }
    }
    SetChildState(in_pNode);
}

void KrnNodeCreator::MatchSons(KrnNode* in_pNode) {
    // Matches the root's sons with the source by identity instead of by order. A matching son
    // stays where it is and gets the fresh object, a new one is added at the right end, and sons
    // that nothing matched go at the end. A node below the root is left untouched.
    if (!KRN_CHECK(in_pNode) || in_pNode->Level() != 0) {
        return;
    }
    std::set<KrnNode*> marked;
    KrnNode* pLastSon = in_pNode->GetRightSon();
    for (std::unique_ptr<KrdDO> pDO = GetSonDO(in_pNode, 0, nullptr); pDO;) {
        KrnNode* pMatch = nullptr;
        for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            // A son already claimed is passed over, so two source objects that are the same record
            // do not share one node.
            if (!marked.count(pSon) && pSon->GetDO() && pSon->GetDO()->IsSame(*pDO)) {
                pMatch = pSon;
                break;
            }
        }
        KrdListDS* pList = dynamic_cast<KrdListDS*>(in_pNode->GetDataSource());
        // The object itself moves into a node below, and the list needs one to continue from.
        std::unique_ptr<KrdDO> pCurrent = pList ? pDO->Clone() : nullptr;
        if (pMatch) {
            pMatch->ReplaceDO(std::move(pDO));
            MarkNode(pMatch);
        } else {
            pMatch = MakeNode(in_pNode, in_pNode->GetNumberOfChildren(), pLastSon, std::move(pDO));
            pLastSon = in_pNode->GetRightSon();
        }
        if (pMatch) {
            marked.insert(pMatch);
        }
        if (!pList) {
            break;
        }
        pDO = pList->Next(pCurrent.get());
        while (pDO && IsFilteredOut(pDO.get(), true)) {
            pDO = pList->Next(pDO.get());
        }
    }
    // Deleting has to wait until the whole source has been read, since a son's object may be the
    // last to come.
    for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon;) {
        KrnNode* pNext = pSon->GetRightBrother();
        if (!marked.count(pSon)) {
            DeleteSubtree(pSon, kDeleteLeftSource);
        }
        pSon = pNext;
    }
    SetChildState(in_pNode);
}

void KrnNodeCreator::MergeTree() {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return;
    }
    MergeSons(pRoot);
    // The second level is filled straight away when the flag asks for it. A maximum level of 1 or
    // less makes the first level leaves, so nothing is merged below them.
    if (!m_bExpandsSecondLevel || (m_bHasMaxLevel && m_sMaxLevel <= 1)) {
        return;
    }
    for (KrnNode* pSon = pRoot->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
        MergeSons(pSon);
    }
}

void KrnNodeCreator::SetChildState(KrnNode* in_pNode) {
    if (!in_pNode) {
        return;
    }
    KrdHierarchicalDO* pTreeObject = Hierarchical(in_pNode->GetDO());
    if (!pTreeObject) {
        return;
    }
    // Carries the node's count over to its object and derives the child state: leaf without sons
    // or at the maximum level, otherwise by whether the node is collapsed. In a numbering node the
    // count includes sons not yet made. It has to be called after a change to the sons that the
    // object should show.
    const std::int32_t lSons = in_pNode->GetNumberOfChildren();
    pTreeObject->SetNumChildren(static_cast<std::uint32_t>(std::max<std::int32_t>(lSons, 0)));
    const bool bAtMax = m_bHasMaxLevel && in_pNode->Level() >= m_sMaxLevel;
    if (lSons <= 0 || bAtMax) {
        pTreeObject->SetChildState(kChildStateLeaf);
    } else {
        pTreeObject->SetChildState(in_pNode->IsCollapsed() ? kChildStateMayHaveChildren
                                                           : kChildStateExpanded);
    }
}

bool KrnNodeCreator::RootMatches(const KrdDO* in_pDO) const {
    if (!in_pDO || !m_pRootDO) {
        return false;
    }
    // The root of a book is a media object while in_pDO may be the book's record, so the two are
    // compared by book identifier. The test for 0 keeps objects without a book from matching.
    if (m_bIsBookRoot) {
        const std::uint32_t lOwn = BookIDValue(m_pRootDO.get());
        return lOwn != 0 && lOwn == BookIDValue(in_pDO);
    }
    return m_pRootDO->IsSame(*in_pDO);
}

// ---- suppliers list

bool KrnNodeCreator::NeedsApproximateScroller(std::uint32_t in_lCount, bool in_bScopePending,
                                              std::uint16_t in_wThreshold) {
    // A count that is still open needs the scroller much sooner than a settled one. With a
    // threshold of 500, a settled list needs it from 500 items on, a pending one from 11.
    return (in_bScopePending && in_lCount > 10) || in_lCount >= in_wThreshold;
}

bool KrnNodeCreator::IsScopePending() const {
    return m_pSuppliersList &&
           (m_pSuppliersList->IncludesLibrary() || m_pSuppliersList->IncludesBooks()) &&
           m_pSuppliersList->HasCountChanged();
}

void KrnNodeCreator::ResetScroller() {
    if (!KRN_CHECK(m_pSuppliersList)) {
        m_bUsesApproximateScroller = false;
        return;
    }
    // A negative total is raised to 0 before the cast, which would otherwise turn it into a huge
    // count and choose the scroller.
    const auto lCount = static_cast<std::uint32_t>(std::max(m_pSuppliersList->GetTotal(), 0));
    m_bUsesApproximateScroller =
        NeedsApproximateScroller(lCount, IsScopePending(), m_wLargeListThreshold);
    // The old scroller goes even if the list needs one again; StartApproximate starts the new one.
    // It gets a plain pointer to the cursor, which stays owned by this object and must live as
    // long as the scroller.
    m_pApproximateScroller.reset();
    if (m_bUsesApproximateScroller) {
        m_pApproximateScroller =
            std::make_unique<KrnApproximateScroller>(this, m_pSuppliersList.get());
    }
}

void KrnNodeCreator::StartApproximate() {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot) || !KRN_CHECK(m_pApproximateScroller) || !KRN_CHECK(m_pSuppliersList)) {
        return;
    }
    // The root's sons are gone (the caller deleted them): every item is a gap to be made.
    const std::int32_t lCount = std::max(m_pSuppliersList->GetTotal(), 0);
    // With 2000 items the root claims 2000 sons and a logical weight of 2001 without a single
    // node. The setters pass nothing up, which is enough here because the root has no parent.
    pRoot->SetSequential(true);
    pRoot->SetNumberOfChildren(lCount);
    pRoot->SetCollapsed(false);
    pRoot->SetLogicalWeight(lCount + 1);
    m_pApproximateScroller->Start();
    SetChildState(pRoot);
}

void KrnNodeCreator::FillFromSuppliers(bool in_bSetUp, bool in_bRecount) {
    if (!KRN_CHECK(m_pSuppliersList)) {
        return;
    }
    // At set-up the cursor is new and at most gets its source type. Later calls clear the
    // container's pending mark and rebuild the list first.
    if (!in_bSetUp) {
        m_rContainer.SetRebuildPending(false);
        m_pSuppliersList->Rebuild(in_bRecount);
    } else if (m_lType != T::kQueryResults && m_lType != T::kMergedResults &&
               m_lType != T::kAllBookResults && m_pTraits) {
        m_pSuppliersList->SetDSType(m_pTraits->m_lDSType);
    }
    // The choice between the scroller and plain nodes depends on the total, so the list must have
    // been rebuilt by now.
    ResetScroller();
    if (KrnNode* pRoot = Root()) {
        DeleteSons(pRoot, kDeleteRebuild);
    } else {
        BuildRoot();
    }
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return;
    }
    // These lists show what belongs to the root's medium. If the cursor does not accept it as its
    // value, the root stays without sons.
    if ((m_lType == T::kLinkedMedia || m_lType == T::kRelatedMedia) &&
        !m_pSuppliersList->SetValueDO(m_pRootDO.get())) {
        return;
    }
    if (m_pSuppliersList->GetTotal() <= 0) {
        ResetRoot();
        return;
    }
    // Query field values are not filled while the creator is being set up; a later Rebuild with
    // in_bSetUp false does it.
    if (m_lType == T::kQueryFieldValues && in_bSetUp) {
        return;
    }
    if (m_pSuppliersList->IsTreeSource()) {
        FillFromTree();
    } else if (m_pApproximateScroller) {
        StartApproximate();
    } else {
        FillFromList();
    }
}

bool KrnNodeCreator::FillFromList() {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot) || !KRN_CHECK(m_pSuppliersList)) {
        return false;
    }
    // Makes nodes up to the fill limit. The answer says whether the list is at least as long as
    // the limit, not whether nodes were made: with a limit of 100 and 250 items, numbers 0 to 99
    // are made and the answer is true.
    const std::int32_t lCount = m_pSuppliersList->GetTotal();
    const std::int32_t lLimit = std::min<std::int32_t>(lCount, m_wSuppliersFillLimit);
    KrnNode* pLast = pRoot->GetRightSon();
    for (std::int32_t lIndex = 0; lIndex < lLimit; ++lIndex) {
        std::unique_ptr<KrdDO> pDO = m_pSuppliersList->GoTo(lIndex);
        if (!pDO) {
            break;
        }
        if (KrnNode* pNode = MakeNode(pRoot, lIndex, pLast, std::move(pDO))) {
            pLast = pNode;
        }
    }
    SetChildState(pRoot);
    return lCount >= m_wSuppliersFillLimit;
}

void KrnNodeCreator::FillFromTree() {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot) || !KRN_CHECK(m_pSuppliersList)) {
        return;
    }
    if (KrdDO* pValue = m_pSuppliersList->GetValueDO()) {
        // The root owns its object, so it gets a copy and the cursor keeps its own value.
        pRoot->ReplaceDO(pValue->Clone());
    }
    FillSonsFromList(pRoot);
}

void KrnNodeCreator::FillSonsFromList(KrnNode* in_pNode) {
    if (!KRN_CHECK(in_pNode) || !KRN_CHECK(m_pSuppliersList)) {
        return;
    }
    // The value is set and the list rebuilt on a copy of the cursor, not on the one the root's
    // list is read through.
    KrdDSListCursor list(*m_pSuppliersList);
    list.SetValueDO(in_pNode->GetDO());
    list.Rebuild(true);
    const bool bUnderRoot = !in_pNode->GetParent();
    KrnNode* pLast = in_pNode->GetRightSon();
    const std::int32_t lCount = list.GetTotal();
    for (std::int32_t lIndex = 0; lIndex < lCount; ++lIndex) {
        std::unique_ptr<KrdDO> pDO = list.GoTo(lIndex);
        if (!pDO) {
            break;
        }
        KrdHierarchicalDO* pTreeObject = Hierarchical(pDO.get());
        if (pTreeObject) {
            // The child count is cleared before MakeNode reads it, so a hierarchical object below
            // the first level becomes a leaf.
            pTreeObject->SetNumChildren(0);
            pTreeObject->SetLevel(static_cast<std::uint16_t>(in_pNode->Level() + 1));
        }
        if (bUnderRoot) {
            // A son of the root stands for its own list: one lazily numbered son until it is
            // opened (PrepareToggle).
            if (pTreeObject) {
                pTreeObject->SetChildState(kChildStateMayHaveChildren);
            }
            // The one claimed son gives the closed node a stored logical weight of 2, so it can be
            // opened although it has neither a source nor a made son.
            pLast = new KrnNode(in_pNode, lIndex, 1, std::move(pDO), nullptr, pLast, true);
            MarkNode(pLast);
        } else {
            pLast = MakeNode(in_pNode, lIndex, pLast, std::move(pDO));
        }
    }
    SetChildState(in_pNode);
}

bool KrnNodeCreator::ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound,
                                std::uint32_t* io_pTotal) {
    if (!m_bUsesListOfSuppliers) {
        return ApplyQueryToTree(in_pQuery);
    }
    if (!KRN_CHECK(m_pSuppliersList)) {
        return false;
    }
    // The query goes to the sources there are; then the list drops the books it no longer
    // accepts and adds a source, with the query, for every book that has none yet (before
    // the first query there are none at all).
    m_pSuppliersList->SetScope(in_pQuery);
    m_pSuppliersList->Rebuild(true);
    // The list has just been recounted above, so the tree is rebuilt without asking for another
    // recount.
    Rebuild(false, false);
    GetSupplierCounts(io_pFound, io_pTotal);
    return m_pSuppliersList->IsValid();
}

bool KrnNodeCreator::ApplyQueryToTree(KrdQuery* in_pQuery) {
    // Treats the root's sons as books with a query source each: it merges them afresh, attaches
    // the query and enters the number of hits without making nodes for them. A hidden book, or one
    // without a query source, loses its node.
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot) || !in_pQuery) {
        return false;
    }
    ResetRoot();
    MergeSons(pRoot);
    for (KrnNode* pSon = pRoot->GetLeftSon(); pSon;) {
        KrnNode* pNext = pSon->GetRightBrother();
        // Nodes for earlier hits carry numbers that belong to the previous query.
        DeleteSons(pSon, kDeleteRebuild);
        auto* pQuery = dynamic_cast<KrdQueryDS*>(pSon->GetDataSource());
        if (pQuery && !IsBookHidden(pSon->GetDO())) {
            if (!pQuery->AttachQuery(*in_pQuery)) {
                // One failure ends the whole call; the books handled before it keep their new
                // counts.
                return false;
            }
            const auto lHits = static_cast<std::int32_t>(pQuery->GetCount(nullptr, nullptr));
            // Collapsing comes first because the setters below pass nothing up. A collapsed node
            // counts as 1 whatever it stores, so with 7 hits it stores 8 and its ancestors' sums
            // stay right until it is opened.
            pSon->SetCollapsed(true);
            pSon->SetSequential(true);
            pSon->SetNumberOfChildren(lHits);
            pSon->SetLogicalWeight(lHits + 1);
        } else {
            DeleteSubtree(pSon, kDeleteLeftSource);
        }
        pSon = pNext;
    }
    for (KrnNode* pSon = pRoot->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
        pSon->SetCollapsed(true);
    }
    return true;
}

void KrnNodeCreator::GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal) {
    if (!KRN_CHECK(m_pSuppliersList)) {
        return;
    }
    // The sums are read after a rebuild when the count has changed. That rebuild deletes the
    // root's sons, so a caller must not keep pointers to them across this call.
    if (m_pSuppliersList->HasCountChanged()) {
        Rebuild(false, true);
    }
    if (io_pFound) {
        *io_pFound = m_pSuppliersList->GetFirstSum();
    }
    if (io_pTotal) {
        *io_pTotal = m_pSuppliersList->GetSecondSum();
    }
}

// ---- edits

namespace {

// The 1-based place of the object's record among its brothers as the table holds it now (the
// node's own number can differ: hidden shelves have no node); 0 when the record is gone.
std::uint32_t PlaceInSource(KrdHierarchicalDS& io_Source, KrdDO& io_Object) {
    std::unique_ptr<KrdDO> pFresh = io_Source.Reload(io_Object);
    KrdHierarchicalDO* pTreeObject = Hierarchical(pFresh.get());
    return pTreeObject ? pTreeObject->GetChildNumber() : 0;
}

// One son more (in_lDelta 1) or less (-1) at in_lNumber of a parent that numbers its sons:
// the later sons' numbers, the count and the logical weight follow.
void RenumberAfter(KrnNode* io_pParent, std::int32_t in_lNumber, std::int32_t in_lDelta) {
    // Inserting at 2 among created sons 0, 2 and 5 of a parent with 8 children gives 0, 3 and 6,
    // and a count of 9. Sons that are not made need no change, since their numbers are just gaps.
    // The weight is adjusted here because a numbering parent does not change its logical weight
    // when a node is added or deleted.
    for (KrnNode* pSon = io_pParent->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
        if (pSon->GetNumberAmongBrothers() >= in_lNumber) {
            pSon->SetNumberAmongBrothers(pSon->GetNumberAmongBrothers() + in_lDelta);
        }
    }
    io_pParent->SetNumberOfChildren(io_pParent->GetNumberOfChildren() + in_lDelta);
    io_pParent->AddLogicalWeight(in_lDelta);
}

}  // namespace

KrnNode* KrnNodeCreator::InsertNodeFor(KrnNode* in_pNode, const KrdDO* in_pDO) {
    // Adds a copy of the object after in_pNode, or in first place when in_pNode is no son of the
    // chosen parent. The source is written before the tree is touched, so a refused write returns
    // null with the tree unchanged.
    if (!KRN_CHECK(in_pDO)) {
        return nullptr;
    }
    KrnNode* pRoot = Root();
    KrnNode* pParent = in_pNode ? in_pNode->GetParent() : nullptr;
    // Navigators that move duplicates keep a flat list, so the root is taken as parent wherever
    // in_pNode stands.
    if (m_bMovesDuplicates || !pParent) {
        pParent = pRoot;
    }
    if (!KRN_CHECK(pParent)) {
        return nullptr;
    }
    KrnNode* pLeftBrother = in_pNode && in_pNode->GetParent() == pParent ? in_pNode : nullptr;
    const std::int32_t lNumber = pLeftBrother ? pLeftBrother->GetNumberAmongBrothers() + 1 : 0;
    std::unique_ptr<KrdDO> pClone = in_pDO->Clone();
    if (m_bWritesToSource) {
        bool bWritten = false;
        if (m_lType == T::kActiveBooks) {
            auto* pBook = dynamic_cast<KrdBookDO*>(pClone.get());
            // A commit that fails still counts as written if the stored status is already active.
            bWritten =
                pBook && pBook->RequestStatus(KrdBookDO::kStatusActive) &&
                (pBook->CommitStatus() || pBook->GetStoredStatus() == KrdBookDO::kStatusActive);
        } else if (auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pParent->GetDataSource())) {
            std::uint32_t lPlace = 1;
            if (pLeftBrother && pLeftBrother->GetDO()) {
                // The place comes from the table and not from the node's number: a left brother at
                // place 4 puts the new record at 5. If his record is gone, 0 + 1 makes it the
                // first.
                lPlace = PlaceInSource(*pTree, *pLeftBrother->GetDO()) + 1;
            }
            bWritten = lPlace > 0 && pParent->GetDO() &&
                       pTree->InsertChild(*pParent->GetDO(), *pClone, lPlace);
        } else if (auto* pList = dynamic_cast<KrdListDS*>(pParent->GetDataSource())) {
            bWritten = pList->Append(*pClone);
        }
        if (!bWritten) {
            return nullptr;
        }
    }
    // Room is made before the node: its number must be free and below the parent's count when the
    // constructor looks for its place.
    if (pParent->NumbersSonsSequentially()) {
        RenumberAfter(pParent, lNumber, 1);
    }
    KrnNode* pNode = MakeNode(pParent, lNumber, pLeftBrother, std::move(pClone));
    SetChildState(pParent);
    if (m_bMovesDuplicates) {
        TrimHistory();
    }
    return pNode;
}

bool KrnNodeCreator::RemoveNode(KrnNode* in_pNode) {
    // Removes the node together with its record where the type writes to its source. The sons go
    // first, so each branch that reports a failed write has to call RestoreSons before it returns
    // false.
    if (!KRN_CHECK(in_pNode)) {
        return false;
    }
    KrnNode* pParent = in_pNode->GetParent();
    if (!KRN_CHECK(pParent)) {
        return false;
    }
    if (!DeleteSons(in_pNode, kDeleteRemoval)) {
        return false;
    }
    in_pNode->SetCollapsed(true);
    // An allocated weight of 1 proves that no created node is left below this one.
    if (!KRN_CHECK(in_pNode->GetAllocatedWeight() == 1)) {
        return false;
    }
    KrdDO* pDO = in_pNode->GetDO();
    if (m_bWritesToSource && pDO) {
        if (m_lType == T::kActiveBooks) {
            if (auto* pBook = dynamic_cast<KrdBookDO*>(pDO)) {
                // The row that keeps the book active keeps its node too.
                const bool bInactive = pBook->RequestStatus(KrdBookDO::kStatusInactive) &&
                                       (pBook->CommitStatus() ||
                                        pBook->GetStoredStatus() == KrdBookDO::kStatusInactive);
                if (!KRN_CHECK(bInactive)) {
                    RestoreSons(in_pNode);
                    return false;
                }
            }
        } else if (m_lType == T::kLibraryBooks) {
            if (auto* pBook = dynamic_cast<KrdBookDO*>(pDO)) {
                // A book already being removed (stored status 2) cannot be marked again: its
                // removal goes on, and its node goes as asked.
                static_cast<void>(pBook->SetStatusChangePending(true));
            }
        } else if (auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pParent->GetDataSource())) {
            const std::uint32_t lPlace = PlaceInSource(*pTree, *pDO);
            const bool bChildDeleted =
                lPlace > 0 && pParent->GetDO() && pTree->RemoveChild(*pParent->GetDO(), lPlace);
            // The record stays: so does the node, and the removal is reported as failed.
            if (!KRN_CHECK(bChildDeleted)) {
                RestoreSons(in_pNode);
                return false;
            }
        } else if (auto* pList = dynamic_cast<KrdListDS*>(pParent->GetDataSource())) {
            const bool bDODeleted = pList->Remove(*pDO);
            if (!KRN_CHECK(bDODeleted)) {
                RestoreSons(in_pNode);
                return false;
            }
        }
    }
    // Read now, because the node no longer exists after DeleteNode.
    const std::int32_t lNumber = in_pNode->GetNumberAmongBrothers();
    const bool bNumbered = pParent->NumbersSonsSequentially();
    if (!DeleteNode(in_pNode, kDeleteRemoval)) {
        return false;
    }
    if (bNumbered) {
        // With sons 0, 1, 2 and 3, removing 1 turns 2 and 3 into 1 and 2, and the count falls from
        // 4 to 3.
        RenumberAfter(pParent, lNumber + 1, -1);
        // The removed item's place closes up: its own number goes with it.
    }
    SetChildState(pParent);
    return true;
}

void KrnNodeCreator::RestoreSons(KrnNode* in_pNode) {
    // A numbering node makes its sons again when they are visited; others get them merged in.
    if (!in_pNode->NumbersSonsSequentially() && in_pNode->GetDataSource()) {
        MergeSons(in_pNode);
    }
}

bool KrnNodeCreator::AskNavigators(KrnNode* in_pNode, int in_lKind) {
    // No objection is assumed when the container works with another creator: the answer is true
    // and the deletion goes ahead.
    if (m_rContainer.GetCreator() != this) {
        return true;
    }
    return m_rContainer.NotifyNavigators(in_pNode, in_lKind);
}

bool KrnNodeCreator::DeleteNode(KrnNode* in_pNode, int in_lKind) {
    // Collapses the node, asks the navigators while it is still whole, and only then releases the
    // source, corrects the weights and deletes it. On false the node is still there, but some of
    // its sons may be gone and it may have been collapsed.
    if (!KRN_CHECK(in_pNode)) {
        return false;
    }
    if (!DeleteSons(in_pNode, in_lKind)) {
        return false;
    }
    in_pNode->SetCollapsed(true);
    KRN_CHECK(in_pNode->GetAllocatedWeight() == 1);
    KRN_CHECK(in_pNode->GetLogicalWeight() == 1);
    if (!AskNavigators(in_pNode, in_lKind)) {
        return false;
    }
    ReleaseDataSource(in_pNode);
    if (KrnNode* pParent = in_pNode->GetParent()) {
        pParent->AddToWeights(false, true);
    } else if (Root() == in_pNode) {
        // Cleared before the deletion so that the container does not keep a dangling root.
        m_rContainer.SetRoot(nullptr);
    }
    delete in_pNode;
    return true;
}

bool KrnNodeCreator::DeleteSons(KrnNode* in_pNode, int in_lKind) {
    if (!in_pNode) {
        return false;
    }
    bool bAll = true;
    // A refusal does not stop the loop: the other sons are still tried, and the answer is true
    // only if all of them went. DeleteSubtree stands on the left of the && so that it is called
    // even after a failure.
    for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon;) {
        KrnNode* pNext = pSon->GetRightBrother();
        bAll = DeleteSubtree(pSon, in_lKind) && bAll;
        pSon = pNext;
    }
    return bAll;
}

bool KrnNodeCreator::DeleteSubtree(KrnNode* in_pNode, int in_lKind) {
    // If any son stays, the node itself is not tried, because its destructor requires a leaf.
    return DeleteSons(in_pNode, in_lKind) && DeleteNode(in_pNode, in_lKind);
}

void KrnNodeCreator::DeleteAllNodes() {
    if (KrnNode* pRoot = Root()) {
        DeleteSubtree(pRoot, kDeleteRebuild);
    }
}

void KrnNodeCreator::ReleaseDataSource(KrnNode* in_pNode) {
    if (!in_pNode) {
        return;
    }
    // Clearing the node's pointer afterwards prevents a second release of the same source.
    if (KrdDS* pSource = in_pNode->GetDataSource()) {
        if (m_pDSFactory) {
            m_pDSFactory->ReleaseDS(pSource);
        }
        in_pNode->SetDataSource(nullptr);
    }
}

void KrnNodeCreator::Refresh() {
    // Leaves the container without a root unless a navigator refuses; the next Rebuild then starts
    // by building a new one.
    if (m_pSuppliersList) {
        m_pSuppliersList->Rebuild(true);
    }
    m_rContainer.SetRebuildPending(false);
    DeleteAllNodes();
}

void KrnNodeCreator::ResetRoot() {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return;
    }
    // Turns the root into an empty list: no sons, a count of 0, and a weight of 1 for the root
    // itself.
    DeleteSons(pRoot, kDeleteLeftSource);
    if (pRoot->GetLeftSon()) {
        return;  // a navigator kept a son: the weights stay as they are
    }
    pRoot->SetNumberOfChildren(0);
    pRoot->SetLogicalWeight(1);
    SetChildState(pRoot);
}

void KrnNodeCreator::OnBinderChange(bool in_bFlag) {
    if (!m_bUsesBinderList) {
        return;
    }
    // With a root object the sons are simply dropped. In the other cases the tree is refreshed in
    // place, which keeps the nodes whose records still exist.
    if (in_bFlag && m_pRootDO) {
        if (KrnNode* pRoot = Root()) {
            DeleteSons(pRoot, kDeleteRebuild);
        }
        return;
    }
    RefreshMediaTree(Root());
}

void KrnNodeCreator::OnAnnotationChange() {
    if (!m_bUsesAnnotationList) {
        return;
    }
    // In these lists a change can make whole entries appear or vanish, so they are merged with
    // their sources again. The others have their media nodes reloaded in place.
    if (m_lType == T::kAnnotatedBooks || m_lType == T::kPacketBooks ||
        (!m_bHasBooksAsRootNodes && !m_bIsBookRoot && m_lType != T::kBinderAnnotations)) {
        MergeTree();
    } else {
        RefreshMediaTree(Root());
    }
}

void KrnNodeCreator::RefreshMediaTree(KrnNode* in_pNode) {
    // Goes through the created nodes and reloads each medium from the source of its parent. It
    // makes no nodes: a record added to a numbering node shows up as a higher count, and its node
    // follows on request.
    if (!in_pNode) {
        return;
    }
    if (in_pNode == Root()) {
        auto* pTree = dynamic_cast<KrdHierarchicalDS*>(in_pNode->GetDataSource());
        std::unique_ptr<KrdDO> pFresh =
            pTree && in_pNode->GetDO() ? pTree->Reload(*in_pNode->GetDO()) : nullptr;
        if (KrdHierarchicalDO* pFreshTree = Hierarchical(pFresh.get());
            pFreshTree && in_pNode->NumbersSonsSequentially()) {
            const auto lNew = static_cast<std::int32_t>(pFreshTree->GetNumChildren());
            // The count and the weight move by the same amount: from 10 to 12 children both grow
            // by 2, and the two new sons are gaps for now.
            const std::int32_t lDelta = lNew - in_pNode->GetNumberOfChildren();
            in_pNode->SetNumberOfChildren(lNew);
            in_pNode->AddLogicalWeight(lDelta);
        }
        // With books at the top, each book is refreshed as a tree of its own, from its own source.
        if (m_bHasBooksAsRootNodes) {
            for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
                RefreshMediaTree(pSon);
            }
            return;
        }
    }
    auto* pTree = dynamic_cast<KrdHierarchicalDS*>(in_pNode->GetDataSource());
    const bool bBinder = dynamic_cast<KrdBinderDO*>(in_pNode->GetDO()) != nullptr;
    for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon;) {
        KrnNode* pNext = pSon->GetRightBrother();
        if (!dynamic_cast<KrdMediaDO*>(pSon->GetDO())) {
            pSon = pNext;
            continue;
        }
        std::unique_ptr<KrdDO> pFresh = pTree ? pTree->Reload(*pSon->GetDO()) : nullptr;
        // A missing record removes the node. An annotation is kept only directly below a binder.
        if (!pFresh || (dynamic_cast<KrdAnnotationDO*>(pFresh.get()) && !bBinder)) {
            DeleteSubtree(pSon, kDeleteLeftSource);
            pSon = pNext;
            continue;
        }
        // Taken before ReplaceDO receives the fresh object.
        const auto lNew = static_cast<std::int32_t>(Hierarchical(pFresh.get())->GetNumChildren());
        pSon->ReplaceDO(std::move(pFresh));
        MarkNode(pSon);
        if (lNew != pSon->GetNumberOfChildren() && pSon->NumbersSonsSequentially()) {
            // The numbers of the old sons may no longer fit the new count, so they are dropped and
            // made again on request. In a numbering node a deleted son becomes a gap, so the count
            // and weight hold until the difference is added below.
            DeleteSons(pSon, kDeleteLeftSource);
            ReleaseDataSource(pSon);
            if (m_pDSFactory) {
                pSon->SetDataSource(ChildSourceOf(pSon->GetDO()));
            }
            const std::int32_t lDelta = lNew - pSon->GetNumberOfChildren();
            pSon->SetNumberOfChildren(lNew);
            pSon->AddLogicalWeight(lDelta);
        }
        RefreshMediaTree(pSon);
        pSon = pNext;
    }
}

void KrnNodeCreator::PrepareToggle(KrnNode* in_pNode) {
    // Replaces the single claimed son of a first-level node by the node's real list just before it
    // is opened or closed. Once sons have been made the call does nothing.
    if (!in_pNode || in_pNode->Level() != 1 || in_pNode->GetLeftSon() || !m_pSuppliersList ||
        !m_pSuppliersList->IsTreeSource()) {
        return;
    }
    const bool bCollapsed = in_pNode->IsCollapsed();
    // While the node is collapsed its ancestors count it as 1, so the setters may overwrite its
    // values without upsetting their sums. The last line restores the old state and passes any
    // difference up.
    in_pNode->SetCollapsed(true);
    in_pNode->SetNumberOfChildren(0);
    in_pNode->SetLogicalWeight(1);
    // Numbering must be off before the fill: the logical weight then grows by 1 with each son
    // made, so five entries bring it from 1 to 6.
    in_pNode->SetSequential(false);
    FillSonsFromList(in_pNode);
    in_pNode->SetCollapsed(bCollapsed);
}

void KrnNodeCreator::TrimHistory() {
    if (m_lType != T::kHistoryList) {
        return;
    }
    KrnNode* pRoot = Root();
    // The weight includes the root, hence the + 1: with a size of 20 entries go from the right end
    // until it is 21. A refused deletion must end the loop, which would otherwise try the same
    // node for ever.
    while (pRoot && pRoot->GetAllocatedWeight() > m_sHistoryListSize + 1) {
        KrnNode* pLast = pRoot->GetRightSon();
        if (!pLast || !DeleteSubtree(pLast, kDeleteRemoval)) {
            break;
        }
    }
}

void KrnNodeCreator::TrimNodes(KrnNode* in_pKeep, KrnNode* in_pAlsoKeep) {
    KrnNode* pRoot = Root();
    // Two marks are used so that trimming is rare: it starts when the high mark is reached and
    // goes on down to the low one, instead of deleting a node or two for each new son.
    if (!m_bTrimsNodes || !pRoot || pRoot->GetAllocatedWeight() < m_lNodeHighWaterMark) {
        return;
    }
    // The first level stays unless the tree is that of a single book, where the level below the
    // root is already its content.
    const std::uint16_t wFirstTrimmedLevel = m_bIsBookRoot ? 1 : 2;
    KrnNode* pNode = pRoot->GetLeftSon();
    while (pNode && pRoot->GetAllocatedWeight() > m_lNodeLowWaterMark) {
        if (m_pApproximateScroller && m_pApproximateScroller->IsKept(pNode)) {
            // The scroller decides over the root's sons of a long list.
            pNode = m_pApproximateScroller->NextToTrim(pNode, in_pKeep, in_pAlsoKeep);
            continue;
        }
        // A node on the path to one that must be kept is not deleted but entered, so that its
        // other branches can still be trimmed.
        if (pNode->Level() < wFirstTrimmedLevel || pNode->IsAncestorOrSelfOf(in_pKeep) ||
            (in_pAlsoKeep && pNode->IsAncestorOrSelfOf(in_pAlsoKeep))) {
            pNode = pNode->NextInTree();
            continue;
        }
        // Read before the deletion. Going back to the parent lets it be judged next, now without
        // this son; this cannot go round for ever, because each such return has removed at least
        // one node.
        KrnNode* pNext = pNode->GetRightBrother() ? pNode->GetRightBrother() : pNode->GetParent();
        if (!DeleteSubtree(pNode, kDeleteTrim)) {
            // A navigator keeps it: go on after its subtree, never back to it.
            pNext = nullptr;
            for (KrnNode* pUp = pNode; pUp && !pNext; pUp = pUp->GetParent()) {
                pNext = pUp->GetRightBrother();
            }
        }
        pNode = pNext;
    }
}

void KrnNodeCreator::BuildFromMediaChildren(const KrdDO* in_pDO) {
    if (Root()) {
        DeleteAllNodes();
    }
    // The chain from the topmost ancestor down to the object itself. The ancestors come from
    // the object's book, nearest first after the object's own copy; an object that no book's
    // tree holds stands alone.
    std::vector<std::unique_ptr<KrdDO>> chain;
    if (in_pDO) {
        std::unique_ptr<KrdDO> pClone = in_pDO->Clone();
        if (auto* pMedia = dynamic_cast<KrdMediaDO*>(pClone.get()); KRN_CHECK(pMedia)) {
            if (std::unique_ptr<KrdDOPath> pAncestors = pMedia->GetAncestors()) {
                // Runs from the far end and stops before entry 0, the object's own copy, for which
                // pClone is used. Entries object, chapter, book give the chain book, chapter,
                // object.
                for (std::size_t lIndex = pAncestors->size(); lIndex > 1; --lIndex) {
                    if ((*pAncestors)[lIndex - 1]) {
                        chain.push_back(std::move((*pAncestors)[lIndex - 1]));
                    }
                }
            }
            chain.push_back(std::move(pClone));
        }
    }
    // A root without the object claims no son.
    auto* pRoot = new KrnNode(nullptr, 0, chain.empty() ? 0 : 1, std::make_unique<KrdRootDO>(),
                              nullptr, nullptr, true);
    m_rContainer.SetRoot(pRoot);
    pRoot->SetCollapsed(false);
    KrnNode* pParent = pRoot;
    for (std::size_t lIndex = 0; lIndex < chain.size(); ++lIndex) {
        const bool bLast = lIndex + 1 == chain.size();
        // Each link but the last claims exactly one son with number 0, which the next pass makes;
        // the last one is a leaf.
        auto* pNode = new KrnNode(pParent, 0, bLast ? 0 : 1, std::move(chain[lIndex]), nullptr,
                                  nullptr, !bLast);
        pNode->SetCollapsed(false);
        pParent = pNode;
    }
    // Each node is open and has no gaps, so every created node counts once in both weights: a
    // chain of three gives 4.
    pRoot->SetLogicalWeight(pRoot->GetAllocatedWeight());
}

std::unique_ptr<KrdDO> KrnNodeCreator::FollowMedia(KrnNode* in_pNode, const KrdDO* in_pBook,
                                                   const wstring& in_Key) {
    if (!in_pNode || !m_pFollowMeSupplier) {
        return nullptr;
    }
    // Below a book's root the root stands for the whole book.
    if (m_bIsBookRoot && in_pNode->GetParent()) {
        in_pNode = in_pNode->GetParent();
    }
    return m_pFollowMeSupplier->FindMedia(in_pNode->GetDO(), in_pBook, in_Key);
}

std::unique_ptr<KrdDO> KrnNodeCreator::CreateMediaDOForBook(const KrdDO* in_pMedia,
                                                            KrdDO* in_pBook) {
    // Reads the medium's record afresh through a temporary source opened on the given book, which
    // goes back to the factory before the object is returned. Null means an argument or the
    // factory is missing, or the source has no such record.
    if (!in_pMedia || !in_pBook || !m_pDSFactory) {
        return nullptr;
    }
    // The same two types for which SetSonChildDSType chooses the annotated tree, so the object
    // fits beside the nodes of this navigator.
    const int lDSType = m_lType == T::kBookContentsWithAnnotations || m_lType == T::kMediaItems
                            ? KrdDSType::kAnnotatedTree
                            : KrdDSType::kBookTree;
    KrdDS* pSource = m_pDSFactory->CreateDS(lDSType, in_pBook);
    std::unique_ptr<KrdDO> pFresh;
    if (auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pSource)) {
        // An object that cannot be copied (the media base itself) has no record to reload.
        std::unique_ptr<KrdDO> pCopy = in_pMedia->Clone();
        if (pCopy) {
            pFresh = pTree->Reload(*pCopy);
        }
    }
    if (pSource) {
        m_pDSFactory->ReleaseDS(pSource);
    }
    if (pFresh) {
        pFresh->SetChildDSType(lDSType);
    }
    return pFresh;
}

bool KrnNodeCreator::CanFollowMedia() const {
    // The same types for which Rebuild leaves the child count of a hierarchical root object alone.
    return IsOneOf(m_lType, {T::kBookContentsExpanding, T::kBookContents, T::kBookUpdates,
                             T::kMediaItems}) ||
           (m_lType == T::kBookContentsWithAnnotations && m_bIsBookRoot);
}

bool KrnNodeCreator::HandlesBookActivation() const {
    return (m_pSuppliersList && m_pSuppliersList->IsTreeSource()) ||
           m_lType == T::kSearchCriteria || m_lType == T::kQueryFieldValues;
}

bool KrnNodeCreator::HasPendingWork() {
    return m_pSuppliersList && m_pSuppliersList->HasCountChanged();
}

bool KrnNodeCreator::IsApproximate(const KrnNode* in_pNode) const {
    // More than a plain query in spite of const: the answer comes from the scroller's RefineNear.
    // Without a scroller it is false.
    return m_pApproximateScroller && m_pApproximateScroller->RefineNear(in_pNode);
}

KrnNode* KrnNodeCreator::FindApproximate(KrdDO* in_pDO, int in_lMode) {
    // Null may simply mean that no scroller is in use, so it does not prove that the object is
    // missing from the tree.
    if (!m_pApproximateScroller || !KRN_CHECK(in_pDO)) {
        return nullptr;
    }
    return m_pApproximateScroller->FindDO(*in_pDO, in_lMode);
}

std::unique_ptr<KrdDO> KrnNodeCreator::MakeDOForKey(const wstring& in_Key) {
    return m_pApproximateScroller ? m_pApproximateScroller->MakeDOForKey(in_Key) : nullptr;
}

KrnNode* KrnNodeCreator::FindNodeByKey(const wstring& in_Key) {
    return m_pApproximateScroller ? m_pApproximateScroller->FindByKey(in_Key) : nullptr;
}

bool KrnNodeCreator::GetPositionEstimated() const {
    return m_pApproximateScroller && m_pApproximateScroller->GetPositionEstimated();
}

void KrnNodeCreator::SetPositionEstimated(bool in_bEstimated) {
    if (m_pApproximateScroller) {
        m_pApproximateScroller->SetPositionEstimated(in_bEstimated);
    }
}

void KrnNodeCreator::SetAllCollapsed(bool in_bCollapsed) {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return;
    }
    // Reaches the created sons of the root and nothing deeper; each of them passes its change of
    // weight up to the root.
    for (KrnNode* pSon = pRoot->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
        pSon->SetCollapsed(in_bCollapsed);
    }
}

#undef KRN_CHECK_UNIT
