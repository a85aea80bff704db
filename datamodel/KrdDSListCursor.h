// KrdDSListCursor: one ordered list merged from many data sources, typically one per book (a
// book's annotations, its media, the hits of a search in it), or the id lists a media search
// joins. It keeps one KrdDSWalker per data source, each standing on the next item its source
// gives, keeps the walkers sorted by those items (KrdDO::Compare, deep) and hands out the
// items in merged order, forward or backward. Only the head walker moves after an item is
// taken, and it is put back in its place by one scan.
//
// The books that take part are chosen by the scope of a search request (library level and/or
// books) and by the books' status; the factory makes a data source for each. The total is the
// sum of the sources' counts, cut to the request's maximum number of hits. With skip-duplicates
// set, an item that is the same (KrdDO::IsSame) as the one taken just before it is passed over.
//
// Going to an index reads a few items of each source by position (KrdListDS::GoTo), or bisects
// the sources in turn, rather than walking the items before the index.
//
// Ownership: the cursor owns its walkers, their items and books, the last item taken, the
// filter and the value object. Every data source goes back to the factory (ReleaseDS) when its
// walker is freed; the factory and the scope are borrowed. Items answered are new and belong
// to the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdDS;
class KrdDSFactory;
class KrdDSWalker;
class KrdListDS;
class KrdQryRequest;

class KrdDSListCursor {
public:
    // Walk events (HandleEvent).
    static constexpr int kEventProbeShort = 0;
    static constexpr int kEventProbeTooFar = 1;
    static constexpr int kEventRestart = 2;
    static constexpr int kEventSettle = 3;
    static constexpr int kEventSync = 4;
    static constexpr int kEventProbePending = 5;
    static constexpr int kEventLocate = 6;
    static constexpr int kEventFindLike = 7;

    // No sources yet. The filter is cloned and kept only when it is a query-type object; the
    // library's book list is asked of the factory.
    KrdDSListCursor(KrdDSFactory* in_pFactory, int in_lDSType, const KrdDO* in_pFilter,
                    bool in_bSkipDuplicates);
    // Same factory, DS type, flags and filter; a new book list; no sources, scope or value.
    KrdDSListCursor(const KrdDSListCursor& in_Other);
    KrdDSListCursor& operator=(const KrdDSListCursor&) = delete;
    ~KrdDSListCursor();

    void SetDSType(int in_lDSType);
    // Keeps a clone of the object (the parent of DS type 12 sources); true when a source
    // exists after the rebuild.
    bool SetValueDO(const KrdDO* in_pObject);
    KrdDO* GetValueDO() const { return m_pValueDO.get(); }
    // Sets the search request (borrowed); each query source runs it anew. None: no sources.
    void SetScope(KrdQryRequest* in_pScope);
    bool HasNonMediaScope() const;
    bool IncludesLibrary() const;
    bool IncludesBooks() const;

    void Rebuild(bool in_bRefresh);
    void RebuildAll() { Rebuild(true); }
    // On a cursor without sources: adds the source of the first acceptable book that has one.
    bool AddNextSource();
    // Adds a ready data source (a source of no book); the factory takes it back in the end.
    void AddSource(KrdDS* in_pSource);
    void Reset();
    bool IsEmpty() const { return m_pHead == nullptr; }
    bool IsListSource() const;
    bool IsTreeSource() const;
    bool IsExhausted() const;
    // Counts every source again; whether the first progress sum changed. Changes nothing else.
    bool HasCountChanged();

