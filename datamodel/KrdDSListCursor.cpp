/*
 * Merges the items of several data sources, such as one for each book, into one ordered list. Each
 * source sits in a KrdDSWalker that holds its current item; the walkers form a linked list sorted
 * so that the head carries the next item, which TakeCurrent hands out before it steps that walker
 * and puts it back in order. Rebuild drops, adds and counts sources according to the scope, which
 * SetScope must therefore supply first. Seeks and GoTo place every walker, sort them, and then
 * take from the head in the same way.
 */
#include "datamodel/KrdDSListCursor.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "datamodel/KrdBookRecord.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdDSSelection.h"
#include "datamodel/KrdDSWalker.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdListDS.h"
#include "datamodel/KrdQryRequest.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/KrdQueryScope.h"
#include "datamodel/KrdSearchedBook.h"

KrdDSListCursor::KrdDSListCursor(KrdDSFactory* in_pFactory, int in_lDSType, const KrdDO* in_pFilter,
                                 bool in_bSkipDuplicates)
    : m_pFactory(in_pFactory), m_lDSType(in_lDSType), m_bSkipDuplicates(in_bSkipDuplicates) {
    // The filter is kept as a clone, and only when its type is kQryType; any other object leaves
    // the cursor unfiltered.
    if (in_pFilter != nullptr) {
        std::unique_ptr<KrdDO> pFilter = in_pFilter->Clone();
        if (pFilter && pFilter->GetDOType() == KrdDOType::kQryType) {
            m_pFilter = std::move(pFilter);
        }
    }
    if (m_pFactory != nullptr) {
        KrdDS* pBooks = m_pFactory->CreateDS(KrdDSType::kBookList, nullptr);
        m_pBookList = dynamic_cast<KrdListDS*>(pBooks);
        // A book source that is no list cannot be walked by NextBook, so it goes straight back to
        // the factory that made it.
        if (pBooks != nullptr && m_pBookList == nullptr) {
            m_pFactory->ReleaseDS(pBooks);
        }
    }
}

// Carries over settings only. The copy clones the filter and asks the factory for its own book
// list; scope, value object and sources are not taken along, so it needs them before it can walk.
KrdDSListCursor::KrdDSListCursor(const KrdDSListCursor& in_Other)
    : KrdDSListCursor(in_Other.m_pFactory, in_Other.m_lDSType, in_Other.m_pFilter.get(),
                      in_Other.m_bSkipDuplicates) {
    m_bRequireBookStatus = in_Other.m_bRequireBookStatus;
    m_bAcceptAllBooks = in_Other.m_bAcceptAllBooks;
    m_bValid = in_Other.m_bValid;
}

KrdDSListCursor::~KrdDSListCursor() {
    // The sources and the book list go back through m_pFactory, so the factory must outlive the
    // cursor.
    Reset();
    if (m_pBookList != nullptr) {
        ReleaseSource(m_pBookList);
    }
}

void KrdDSListCursor::SetDSType(int in_lDSType) {
    m_lDSType = in_lDSType;
    Rebuild(true);
}

bool KrdDSListCursor::SetValueDO(const KrdDO* in_pObject) {
    m_pValueDO = in_pObject != nullptr ? in_pObject->Clone() : nullptr;
    Rebuild(true);
    return !IsEmpty();
}

void KrdDSListCursor::SetScope(KrdQryRequest* in_pScope) {
    // Set before the sources are checked, because CheckScope can only clear it: one refused query
    // leaves the cursor invalid.
    m_bValid = true;
    m_pScope = in_pScope;
    if (m_pScope == nullptr) {
        Reset();
        return;
    }
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        CheckScope(pWalker->m_pSource);
    }
}

bool KrdDSListCursor::HasNonMediaScope() const {
    return m_pScope != nullptr && !m_pScope->IsMediaSearch();
}

bool KrdDSListCursor::IncludesLibrary() const {
    return m_pScope != nullptr && (m_pScope->GetScopeMode() == KrdQueryScope::kLibraryAndBooks ||
                                   m_pScope->GetScopeMode() == KrdQueryScope::kLibraryOnly);
}

