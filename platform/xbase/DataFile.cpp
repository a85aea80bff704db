#include "platform/xbase/DataFile.h"

#include <algorithm>
#include <array>
#include <system_error>

#include <sys/stat.h>

#include "platform/ByteOrder.h"
#include "platform/fs/Attributes.h"
#include "platform/xbase/DatePicture.h"
#include "platform/xbase/MemoReference.h"
#include "platform/xbase/PackJournal.h"
#include "platform/xbase/TableFileName.h"

namespace plat::xbase {

namespace {

// Lock bytes of the data file, beyond any real data: record n locks the byte
// kLockBase - n, an append locks kLockBase itself. Two more bytes announce the handles that
// write and the handles that deny others writing.
constexpr std::uint64_t kLockBase = 0xFFFFFFFE;
constexpr std::uint64_t kWriterByte = kLockBase + 1;
constexpr std::uint64_t kDenyWriteByte = kLockBase + 2;
constexpr std::int32_t kMaxRecords = 0x7FFFFFFF;
// The header and the first records are read through a shared mapping (FileHandle.h): a step
// of a walk or a seek then reads its record without a system call.
constexpr std::uint64_t kMappedDataBytes = std::uint64_t{16} << 20;

// Read-only as the file layer defines it (the owner's write bit), whoever runs the program.
bool IsReadOnlyFile(const std::filesystem::path& in_Path) {
    return plat::fs::IsHostPathReadOnly(in_Path.string());
}

bool Exists(const std::filesystem::path& in_Path) {
    std::error_code error;
    return std::filesystem::exists(in_Path, error);
}

}  // namespace

DataFile::DataFile(Context& io_Context, std::filesystem::path in_Base)
    : m_Context(io_Context), m_Base(std::move(in_Base)) {}

DataFile::~DataFile() {
    Close();
}

std::filesystem::path DataFile::DataPath() const {
    return TableFileName(m_Base, ".dbf");
}
std::filesystem::path DataFile::MemoPath() const {
    return TableFileName(m_Base, ".fpt");
}
std::string DataFile::Alias() const {
    return m_Base.filename().string();
}

std::unique_ptr<DataFile> DataFile::Create(Context& io_Context,
                                           const std::filesystem::path& in_Base,
                                           std::span<const FieldDefinition> in_Fields) {
    std::unique_ptr<DataFile> pTable(new DataFile(io_Context, in_Base));
    const Settings& settings = io_Context.GetSettings();
    std::string sError;
    DbfHeader& header = pTable->m_Header;
    if (!BuildLayout(in_Fields, header.m_Layout, sError)) {
        io_Context.Fail("cannot create " + pTable->DataPath().string() + ": " + sError);
        return nullptr;
    }
    if (settings.m_bSafetyOnCreate && Exists(pTable->DataPath())) {
        io_Context.Fail("cannot create " + pTable->DataPath().string() + ": it exists");
        return nullptr;
    }
    bool bMemo = HasMemoFields(header.m_Layout);
    header.m_Version = bMemo ? kVersionFoxProMemo : kVersionFoxProNoMemo;
    header.m_CodePageMark = settings.m_CodePageMark;
    std::vector<std::uint8_t> bytes = EncodeDbfHeader(header);
    std::vector<std::uint8_t> dateAndCount = EncodeDateAndCount(0);
    std::copy(dateAndCount.begin(), dateAndCount.end(), bytes.begin() + 1);
    bytes.push_back(kDbfEndOfFile);
    header.m_wHeaderLength = static_cast<std::uint16_t>(bytes.size() - 1);

    std::filesystem::path indexPath = TableFileName(in_Base, ".cdx");
    for (const auto& path : {pTable->DataPath(), pTable->MemoPath(), indexPath}) {
        if (IsReadOnlyFile(path)) {
            io_Context.Fail("cannot create " + pTable->DataPath().string() + ": " + path.string() +
                            " is read-only");
            return nullptr;
        }
    }
    // The data file is emptied only after the access locks show that no other handle denies
    // writing to it.
    if (!pTable->m_Data.Open(pTable->DataPath(), FileHandle::Mode::kCreate, sError)) {
        io_Context.Fail(sError);
        return nullptr;
    }
    pTable->m_Data.MapForReading(kMappedDataBytes);
    if (!pTable->TakeAccessLocks()) {
        return nullptr;
    }
    // The old table's files go: a memo or index file left beside the new data file would be
    // taken for the new table's own.
    std::error_code ignored;
    std::filesystem::remove(indexPath, ignored);
    std::filesystem::remove(PackJournal::PathFor(in_Base), ignored);  // of the old table
    if (!bMemo) {
        std::filesystem::remove(pTable->MemoPath(), ignored);
    }
    if (!pTable->m_Data.Truncate(0, sError) || !pTable->m_Data.WriteAt(0, bytes, sError) ||
        (bMemo && !pTable->m_Memo.Create(pTable->MemoPath(), settings.m_wMemoBlockSize, sError))) {
        io_Context.Fail(sError);
        return nullptr;
    }
    pTable->m_Record.assign(header.m_Layout.m_lRecordLength, ' ');
    return pTable;
}

std::unique_ptr<DataFile> DataFile::Open(Context& io_Context,
                                         const std::filesystem::path& in_Base) {
    std::unique_ptr<DataFile> pTable(new DataFile(io_Context, in_Base));
    if (!pTable->OpenFiles(false)) {
        return nullptr;
    }
    return pTable;
}

bool DataFile::OpenFiles(bool /*in_bCreated*/) {
    std::string sError;
    // A pack cut short leaves its journal: the old table is put back before anything reads it.
    if (!PackJournal::Recover(m_Base, DataPath(), MemoPath(), kLockBase, sError)) {
        return m_Context.Fail(sError);
    }
    m_bReadOnly = m_Context.GetSettings().m_bReadOnly || IsReadOnlyFile(DataPath()) ||
                  IsReadOnlyFile(MemoPath()) || IsReadOnlyFile(TableFileName(m_Base, ".cdx"));
    auto mode = m_bReadOnly ? FileHandle::Mode::kReadOnly : FileHandle::Mode::kReadWrite;
    if (!m_Data.Open(DataPath(), mode, sError)) {
        return m_Context.Fail(sError);
    }
    m_Data.MapForReading(kMappedDataBytes);
    auto fail = [&](const std::string& in_Why) {
        m_Data.Close();
        return m_Context.Fail(DataPath().string() + " " + in_Why);
    };
    std::array<std::uint8_t, kDbfPrefixSize> prefix{};
    std::uint64_t lSize = 0;
    if (!m_Data.Size(lSize, sError)) {
        return fail(sError);
    }
    if (lSize < kDbfPrefixSize || !m_Data.ReadAt(0, prefix, sError)) {
        return fail("is too short to be a data file");
    }
    if (!ParseDbfPrefix(prefix, m_Header, sError)) {
        return fail(sError);
    }
    if (m_Header.m_wHeaderLength > lSize) {
        return fail("is shorter than its header of " + std::to_string(m_Header.m_wHeaderLength) +
                    " bytes");
    }
    std::vector<std::uint8_t> header(m_Header.m_wHeaderLength);
    if (!m_Data.ReadAt(0, header, sError) || !ParseDbfFields(header, m_Header, sError)) {
        return fail(sError);
    }
    std::uint64_t lRecords = m_Header.m_lRecordCount;
    if (lRecords > static_cast<std::uint64_t>(kMaxRecords) ||
        m_Header.m_wHeaderLength + lRecords * m_Header.m_Layout.m_lRecordLength > lSize) {
        return fail("claims " + std::to_string(lRecords) + " records, more than the file holds");
    }
    if (HasMemoFields(m_Header.m_Layout, m_Header.m_Version)) {
        if (!m_Memo.Open(MemoPath(), !m_bReadOnly, sError)) {
            return fail("has memo fields, but its memo file cannot be used: " + sError);
        }
    }
    if (!TakeAccessLocks()) {
        m_Data.Close();
        m_Memo.Close();
        return false;
    }
    BlankRecord(m_Header.m_Layout, m_Header.m_Version, m_Record);
    return true;
}

// Shared access lets everyone write; deny-write access keeps other handles from writing.
// Each writing handle holds a shared lock on the writer byte, each denying handle one on
// the deny byte, and a handle checks the other's byte before it takes its own.
bool DataFile::TakeAccessLocks() {
    std::string sError;
    bool bDenying = m_Context.GetSettings().m_Access == AccessMode::kDenyWrite;
    bool bLocked = false;
    if (!m_bReadOnly) {
        if (!m_Data.IsLockedByOthers(kDenyWriteByte, 1, FileHandle::LockKind::kExclusive, bLocked,
                                     sError)) {
            return m_Context.Fail(sError);
        }
        if (bLocked) {
            return m_Context.Fail(DataPath().string() + " is open elsewhere with writing denied");
        }
    }
    if (bDenying) {
        if (!m_Data.IsLockedByOthers(kWriterByte, 1, FileHandle::LockKind::kExclusive, bLocked,
                                     sError)) {
            return m_Context.Fail(sError);
        }
        if (bLocked) {
            return m_Context.Fail(DataPath().string() + " is open for writing elsewhere");
        }
    }
    bool bBusy = false;
    if ((!m_bReadOnly &&
         !m_Data.TryLock(kWriterByte, 1, FileHandle::LockKind::kShared, bBusy, sError)) ||
        (bDenying &&
         !m_Data.TryLock(kDenyWriteByte, 1, FileHandle::LockKind::kShared, bBusy, sError))) {
        return m_Context.Fail(sError);
    }
    return true;
}

EngineResult DataFile::Close() {
    if (!m_Data.IsOpen()) {
        return EngineResult::kOk;
    }
    EngineResult result = WriteBack();
    m_Data.Close();
    m_Memo.Close();
    LeaveRecord();
    return result;
}

EngineResult DataFile::Flush() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    return WriteBack();
}

