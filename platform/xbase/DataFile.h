// An open table of the engine: a data file (.dbf) with its memo file (.fpt) when the table
// has memo fields. The handle keeps one record buffer: the current record, or a new record
// between AppendStart and Append.
//
// No buffering across calls (outside a private batch, BeginBatch): moving to a record reads
// it from the file, the record count is read from the header each time it is asked for, and
// every write goes to the file at once, so each call sees what other handles and processes
// wrote before it. A record that a
// step in an index order reaches is read at its first use (its bytes, a field, a change, a
// memo; its deletion mark alone when asked for first), so a walk reads no record: a
// step reads it at once unless the file was seen to hold the record's bytes, so the later
// read fails only when the file was cut shorter meanwhile (another process's pack) or the
// system fails the read. Such a failure is reported in the context and leaves the handle on
// no record with a blank buffer; a change or a memo read answers it as kFailed.
//
// A changed record buffer is written back by itself before the handle moves to another
// record, starts an append, flushes, packs or closes. All record bytes reach the file in
// one place (CommitRecord), which also tells an attached index (IndexHooks).
//
// Failures are results: kFailed (or -1, null, false) with a text naming the file in the
// context. A read-only handle refuses every change. Handles belong to the thread of their
// context and must not outlive it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/Context.h"
#include "platform/xbase/DbfHeader.h"
#include "platform/xbase/EngineResult.h"
#include "platform/xbase/FileHandle.h"
#include "platform/xbase/IndexHooks.h"
#include "platform/xbase/MemoFile.h"
#include "platform/xbase/PendingMemos.h"
#include "platform/xbase/RecordLayout.h"
#include "platform/xbase/TableFileName.h"

namespace plat::xbase {

class DataFile {
public:
    // Creates base + ".dbf" (and base + ".fpt" when a field is a memo) from the field
    // definitions, replacing existing files of that base path unless the context's safety
    // switch is on. The new table is open, writable, on no record. Null on failure.
    static std::unique_ptr<DataFile> Create(Context& io_Context,
                                            const std::filesystem::path& in_Base,
                                            std::span<const FieldDefinition> in_Fields);
    // Opens base + ".dbf" (and its memo file), read-only when the context's read-only switch
    // is set or a file of the table is read-only. Null on failure.
    static std::unique_ptr<DataFile> Open(Context& io_Context,
                                          const std::filesystem::path& in_Base);

    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Writes back a changed record and closes the files (they are closed whatever happens).
    EngineResult Close();
    // Writes back a changed record; every other write has already reached the file.
    EngineResult Flush();

    Context& GetContext() { return m_Context; }
    const std::filesystem::path& BasePath() const { return m_Base; }
    // The table's files: base + extension, an existing file found without regard to the
    // letter case of its name (TableFileName.h).
    std::filesystem::path DataPath() const;
    std::filesystem::path MemoPath() const;
    // The file name without folder and extension.
    std::string Alias() const;
    bool IsReadOnly() const { return m_bReadOnly; }
    // The production index file as the open looked it up (whether it exists, its name in the
    // case found), for the index's open right after the table's.
    const TableFile& IndexFileAtOpen() const { return m_IndexFile; }
    // The identity of the data file this handle opened (FileHandle::Identity).
    plat::fs::FileIdentity DataIdentity() const { return m_Data.Identity(); }
    std::uint8_t Version() const { return m_Header.m_Version; }
    std::uint8_t CodePageMark() const { return m_Header.m_CodePageMark; }

    // Fields. Field pointers stay valid while the handle lives.
    const RecordLayout& Layout() const { return m_Header.m_Layout; }
    std::size_t FieldCount() const { return Layout().m_Fields.size(); }
    const FieldLayout* Field(std::string_view in_Name) const { return Layout().Find(in_Name); }
    const FieldLayout& FieldAt(std::size_t in_lIndex) const { return Layout().m_Fields[in_lIndex]; }

    // The production-index flag of the header (byte 28), read from the file.
    bool HasProductionIndexFlag();
    // The same flag as the open read it.
    bool NamedProductionIndexAtOpen() const {
        return (m_Header.m_TableFlags & kDbfHasProductionIndex) != 0;
    }
    EngineResult SetProductionIndexFlag(bool in_bSet);