bool KrdDSListCursor::IncludesBooks() const {
    // Without a scope the books count as included, while IncludesLibrary answers false: the
    // default is books only.
    return m_pScope == nullptr || m_pScope->GetScopeMode() == KrdQueryScope::kLibraryAndBooks ||
           m_pScope->GetScopeMode() == KrdQueryScope::kBooks;
}

// Sources

void KrdDSListCursor::Rebuild(bool in_bRefresh) {
    if (in_bRefresh) {
        RefreshSources();
    }
    Recount();
}

void KrdDSListCursor::RefreshSources() {
    // Pruning comes first, so that IsBookNew compares only with the books that stay. A book whose
    // walker survives keeps its source and gets no second one.
    PruneSources();
    AddAllSources();
}

bool KrdDSListCursor::AddNextSource() {
    for (std::unique_ptr<KrdDO> pBook = NextBook(nullptr); pBook;
         pBook = NextBook(std::move(pBook))) {
        if (AddBookSource(nullptr, pBook.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

void KrdDSListCursor::AddSource(KrdDS* in_pSource) {
    if (in_pSource == nullptr) {
        return;
    }
    // The cursor takes the source over here: NewSource gives it back at once when it has nothing
    // to show, and otherwise the walker holds it until FreeSource.
    KrdDSWalker* pWalker = NewSource(in_pSource, nullptr, m_pHead);
    if (pWalker != nullptr) {
        pWalker->Count(m_lTotal, m_lFirstSum, m_lSecondSum);
        RepositionSource(pWalker);
    }
}

void KrdDSListCursor::Reset() {
    m_lTotal = 0;
    m_lFirstSum = 0;
    m_lSecondSum = 0;
    m_pLastItem.reset();
    // FreeSource moves m_pHead to the next walker, which is what ends this loop.
    while (m_pHead != nullptr) {
        FreeSource(m_pHead);
    }
    m_pProbeSource = nullptr;
}

// This test and IsTreeSource judge by the head source alone, and both answer false when there are
// no sources.
bool KrdDSListCursor::IsListSource() const {
    return m_pHead != nullptr && dynamic_cast<KrdListDS*>(m_pHead->m_pSource) != nullptr;
}

bool KrdDSListCursor::IsTreeSource() const {
    return m_pHead != nullptr && dynamic_cast<KrdListDS*>(m_pHead->m_pSource) == nullptr;
}

bool KrdDSListCursor::IsExhausted() const {
    // Looking at the head is enough only while the walkers are in order, with the next item at the
    // head whenever some walker still has one.
    return m_pHead == nullptr || !m_pHead->m_pCurrent;
}

bool KrdDSListCursor::HasCountChanged() {
    int lTotal = 0;
    std::uint32_t lFirst = 0;
    std::uint32_t lSecond = 0;
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->Count(lTotal, lFirst, lSecond);
    }
    // The fresh sums go into locals, so the stored ones stay as they were. The total is no use for
    // the comparison, since Recount may have cut m_lTotal to the scope's maximum.
    return lFirst != m_lFirstSum;
}

void KrdDSListCursor::PruneSources() {
    KrdDSWalker* pWalker = m_pHead;
    while (pWalker != nullptr) {
        // Read before FreeSource deletes the walker.
        KrdDSWalker* pNext = pWalker->m_pNext;
        // A walker without a book counts as the library's. One added through AddSource has no book
        // either, so a refresh drops it unless the scope includes the library.
        bool bKeep = pWalker->m_pBook ? IsBookAcceptable(pWalker->m_pBook.get())
                                      : IncludesLibrary() && IsBookAcceptable(nullptr);
        if (!bKeep) {
            FreeSource(pWalker);
        }
        pWalker = pNext;
    }
}

void KrdDSListCursor::AddAllSources() {
    // New walkers are made with m_bForward, so the direction is settled before the first one is
    // added.
    SetDirection(true);
    if (IncludesBooks()) {
        for (std::unique_ptr<KrdDO> pBook = NextBook(nullptr); pBook;
             pBook = NextBook(std::move(pBook))) {
            if (IsBookNew(*pBook)) {
                AddBookSource(m_pHead, pBook.get());
            }
        }
    }
    if (IncludesLibrary()) {
        // Stays true for an empty list, so a library-only scope gets its source. A walker without
        // a book already there prevents a second one.
        bool bEveryHasBook = true;
        for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
            bEveryHasBook = bEveryHasBook && pWalker->m_pBook != nullptr;
        }
        if (bEveryHasBook) {
            AddBookSource(m_pHead, nullptr);
        }
    }
}

void KrdDSListCursor::Recount() {
    // AddBookSource has already added to these sums while the sources were being made; starting
    // again from zero keeps them from being counted twice.
    m_lTotal = 0;
    m_lFirstSum = 0;
    m_lSecondSum = 0;
    m_lPosition = 0;
    m_bClamped = false;
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->Count(m_lTotal, m_lFirstSum, m_lSecondSum);
    }
    // A maximum of 0 or less sets no limit. With sources of 80 and 50 items and a maximum of 100,
    // the total becomes 100 instead of 130, and TakeCurrent refuses index 100 and above.
    if (m_pScope != nullptr && m_pScope->GetMaxHits() > 0 && m_pScope->GetMaxHits() < m_lTotal) {
        m_lTotal = m_pScope->GetMaxHits();
        m_bClamped = true;
    }
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->m_lCompareMode = 2;
    }
    SortSources();
    // A tree needs an object to start from: with none set, the root of the head's tree becomes the
    // value object that later steps hand to the walkers.
    if (IsTreeSource() && !m_pValueDO) {
        if (auto* pTree = dynamic_cast<KrdHierarchicalDS*>(m_pHead->m_pSource)) {
            m_pValueDO = pTree->GetRoot();
        }
    }
}