EngineResult DataFile::Refuse(const std::string& in_Why) {
    m_Context.Fail(DataPath().string() + " " + in_Why);
    return EngineResult::kFailed;
}

bool DataFile::HasProductionIndexFlag() {
    std::array<std::uint8_t, 1> flags{};
    std::string sError;
    return m_Data.IsOpen() && m_Data.ReadAt(kDbfTableFlagsOffset, flags, sError) &&
           (flags[0] & kDbfHasProductionIndex) != 0;
}

EngineResult DataFile::SetProductionIndexFlag(bool in_bSet) {
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    std::array<std::uint8_t, 1> flags{};
    std::string sError;
    if (!m_Data.ReadAt(kDbfTableFlagsOffset, flags, sError)) {
        return Refuse(sError);
    }
    flags[0] = in_bSet ? (flags[0] | kDbfHasProductionIndex)
                       : (flags[0] & static_cast<std::uint8_t>(~kDbfHasProductionIndex));
    if (!m_Data.WriteAt(kDbfTableFlagsOffset, flags, sError)) {
        return Refuse(sError);
    }
    m_Header.m_TableFlags = flags[0];
    return EngineResult::kOk;
}

// ---- records -----------------------------------------------------------------------------

std::uint64_t DataFile::RecordOffset(std::uint32_t in_lRecNo) const {
    return m_Header.m_wHeaderLength +
           static_cast<std::uint64_t>(in_lRecNo - 1) * m_Header.m_Layout.m_lRecordLength;
}

