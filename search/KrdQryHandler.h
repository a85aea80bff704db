// KrdQryHandler: runs the queries of one book and hands out the hits. The object factory
// makes one by kind (1: KrdQryHandlerVerity, over the full-text kit; 2: KrdQryHandlerMedia,
// over the book's media query table).
//
// A query data source (KrdQueryDS) hands itself to the handler (SetDataSource), binds the
// handler's target, calls Open and then RunQuery, and forwards its list operations to the
// handler afterwards. The book compiler uses the index-update operations (BeginIndexUpdate,
// AddDocument..., EndIndexUpdate): the full-text handler fills the book's collection, the
// media handler the book's media query table.
//
// Hits are 1-based. Every hit answered is a new data object owned by the caller, with its
// score byte (its relevance; the media handler always gives 0) in io_Score.
//
// Registration: a handler registers itself with a query control when made (the one given, or
// the owner's library's) and unregisters in its destructor, so the control must outlive its
// handlers. A handler without an owner or control registers nowhere.
//
// The owner book (or the library's briefcase) and the data source are borrowed; the target is
// owned when it was bound with the owns flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datamodel/KrdQryHitSource.h"
#include "foundation/WideString.h"

class KrdBook;
class KrdDO;
class KrdDS;
class KrdIdList;
class KrdQryControl;
class KrdQuery;
class KrdTable;

class KrdQryHandler : public KrdQryHitSource {
public:
    // Registers with in_pControl, or when it is null with the owner's library's control.
    KrdQryHandler(KrdBook* in_pOwner, KrdQryControl* in_pControl);
    KrdQryHandler(const KrdQryHandler&) = delete;
    KrdQryHandler& operator=(const KrdQryHandler&) = delete;
    // Unregisters and deletes an owned target.
    ~KrdQryHandler() override;

    // The table the handler fills (the book's tree table); owned when in_bOwns. A target bound
    // before is let go (deleted when it was owned).
    void BindTarget(KrdTable* in_pTarget, bool in_bOwns) override;
    // The data source that owns the handler and turns hit ids into data objects.
    void SetDataSource(KrdDS* in_pSource) override;
    virtual KrdBook* GetOwner() const;
    // Prepares the handler for queries; false when it cannot serve any.
    bool Open() override = 0;
    virtual bool Close() = 0;

    // ---- index updates
    // Adds every media item of the owner (between BeginIndexUpdate and EndIndexUpdate).
    virtual bool AddAllDocuments() = 0;
    // Opens an update of in_lCount documents with the update mode (1 add, 2 replace,
    // 3 delete); in_bCreate: the index may be created.
    virtual bool BeginIndexUpdate(std::uint32_t in_lCount, std::int32_t in_lMode,
                                  bool in_bCreate) = 0;
    // Adds the item of that id to the open update. The base keeps no index: false.
    virtual bool AddDocumentId(std::uint32_t in_lId);
    virtual bool AddDocument(KrdDO& io_Item) = 0;
    // Ends the update; in_bCommit: the changes are made durable.
    virtual bool EndIndexUpdate(bool in_bCommit) = 0;

    // ---- queries and hits
    virtual bool RunQuery(KrdQuery& io_Query) = 0;
    // Ends the running query; true.
    virtual bool FreeSearch() = 0;
    std::unique_ptr<KrdDO> FirstResult(std::uint8_t& io_Score) override = 0;
    std::unique_ptr<KrdDO> NextResult(std::uint8_t& io_Score) override = 0;
    std::unique_ptr<KrdDO> PreviousResult(std::uint8_t& io_Score) override = 0;
    std::unique_ptr<KrdDO> LastResult(std::uint8_t& io_Score) override = 0;
    // The hit of that 1-based index; null when there is none.
    std::unique_ptr<KrdDO> FetchResult(std::uint32_t in_lIndex,
                                       std::uint8_t& io_Score) override = 0;
    // The number of hits available; the number of documents searched so far and the estimated
    // number to search into the outputs (either may be null). Callers poll until the two
    // are equal.
    std::uint32_t GetSearchCounts(int* io_pSearched, int* io_pTotal) override = 0;
    virtual bool IsReady() = 0;
    // A field of the hit of that index as text. The base reads none: false.
    virtual bool GetResultText(std::uint32_t in_lIndex, wstring& io_Text);
    // Maintenance of the book's index after many changes; true when every step worked. The
    // base keeps no index: false.
    bool OptimiseCollection() override;
    // The 1-based index of the current hit, 0 for none.
    std::uint32_t GetCurrentIndex() override;
    // Marks the hits of the running query inside the HTML of the item of that id;
    // in_bCountTitle: the item's name counts before the page's words. The base has nothing to
    // mark: true, the HTML unchanged.
    virtual bool HighlightDocument(std::uint32_t in_lItemId, wstring& io_Html,
                                   std::int32_t in_lUnused, bool in_bCountTitle);
    // The first hit between the 1-based indexes in_lFirst (0: 1) and in_lLast (0: the last)
    // whose title is not below the text; past the last title, the last hit with in_bClamp,
    // else null.
    std::unique_ptr<KrdDO> FindResultByText(const wstring& in_Text, int in_lFirst, int in_lLast,
                                            bool in_bClamp, std::uint8_t& io_Score) override = 0;
    // Re-indexes one item with the update mode. The base keeps no index: false.
    virtual bool UpdateDocument(KrdDO& io_Item, std::int32_t in_lMode);
    // An update of the ids of the list (the list's walk moves). The base: false.
    bool AddDocumentIdList(KrdIdList& io_List, std::int32_t in_lMode, bool in_bCreate) override;
    // A change of an item told to a handler that keeps a merged list; the base keeps none:
    // null.
    std::unique_ptr<KrdDO> NotifyChange(int in_lKind, KrdDO* in_pItem) override;
    bool HasMergedList() override;
    std::unique_ptr<KrdDO> GetLastItem() override;

    // KrdQryHitSource: a request handed in by the data layer is run as the query it is (a
    // request that is no KrdQuery does not run).
    bool RunQuery(KrdQryRequest& io_Query) override;

    KrdDS* GetDataSource() const { return m_pDataSource; }
    KrdTable* GetTarget() const { return m_pTarget; }
    KrdQryControl* GetRegisteredControl() const { return m_pControl; }
    // The text of the last query run (8-bit), empty before any.
    const std::string& GetQueryText() const { return m_QueryText; }
    // Set when made. The full-text handler opens a batch submission with one collection
    // call while it is set and another while it is clear; the book updater clears it for the
    // length of one index update.
    bool GetBatchCall() const { return m_bBatchCall != 0; }
    void SetBatchCall(bool in_bBatchCall) { m_bBatchCall = in_bBatchCall ? 1 : 0; }

protected:
    KrdBook* m_pOwner;
    // -1 until counted.
    std::int32_t m_lResultCount = -1;
    // 1-based; 0 for none.
    std::uint32_t m_lCurrentIndex = 0;
    std::string m_QueryText;

private:
    KrdTable* m_pTarget = nullptr;
    // Holds m_pTarget when it is owned.
    std::unique_ptr<KrdTable> m_pOwnedTarget;
    KrdDS* m_pDataSource = nullptr;
    KrdQryControl* m_pControl = nullptr;
    std::uint8_t m_bBatchCall = 1;
};