// Null stands for the library. The scope is asked first, so m_bAcceptAllBooks waives the test of a
// book's status but not the scope. After that a book passes on a value of 0, taken from its search
// selection when m_bRequireBookStatus is set and from its stored status otherwise.
bool KrdDSListCursor::IsBookAcceptable(KrdDO* in_pBook) const {
    if (in_pBook == nullptr) {
        return IncludesLibrary();
    }
    if (!IncludesBooks()) {
        return false;
    }
    if (m_bAcceptAllBooks) {
        return true;
    }
    auto* pBookDO = dynamic_cast<KrdBookRecord*>(in_pBook);
    if (pBookDO == nullptr) {
        return false;
    }
    if (m_bRequireBookStatus) {
        KrdSearchedBook* pBook = pBookDO->GetBook();
        return pBook != nullptr && pBook->GetSearchSelection() == 0;
    }
    return pBookDO->GetStoredStatus() == 0;
}

bool KrdDSListCursor::IsBookNew(const KrdDO& in_Book) const {
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        if (pWalker->m_pBook && pWalker->m_pBook->IsSame(in_Book)) {
            return false;
        }
    }
    return true;
}

// The given book marks the place to go on from; null starts at the first. Books that are not
// acceptable are passed over, but a record that is no KrdBookRecord ends the walk.
std::unique_ptr<KrdDO> KrdDSListCursor::NextBook(std::unique_ptr<KrdDO> in_pBook) {
    if (m_pBookList == nullptr) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pBook =
        in_pBook ? m_pBookList->Next(in_pBook.get()) : m_pBookList->First();
    while (pBook) {
        if (dynamic_cast<KrdBookRecord*>(pBook.get()) == nullptr) {
            return nullptr;
        }
        if (IsBookAcceptable(pBook.get())) {
            return pBook;
        }
        pBook = m_pBookList->Next(pBook.get());
    }
    return nullptr;
}