bool DataFile::ReadRecordCount(std::uint32_t& io_lCount) {
    std::array<std::uint8_t, 4> bytes{};
    std::string sError;
    if (!m_Data.IsOpen()) {
        return m_Context.Fail(DataPath().string() + " is closed");
    }
    if (!m_Data.ReadAt(kDbfRecordCountOffset, bytes, sError)) {
        return m_Context.Fail(sError);
    }
    io_lCount = LoadLe32(bytes.data());
    if (io_lCount > static_cast<std::uint32_t>(kMaxRecords)) {
        return m_Context.Fail(DataPath().string() + " claims " + std::to_string(io_lCount) +
                              " records");
    }
    return true;
}

bool DataFile::ReadRecord(std::uint32_t in_lRecNo, std::vector<std::uint8_t>& io_Bytes) {
    io_Bytes.resize(m_Header.m_Layout.m_lRecordLength);
    std::string sError;
    if (!m_Data.ReadAt(RecordOffset(in_lRecNo), io_Bytes, sError)) {
        return m_Context.Fail("record " + std::to_string(in_lRecNo) + " cannot be read: " + sError);
    }
    return true;
}

std::int32_t DataFile::RecordCount() {
    std::uint32_t lCount = 0;
    return ReadRecordCount(lCount) ? static_cast<std::int32_t>(lCount) : -1;
}

void DataFile::LeaveRecord() {
    m_lRecNo = -1;
    m_bAppending = false;
    m_bChanged = false;
    m_PendingMemos.clear();
    m_Stored.clear();
}

EngineResult DataFile::WriteBack() {
    if (!m_bChanged || m_lRecNo < 1) {
        return EngineResult::kOk;
    }
    return CommitRecord(false);
}

EngineResult DataFile::LeaveCurrentRecord(bool in_bForWriting) {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (in_bForWriting && m_bReadOnly) {
        return Refuse("is read-only");
    }
    EngineResult result = WriteBack();
    if (result == EngineResult::kOk) {
        LeaveRecord();
        m_bBof = m_bEof = false;
    }
    return result;
}

EngineResult DataFile::StandOn(std::int32_t in_lRecNo, bool in_bListed) {
    std::uint32_t lCount = 0;
    if (!in_bListed && !ReadRecordCount(lCount)) {
        return EngineResult::kFailed;
    }
    if (in_lRecNo < 1 || (!in_bListed && static_cast<std::uint32_t>(in_lRecNo) > lCount)) {
        return Refuse("has no record " + std::to_string(in_lRecNo) + " (it holds " +
                      std::to_string(lCount) + ")");
    }
    // Read into the stored copy, whose storage is reused from record to record.
    if (!ReadRecord(static_cast<std::uint32_t>(in_lRecNo), m_Stored)) {
        m_Stored.clear();
        return EngineResult::kFailed;
    }
    m_Record.assign(m_Stored.begin(), m_Stored.end());
    m_lRecNo = in_lRecNo;
    m_bBof = m_bEof = false;
    return EngineResult::kOk;
}

EngineResult DataFile::Go(std::int32_t in_lRecNo) {
    EngineResult result = LeaveCurrentRecord(false);
    return result == EngineResult::kOk ? StandOn(in_lRecNo) : result;
}

std::int32_t DataFile::EndOfOrder(bool in_bFirst) {
    if (m_pOrder != nullptr) {
        return in_bFirst ? m_pOrder->First() : m_pOrder->Last();
    }
    std::int32_t lCount = RecordCount();
    return (in_bFirst && lCount > 0) ? 1 : lCount;
}

EngineResult DataFile::GoToEnd(bool in_bFirst) {
    EngineResult result = LeaveCurrentRecord(false);
    if (result != EngineResult::kOk) {
        return result;
    }
    std::int32_t lRecNo = EndOfOrder(in_bFirst);
    if (lRecNo < 0) {
        return EngineResult::kFailed;
    }
    if (lRecNo == 0) {
        m_bBof = m_bEof = true;
        return EngineResult::kEof;
    }
    return StandOn(lRecNo, m_pOrder != nullptr);
}