    // Index attached to this table; told of every change from now on (null detaches).
    void AttachIndex(std::shared_ptr<IndexHooks> in_pIndex) { m_pIndex = std::move(in_pIndex); }
    IndexHooks* AttachedIndex() const { return m_pIndex.get(); }
    // Order used by Top, Bottom and Skip; null selects record-number order. Not owned.
    void SelectOrder(RecordOrder* in_pOrder) { m_pOrder = in_pOrder; }

    // Records. Record numbers count from 1.
    std::int32_t RecordCount();  // marked records included; -1 on failure
    std::int32_t RecordNumber() const { return m_lRecNo; }  // -1 when on no record
    bool IsBof() const { return m_bBof; }
    bool IsEof() const { return m_bEof; }
    EngineResult Go(std::int32_t in_lRecNo);
    // A hint that the record is read soon (a seek found it): its bytes start loading when the
    // file is mapped; nothing else happens, whatever the number.
    void PrefetchRecord(std::uint32_t in_lRecNo) const;
    EngineResult Top();
    EngineResult Bottom();
    // Moves in_lCount records in the selected order (negative: backwards). Past the end:
    // kEof, no record current. Before the first: kBof, the first record stays current.
    EngineResult Skip(std::int32_t in_lCount);

    // A new record in the buffer, kept from the current one (memo fields emptied, no mark).
    EngineResult AppendStart();
    // Fills the buffer with blanks: every field blank, memos empty, no deletion mark.
    EngineResult Blank();
    // Adds the buffer as a new record at the end; the header's count and date are written
    // at once. The new record becomes current. A failed append (also one whose index could
    // not take the record, as on a full disk) leaves no record behind.
    EngineResult Append();
    // Writes the changed current record back.
    EngineResult Write();

    // Whether the current record is marked deleted. A record a step left unread stays unread
    // (its fields are read at their first use): its mark alone is read from the file.
    bool IsDeleted() const {
        if (m_bDeferred) {
            return IsDeferredRecordDeleted();
        }
        return !m_Record.empty() && m_Record[0] == kDeletedFlag;
    }
    // IsDeleted as a walk in the selected order (in_bForward, else backwards) asks it at
    // each step: the same answer, and the mark of a record a few steps ahead, when the order
    // knows it without reading, starts loading, so that the walk finds it loaded when it gets
    // there instead of waiting for memory at every step. The look ahead changes nothing and
    // reads nothing; when it is out of date (another handle's change) it costs only time.
    bool IsDeletedInWalk(bool in_bForward) const;
    EngineResult Delete();  // marks the buffer's record deleted
    EngineResult Recall();  // clears the mark

    std::span<const std::uint8_t> RecordBytes() const {
        ReadDeferred();
        return m_Record;
    }
    std::span<const std::uint8_t> FieldBytes(const FieldLayout& in_Field) const;

    // Assigns to a character-kind field: the bytes, blank-padded, cut to the width.
    EngineResult AssignBytes(const FieldLayout& in_Field, std::span<const std::uint8_t> in_Bytes);
    EngineResult AssignText(const FieldLayout& in_Field, std::string_view in_Text);
    // The date in_Text laid out by in_Picture, as CCYYMMDD (see DatePicture.h).
    EngineResult AssignDate(const FieldLayout& in_Field, std::string_view in_Text,
                            std::string_view in_Picture);
    // Memo fields (M, B, G): a value of any length, zero bytes included.
    EngineResult AssignMemo(const FieldLayout& in_Field, std::span<const std::uint8_t> in_Value);
    EngineResult ReadMemo(const FieldLayout& in_Field, std::vector<std::uint8_t>& io_Value);