// The kind of source depends on the arguments: no book gives the library's hits if the scope
// includes it, kMediaUses needs the value object and ignores the filter, a filter asks for its
// child source, and the plain type is the last choice. Null means that no walker was added, and a
// source already made has then been released.
KrdDSWalker* KrdDSListCursor::AddBookSource(KrdDSWalker* in_pAfter, KrdDO* in_pBook) {
    if (m_pFactory == nullptr) {
        return nullptr;
    }
    KrdDS* pSource = nullptr;
    if (in_pBook == nullptr && IncludesLibrary()) {
        pSource = m_pFactory->CreateDS(KrdDSType::kBriefcaseHits, nullptr);
    } else if (in_pBook == nullptr || !IncludesBooks()) {
        return nullptr;
    } else if (m_lDSType == KrdDSType::kMediaUses) {
        if (!m_pValueDO) {
            return nullptr;
        }
        pSource = m_pFactory->CreateDS(m_lDSType, m_pValueDO.get(), in_pBook);
    } else if (m_pFilter) {
        pSource = m_pFactory->CreateChildDS(m_pFilter.get(), in_pBook);
    } else {
        pSource = m_pFactory->CreateDS(m_lDSType, in_pBook);
    }
    if (pSource == nullptr) {
        return nullptr;
    }
    if (!CheckScope(pSource)) {
        // No walker holds the source yet, so it is released directly; once NewSource has
        // succeeded, FreeSource has to unlink the walker as well.
        ReleaseSource(pSource);
        return nullptr;
    }
    KrdDSWalker* pWalker = NewSource(pSource, in_pBook, in_pAfter);
    if (pWalker != nullptr && !pWalker->Count(m_lTotal, m_lFirstSum, m_lSecondSum)) {
        FreeSource(pWalker);
        return nullptr;
    }
    return pWalker;
}

bool KrdDSListCursor::CheckScope(KrdDS* in_pSource) {
    auto* pQuery = dynamic_cast<KrdQueryDS*>(in_pSource);
    if (pQuery == nullptr) {
        return true;
    }
    // A query source cannot be used without a scope, but that alone does not make the cursor
    // invalid; only a query that refuses to attach does.
    if (m_pScope == nullptr) {
        return false;
    }
    if (!pQuery->AttachQuery(*m_pScope)) {
        m_bValid = false;
        return false;
    }
    return true;
}

KrdDSWalker* KrdDSListCursor::NewSource(KrdDS* in_pSource, KrdDO* in_pBook,
                                        KrdDSWalker* in_pAfter) {
    // The walker has its first item as soon as it is constructed, and the tests below depend on
    // that.
    auto* pWalker = new KrdDSWalker(in_pSource, m_pValueDO.get(), m_bForward, in_pBook);
    bool bKeep = true;
    // A query source is kept even before its search has given hits.
    if (dynamic_cast<KrdQueryDS*>(in_pSource) == nullptr) {
        KrdDO* pFirst = pWalker->m_pCurrent.get();
        auto* pNode = dynamic_cast<KrdHierarchicalDO*>(pFirst);
        if (pNode != nullptr && pFirst->GetDOType() == KrdDOType::kQryHierarchical &&
            pNode->HasRootParent()) {
            // A hierarchy hit list that holds only its root has nothing to show.
            auto* pTree = dynamic_cast<KrdHierarchicalDS*>(in_pSource);
            bKeep = pTree != nullptr && pTree->GetChild(*pFirst, 1) != nullptr;
        }
        bKeep = bKeep && pFirst != nullptr;
    }
    if (!bKeep) {
        ReleaseSource(in_pSource);
        delete pWalker;
        return nullptr;
    }
    // AddAllSources passes m_pHead, so in an empty list the first source takes the other branch
    // and becomes the head. The place is provisional until the walkers are sorted.
    if (in_pAfter != nullptr) {
        pWalker->m_pPrevious = in_pAfter;
        pWalker->m_pNext = in_pAfter->m_pNext;
        if (pWalker->m_pNext != nullptr) {
            pWalker->m_pNext->m_pPrevious = pWalker;
        }
        in_pAfter->m_pNext = pWalker;
    } else {
        pWalker->m_pNext = m_pHead;
        if (m_pHead != nullptr) {
            m_pHead->m_pPrevious = pWalker;
        }
        m_pHead = pWalker;
    }
    return pWalker;
}

void KrdDSListCursor::FreeSource(KrdDSWalker* in_pWalker) {
    if (in_pWalker->m_pPrevious != nullptr) {
        in_pWalker->m_pPrevious->m_pNext = in_pWalker->m_pNext;
    } else if (m_pHead == in_pWalker) {
        m_pHead = in_pWalker->m_pNext;
    }
    if (in_pWalker->m_pNext != nullptr) {
        in_pWalker->m_pNext->m_pPrevious = in_pWalker->m_pPrevious;
    }
    // Otherwise NextProbeSource would read a deleted walker.
    if (m_pProbeSource == in_pWalker) {
        m_pProbeSource = nullptr;
    }
    ReleaseSource(in_pWalker->m_pSource);
    delete in_pWalker;
}