EngineResult DataFile::Top() {
    return GoToEnd(true);
}

EngineResult DataFile::Bottom() {
    return GoToEnd(false);
}

EngineResult DataFile::Skip(std::int32_t in_lCount) {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (m_lRecNo < 1 && !(m_bEof && in_lCount < 0)) {
        return Refuse("stands on no record to skip from");
    }
    EngineResult result = WriteBack();
    if (result != EngineResult::kOk) {
        return result;
    }
    bool bForward = in_lCount > 0;
    std::int64_t lSteps = bForward ? std::int64_t{in_lCount} : -std::int64_t{in_lCount};
    std::int32_t lAt = m_lRecNo;
    if (lAt < 1) {
        // From past the end, one step back reaches the last record.
        lAt = EndOfOrder(false);
        if (lAt <= 0) {
            return lAt < 0 ? EngineResult::kFailed : EngineResult::kBof;
        }
        --lSteps;
    }
    auto pastTheEnd = [this]() {
        LeaveRecord();
        m_bEof = true;
        m_bBof = false;
        return EngineResult::kEof;
    };
    auto atTheStart = [this](std::int32_t in_lFirst) {
        EngineResult stood = StandOn(in_lFirst);
        m_bBof = true;
        return stood == EngineResult::kOk ? EngineResult::kBof : stood;
    };
    if (m_pOrder == nullptr) {
        // Record-number order: the target is known without stepping.
        std::int32_t lCount = RecordCount();
        std::int64_t lTarget = bForward ? lAt + lSteps : lAt - lSteps;
        if (lCount < 0) {
            return EngineResult::kFailed;
        }
        if (lTarget > lCount) {
            return pastTheEnd();
        }
        if (lTarget < 1) {
            return atTheStart(1);
        }
        LeaveRecord();
        return StandOn(static_cast<std::int32_t>(lTarget));
    }
    if (m_lRecNo != lAt) {
        LeaveRecord();
        if ((result = StandOn(lAt)) != EngineResult::kOk) {
            return result;
        }
    }
    for (; lSteps > 0; --lSteps) {
        // A tag steps from a record's key, so each record on the way is read.
        std::int32_t lNext =
            bForward ? m_pOrder->Next(lAt, m_Record) : m_pOrder->Previous(lAt, m_Record);
        if (lNext < 0) {
            return EngineResult::kFailed;
        }
        if (lNext == 0) {
            return bForward ? pastTheEnd() : atTheStart(lAt);
        }
        lAt = lNext;
        LeaveRecord();
        if ((result = StandOn(lAt, true)) != EngineResult::kOk) {
            return result;
        }
    }
    return EngineResult::kOk;
}

EngineResult DataFile::AppendStart() {
    EngineResult result = LeaveCurrentRecord(true);
    if (result != EngineResult::kOk) {
        return result;
    }
    if (m_Record.size() != m_Header.m_Layout.m_lRecordLength) {
        BlankRecord(m_Header.m_Layout, m_Header.m_Version, m_Record);
    }
    m_Record[0] = kLiveFlag;
    for (const FieldLayout& field : Layout().m_Fields) {
        if (IsMemoField(field, Version())) {
            std::fill_n(m_Record.begin() + field.m_lOffset, field.m_sLength, ' ');
            if (field.m_sLength == 4) {
                FormatMemoReference(0, std::span(m_Record).subspan(field.m_lOffset, 4));
            }
        }
    }
    m_bAppending = true;
    return EngineResult::kOk;
}

EngineResult DataFile::CheckWritableBuffer(const FieldLayout* in_pField) {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    if (m_lRecNo < 1 && !m_bAppending) {
        return Refuse("stands on no record");
    }
    if (in_pField != nullptr && !IsOwnField(*in_pField)) {
        return Refuse("has no such field");
    }
    return EngineResult::kOk;
}

EngineResult DataFile::Blank() {
    EngineResult result = CheckWritableBuffer(nullptr);
    if (result != EngineResult::kOk) {
        return result;
    }
    BlankRecord(m_Header.m_Layout, m_Header.m_Version, m_Record);
    m_PendingMemos.clear();
    for (const FieldLayout& field : Layout().m_Fields) {
        if (IsMemoField(field, Version())) {
            // Emptying a stored memo is a change of value: the reference goes on write-back.
            m_PendingMemos[static_cast<std::size_t>(&field - Layout().m_Fields.data())].clear();
        }
    }
    m_bChanged = true;
    return EngineResult::kOk;
}

EngineResult DataFile::Append() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (!m_bAppending) {
        return Refuse("has no record started for appending");
    }
    return CommitRecord(true);
}

EngineResult DataFile::Write() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    if (m_lRecNo < 1) {
        return Refuse("stands on no record to write");
    }
    return WriteBack();
}

EngineResult DataFile::Delete() {
    return SetDeletionFlag(kDeletedFlag);
}

EngineResult DataFile::Recall() {
    return SetDeletionFlag(kLiveFlag);
}

