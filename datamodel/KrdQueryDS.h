// KrdQueryDS: the hits of one search in one book, handed out through the list protocol. A query
// handler made for the book's search engine runs the search (AttachQuery) and serves the hits;
// each hit is a media object stamped with its rank byte, the query's sort kind and the handler.
// Without an attached query the list is empty: every walk answers none and the count is 0.
//
// The book is borrowed; the handler is owned and kept until the next AttachQuery.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdListDS.h"

class KrdBook;
class KrdQryHandler;
class KrdQuery;

class KrdQueryDS : public KrdListDS {
public:
    KrdQueryDS(int in_lDSType, KrdBook* in_pBook);
    ~KrdQueryDS() override;

    // Replaces the handler by one of the kind the query needs (the book's media search engine
    // for a media search, else its text search engine), binds it to this source and its table,
    // prepares it and runs the query. false when no handler can be made, it cannot be
    // prepared or the query does not run; a handler that was made stays attached.
    bool AttachQuery(KrdQuery& io_Query);
    // Takes a handler already bound and run; the search code hands in handlers this way.
    void SetHandler(std::unique_ptr<KrdQryHandler> in_pHandler);

    bool UpdateDO(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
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
    // Gives a hit its rank byte, the sort kind and the handler.
    std::unique_ptr<KrdDO> StampResult(std::unique_ptr<KrdDO> in_pResult, std::uint8_t in_Rank);

    KrdBook* m_pBook;
    std::unique_ptr<KrdQryHandler> m_pHandler;
    int m_lSortKind = 1;
};