void KrdDSListCursor::ReleaseSource(KrdDS* in_pSource) {
    // Without a factory the cursor is the only owner left.
    if (m_pFactory != nullptr) {
        m_pFactory->ReleaseDS(in_pSource);
    } else {
        delete in_pSource;
    }
}

void KrdDSListCursor::RepositionSource(KrdDSWalker* in_pWalker) {
    // Needed after each change of the head's current item, since another walker may now hold the
    // next one; the call answers the new head.
    m_pHead = in_pWalker->Reposition(m_pHead);
}

// Walking

std::unique_ptr<KrdDO> KrdDSListCursor::TakeCurrent(int in_lIndex) {
    // Comes before the head is read, because passing over duplicates can bring another walker to
    // the head.
    SkipDuplicates();
    if (m_pHead == nullptr || !m_pHead->m_pCurrent) {
        return nullptr;
    }
    // A list cut to the scope's maximum number of hits ends there.
    if (m_bClamped && (in_lIndex < 0 || in_lIndex >= m_lTotal)) {
        return nullptr;
    }
    KrdDSWalker* pHead = m_pHead;
    // The item moves out to the caller, and the walker finds its successor from it. With sources
    // 1, 3 and 2, 4, taking 1 leaves the first on 3, and the reposition brings 2 to the head.
    std::unique_ptr<KrdDO> pItem = std::move(pHead->m_pCurrent);
    pHead->StepFrom(pItem.get(), m_pValueDO.get());
    RepositionSource(pHead);
    m_lPosition = in_lIndex;
    return pItem;
}

KrdDO* KrdDSListCursor::GetCurrent() const {
    return m_pHead != nullptr ? m_pHead->m_pCurrent.get() : nullptr;
}

void KrdDSListCursor::SkipDuplicates() {
    if (!m_bSkipDuplicates) {
        return;
    }
    while (m_pHead != nullptr && m_pHead->m_pCurrent && IsDuplicate(*m_pHead->m_pCurrent)) {
        KrdDSWalker* pHead = m_pHead;
        pHead->Advance(m_pValueDO.get());
        RepositionSource(pHead);
    }
}

// Remembers each item it lets through, so a second question about the same item answers true. Only
// neighbours are compared: A, A, B gives A, B, while A, B, A stays whole, which is why the sources
// must be in order.
bool KrdDSListCursor::IsDuplicate(const KrdDO& in_Item) {
    if (m_pLastItem && m_pLastItem->IsSame(in_Item)) {
        return true;
    }
    m_pLastItem = in_Item.Clone();
    return false;
}

// Restarts every walker but does not sort them, so a caller that takes an item next has to call
// SortSources. Backward, the position starts at the last index, 11 for 12 items.
void KrdDSListCursor::SetDirection(bool in_bForward) {
    m_pLastItem.reset();
    m_bForward = in_bForward;
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->m_bForward = in_bForward;
        pWalker->Restart();
    }
    m_pProbeSource = nullptr;
    m_lPosition = in_bForward ? 0 : m_lTotal - 1;
}

void KrdDSListCursor::ToggleDirection() {
    // Changed before FlipSources, which copies it into the walkers.
    m_bForward = !m_bForward;
    FlipSources();
    SortSources();
    // Taking the item given last once more in the new direction leaves the sources on its
    // neighbour.
    TakeCurrent(m_lPosition);
}

void KrdDSListCursor::FlipSources() {
    // The item given last is about to be taken again and must not be skipped as its own duplicate.
    m_pLastItem.reset();
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->m_bForward = m_bForward;
        if (pWalker->m_pCurrent) {
            // A walker stands one past what it gave, so one step the other way brings it back.
            // With sources 1, 3, 5 and 2, 4, after 3 was given they stand on 5 and 4; the flip
            // moves them to 3 and 2, ToggleDirection takes 3 again, and 2 comes next.
            pWalker->Advance(m_pValueDO.get());
        } else {
            pWalker->Restart();
        }
    }
}