EngineResult DataFile::SetDeletionFlag(std::uint8_t in_Flag) {
    EngineResult result = CheckWritableBuffer(nullptr);
    if (result == EngineResult::kOk && m_Record[0] != in_Flag) {
        m_Record[0] = in_Flag;
        m_bChanged = true;
    }
    return result;
}

// ---- the one place where record bytes reach the file -------------------------------------

bool DataFile::StorePendingMemos() {
    std::string sError;
    for (auto& [lFieldIndex, value] : m_PendingMemos) {
        const FieldLayout& field = FieldAt(lFieldIndex);
        std::span<std::uint8_t> reference(m_Record.data() + field.m_lOffset, field.m_sLength);
        std::uint64_t lOldBlock = 0;
        if (!m_bAppending && !m_Stored.empty()) {
            std::span<const std::uint8_t> stored(m_Stored.data() + field.m_lOffset,
                                                 field.m_sLength);
            if (!ParseMemoReference(stored, lOldBlock, sError)) {
                lOldBlock = 0;  // a broken reference is replaced, not reused
            }
        }
        std::uint64_t lBlock = 0;
        if (!m_Memo.Write(value, lOldBlock, lBlock, sError)) {
            return m_Context.Fail(sError);
        }
        if (!FormatMemoReference(lBlock, reference)) {
            return m_Context.Fail(MemoPath().string() + ": block " + std::to_string(lBlock) +
                                  " does not fit in field " + field.m_Name);
        }
    }
    m_PendingMemos.clear();
    return true;
}

EngineResult DataFile::CommitRecord(bool in_bAppend) {
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    IndexUpdateScope update(m_pIndex.get());
    if (!update.Begin()) {
        return EngineResult::kFailed;
    }
    if (!m_PendingMemos.empty() && !StorePendingMemos()) {
        return EngineResult::kFailed;
    }
    std::string sError;
    std::int32_t lRecNo = m_lRecNo;
    // Appends of all handles and processes take turns on the append lock, so each one reads
    // the count that the one before wrote; it is held until the index holds the record too,
    // so that a failed append can be taken back before another one follows it.
    ScopedRangeLock appendLock(m_Data, kLockBase);
    std::uint32_t lCount = 0;
    if (in_bAppend) {
        if (!appendLock.Acquire(sError)) {
            return Refuse(sError);
        }
        if (!ReadRecordCount(lCount)) {
            return EngineResult::kFailed;
        }
        if (lCount >= static_cast<std::uint32_t>(kMaxRecords)) {
            return Refuse("is full");
        }
        const std::array<std::uint8_t, 1> endOfFile{kDbfEndOfFile};
        std::vector<std::uint8_t> dateAndCount = EncodeDateAndCount(lCount + 1);
        if (!m_Data.WriteAt(RecordOffset(lCount + 1), m_Record, sError) ||
            !m_Data.WriteAt(RecordOffset(lCount + 2), endOfFile, sError) ||
            !m_Data.WriteAt(1, dateAndCount, sError)) {
            UndoAppend(lCount);
            return Refuse(sError);
        }
        lRecNo = static_cast<std::int32_t>(lCount + 1);
    } else if (!m_Data.WriteAt(RecordOffset(static_cast<std::uint32_t>(lRecNo)), m_Record,
                               sError)) {
        return Refuse(sError);
    }
    bool bIndexed = true;
    if (m_pIndex != nullptr) {
        bIndexed = in_bAppend ? m_pIndex->OnAppend(lRecNo, m_Record)
                              : m_pIndex->OnWrite(lRecNo, m_Stored, m_Record);
    }
    if (!bIndexed && in_bAppend) {
        // The caller is told the append failed, so the record must not stay: a retry would
        // add it twice. The index is left marked unfinished and is rebuilt at the next open.
        UndoAppend(lCount);
        return EngineResult::kFailed;
    }
    if (bIndexed) {
        update.Indexed();
    }
    m_Stored = m_Record;
    m_lRecNo = lRecNo;
    m_bAppending = false;
    m_bChanged = false;
    return bIndexed ? EngineResult::kOk : EngineResult::kFailed;
}

void DataFile::UndoAppend(std::uint32_t in_lCount) {
    // Best effort after a failure already reported: the count first, which is what makes
    // the record part of the table, then the end mark and the file's length.
    std::string sIgnored;
    const std::array<std::uint8_t, 1> endOfFile{kDbfEndOfFile};
    m_Data.WriteAt(1, EncodeDateAndCount(in_lCount), sIgnored);
    m_Data.WriteAt(RecordOffset(in_lCount + 1), endOfFile, sIgnored);
    m_Data.Truncate(RecordOffset(in_lCount + 1) + 1, sIgnored);
}

// ---- fields ------------------------------------------------------------------------------

bool DataFile::IsOwnField(const FieldLayout& in_Field) const {
    const auto& fields = Layout().m_Fields;
    return !fields.empty() && &in_Field >= fields.data() &&
           &in_Field < fields.data() + fields.size();
}

