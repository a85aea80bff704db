// KrdQryHandler: runs searches of one kind for one book and hands out the hits. The book is
// borrowed; the handler belongs to whoever the object factory gave it to.
//
// A query data source binds itself to a handler, prepares it and runs a query through it; the
// hits then come out as new media objects (owned by the caller), each with its rank byte. This
// base runs nothing: every search fails and there are no hits.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdBook;
class KrdDO;
class KrdDS;
class KrdQuery;
class KrdTable;

class KrdQryHandler {
public:
    explicit KrdQryHandler(KrdBook* in_pBook);
    KrdQryHandler(const KrdQryHandler&) = delete;
    KrdQryHandler& operator=(const KrdQryHandler&) = delete;
    virtual ~KrdQryHandler();

    KrdBook* GetBook() const { return m_pBook; }

    // Attaching and running a search for a query data source.
    virtual void BindTarget(KrdTable* in_pTable, int in_lFlag);
    virtual void SetDataSource(KrdDS* in_pSource);
    virtual bool Prepare();
    // Maintains the book's search collection (run after many highlights); true when every step
    // worked. This base keeps no collection: false.
    virtual bool MaintainCollection();
    virtual bool RunQuery(KrdQuery& io_Query);

    // The hits, 1-based; each answer is a new media object or null, its rank in io_Rank.
    virtual std::unique_ptr<KrdDO> FirstResult(std::uint8_t& io_Rank);
    virtual std::unique_ptr<KrdDO> NextResult(std::uint8_t& io_Rank);
    virtual std::unique_ptr<KrdDO> PreviousResult(std::uint8_t& io_Rank);
    virtual std::unique_ptr<KrdDO> LastResult(std::uint8_t& io_Rank);
    virtual std::unique_ptr<KrdDO> FetchResult(std::uint32_t in_lNumber, std::uint8_t& io_Rank);
    // The number of hits; the handler's two progress figures into the outputs.
    virtual std::uint32_t GetSearchCounts(int* io_pFirst, int* io_pSecond);
    virtual std::uint32_t GetCurrentResultNumber();
    // The first hit whose text is not less than in_Text within the 1-based bounds (0: open).
    virtual std::unique_ptr<KrdDO> FindResultByText(const wstring& in_Text, int in_lLow,
                                                    int in_lHigh, bool in_bAllowLast,
                                                    std::uint8_t& io_Rank);
    // Merged hit lists of handlers that keep one: 0, false and null here.
    virtual std::unique_ptr<KrdDO> OnEvent(int in_lCode, KrdDO* in_pObject);
    virtual bool HasCursor();
    virtual std::unique_ptr<KrdDO> GetPending();

private:
    KrdBook* m_pBook;
};