// The walkers before pQ are already in order, and pQ is exchanged with each one it goes before: 2,
// 5, 3 becomes 2, 3, 5. The nodes keep their links and trade contents, so a walker pointer held
// across this call may afterwards stand for a different source.
void KrdDSListCursor::SortSources() {
    if (m_pHead == nullptr) {
        return;
    }
    for (KrdDSWalker* pQ = m_pHead->m_pNext; pQ != nullptr; pQ = pQ->m_pNext) {
        for (KrdDSWalker* pR = m_pHead; pR != pQ; pR = pR->m_pNext) {
            if (pQ->IsBefore(*pR)) {
                pQ->SwapContents(*pR);
            }
        }
    }
}

// Seeking

std::unique_ptr<KrdDO> KrdDSListCursor::SeekTo(const wstring& in_Name, int, int, bool in_bRestart,
                                               bool in_bFallBack) {
    if (in_bRestart) {
        HandleEvent(kEventRestart, nullptr);
    } else if (!m_bForward) {
        // A seek answers the first item at or after the name: it walks forward.
        SetDirection(true);
    }
    std::unique_ptr<KrdDO> pItem;
    if (SeekAll(in_Name)) {
        // After a seek by name the counts leave out the hit itself, so their sum is its index: 3
        // items before the name in one source and 4 in another give index 7.
        pItem = TakeCurrent(SumBefore());
    }
    // Nothing lies at or after the name, so the last item of the whole list is the answer, and the
    // cursor is left walking backward.
    if (!pItem && in_bFallBack && m_pHead != nullptr) {
        SetDirection(false);
        SortSources();
        pItem = TakeCurrent(m_lTotal - 1);
    }
    return pItem;
}

// False means only that there are no sources; whether the name led to an item shows when the head
// is taken.
bool KrdDSListCursor::SeekAll(const wstring& in_Name) {
    if (m_pHead == nullptr) {
        return false;
    }
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->SeekName(in_Name);
    }
    SortSources();
    return true;
}

// What the sum means depends on the last step: LocateLike counts an item equal to the one sought,
// while a seek by name stops short of it.
int KrdDSListCursor::SumBefore() const {
    int lSum = 0;
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        lSum += pWalker->m_lBeforeCount;
    }
    return lSum;
}

std::unique_ptr<KrdDO> KrdDSListCursor::OnChange(const KrdDO& in_Object, int in_lEvent) {
    if (in_lEvent == kEventFindLike) {
        HandleEvent(kEventRestart, nullptr);
    }
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->LocateLike(in_Object, in_lEvent);
    }
    if (in_lEvent == kEventFindLike) {
        SyncSources(&in_Object);
    }
    // Each source counted its items up to and including one equal to the object; the index of
    // the first equal item leaves those out.
    int lBefore = SumBefore();
    // With sources a, c, e and b, d and the object c, the counts are 2 and 1; taking off the one
    // equal item gives 2, the index of c in the merged list.
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        if (pWalker->m_bActive && pWalker->m_pCurrent &&
            pWalker->m_pCurrent->Compare(in_Object, true) == kDOEqual) {
            --lBefore;
        }
    }
    lBefore = std::max(lBefore, 0);
    SortSources();
    // Sorting can leave another item of equal rank at the head, so the object itself is brought
    // forward afterwards.
    MoveMatchToHead(in_Object);
    if (in_lEvent == kEventFindLike) {
        // Finding takes the item and steps past it; locating, below, answers a clone and leaves
        // the walkers standing on it.
        return TakeCurrent(lBefore);
    }
    m_lPosition = lBefore;
    KrdDO* pCurrent = GetCurrent();
    return pCurrent != nullptr ? pCurrent->Clone() : nullptr;
}

// Compare tells only that two items rank alike, IsSame that they are the same object. In sorted
// order the equal items stand together at the front, so the search ends at the first that differs,
// and exchanging two of them does not disturb the order.
void KrdDSListCursor::MoveMatchToHead(const KrdDO& in_Object) {
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr && pWalker->m_pCurrent &&
                                         pWalker->m_pCurrent->Compare(in_Object, true) == kDOEqual;
         pWalker = pWalker->m_pNext) {
        if (pWalker->m_pCurrent->IsSame(in_Object)) {
            if (pWalker != m_pHead) {
                m_pHead->SwapContents(*pWalker);
            }
            return;
        }
    }
}

