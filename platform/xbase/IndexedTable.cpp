#include "platform/xbase/IndexedTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/fs/Attributes.h"
#include "platform/xbase/Context.h"
#include "platform/xbase/EngineStatus.h"
#include "platform/xbase/PackJournal.h"
#include "platform/xbase/TableFileName.h"

namespace plat::xbase {

// A tag as a record order of the data file. A step starts from the entry the cursor stands
// on when that entry is the record's (so a record listed twice, under a stale key and its
// own, is passed once each and the walk goes on forwards); from the record's own key when
// the table was moved to the record otherwise. A write-back of the record the cursor stands
// on moves the cursor to the record's new key (OnWrite), as the record now lies there.
class IndexedTable::TagOrder : public RecordOrder {
public:
    TagOrder(IndexedTable& io_Owner, std::size_t in_lTag)
        : m_Owner(io_Owner), m_Cursor(*io_Owner.m_pIndex, in_lTag) {
        // A seek goes on to the record it found (Seek): its bytes load while the seek checks
        // its answer, instead of after it.
        m_Cursor.HintFound([&table = io_Owner.m_Table](std::uint32_t in_lRecord) {
            table.PrefetchRecord(in_lRecord);
        });
    }

    CdxCursor& Cursor() { return m_Cursor; }

    Result<std::int32_t> First() override {
        if (Status listed = m_Owner.ListUnlisted(); !listed) {
            return listed;
        }
        return Answer(m_Cursor.Top());
    }
    Result<std::int32_t> Last() override {
        if (Status listed = m_Owner.ListUnlisted(); !listed) {
            return listed;
        }
        return Answer(m_Cursor.Bottom());
    }
    Result<std::int32_t> Next(std::int32_t in_lRecNo,
                              std::span<const std::uint8_t> in_Record) override {
        if (Status listed = m_Owner.ListUnlisted(); !listed) {
            return listed;
        }
        StandOn(in_lRecNo, in_Record);
        return Answer(m_Cursor.Skip(1));
    }
    Result<std::int32_t> Previous(std::int32_t in_lRecNo,
                                  std::span<const std::uint8_t> in_Record) override {
        if (Status listed = m_Owner.ListUnlisted(); !listed) {
            return listed;
        }
        StandOn(in_lRecNo, in_Record);
        return Answer(m_Cursor.Skip(-1));
    }

    bool StandsOn(std::int32_t in_lRecNo) const override {
        return in_lRecNo >= 1 && m_Cursor.Record() == static_cast<std::uint32_t>(in_lRecNo);
    }
    std::uint32_t Upcoming(bool in_bForward, std::size_t in_lSteps) const override {
        return m_Cursor.Upcoming(in_bForward, in_lSteps);
    }

    // Puts the cursor on the record, unless it stands on one of the record's entries.
    void StandOn(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) {
        if (!StandsOn(in_lRecNo)) {
            m_Cursor.StandOn(static_cast<std::uint32_t>(in_lRecNo), in_Record);
        }
    }

private:
    // The cursor's record as RecordOrder answers it (a record number within the data file's
    // range, which the cursor's unsigned number always is).
    static Result<std::int32_t> Answer(const Result<std::uint32_t>& in_lReached) {
        if (!in_lReached) {
            return in_lReached.GetStatus();
        }
        return static_cast<std::int32_t>(*in_lReached);
    }