    // Reads every record of the data file, in record order and as stored (deletion flag and
    // memo references included), without moving the handle or touching its record buffer: an
    // attached index rebuilds itself from them, also in the middle of a change.
    Status ReadStoredRecords(std::vector<std::vector<std::uint8_t>>& io_Records);
    // One record as ReadStoredRecords reads it (also one a private batch holds), into
    // io_Bytes, for a reader that takes them one at a time; in_lRecNo counts from 1 up to
    // RecordCount().
    Status ReadStoredRecord(std::uint32_t in_lRecNo, std::vector<std::uint8_t>& io_Bytes) const {
        return ReadRecord(in_lRecNo, io_Bytes);
    }
    // The in_lCount records from in_lFirst on, as ReadStoredRecord reads them, one after
    // another in io_Bytes, for a reader that takes every record once: those in the file are
    // read from it in one piece, past its mapping (FileHandle::ReadAtFromFile).
    Status ReadStoredRecordRun(std::uint32_t in_lFirst, std::uint32_t in_lCount,
                               std::vector<std::uint8_t>& io_Bytes) const;

    // Rewrites the table without its marked records, keeping the others in order, and the
    // memo file without the values no live record uses. Afterwards no record is current.
    // A pack cut short at any moment (a crash, a failed write) leaves the old table or the
    // packed one: the next open undoes a half-done pack (PackJournal.h).
    EngineResult Pack();

    // A batch of changes: between BeginBatch and EndBatch this handle keeps the append lock
    // (other handles and processes that append or change indexed records wait for the end)
    // and an attached index's update open (IndexHooks: one OnBeforeCommit, one OnAfterCommit
    // for the whole batch), so that a change inside it takes no lock of its own. A batch does
    // not nest (BeginBatch inside one fails). Close and Pack end a batch first; a handle
    // leaves no batch open when it closes.
    //
    // kShared: every change still reaches the files when its call returns, as outside a
    // batch, and readers, which take no lock, see each one.
    // kPrivate (a table being built, which nobody reads before the build ends): appended
    // records and new memo values are held in memory and reach the files in large writes
    // (the header's record count after the records it counts), at the latest at EndBatch;
    // an attached index is told the appends at the end (OnBatchEnd) rather than one by one.
    // This handle reads its own held records and counts them; other handles see the table as
    // the files hold it. A failed write of held records fails the call that made it and
    // EndBatch, and the table counts none of them. A process that dies inside the batch
    // leaves the index marked for repair (IndexRepair.h), so it is rebuilt from the records
    // that reached the file.
    enum class BatchKind { kShared, kPrivate };
    EngineResult BeginBatch(BatchKind in_Kind = BatchKind::kShared);
    EngineResult EndBatch();
    bool IsInBatch() const { return m_bBatch; }

    // Locks the current record against other handles and processes (kLocked when another
    // holds it); Unlock releases every record lock of this handle. A change to a record that
    // this handle has not locked takes the record's lock while it is written (outside a
    // private batch), waiting FileHandle::kLockWait at most: a record another program holds
    // locked is not written over, and the write fails with ErrorCode::InUse naming the record.
    // Every writer takes the append lock (when its change needs it: an append, a memo value,
    // an attached index) before a record's lock. A handle whose records are locked lets them
    // go while it waits for the append lock that another holds (a batch that may need one of
    // them before it ends), and takes them back after it: its change of a locked record is
    // then written only when nobody changed the record meanwhile, else it fails with
    // ErrorCode::InUse naming the record (the lock held again, the change given up and the
    // record read again as the other left it).
    EngineResult LockRecord();
    EngineResult Unlock();
    // Whether another open (another program or process, or another handle of this process)
    // holds the data file in_File, opened at in_Path, so that replacing or deleting the table
    // would pull it from under that open: a lock of a record, of the whole file or of the
    // append, or the file open through the engine for writing or keeping others from writing.
    // Success when none does; ErrorCode::InUse naming the file and the hold otherwise.
    static Status CheckNotHeld(const plat::fs::File& in_File, const std::string& in_Path);
    // The byte of the data file whose lock is record in_lRecNo's (in_lRecNo >= 1), where
    // FoxPro-format programs lock it (FormatLocks.h); the bytes after it lock the records
    // before it and the append.
    static std::uint64_t RecordLockByte(std::int32_t in_lRecNo);

private:
    // The failure of a lock of record in_lRecNo, naming the record, and another's lock of the
    // whole file as such when that is what holds it.
    Status RecordLockFailure(const Status& in_Locked, std::int32_t in_lRecNo) const;
    DataFile(Context& io_Context, std::filesystem::path in_Base);

