// KrdQryHitSource: a query handler as the layers below the search subsystem use it. The
// search subsystem's handler (KrdQryHandler) implements it, and the object factory hands
// handlers out as such (KrdFactory::CreateQryHandler).
//
// A query data source (KrdQueryDS) hands itself to the handler (SetDataSource), binds the
// handler's target, calls Open and then RunQuery, and forwards its list operations to the
// handler afterwards. A book asks its handler to keep its collection in shape
// (OptimiseCollection).
//
// Hits are 1-based. Every hit answered is a new data object owned by the caller, with its
// score byte in io_Score. The data source, the target and the request are the caller's; the
// handler is deleted through this interface by whoever owns it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdDS;
class KrdIdList;
class KrdQryRequest;
class KrdTable;

class KrdQryHitSource {
public:
    virtual ~KrdQryHitSource() = default;

    // The table the handler fills; owned by the handler when in_bOwns.
    virtual void BindTarget(KrdTable* in_pTarget, bool in_bOwns) = 0;
    // The data source that owns the handler and turns hit ids into data objects.
    virtual void SetDataSource(KrdDS* in_pSource) = 0;
    // Prepares the handler for queries; false when it cannot serve any.
    virtual bool Open() = 0;
    // Runs the request; false when it does not run.
    virtual bool RunQuery(KrdQryRequest& io_Query) = 0;

    virtual std::unique_ptr<KrdDO> FirstResult(std::uint8_t& io_Score) = 0;
    virtual std::unique_ptr<KrdDO> NextResult(std::uint8_t& io_Score) = 0;
    virtual std::unique_ptr<KrdDO> PreviousResult(std::uint8_t& io_Score) = 0;
    virtual std::unique_ptr<KrdDO> LastResult(std::uint8_t& io_Score) = 0;
    // The hit of that 1-based index; null when there is none.
    virtual std::unique_ptr<KrdDO> FetchResult(std::uint32_t in_lIndex, std::uint8_t& io_Score) = 0;
    // The number of hits available; the handler's two progress figures into the outputs
    // (either may be null).
    virtual std::uint32_t GetSearchCounts(int* io_pSearched, int* io_pTotal) = 0;
    // The 1-based index of the current hit, 0 for none.
    virtual std::uint32_t GetCurrentIndex() = 0;
    // The first hit between the 1-based indexes in_lFirst (0: 1) and in_lLast (0: the last)
    // whose title is not below the text; past the last title, the last hit with in_bClamp.
    virtual std::unique_ptr<KrdDO> FindResultByText(const wstring& in_Text, int in_lFirst,
                                                    int in_lLast, bool in_bClamp,
                                                    std::uint8_t& io_Score) = 0;
    // A change of an item told to a handler that keeps a merged list, and that list's state.
    virtual std::unique_ptr<KrdDO> NotifyChange(int in_lKind, KrdDO* in_pItem) = 0;
    virtual bool HasMergedList() = 0;
    virtual std::unique_ptr<KrdDO> GetLastItem() = 0;

    // Maintenance of the book's index after many changes; true when every step worked.
    virtual bool OptimiseCollection() = 0;
    // Submits the documents of the ids to the book's index as one update: mode 1 adds them,
    // 2 removes them, 3 indexes them again; in_bCreate lets the collection be made. True when
    // the whole update was accepted.
    virtual bool AddDocumentIdList(KrdIdList& io_List, std::int32_t in_lMode, bool in_bCreate) = 0;
};