std::span<const std::uint8_t> DataFile::FieldBytes(const FieldLayout& in_Field) const {
    if (!IsOwnField(in_Field) || m_Record.size() < in_Field.m_lOffset + in_Field.m_sLength) {
        return {};
    }
    return std::span<const std::uint8_t>(m_Record).subspan(in_Field.m_lOffset, in_Field.m_sLength);
}

EngineResult DataFile::AssignBytes(const FieldLayout& in_Field, std::span<const std::uint8_t> in_Bytes) {
    EngineResult result = CheckWritableBuffer(&in_Field);
    if (result != EngineResult::kOk) {
        return result;
    }
    if (IsMemoField(in_Field, Version())) {
        return Refuse("field " + in_Field.m_Name + " is a memo field");
    }
    auto destination = m_Record.begin() + in_Field.m_lOffset;
    std::size_t lCopied = std::min<std::size_t>(in_Bytes.size(), in_Field.m_sLength);
    std::copy_n(in_Bytes.begin(), lCopied, destination);
    std::fill(destination + static_cast<std::ptrdiff_t>(lCopied), destination + in_Field.m_sLength,
              static_cast<std::uint8_t>(' '));
    m_bChanged = true;
    return EngineResult::kOk;
}

EngineResult DataFile::AssignText(const FieldLayout& in_Field, std::string_view in_Text) {
    return AssignBytes(
        in_Field, std::span(reinterpret_cast<const std::uint8_t*>(in_Text.data()), in_Text.size()));
}

EngineResult DataFile::AssignDate(const FieldLayout& in_Field, std::string_view in_Text,
                            std::string_view in_Picture) {
    return AssignText(in_Field, DateFromPicture(in_Text, in_Picture));
}

EngineResult DataFile::AssignMemo(const FieldLayout& in_Field, std::span<const std::uint8_t> in_Value) {
    EngineResult result = CheckWritableBuffer(&in_Field);
    if (result != EngineResult::kOk) {
        return result;
    }
    if (!IsMemoField(in_Field, Version()) || !m_Memo.IsOpen()) {
        return Refuse("field " + in_Field.m_Name + " is not a memo field");
    }
    m_PendingMemos[static_cast<std::size_t>(&in_Field - Layout().m_Fields.data())].assign(
        in_Value.begin(), in_Value.end());
    m_bChanged = true;
    return EngineResult::kOk;
}

EngineResult DataFile::ReadMemo(const FieldLayout& in_Field, std::vector<std::uint8_t>& io_Value) {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (!IsOwnField(in_Field) || !IsMemoField(in_Field, Version()) || !m_Memo.IsOpen()) {
        return Refuse("has no memo field " + in_Field.m_Name);
    }
    auto pending =
        m_PendingMemos.find(static_cast<std::size_t>(&in_Field - Layout().m_Fields.data()));
    if (pending != m_PendingMemos.end()) {
        io_Value = pending->second;
        return EngineResult::kOk;
    }
    std::string sError;
    std::uint64_t lBlock = 0;
    if (!ParseMemoReference(FieldBytes(in_Field), lBlock, sError)) {
        return Refuse("record " + std::to_string(m_lRecNo) + " " + sError);
    }
    if (lBlock == 0) {
        io_Value.clear();
        return EngineResult::kOk;
    }
    if (!m_Memo.Read(lBlock, io_Value, sError)) {
        m_Context.Fail(sError);
        return EngineResult::kFailed;
    }
    return EngineResult::kOk;
}

// ---- locks -------------------------------------------------------------------------------

EngineResult DataFile::LockRecord() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (m_lRecNo < 1) {
        return Refuse("stands on no record to lock");
    }
    // A read-only file can hold shared locks only; they still keep writers out.
    auto kind = m_bReadOnly ? FileHandle::LockKind::kShared : FileHandle::LockKind::kExclusive;
    bool bBusy = false;
    std::string sError;
    if (m_Data.TryLock(kLockBase - static_cast<std::uint64_t>(m_lRecNo), 1, kind, bBusy, sError)) {
        return EngineResult::kOk;
    }
    m_Context.Fail("record " + std::to_string(m_lRecNo) + " of " + sError);
    return bBusy ? EngineResult::kLocked : EngineResult::kFailed;
}

EngineResult DataFile::Unlock() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    std::string sError;
    if (!m_Data.Unlock(kLockBase - static_cast<std::uint64_t>(kMaxRecords), kMaxRecords, sError)) {
        return Refuse(sError);
    }
    return EngineResult::kOk;
}

}  // namespace plat::xbase

// ---- pack --------------------------------------------------------------------------------

namespace plat::xbase {

namespace {

// One memo value that a live record refers to.
struct LiveMemo {
    std::uint64_t m_lOldBlock = 0;
    std::uint64_t m_lBlocks = 0;  // blocks the value occupies
    std::uint64_t m_lBytes = 0;   // block header and value
    std::size_t m_lSlot = 0;      // index into the new-block table
};

// Copies in_lLength bytes from in_lFrom to in_lTo (in_lTo <= in_lFrom) in forward chunks,
// which is safe when the ranges overlap.
bool MoveDown(FileHandle& io_File, std::uint64_t in_lFrom, std::uint64_t in_lTo,
              std::uint64_t in_lLength, std::string& io_Error) {
    std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(in_lLength, 1 << 16));
    for (std::uint64_t lDone = 0; lDone < in_lLength;) {
        std::size_t lPart =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), in_lLength - lDone));
        std::span<std::uint8_t> part(chunk.data(), lPart);
        if (!io_File.ReadAt(in_lFrom + lDone, part, io_Error) ||
            !io_File.WriteAt(in_lTo + lDone, part, io_Error)) {
            return false;
        }
        lDone += lPart;
    }
    return true;
}

}  // namespace

