// KrdQueryDS: the hits of one search in one book, handed out through the list protocol. A query
// handler made for the book's search engine runs the search (AttachQuery) and serves the hits;
// each hit is a media object stamped with its rank byte, the query's sort kind and the handler.
// Without an attached query the list is empty: every walk answers none and the count is 0.
//
// Hits come ordered by rank byte, highest first, then by sort key. FindLike finds a hit that
// stands for a given media object by bisection over the 1-based result numbers, so it costs a
// logarithmic number of fetches plus the walk over the hits that compare equal to it.
//
// The book and the request are borrowed; the handler is owned and kept until the next
// AttachQuery.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdListDS.h"

class KrdQryHitSource;
class KrdQryRequest;
class KrdSearchedBook;

class KrdQueryDS : public KrdListDS {
public:
    KrdQueryDS(int in_lDSType, KrdSearchedBook* in_pBook);
    ~KrdQueryDS() override;

    // Replaces the handler by one of the kind the query needs (the book's media search engine
    // for a media search, else its text search engine), binds it to this source and its table,
    // prepares it and runs the query. false when no handler can be made, it cannot be
    // prepared or the query does not run; a handler that was made stays attached.
    bool AttachQuery(KrdQryRequest& io_Query);
    // Takes a handler already bound and run; the search code hands in handlers this way.
    void SetHandler(std::unique_ptr<KrdQryHitSource> in_pHandler);

    bool UpdateDO(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
    // The hit that is the same as the object (IsSame) among those that compare equal to it;
    // when none is, the first of those; when none compares equal, the hit FindInResults
    // lands on (or none).
    std::unique_ptr<KrdDO> FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) override;
    // Where a media object would stand among the hits between the 1-based numbers in_lLow
    // (0: the first) and in_lHigh (0: the last): an object without a rank byte is found by
    // its text (FindByName); one with a rank byte by bisection to the first hit that does not
    // sort before it. None for an object that is not a media object, or without hits.
    std::unique_ptr<KrdDO> FindInResults(const KrdDO& in_Object, int in_lLow, int in_lHigh);
    std::unique_ptr<KrdDO> OnEvent(int in_lCode, KrdDO* in_pObject) override;
    bool HasCursor() override;
    std::unique_ptr<KrdDO> GetPending() override;
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    bool RemoveCurrent(KrdDO& io_Object) override;
    std::uint32_t GetPosition() override;
    using KrdListDS::GetCount;
    using KrdListDS::Next;
    using KrdListDS::Previous;

private:
    // Gives a hit its rank byte, the sort kind and the handler. The rank is taken by
    // reference and read only here: callers pass the handler call that fills it as the other
    // argument, and arguments are evaluated in no fixed order.
    std::unique_ptr<KrdDO> StampResult(std::unique_ptr<KrdDO> in_pResult,
                                       const std::uint8_t& in_Rank);

    KrdSearchedBook* m_pBook;
    std::unique_ptr<KrdQryHitSource> m_pHandler;
    int m_lSortKind = 1;
};