void KrdDSListCursor::SyncSources(const KrdDO* in_pObject) {
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->SyncTo(in_pObject);
    }
}

// Going to an index

std::unique_ptr<KrdDO> KrdDSListCursor::GoTo(int in_lIndex) {
    if (m_pHead == nullptr || in_lIndex < 0) {
        return nullptr;
    }
    // Lists read by position are searched all at once; a source that bisects itself (a merged
    // list) or a tree takes part only in the probing.
    KrdDSSelection selection;
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        if (!pWalker->m_bPositional || pWalker->GetList() == nullptr) {
            return GoToByProbing(in_lIndex);
        }
        selection.AddList(pWalker->GetList(), pWalker->m_lOwnCount);
    }
    if (!selection.Select(in_lIndex)) {
        return GoToByProbing(in_lIndex);
    }
    // Forward from the answer, every source's bounds cleared, as the probing leaves them.
    m_pLastItem.reset();
    m_bForward = true;
    const KrdDO& item = *selection.GetItem();
    int lLess = 0;
    std::size_t lList = 0;
    // lList numbers the lists in the order they were added above, so the walkers must not be
    // sorted before this loop is done.
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext, ++lList) {
        pWalker->m_bForward = true;
        pWalker->ResetBounds();
        // The items a list passed go before the answer or equal it, and the list stands on the
        // next one; only where the passed items end in one equal to the answer does the first
        // equal item need a search.
        if (selection.EndsEqual(lList)) {
            lLess += pWalker->StandAt(item);
        } else {
            pWalker->m_pCurrent = selection.TakeNext(lList);
            lLess += selection.GetPassed(lList);
        }
    }
    return StandOnIndex(in_lIndex, item, lLess);
}

// Bisects over all sources at once: a probe item is taken from one source, the others count up to
// it, and the bounds are narrowed until the count fits. The last probe item is kept even without
// an exact fit, which items of equal rank can prevent; StandOnIndex then makes up the difference.
std::unique_ptr<KrdDO> KrdDSListCursor::GoToByProbing(int in_lIndex) {
    if (m_pHead == nullptr || in_lIndex < 0) {
        return nullptr;
    }
    HandleEvent(kEventRestart, nullptr);
    std::unique_ptr<KrdDO> pKept;
    bool bFound = false;
    while (!bFound) {
        KrdDSWalker* pProbe = NextProbeSource();
        if (pProbe == nullptr) {
            break;
        }
        while (std::unique_ptr<KrdDO> pItem = ProbeSource(pProbe)) {
            int lBefore = SumBefore();
            pKept = std::move(pItem);
            // The counts include the probe item itself. For index 4 the sum must be 5; a sum of 7
            // is too far, a sum of 3 not far enough.
            if (lBefore == in_lIndex + 1) {
                bFound = true;
                break;
            }
            NarrowSources(pProbe, in_lIndex + 1 < lBefore, pKept.get());
        }
    }
    // No source had an item to probe, so whatever the head offers once settled is the answer.
    if (!pKept) {
        Settle();
        m_pProbeSource = nullptr;
        return TakeCurrent(in_lIndex);
    }
    SyncSources(pKept.get());
    // Each source by position stands on its first item at or after the answer (none when all
    // its items go before it), counting the items before it; a nested list has settled itself.
    int lLess = 0;
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        lLess += pWalker->StandAt(*pKept);
    }
    return StandOnIndex(in_lIndex, *pKept, lLess);
}

std::unique_ptr<KrdDO> KrdDSListCursor::StandOnIndex(int in_lIndex, const KrdDO& in_Item,
                                                     int in_lLess) {
    Settle();
    m_pProbeSource = nullptr;
    // Items equal to the answer in several sources: those that come before the index are
    // passed over, so that the walk goes on from the index in both directions.
    for (int lSkip = in_lIndex - in_lLess; lSkip > 0 && m_pHead != nullptr && m_pHead->m_pCurrent &&
                                           m_pHead->m_pCurrent->Compare(in_Item, true) == kDOEqual;
         --lSkip) {
        KrdDSWalker* pHead = m_pHead;
        pHead->Advance(m_pValueDO.get());
        RepositionSource(pHead);
    }
    return TakeCurrent(in_lIndex);
}