// Plans the memo file's compaction: the values that live records use move to the front of
// the file, in the order they lie in it, so that each value moves towards the start and
// never over one not yet moved. io_NewBlocks (one slot per live record and memo field, 0 for
// no value) receives the new block numbers, io_Moves the values that change place and
// io_lNext the first free block afterwards. Nothing is written; every reference and length
// is checked.
bool DataFile::PlanMemos(const std::vector<std::uint32_t>& in_Live,
                         std::vector<std::uint64_t>& io_NewBlocks, std::vector<MemoMove>& io_Moves,
                         std::uint64_t& io_lNext) {
    std::vector<std::size_t> memoFields;
    for (std::size_t i = 0; i < FieldCount(); ++i) {
        if (IsMemoField(FieldAt(i), Version())) {
            memoFields.push_back(i);
        }
    }
    io_NewBlocks.assign(in_Live.size() * memoFields.size(), 0);
    io_Moves.clear();
    if (memoFields.empty()) {
        return true;
    }
    std::string sError;
    std::vector<LiveMemo> memos;
    std::vector<std::uint8_t> record;
    for (std::size_t lLive = 0; lLive < in_Live.size(); ++lLive) {
        if (!ReadRecord(in_Live[lLive], record)) {
            return false;
        }
        for (std::size_t m = 0; m < memoFields.size(); ++m) {
            const FieldLayout& field = FieldAt(memoFields[m]);
            LiveMemo memo;
            std::uint32_t lType = 0;
            std::uint32_t lLength = 0;
            if (!ParseMemoReference(std::span(record).subspan(field.m_lOffset, field.m_sLength),
                                    memo.m_lOldBlock, sError)) {
                return m_Context.Fail(DataPath().string() + " record " +
                                      std::to_string(in_Live[lLive]) + " " + sError);
            }
            if (memo.m_lOldBlock == 0) {
                continue;
            }
            if (!m_Memo.ReadBlockHeader(memo.m_lOldBlock, lType, lLength, sError)) {
                return m_Context.Fail(sError);
            }
            memo.m_lBlocks = m_Memo.BlocksFor(lLength);
            memo.m_lBytes = kMemoBlockHeaderSize + static_cast<std::uint64_t>(lLength);
            memo.m_lSlot = lLive * memoFields.size() + m;
            memos.push_back(memo);
        }
    }
    std::sort(memos.begin(), memos.end(),
              [](const LiveMemo& a, const LiveMemo& b) { return a.m_lOldBlock < b.m_lOldBlock; });
    for (std::size_t i = 1; i < memos.size(); ++i) {
        const LiveMemo& before = memos[i - 1];
        if (memos[i].m_lOldBlock != before.m_lOldBlock &&
            before.m_lOldBlock + before.m_lBlocks > memos[i].m_lOldBlock) {
            return m_Context.Fail(MemoPath().string() + ": the values at blocks " +
                                  std::to_string(before.m_lOldBlock) + " and " +
                                  std::to_string(memos[i].m_lOldBlock) + " overlap");
        }
    }
    std::uint64_t lNext = m_Memo.FirstBlock();
    for (std::size_t i = 0; i < memos.size(); ++i) {
        if (i > 0 && memos[i].m_lOldBlock == memos[i - 1].m_lOldBlock) {
            // Two references to one value keep sharing it.
            io_NewBlocks[memos[i].m_lSlot] = io_NewBlocks[memos[i - 1].m_lSlot];
            continue;
        }
        const LiveMemo& memo = memos[i];
        if (memo.m_lOldBlock != lNext) {
            io_Moves.push_back({memo.m_lOldBlock, lNext, memo.m_lBytes});
        }
        io_NewBlocks[memo.m_lSlot] = lNext;
        lNext += memo.m_lBlocks;
    }
    io_lNext = lNext;
    return true;
}

bool DataFile::MoveMemos(const std::vector<MemoMove>& in_Moves, std::uint64_t in_lNext,
                         std::string& io_Error) {
    const std::uint64_t lBlockSize = m_Memo.BlockSize();
    for (const MemoMove& move : in_Moves) {
        if (!MoveDown(m_Memo.File(), move.m_lFrom * lBlockSize, move.m_lTo * lBlockSize,
                      move.m_lBytes, io_Error)) {
            return false;
        }
    }
    return m_Memo.WriteNextFree(in_lNext, io_Error) &&
           m_Memo.File().Truncate(in_lNext * lBlockSize, io_Error);
}

