// The production index of a table (base + ".cdx") attached to its data file: every record
// change the data file commits (append, write-back, deletion mark) updates every tag before
// the call returns, a pack rebuilds the index, and navigation goes through a selected tag or
// record-number order.
//
// The public calls answer a failure like the data file's: null, kFailed or -1.0 with a text
// naming the index in the data file's context. The hooks (IndexHooks.h) and the tag order
// answer theirs as a status, which the data file reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/CdxCursor.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/DataFile.h"
#include "platform/xbase/IndexHooks.h"
#include "platform/xbase/IndexRepair.h"

namespace plat::xbase {

// One tag as the engine lists it.
struct IndexTagInfo {
    static constexpr std::int16_t kUniqueCode = 25;  // unique: duplicate keys left out

    std::string m_Name;
    std::string m_Expression;
    std::string m_Filter;  // empty for none
    std::int16_t m_sUnique = 0;
    bool m_bDescending = false;
};

// What a seek through the selected tag found.
enum class IndexSeek { kExact, kAfter, kEnd, kFailed };

class IndexedTable : public IndexHooks {
public:
    // Creates base + ".cdx" (replacing it) with the tags, indexes the table's records and
    // attaches the index to the table. Null on failure.
    static std::shared_ptr<IndexedTable> Create(DataFile& io_Table,
                                                const std::vector<CdxTagDefinition>& in_Tags,
                                                CdxCollation in_Collation);
    // Opens and attaches base + ".cdx" when the context opens production indexes
    // automatically (its setting) and the file exists; null otherwise or on failure (then
    // with a text in the context). A table whose header's production-index flag is set and
    // whose index file is missing fails (Corrupt, naming both files). An index whose last writer
    // died in the middle of a change (IndexRepair.h) is rebuilt from the records first, unless the
    // table is read-only; so is one that a writer of this table finds so marked when it starts a
    // change of its own while no other writer is in one.
    static std::shared_ptr<IndexedTable> OpenProduction(DataFile& io_Table);
    // Corrupt when the table's header, as its open read it, names a production index (the
    // index file was looked for and is not there); success otherwise.
    static Status NamedIndexMissing(DataFile& io_Table);

    CdxIndex& Index() { return *m_pIndex; }
    std::vector<IndexTagInfo> Tags() const;

    // Selects the tag of that name for Top, Bottom, Skip and seeks; an empty or unknown
    // name selects record-number order. A tag set aside (CdxIndex::Open) is no order: a
    // seek and every step of a walk then fail with its reason.
    void Select(std::string_view in_Tag);
    std::optional<std::size_t> SelectedTag() const;

    // Seeks in the selected tag (kFailed in record order) and stands the table on the
    // record found: from the start, or the next match after the current record.
    IndexSeek Seek(std::string_view in_Key, bool in_bFromStart);
    // The current record's place in the selected order, 0.0 to 1.0; -1.0 on failure.
    double Position();
    EngineResult SetPosition(double in_Fraction);

    // Whether the index lists what the data file's records give it (CdxIndex::CheckAgainst);
    // it reads both and changes neither. Success, unchecked, while a pack cut short waits to
    // be undone: the records are then not the table's.
    Status CheckAgainstRecords();

    Status OnAppend(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) override;
    Status OnWrite(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_OldRecord,
                   std::span<const std::uint8_t> in_NewRecord) override;
    Status OnRebuild(DataFile& io_Table) override;
    Status OnBeforeCommit() override;
    void OnAfterCommit(bool in_bIndexed) override;
    // In a private batch the records appended are left unlisted, and listed when the batch
    // ends or a seek, a step in a tag's order or a check needs them (ListUnlisted).
    void OnBatchBegin(DataFile& io_Table, std::uint32_t in_lCount) override;
    Status OnBatchEnd(DataFile& io_Table) override;

private:
    class TagOrder;
    class SetAsideOrder;

    IndexedTable(DataFile& io_Table, std::unique_ptr<CdxIndex> in_pIndex);
    // Attaches an index just created or opened (or answers why it could not be).
    static Result<std::shared_ptr<IndexedTable>> Attach(
        DataFile& io_Table, Result<std::unique_ptr<CdxIndex>> in_pIndex);
    // Records the failure in the table's context (the edge of the public calls).
    void Fail(const Status& in_Failure);
    // Reads every record of the table in record order, leaving it on no record. The table
    // reports a failure in its context; it is answered from there (Context::LastFailure).
    Status ReadAll(DataFile& io_Table, std::vector<std::vector<std::uint8_t>>& io_Records);
    Status PlaceCursorOnCurrent();
    // Rebuilds the index when a writer died in the middle of a change.
    Status RepairIfInterrupted();
    // Rebuilds every tag from the records the data file holds (IndexRepair::Repairer): true
    // when rebuilt; false, leaving the index marked for the next open, while a pack cut short
    // waits to be undone there (the records are then not the table's).
    Result<bool> RebuildFromStoredRecords();
    // Lists the records a private batch appended so far: when the table had none before,
    // every tag is built anew from the sorted keys of all records (CdxIndex::Rebuild), else
    // the new records are added one by one. Asked at every step of a walk, which nearly
    // always finds every record listed: that answer is given in line.
    Status ListUnlisted() { return m_lUnlistedFrom == 0 ? Status{} : ListUnlistedRecords(); }
    Status ListUnlistedRecords();

    DataFile& m_Table;
    std::unique_ptr<CdxIndex> m_pIndex;
    std::unique_ptr<TagOrder> m_pOrder;
    std::optional<Status> m_SetAsideSelected;         // why the tag selected last was set aside
    std::unique_ptr<SetAsideOrder> m_pSetAsideOrder;  // its order, which answers that
    IndexRepair m_Repair;
    // The first record no tag lists yet (a private batch's appends); 0 when all are listed.
    std::uint32_t m_lUnlistedFrom = 0;
    // A failed append left entries in the tags that could not be taken back out: the update
    // ends incomplete whatever the data file tells (the index is repaired later).
    bool m_bEntriesLeft = false;
};

}  // namespace plat::xbase