void KrdDSListCursor::Settle() {
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->HandleEvent(kEventSettle, nullptr);
    }
    SortSources();
    // Provisional when an index is being sought: a TakeCurrent that gives an item replaces it.
    m_lPosition = std::max(SumBefore() - 2, 0);
}

KrdDSWalker* KrdDSListCursor::NextProbeSource() {
    // Probing stays with one source while it is active and then moves on to later ones only. The
    // walkers must not be sorted in between, since that would put another source behind this
    // pointer.
    if (m_pProbeSource != nullptr && m_pProbeSource->m_bActive) {
        return m_pProbeSource;
    }
    KrdDSWalker* pWalker = m_pProbeSource != nullptr ? m_pProbeSource->m_pNext : m_pHead;
    while (pWalker != nullptr && !pWalker->m_bActive) {
        pWalker = pWalker->m_pNext;
    }
    m_pProbeSource = pWalker;
    if (pWalker != nullptr) {
        // Done once for each source taken up, not again while probing stays with it.
        pWalker->WidenBounds();
    }
    return pWalker;
}

std::unique_ptr<KrdDO> KrdDSListCursor::ProbeSource(KrdDSWalker* in_pWalker) {
    std::unique_ptr<KrdDO> pItem = in_pWalker->Probe();
    if (pItem) {
        // Every later source counts its items up to the probe item.
        for (KrdDSWalker* pWalker = in_pWalker->m_pNext; pWalker != nullptr;
             pWalker = pWalker->m_pNext) {
            pWalker->LocateLike(*pItem, kEventLocate);
        }
    }
    // Walkers before this one are not touched here; their counts stand and go into SumBefore with
    // the new ones.
    return pItem;
}

void KrdDSListCursor::NarrowSources(KrdDSWalker* in_pFrom, bool in_bTooFar, KrdDO* in_pItem) {
    for (KrdDSWalker* pWalker = in_pFrom; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        // Walkers before in_pFrom keep their bounds, and so does one with no probe pending.
        if (pWalker->m_bProbePending) {
            pWalker->Narrow(in_bTooFar, in_pItem);
        }
    }
}

std::unique_ptr<KrdDO> KrdDSListCursor::NextProbeItem() {
    std::unique_ptr<KrdDO> pItem;
    // The loop ends only because a walker that gives no item is no longer active; otherwise
    // NextProbeSource would answer the same one again.
    while (!pItem) {
        KrdDSWalker* pProbe = NextProbeSource();
        if (pProbe == nullptr) {
            break;
        }
        pItem = ProbeSource(pProbe);
    }
    // The counts include the probe item, so 5 items counted put it at index 4.
    m_lPosition = SumBefore() - 1;
    return pItem;
}

// Events

std::unique_ptr<KrdDO> KrdDSListCursor::HandleEvent(int in_lEvent, KrdDO* in_pObject) {
    // Events that break out of the switch, unknown ones among them, are passed on to every walker
    // below. Those that return have already reached the walkers through Settle or OnChange and
    // must not be sent twice.
    switch (in_lEvent) {
        case kEventRestart:
            SetDirection(true);
            break;
        case kEventSettle: {
            Settle();
            KrdDO* pCurrent = GetCurrent();
            return pCurrent != nullptr ? pCurrent->Clone() : nullptr;
        }
        case kEventSync:
            // Worked out before the walkers get the event below, from the counts they hold now.
            m_lPosition = std::max(SumBefore() - 2, 0);
            break;
        case kEventLocate:
            return in_pObject != nullptr ? OnChange(*in_pObject, kEventLocate) : nullptr;
        case kEventFindLike: {
            std::unique_ptr<KrdDO> pItem;
            if (in_pObject != nullptr) {
                pItem = OnChange(*in_pObject, kEventFindLike);
            }
            // No object, or nothing found for it: the last item is the answer, and the cursor
            // walks backward from there.
            if (!pItem) {
                SetDirection(false);
                SortSources();
                pItem = TakeCurrent(m_lTotal - 1);
            }
            return pItem;
        }
        default:
            break;
    }
    for (KrdDSWalker* pWalker = m_pHead; pWalker != nullptr; pWalker = pWalker->m_pNext) {
        pWalker->HandleEvent(in_lEvent, in_pObject);
    }
    return nullptr;
}