    // A copy of the next merged item; the position becomes in_lIndex. None at the end, the
    // position unchanged.
    std::unique_ptr<KrdDO> TakeCurrent(int in_lIndex);
    // The head's current item, not a copy.
    KrdDO* GetCurrent() const;
    void SetDirection(bool in_bForward);
    void ToggleDirection();
    void SortSources();
    // The item at the 0-based merged index, without walking the items before it: when every
    // source is a list read by position, by one selection over all of them (KrdDSSelection);
    // otherwise by GoToByProbing.
    std::unique_ptr<KrdDO> GoTo(int in_lIndex);
    // The same by bisecting the sources in turn (KrdListDS::GoTo for probes, one FindLike per
    // other source and probe), which also drives sources that bisect themselves (a merged list
    // inside this one). Both leave the cursor in the same state.
    std::unique_ptr<KrdDO> GoToByProbing(int in_lIndex);
    // The first item not less than in_Name; with in_bFallBack the last item when none is.
    std::unique_ptr<KrdDO> SeekTo(const wstring& in_Name, int in_lLow, int in_lHigh,
                                  bool in_bRestart, bool in_bFallBack);
    // Positions on the object (event 6 answers the head's item, event 7 takes it).
    std::unique_ptr<KrdDO> OnChange(const KrdDO& in_Object, int in_lEvent);
    std::unique_ptr<KrdDO> HandleEvent(int in_lEvent, KrdDO* in_pObject);
    // The next probe item of a bisection run by an enclosing cursor.
    std::unique_ptr<KrdDO> NextProbeItem();
    int GetPosition() const { return m_lPosition + 1; }

    bool IsForward() const { return m_bForward; }
    int GetTotal() const { return m_lTotal; }
    std::uint32_t GetFirstSum() const { return m_lFirstSum; }
    std::uint32_t GetSecondSum() const { return m_lSecondSum; }
    bool IsClamped() const { return m_bClamped; }
    bool IsValid() const { return m_bValid; }
    KrdDSWalker* GetHead() const { return m_pHead; }

    // Book choice, read and written by the navigator.
    bool m_bRequireBookStatus = false;
    bool m_bAcceptAllBooks = false;

private:
    void RefreshSources();
    void PruneSources();
    void AddAllSources();
    void Recount();
    bool IsBookAcceptable(KrdDO* in_pBook) const;
    bool IsBookNew(const KrdDO& in_Book) const;
    std::unique_ptr<KrdDO> NextBook(std::unique_ptr<KrdDO> in_pBook);
    KrdDSWalker* AddBookSource(KrdDSWalker* in_pAfter, KrdDO* in_pBook);
    bool CheckScope(KrdDS* in_pSource);
    KrdDSWalker* NewSource(KrdDS* in_pSource, KrdDO* in_pBook, KrdDSWalker* in_pAfter);
    void FreeSource(KrdDSWalker* in_pWalker);
    void ReleaseSource(KrdDS* in_pSource);
    void RepositionSource(KrdDSWalker* in_pWalker);
    void SkipDuplicates();
    bool IsDuplicate(const KrdDO& in_Item);
    void FlipSources();
    bool SeekAll(const wstring& in_Name);
    int SumBefore() const;
    void MoveMatchToHead(const KrdDO& in_Object);
    void SyncSources(const KrdDO* in_pObject);
    // Every source settles after a bisection (bounds reset) and the sources are sorted.
    void Settle();
    // Ends a GoTo whose answer is in_Item, every source standing on its first item not before
    // it, in_lLess items in all before those: settles, passes the items equal to the answer
    // that lie before the index, and takes the item at the index.
    std::unique_ptr<KrdDO> StandOnIndex(int in_lIndex, const KrdDO& in_Item, int in_lLess);
    KrdDSWalker* NextProbeSource();
    std::unique_ptr<KrdDO> ProbeSource(KrdDSWalker* in_pWalker);
    void NarrowSources(KrdDSWalker* in_pFrom, bool in_bTooFar, KrdDO* in_pItem);

    KrdDSWalker* m_pHead = nullptr;
    KrdListDS* m_pBookList = nullptr;
    KrdDSFactory* m_pFactory;
    int m_lDSType;
    KrdQryRequest* m_pScope = nullptr;
    std::unique_ptr<KrdDO> m_pFilter;
    int m_lTotal = 0;
    std::uint32_t m_lFirstSum = 0;
    std::uint32_t m_lSecondSum = 0;
    std::unique_ptr<KrdDO> m_pLastItem;
    std::unique_ptr<KrdDO> m_pValueDO;
    bool m_bForward = true;
    bool m_bSkipDuplicates;
    bool m_bClamped = false;
    bool m_bValid = true;
    int m_lPosition = 0;
    KrdDSWalker* m_pProbeSource = nullptr;
};