    // The internals answer a status (EngineStatus.h); the public calls report it in the
    // context and answer kFailed (Report).
    Status OpenFiles();
    Status TakeAccessLocks();
    Result<std::uint32_t> ReadRecordCount();
    Status ReadRecord(std::uint32_t in_lRecNo, std::vector<std::uint8_t>& io_Bytes) const;
    std::uint64_t RecordOffset(std::uint32_t in_lRecNo) const {
        return m_Header.m_wHeaderLength +
               static_cast<std::uint64_t>(in_lRecNo - 1) * m_Header.m_Layout.m_lRecordLength;
    }
    bool IsOwnField(const FieldLayout& in_Field) const;
    EngineResult Refuse(const std::string& in_Why);
    // As Refuse, for a failure of the file layer: its code (DiskFull, ...) and host error
    // number stay with the data file's path (unless its message names the data file already)
    // and its message.
    EngineResult Refuse(const Status& in_Cause);
    // The edge of the engine's interface: the failure's text goes to the context; kFailed.
    EngineResult Report(const Status& in_Failure);
    EngineResult CheckWritableBuffer(const FieldLayout* in_pField);
    void LeaveRecord();
    EngineResult SetDeletionFlag(std::uint8_t in_Flag);
    // Checks that the table is open (and writable when asked), writes a changed record back
    // and leaves it: the common start of every move, append and pack.
    EngineResult LeaveCurrentRecord(bool in_bForWriting);
    // Writes back the record buffer when it changed.
    EngineResult WriteBack();
    // The one place where a record's bytes reach the data file (append or write-back).
    EngineResult CommitRecord(bool in_bAppend);
    // Takes the append lock in the one order of every writer (a change, a batch, a pack),
    // before any record's lock: when this handle holds records locked (LockRecord) and another
    // holds the append lock, the records are let go while it is waited for and taken again
    // after it (io_bLetGo true then). A record that another took meanwhile is no longer held,
    // and the failure names it (the append lock not held then).
    Status TakeAppendLock(bool& io_bLetGo);
    // Reads record in_lRecNo as the file holds it now into the stored copy (m_Stored), the
    // buffer left as it is; the stored copy unchanged on failure.
    Status ReadCurrent(std::int32_t in_lRecNo);
    // Success when record in_lRecNo is in the file as this handle read it (m_Stored); else
    // ErrorCode::InUse naming the record (another changed it), the change given up and the
    // record read again.
    Status CheckUnchanged(std::int32_t in_lRecNo);
    Status StorePendingMemos();
    // Takes back an append whose record follows in_lCount records: true when the table is
    // back to those records, false when the file keeps the record (its count not restored).
    bool UndoAppend(std::uint32_t in_lCount);
    // A private batch's append and write-back of the record buffer (CommitRecord).
    Status HoldAppend(std::uint32_t in_lCount);
    Status WriteHeld(std::uint32_t in_lRecNo);
    // Writes the records and memo values a private batch holds, then the record count.
    Status WriteHeldRecords();
    // Reads the record into the buffer. A record an index lists (in_bListed) is read without
    // checking the record count first: a number past the file's end still fails the read.
    EngineResult StandOn(std::int32_t in_lRecNo, bool in_bListed = false);
    // Stands on a record an index order reached, its read left to its first use when the
    // file was seen to hold its bytes (the length last read from the file, read again when
    // the record lies beyond it); else reads it at once as StandOn does.
    EngineResult StandOnLater(std::int32_t in_lRecNo);
    // Reads the record left unread by StandOnLater, when there is one; false when the read
    // failed (reported in the context; the handle then stands on no record, its buffer
    // blank).
    bool ReadDeferred() const { return !m_bDeferred || ReadDeferredRecord(); }
    bool ReadDeferredRecord() const;
    // The mark of the record left unread, read alone; a byte that is no deletion mark (a
    // file cut shorter meanwhile reads as zeros through the mapping) reads the whole record
    // instead, which reports the failure as ReadDeferred does.
    bool IsDeferredRecordDeleted() const;
    // Starts loading what a walk in the selected order (in_bForward, else backwards) reads a few
    // steps on, when the order knows those records without reading (RecordOrder::Upcoming), while
    // the program reads them on the walk: the record kRecordSteps ahead (m_bRecordReadInWalk) and
    // the memo values of the record kMemoSteps ahead (m_bMemoReadInWalk), whose bytes started
    // loading steps before. A walk in an index order reaches the records in an order the processor
    // cannot foresee, one load from memory after another otherwise (two a row with a memo). Reads
    // nothing for the caller, changes nothing, and costs only time when the order's hint is out of
    // date.
    void ReadAhead(bool in_bForward) const;
    // Starts loading the memo value a memo field's reference names (MemoFile::Prefetch), when
    // it names one.
    void PrefetchMemo(std::span<const std::uint8_t> in_Reference) const;
    // The same for every memo field of the record just read (m_Stored).
    void PrefetchMemosOfStored() const;
    // The first or last record number of the selected order, 0 when empty.
    Result<std::int32_t> EndOfOrder(bool in_bFirst);
    EngineResult GoToEnd(bool in_bFirst);
    // A memo value that a pack moves towards the start of the memo file (block numbers).
    struct MemoMove {
        std::uint64_t m_lFrom = 0;
        std::uint64_t m_lTo = 0;
        std::uint64_t m_lBytes = 0;  // block header and value
    };
    Status PlanMemos(const std::vector<std::uint32_t>& in_Live,
                     std::vector<std::uint64_t>& io_NewBlocks, std::vector<MemoMove>& io_Moves,
                     std::uint64_t& io_lNext);
    Status MoveMemos(const std::vector<MemoMove>& in_Moves, std::uint64_t in_lNext);
    Status WritePacked(const std::vector<MemoMove>& in_Moves, std::uint64_t in_lMemoEnd,
                       std::uint32_t in_lFirstChanged, const std::vector<std::uint8_t>& in_Packed,
                       std::uint32_t in_lLiveCount);