// A pack changes the files in place, under a rollback journal (PackJournal.h): the bytes it
// overwrites are kept first, so that a pack cut short at any moment leaves the old table
// (undone at the next open, or at once after a failed write) or the packed one.
EngineResult DataFile::Pack() {
    EngineResult result = LeaveCurrentRecord(true);
    if (result != EngineResult::kOk) {
        return result;
    }
    IndexUpdateScope update(m_pIndex.get());
    if (!update.Begin()) {
        return EngineResult::kFailed;
    }
    std::string sError;
    ScopedRangeLock appendLock(m_Data, kLockBase);
    std::uint32_t lCount = 0;
    if (!appendLock.Acquire(sError)) {
        return Refuse(sError);
    }
    if (!ReadRecordCount(lCount)) {
        return EngineResult::kFailed;
    }
    std::vector<std::uint32_t> live;
    std::vector<std::uint8_t> record;
    for (std::uint32_t lRecNo = 1; lRecNo <= lCount; ++lRecNo) {
        if (!ReadRecord(lRecNo, record)) {
            return EngineResult::kFailed;
        }
        if (record[0] != kDeletedFlag) {
            live.push_back(lRecNo);
        }
    }
    std::vector<std::uint64_t> newBlocks;
    std::vector<MemoMove> moves;
    std::uint64_t lMemoEnd = 0;
    if (!PlanMemos(live, newBlocks, moves, lMemoEnd)) {
        return EngineResult::kFailed;
    }
    std::vector<const FieldLayout*> memoFields;
    for (const FieldLayout& field : Layout().m_Fields) {
        if (IsMemoField(field, Version())) {
            memoFields.push_back(&field);
        }
    }
    // The packed records, from the first one that differs from what its place holds now.
    std::vector<std::uint8_t> packed;
    std::uint32_t lFirstChanged = 0;  // its place, from 1; 0 while none differs
    for (std::size_t lLive = 0; lLive < live.size(); ++lLive) {
        if (!ReadRecord(live[lLive], record)) {
            return EngineResult::kFailed;
        }
        bool bChanged = live[lLive] != lLive + 1;
        for (std::size_t m = 0; m < memoFields.size(); ++m) {
            std::uint64_t lBlock = newBlocks[lLive * memoFields.size() + m];
            std::span<std::uint8_t> reference(record.data() + memoFields[m]->m_lOffset,
                                              memoFields[m]->m_sLength);
            std::vector<std::uint8_t> before(reference.begin(), reference.end());
            if (lBlock != 0) {
                FormatMemoReference(lBlock, reference);
            }
            bChanged = bChanged || !std::equal(before.begin(), before.end(), reference.begin());
        }
        if (bChanged && lFirstChanged == 0) {
            lFirstChanged = static_cast<std::uint32_t>(lLive + 1);
        }
        if (lFirstChanged != 0) {
            packed.insert(packed.end(), record.begin(), record.end());
        }
    }
    auto lLiveCount = static_cast<std::uint32_t>(live.size());
    if (lFirstChanged == 0) {
        lFirstChanged = lLiveCount + 1;  // only the end of the file changes
    }
    PackJournal journal(PackJournal::PathFor(m_Base));
    journal.Keep(PackJournal::Target::kData, m_Data, 0, kDbfPrefixSize);
    journal.Keep(PackJournal::Target::kData, m_Data, RecordOffset(lFirstChanged));
    if (m_Memo.IsOpen()) {
        std::uint64_t lFirstMoved = moves.empty() ? lMemoEnd : moves.front().m_lTo;
        journal.Keep(PackJournal::Target::kMemo, m_Memo.File(), 0, kMemoHeaderSize);
        journal.Keep(PackJournal::Target::kMemo, m_Memo.File(), lFirstMoved * m_Memo.BlockSize());
    }
    if (!journal.Write(sError)) {
        std::string sIgnored;
        journal.Remove(sIgnored);
        return Refuse("cannot be packed: " + sError);
    }
    const std::array<std::uint8_t, 1> endOfFile{kDbfEndOfFile};
    std::vector<std::uint8_t> dateAndCount = EncodeDateAndCount(lLiveCount);
    bool bPacked = (!m_Memo.IsOpen() || MoveMemos(moves, lMemoEnd, sError)) &&
                   m_Data.WriteAt(RecordOffset(lFirstChanged), packed, sError) &&
                   m_Data.WriteAt(1, dateAndCount, sError) &&
                   m_Data.WriteAt(RecordOffset(lLiveCount + 1), endOfFile, sError) &&
                   m_Data.Truncate(RecordOffset(lLiveCount + 1) + 1, sError) &&
                   m_Data.Sync(sError) && (!m_Memo.IsOpen() || m_Memo.File().Sync(sError));
    if (!bPacked) {
        std::string sUndo;
        if (!journal.RollBack(sUndo)) {
            sError += "; the old table comes back at the next open (" + sUndo + ")";
        }
        return Refuse("cannot be packed: " + sError);
    }
    if (!journal.Remove(sError)) {
        return Refuse(sError);
    }
    if (m_pIndex != nullptr && !m_pIndex->OnRebuild(*this)) {
        return EngineResult::kFailed;
    }
    update.Indexed();
    return EngineResult::kOk;
}

}  // namespace plat::xbase