    IndexedTable& m_Owner;
    CdxCursor m_Cursor;
};

namespace {

std::string IndexPath(const DataFile& in_Table) {
    return TableFileName(in_Table.BasePath(), ".cdx").string();
}

}  // namespace

// The order of a tag set aside (CdxIndex::Open): every step answers why, as a seek does,
// rather than walking the records in another order under the tag's name.
class IndexedTable::SetAsideOrder : public RecordOrder {
public:
    explicit SetAsideOrder(Status in_Reason) : m_Reason(std::move(in_Reason)) {}
    Result<std::int32_t> First() override { return m_Reason; }
    Result<std::int32_t> Last() override { return m_Reason; }
    Result<std::int32_t> Next(std::int32_t, std::span<const std::uint8_t>) override {
        return m_Reason;
    }
    Result<std::int32_t> Previous(std::int32_t, std::span<const std::uint8_t>) override {
        return m_Reason;
    }

private:
    Status m_Reason;
};

IndexedTable::IndexedTable(DataFile& io_Table, std::unique_ptr<CdxIndex> in_pIndex)
    : m_Table(io_Table), m_pIndex(std::move(in_pIndex)) {}

Result<std::shared_ptr<IndexedTable>> IndexedTable::Attach(
    DataFile& io_Table, Result<std::unique_ptr<CdxIndex>> in_pIndex) {
    if (!in_pIndex) {
        return in_pIndex.GetStatus();
    }
    std::shared_ptr<IndexedTable> attached(
        new IndexedTable(io_Table, std::move(in_pIndex).Value()));
    const CdxIndex& index = *attached->m_pIndex;
    if (Status opened = attached->m_Repair.Open(index.Path(), io_Table.IsReadOnly(), &index.File());
        !opened) {
        return opened;
    }
    io_Table.AttachIndex(attached);
    io_Table.SelectOrder(nullptr);
    return attached;
}

void IndexedTable::Fail(const Status& in_Failure) {
    m_Table.GetContext().Fail(in_Failure);
}

std::shared_ptr<IndexedTable> IndexedTable::Create(DataFile& io_Table,
                                                   const std::vector<CdxTagDefinition>& in_Tags,
                                                   CdxCollation in_Collation) {
    Result<std::shared_ptr<IndexedTable>> attached = Attach(
        io_Table, CdxIndex::Create(IndexPath(io_Table), io_Table.Layout(), in_Tags, in_Collation));
    if (!attached) {
        io_Table.GetContext().Fail(attached.GetStatus());
        return nullptr;
    }
    // A process killed while the new index fills leaves it marked for repair.
    IndexUpdateScope update(attached->get());
    Status built = update.Begin();
    if (built) {
        built = (*attached)->OnRebuild(io_Table);
    }
    if (!built) {
        io_Table.GetContext().Fail(built);
        io_Table.AttachIndex(nullptr);
        return nullptr;
    }
    update.Indexed();
    return *attached;
}

Status IndexedTable::NamedIndexMissing(DataFile& io_Table) {
    // A table whose header says it has a production index that is gone would be read and
    // changed without its tags: every seek would miss and the tags, once back, would be out of
    // step with the records.
    if (!io_Table.NamedProductionIndexAtOpen()) {
        return {};
    }
    return CorruptFile(io_Table.DataPath().string() + " names its production index " +
                       IndexPath(io_Table) + ", which is missing");
}

std::shared_ptr<IndexedTable> IndexedTable::OpenProduction(DataFile& io_Table) {
    if (!io_Table.GetContext().GetSettings().m_bAutoOpenIndex) {
        return nullptr;
    }
    // A table without an index file opens without an index; one whose index cannot be looked
    // for fails, rather than being changed behind its index's back. The index the table's
    // open found serves (this runs right after it); one it did not find is looked for again,
    // as it may have been made since.
    Result<TableFile> index = io_Table.IndexFileAtOpen();
    if (!index->m_bExists) {
        index = FindTableFile(io_Table.BasePath(), ".cdx");
    }
    if (!index) {
        io_Table.GetContext().Fail(index.GetStatus());
        return nullptr;
    }
    if (!index->m_bExists) {
        if (Status missing = NamedIndexMissing(io_Table); !missing) {
            io_Table.GetContext().Fail(missing);
        }
        return nullptr;
    }
    const std::string path = index->m_Path.string();
    Result<std::shared_ptr<IndexedTable>> attached =
        Attach(io_Table, CdxIndex::Open(path, io_Table.Layout(), io_Table.IsReadOnly()));
    if (!attached) {
        io_Table.GetContext().Fail(attached.GetStatus());
        return nullptr;
    }
    if (!io_Table.IsReadOnly()) {
        if (Status repaired = (*attached)->RepairIfInterrupted(); !repaired) {
            io_Table.GetContext().Fail(repaired);
            io_Table.AttachIndex(nullptr);
            return nullptr;
        }
    }
    return *attached;
}

std::vector<IndexTagInfo> IndexedTable::Tags() const {
    std::vector<IndexTagInfo> tags;
    for (std::size_t i = 0; i < m_pIndex->TagCount(); ++i) {
        const CdxTagDefinition& tag = m_pIndex->Tag(i);
        tags.push_back({tag.m_Name, tag.m_Expression, tag.m_Filter,
                        tag.m_bUnique ? IndexTagInfo::kUniqueCode : std::int16_t{0},
                        tag.m_bDescending});
    }
    return tags;
}

void IndexedTable::Select(std::string_view in_Tag) {
    std::optional<std::size_t> tag = in_Tag.empty() ? std::nullopt : m_pIndex->FindTag(in_Tag);
    const Status* pSetAside = in_Tag.empty() ? nullptr : m_pIndex->SetAsideReason(in_Tag);
    m_SetAsideSelected = pSetAside != nullptr ? std::optional<Status>(*pSetAside) : std::nullopt;
    m_pOrder = tag ? std::make_unique<TagOrder>(*this, *tag) : nullptr;
    m_pSetAsideOrder = pSetAside != nullptr ? std::make_unique<SetAsideOrder>(*pSetAside) : nullptr;
    m_Table.SelectOrder(m_pOrder ? static_cast<RecordOrder*>(m_pOrder.get())
                                 : m_pSetAsideOrder.get());
}

std::optional<std::size_t> IndexedTable::SelectedTag() const {
    return m_pOrder ? std::optional<std::size_t>(m_pOrder->Cursor().TagNumber()) : std::nullopt;
}

Status IndexedTable::PlaceCursorOnCurrent() {
    if (m_Table.RecordNumber() > 0) {
        std::int32_t lRecNo = m_Table.RecordNumber();
        if (!m_pOrder->StandsOn(lRecNo)) {
            std::span<const std::uint8_t> record = m_Table.RecordBytes();
            if (m_Table.RecordNumber() < 1) {
                return m_Table.GetContext().LastFailure();  // the record could not be read
            }
            m_pOrder->StandOn(lRecNo, record);
        }
        return {};
    }
    if (Result<std::uint32_t> lLast = m_pOrder->Cursor().Bottom(); !lLast) {
        return lLast.GetStatus();
    }
    Result<std::uint32_t> lPast = m_pOrder->Cursor().Skip(1);
    return lPast ? Status() : lPast.GetStatus();
}

IndexSeek IndexedTable::Seek(std::string_view in_Key, bool in_bFromStart) {
    if (!m_pOrder && m_SetAsideSelected) {
        Fail(*m_SetAsideSelected);
        return IndexSeek::kFailed;
    }
    if (!m_pOrder) {
        m_Table.GetContext().Fail("index " + m_pIndex->Path() + ": no tag selected for a seek");
        return IndexSeek::kFailed;
    }
    if (m_Table.Flush() != EngineResult::kOk) {  // a changed record reaches the index first
        return IndexSeek::kFailed;
    }
    if (Status listed = ListUnlisted(); !listed) {
        Fail(listed);
        return IndexSeek::kFailed;
    }
    CdxCursor& cursor = m_pOrder->Cursor();
    if (!in_bFromStart) {
        // The next match after the current record.
        if (Status placed = PlaceCursorOnCurrent(); !placed) {
            Fail(placed);
            return IndexSeek::kFailed;
        }
    }
    Result<CdxSeekResult> found = cursor.Seek(in_Key, in_bFromStart);
    if (!found) {
        Fail(found.GetStatus());
        return IndexSeek::kFailed;
    }
    if (*found == CdxSeekResult::kEnd) {
        m_Table.SelectOrder(nullptr);
        m_Table.Bottom();
        m_Table.Skip(1);  // past the end: no record current, end-of-file set
        m_Table.SelectOrder(m_pOrder.get());
        return IndexSeek::kEnd;
    }
    if (m_Table.Go(static_cast<std::int32_t>(cursor.Record())) != EngineResult::kOk) {
        return IndexSeek::kFailed;
    }
    return *found == CdxSeekResult::kExact ? IndexSeek::kExact : IndexSeek::kAfter;
}

double IndexedTable::Position() {
    if (!m_pOrder) {
        std::int32_t lCount = m_Table.RecordCount();
        std::int32_t lAt = m_Table.RecordNumber();
        if (lCount <= 1 || lAt < 1) {
            return lAt < 1 && m_Table.IsEof() ? 1.0 : 0.0;
        }
        return static_cast<double>(lAt - 1) / (lCount - 1);
    }
    if (Status listed = ListUnlisted(); !listed) {
        Fail(listed);
        return -1.0;
    }
    if (Status placed = PlaceCursorOnCurrent(); !placed) {
        Fail(placed);
        return -1.0;
    }
    Result<double> position = m_pOrder->Cursor().Position();
    if (!position) {
        Fail(position.GetStatus());
        return -1.0;
    }
    return *position;
}

EngineResult IndexedTable::SetPosition(double in_Fraction) {
    std::int32_t lRecNo = 0;
    if (!m_pOrder) {
        std::int32_t lCount = m_Table.RecordCount();
        double fraction = std::clamp(in_Fraction, 0.0, 1.0);
        lRecNo =
            lCount < 1 ? 0 : 1 + static_cast<std::int32_t>(std::llround(fraction * (lCount - 1)));
    } else {
        if (Status listed = ListUnlisted(); !listed) {
            Fail(listed);
            return EngineResult::kFailed;
        }
        Result<std::uint32_t> lReached = m_pOrder->Cursor().SetPosition(in_Fraction);
        if (!lReached) {
            Fail(lReached.GetStatus());
            return EngineResult::kFailed;
        }
        lRecNo = static_cast<std::int32_t>(*lReached);
    }
    return lRecNo == 0 ? m_Table.Top() : m_Table.Go(lRecNo);
}

Status IndexedTable::OnAppend(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) {
    if (m_lUnlistedFrom != 0 && static_cast<std::uint32_t>(in_lRecNo) >= m_lUnlistedFrom) {
        return {};  // listed by ListUnlisted, with its bytes as they are then
    }
    bool bTakenBack = true;
    Status appended =
        m_pIndex->OnAppend(static_cast<std::uint32_t>(in_lRecNo), in_Record, bTakenBack);
    m_bEntriesLeft = m_bEntriesLeft || !bTakenBack;
    return appended;
}

Status IndexedTable::OnWrite(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_OldRecord,
                             std::span<const std::uint8_t> in_NewRecord) {
    if (m_lUnlistedFrom != 0 && static_cast<std::uint32_t>(in_lRecNo) >= m_lUnlistedFrom) {
        return {};
    }
    Status indexed =
        m_pIndex->OnWrite(static_cast<std::uint32_t>(in_lRecNo), in_OldRecord, in_NewRecord);
    if (!indexed) {
        return indexed;
    }
    if (m_pOrder && m_pOrder->Cursor().Record() == static_cast<std::uint32_t>(in_lRecNo)) {
        m_pOrder->Cursor().StandOn(static_cast<std::uint32_t>(in_lRecNo), in_NewRecord);
    }
    return {};
}

Status IndexedTable::ReadAll(DataFile& io_Table,
                             std::vector<std::vector<std::uint8_t>>& io_Records) {
    io_Table.SelectOrder(nullptr);
    std::int32_t lCount = io_Table.RecordCount();
    bool bRead = lCount >= 0;
    for (std::int32_t lRecNo = 1; bRead && lRecNo <= lCount; ++lRecNo) {
        bRead = io_Table.Go(lRecNo) == EngineResult::kOk;
        io_Records.emplace_back(io_Table.RecordBytes().begin(), io_Table.RecordBytes().end());
    }
    if (bRead && lCount > 0) {
        io_Table.Skip(1);  // leave the table on no record, as after a pack
    }
    io_Table.SelectOrder(m_pOrder.get());
    return bRead ? Status() : io_Table.GetContext().LastFailure();
}

Status IndexedTable::OnRebuild(DataFile& io_Table) {
    std::vector<std::vector<std::uint8_t>> records;
    if (Status read = ReadAll(io_Table, records); !read) {
        return read;
    }
    return m_pIndex->Rebuild(RecordsInMemory(records));
}

Status IndexedTable::OnBeforeCommit() {
    // Nothing changes while a tag is set aside: it would no longer list the records.
    if (Status kept = m_pIndex->RequireEveryTagKept(); !kept) {
        return kept;
    }
    return m_Repair.BeginUpdate([this] { return RebuildFromStoredRecords(); });
}

void IndexedTable::OnAfterCommit(bool in_bIndexed) {
    const bool bComplete = in_bIndexed && !std::exchange(m_bEntriesLeft, false);
    if (Status ended = m_Repair.EndUpdate(bComplete); !ended) {
        m_Table.GetContext().Fail(ended);
    }
}

void IndexedTable::OnBatchBegin(DataFile& /*io_Table*/, std::uint32_t in_lCount) {
    m_lUnlistedFrom = in_lCount + 1;
}

Status IndexedTable::OnBatchEnd(DataFile& /*io_Table*/) {
    Status listed = ListUnlisted();
    m_lUnlistedFrom = 0;
    return listed;
}

Status IndexedTable::ListUnlistedRecords() {
    const std::int32_t lCount = m_Table.RecordCount();  // a private batch's held ones included
    if (lCount < 0) {
        return m_Table.GetContext().LastFailure();
    }
    const auto lLast = static_cast<std::uint32_t>(lCount);
    std::vector<std::uint8_t> bytes;
    if (m_lUnlistedFrom == 1) {
        // Every record is read once: a run of them at a time into one buffer, where the batch
        // holds them or from the file in one piece.
        constexpr std::uint32_t kRunRecords = 512;
        std::uint32_t lNext = 1;
        std::uint32_t lRunFirst = 1;
        std::uint32_t lRunCount = 0;
        Status read;
        auto source = [&](CdxRecord& io_Record) {
            if (lNext > lLast || !read) {
                return false;
            }
            if (lNext >= lRunFirst + lRunCount) {
                lRunFirst = lNext;
                lRunCount = std::min(kRunRecords, lLast - lNext + 1);
                read = m_Table.ReadStoredRecordRun(lRunFirst, lRunCount, bytes);
                if (!read) {
                    return false;
                }
            }
            const std::size_t lLength = bytes.size() / lRunCount;
            io_Record.m_lRecord = lNext;
            io_Record.m_Bytes = std::span<const std::uint8_t>(bytes).subspan(
                (lNext - lRunFirst) * lLength, lLength);
            ++lNext;
            return true;
        };
        Status rebuilt = m_pIndex->Rebuild(source, lLast);
        if (!read) {
            return read;  // the tags were built from part of the records only
        }
        if (!rebuilt) {
            return rebuilt;
        }
    } else {
        for (; m_lUnlistedFrom <= lLast; ++m_lUnlistedFrom) {
            if (Status read = m_Table.ReadStoredRecord(m_lUnlistedFrom, bytes); !read) {
                return read;
            }
            if (Status listed = m_pIndex->OnAppend(m_lUnlistedFrom, bytes); !listed) {
                return listed;
            }
        }
    }
    // The batch goes on: its later appends are unlisted again.
    m_lUnlistedFrom = lLast + 1;
    return {};
}

Status IndexedTable::RepairIfInterrupted() {
    Result<IndexRepair::State> state = m_Repair.Inspect();
    if (!state) {
        return state.GetStatus();
    }
    if (*state != IndexRepair::State::kInterrupted) {
        return {};
    }
    Result<bool> bRepaired = RebuildFromStoredRecords();
    if (Status ended = m_Repair.EndRepair(bRepaired && *bRepaired); !ended) {
        return ended;  // it stands over the rebuild's failure
    }
    return bRepaired ? Status() : bRepaired.GetStatus();
}

Status IndexedTable::CheckAgainstRecords() {
    Result<bool> bPackPending =
        plat::fs::HostPathExists(PackJournal::PathFor(m_Table.DataPath()).string());
    if (!bPackPending || *bPackPending) {
        return bPackPending.GetStatus();
    }
    if (Status listed = ListUnlisted(); !listed) {
        return listed;
    }
    std::vector<std::vector<std::uint8_t>> records;
    if (Status read = m_Table.ReadStoredRecords(records); !read) {
        return read;
    }
    return m_pIndex->CheckAgainst(RecordsInMemory(records));
}

Result<bool> IndexedTable::RebuildFromStoredRecords() {
    Result<bool> bPackPending =
        plat::fs::HostPathExists(PackJournal::PathFor(m_Table.DataPath()).string());
    if (!bPackPending) {
        return bPackPending.GetStatus();
    }
    if (*bPackPending) {
        return false;
    }
    std::vector<std::vector<std::uint8_t>> records;
    if (Status read = m_Table.ReadStoredRecords(records); !read) {
        return read;
    }
    if (Status rebuilt = m_pIndex->Rebuild(RecordsInMemory(records)); !rebuilt) {
        return rebuilt;
    }
    return true;
}

}  // namespace plat::xbase
