// What an index attached to a data file is told. The data file calls these from the one
// place where record bytes reach the file, after the bytes are written, so an index sees
// every append, every write-back of a changed record (deletion mark included) and every
// pack; OnBeforeCommit and OnAfterCommit bracket each such change. Record bytes include the
// deletion flag byte and the memo references as stored.
//
// A hook or a step of an order answers its failure as a value (a plat::Status or a
// plat::Result); the data file reports it in its context and answers kFailed at its own
// interface.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Status.h"

namespace plat::xbase {

class DataFile;

class IndexHooks {
public:
    virtual ~IndexHooks() = default;
    // Each answers the failure that kept the index from taking the change. A failed OnAppend
    // leaves the index as it was when it can (the data file takes the record back): the
    // entries listed before the failure are taken back out, and when that fails as well the
    // index ends its update incomplete whatever OnAfterCommit is told.
    virtual Status OnAppend(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) = 0;
    virtual Status OnWrite(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_OldRecord,
                           std::span<const std::uint8_t> in_NewRecord) = 0;
    // After a pack: the records were renumbered; rebuild from the data file's records.
    virtual Status OnRebuild(DataFile& io_Table) = 0;
    // Around every change of the records (append, write-back, pack): before the data file is
    // changed (a failure stops the change before anything is written), and after the index
    // was told of it (in_bIndexed false when that failed or the change stopped half-way; true
    // as well when the change failed and the records are back as they were), so an index can
    // tell a change cut short by a crash. The change is over when the end is
    // told, so OnAfterCommit answers nothing: an index records a failure of its own there in
    // the data file's context, without changing what the data file answers.
    virtual Status OnBeforeCommit() { return {}; }
    virtual void OnAfterCommit(bool /*in_bIndexed*/) {}
    // A private batch (DataFile::BeginBatch) begins on a table of in_lCount records: the
    // index may leave the records appended from now on unlisted (OnAppend, and OnWrite of
    // such a record, then change nothing) until OnBatchEnd, or until its own use needs them.
    virtual void OnBatchBegin(DataFile& /*io_Table*/, std::uint32_t /*in_lCount*/) {}
    // The private batch's changes have all reached the data file: every record is listed by
    // the time this answers success.
    virtual Status OnBatchEnd(DataFile& /*io_Table*/) { return {}; }
};

// Brackets one change of the records for an attached index (null: none): Begin before the
// data file changes (its failure answered as is), Indexed once the index holds the change;
// the end is told on every way out of a scope whose Begin succeeded.
class IndexUpdateScope {
public:
    explicit IndexUpdateScope(IndexHooks* in_pIndex) : m_pIndex(in_pIndex) {}
    ~IndexUpdateScope() {
        if (m_bBegun) {
            m_pIndex->OnAfterCommit(m_bIndexed);
        }
    }
    IndexUpdateScope(const IndexUpdateScope&) = delete;
    IndexUpdateScope& operator=(const IndexUpdateScope&) = delete;

    Status Begin() {
        if (m_pIndex == nullptr) {
            return {};
        }
        Status begun = m_pIndex->OnBeforeCommit();
        m_bBegun = begun.IsOk();
        return begun;
    }
    void Indexed() { m_bIndexed = true; }
    // The change stopped with the records as they were before it and the index told nothing
    // it kept: the index needs no repair for it.
    void Unchanged() { m_bIndexed = true; }

private:
    IndexHooks* m_pIndex;
    bool m_bBegun = false;
    bool m_bIndexed = false;
};

// An order of the records other than record-number order (an index tag). Each step answers
// a record number, 0 when the order has no such record, or the failure that prevented the
// step.
class RecordOrder {
public:
    virtual ~RecordOrder() = default;
    virtual Result<std::int32_t> First() = 0;
    virtual Result<std::int32_t> Last() = 0;
    virtual Result<std::int32_t> Next(std::int32_t in_lRecNo,
                                      std::span<const std::uint8_t> in_Record) = 0;
    virtual Result<std::int32_t> Previous(std::int32_t in_lRecNo,
                                          std::span<const std::uint8_t> in_Record) = 0;
    // True when a step from the record needs none of its bytes (the order stands on the
    // record's own entry); Next and Previous then ignore in_Record.
    virtual bool StandsOn(std::int32_t /*in_lRecNo*/) const { return false; }
    // The record in_lSteps steps from the current one (in_bForward: by Next, else by
    // Previous) when the order knows it without reading anything, else 0. A hint for reading
    // ahead, which may be out of date (another handle's change): the steps answer the truth.
    virtual std::uint32_t Upcoming(bool /*in_bForward*/, std::size_t /*in_lSteps*/) const {
        return 0;
    }
};

}  // namespace plat::xbase