    Context& m_Context;
    std::filesystem::path m_Base;
    TableFile m_IndexFile;
    FileHandle m_Data;
    MemoFile m_Memo;
    DbfHeader m_Header;
    bool m_bReadOnly = false;

    // The buffer and the stored copy are filled at the first use of a record read later
    // (ReadDeferred), also through the const accessors: hence mutable, with the record number.
    mutable std::vector<std::uint8_t> m_Record;  // the buffer
    mutable std::vector<std::uint8_t> m_Stored;  // the current record as the file holds it
    std::vector<std::uint8_t> m_Appended;        // an appended record and the end mark after it
    PendingMemos m_PendingMemos;
    mutable std::int32_t m_lRecNo = -1;
    // The current record is not read yet (StandOnLater).
    mutable bool m_bDeferred = false;
    // The current record, and a memo of it, were read since the last step of a walk
    // (ReadAhead).
    mutable bool m_bRecordReadInWalk = false;
    mutable bool m_bMemoReadInWalk = false;
    // A memo of the current record was read since the handle stood on it (StandOn).
    bool m_bMemoReadOnRecord = false;
    // The data file's length when it was last read: the bytes before it were in the file then.
    std::uint64_t m_lSeenLength = 0;
    bool m_bAppending = false;
    bool m_bChanged = false;
    bool m_bBof = false;
    bool m_bEof = false;

    std::shared_ptr<IndexHooks> m_pIndex;
    RecordOrder* m_pOrder = nullptr;
    // The batch under way (BeginBatch): the append lock is held, and the update of the index
    // attached when it began (m_pBatchIndex, null when none) is open.
    bool m_bBatch = false;
    std::shared_ptr<IndexHooks> m_pBatchIndex;
    // A private batch: the table holds m_lBatchCount records, the first m_lBatchWritten of
    // them in the file and the rest in m_HeldRecords, one after another.
    bool m_bPrivateBatch = false;
    std::uint32_t m_lBatchCount = 0;
    std::uint32_t m_lBatchWritten = 0;
    std::vector<std::uint8_t> m_HeldRecords;
    // The records this handle holds locked (LockRecord), until Unlock.
    std::vector<std::int32_t> m_LockedRecords;
};

}  // namespace plat::xbase
