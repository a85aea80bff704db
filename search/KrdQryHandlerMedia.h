// KrdQryHandlerMedia: the query handler of a book's media-type searches, over the book's media
// query table "MEDIA" (ID = media type, COUNT, IDLIST = the keys of the type's items, 4 bytes
// each, LOCATION). The object factory makes it for kind 2.
//
// Keys: an item's media-table id with bit 31 set when the item has one, else the item's own
// id; an item that shares its media-table id with an earlier one is listed once.
//
// Queries. RunQuery makes one id-list source (KrdMediaIDListDS over the book's tree table,
// tag "MEDIA") per media-type condition, from that type's row of the media query table, and
// merges them into one list (KrdDSListDS); the hits are paged through that list with score 0.
//
// Index updates fill the media query table from the hits of an all-media search:
// BeginIndexUpdate marks every record of the target (the book's tree table) DUPLICAT 1, empties
// every row of the media query table (LOCATION 3, IDLIST empty, COUNT 0) and makes one empty
// list per media type up to the table's largest ID; AddDocument lists each new key under its
// item's media type and marks the item's record DUPLICAT "0"; EndIndexUpdate writes each list
// into its type's row.
//
// An item whose media type lies above the largest ID of the table has no row to be written
// into: AddDocument passes it over and answers false, and nothing else changes.
//
// A missing "MEDIA" table (in the book folder's first location and its second) throws
// KruException code 13 with an empty message, from Open and from BeginIndexUpdate.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "search/KrdQryHandler.h"

class KrdDSListDS;
class KrdTable;

class KrdQryHandlerMedia : public KrdQryHandler {
public:
    explicit KrdQryHandlerMedia(KrdBook* in_pOwner);
    // Deletes the merged list, the media query table and the lists.
    ~KrdQryHandlerMedia() override;

    // Opens the media query table and makes an empty merged list.
    bool Open() override;
    // FreeSearch.
    bool Close() override;
    // False: the media handler is fed hit by hit.
    bool AddAllDocuments() override;
    // Prepares the lists (the arguments are not read); see the file comment.
    bool BeginIndexUpdate(std::uint32_t in_lCount, std::int32_t in_lMode, bool in_bCreate) override;
    // Lists the item under its media type; true when listed or already listed, false for an
    // item above the table's largest media type or outside an update, and for one listed
    // whose first-copy mark in the target cannot be written (the target keeps the cause).
    bool AddDocument(KrdDO& io_Item) override;
    // Writes the lists of the types 1 to the largest ID that have a row, frees the lists and
    // closes the table. The argument is not read.
    bool EndIndexUpdate(bool in_bCommit) override;
    // One source per condition (a condition without a media-type criterion gives none), each
    // from its type's row (an empty one when there is no row); true, also for no conditions.
    bool RunQuery(KrdQuery& io_Query) override;
    // Deletes the merged list and the table; true.
    bool FreeSearch() override;
    std::unique_ptr<KrdDO> FirstResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> NextResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> PreviousResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> LastResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> FetchResult(std::uint32_t in_lIndex, std::uint8_t& io_Score) override;
    // The merged list's counts; 0 without one.
    std::uint32_t GetSearchCounts(int* io_pSearched, int* io_pTotal) override;
    bool IsReady() override;
    std::uint32_t GetCurrentIndex() override;
    // The merged list's FindByName, score 0.
    std::unique_ptr<KrdDO> FindResultByText(const wstring& in_Text, int in_lFirst, int in_lLast,
                                            bool in_bClamp, std::uint8_t& io_Score) override;
    // Forwarded to the merged list when there is one.
    std::unique_ptr<KrdDO> NotifyChange(int in_lKind, KrdDO* in_pItem) override;
    bool HasMergedList() override;
    std::unique_ptr<KrdDO> GetLastItem() override;
    // Nothing to confirm: true (the arguments are not read).
    bool ConfirmQuery(KrdQuery* in_pQuery, std::int32_t in_lValue);

    // Opens the media query table when it is not open: the book folder's "MEDIA" in the first
    // location, else the second; KruException code 13 when neither exists; false (no table)
    // when it exists but cannot be opened, the owner book then noted unreadable with the cause
    // (KrdBook::NoteUnreadable).
    bool OpenMediaQueryTable();
    // The largest media type of the table, as noted by BeginIndexUpdate.
    std::uint32_t GetLargestMediaType() const { return m_lLargestType; }

private:
    // The keys of one media type, in insertion order, each once.
    struct KeyList {
        std::vector<std::uint32_t> m_Keys;
        std::unordered_set<std::uint32_t> m_Seen;
    };

    std::uint32_t m_lLargestType = 0;
    // Indexed by media type, 0 to m_lLargestType; empty outside an index update.
    std::vector<KeyList> m_Lists;
    bool m_bUpdateOpen = false;
    std::unique_ptr<KrdTable> m_pMediaTable;
    std::unique_ptr<KrdDSListDS> m_pMergedList;
};
