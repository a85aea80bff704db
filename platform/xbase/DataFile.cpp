#include "platform/xbase/DataFile.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "platform/ByteOrder.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/File.h"
#include "platform/xbase/DatePicture.h"
#include "platform/xbase/EngineStatus.h"
#include "platform/xbase/FormatLocks.h"
#include "platform/xbase/MemoReference.h"
#include "platform/xbase/PackJournal.h"
#include "platform/xbase/TableFileName.h"

namespace plat::xbase {

namespace {

// The widest memo field: a block number in decimal digits (MemoReference.h).
constexpr std::size_t kMaxMemoReference = 10;
constexpr std::uint64_t kCacheLine = 64;

// Lock bytes of the data file: the ones FoxPro-format programs take (FormatLocks.h), so that
// they and we wait for each other. An append (and the placing of new memo blocks) locks the
// header byte, record n the byte kLockBase - n. Two more bytes, above every byte those
// programs lock, announce the handles that write and the handles that deny others writing.
constexpr std::uint64_t kLockBase = kDbfHeaderByte;
constexpr std::uint64_t kWriterByte = 0xFFFFFFFF;
constexpr std::uint64_t kDenyWriteByte = kWriterByte + 1;
// The most records a header may claim; appends stop earlier, at the last record a lock
// byte names (kMaxLockableRecords).
constexpr std::int32_t kMaxRecords = 0x7FFFFFFF;
// A private batch writes the records it holds once they take this many bytes: large writes,
// from a buffer small enough to be used again and again (memory touched for the first time
// costs more than the writes it saves).
constexpr std::size_t kHeldRecordBytes = std::size_t{128} << 10;
// The header and the records are read through a shared mapping of the whole file
// (FileHandle.h): a step of a walk or a seek then reads its record without a system call.
constexpr std::uint64_t kMappedDataBytes = kMapWholeFile;

// Read-only as the file layer defines it (the owner's write bit), whoever runs the program.
bool IsReadOnlyFile(const std::filesystem::path& in_Path) {
    return plat::fs::IsHostPathReadOnly(in_Path.string());
}

// Clears away a file of an older table, through the file layer, on the terms on which the new
// table's data file is opened: shared. A read-only file, or one that an open of ours holds
// exclusively, stays and fails the caller; one that is not there is no failure. (Other table
// objects that merely have the old table open do not keep it: a table may be created anew
// while another object has it open.)
Status RemoveLeftover(const std::filesystem::path& in_Path) {
    const std::string host = in_Path.string();
    const std::string parent = in_Path.parent_path().string();
    Result<plat::fs::File> folder = plat::fs::File::OpenFolder(parent.empty() ? "." : parent);
    if (!folder) {
        return folder.Code() == ErrorCode::NotFound ? Status() : folder.GetStatus();
    }
    const std::string name = in_Path.filename().string();
    Result<plat::fs::EntryFacts> facts = folder->FactsAt(name, false);
    if (!facts) {
        return facts.Code() == ErrorCode::NotFound ? Status() : facts.GetStatus();
    }
    plat::fs::File held;
    if (facts->m_bRegular) {
        Result<plat::fs::File> opened =
            folder->OpenAt(name, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting,
                           plat::fs::Share::Shared);
        if (!opened) {
            return opened.Code() == ErrorCode::InUse
                       ? Status::Failure(ErrorCode::InUse,
                                         "cannot delete " + host + ": the file is in use",
                                         opened.GetStatus().HostError())
                       : opened.GetStatus();
        }
        held = std::move(opened).Value();
    }
    Status removed = folder->RemoveFileAt(name);
    return removed.Code() == ErrorCode::NotFound ? Status() : removed;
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
    DbfHeader& header = pTable->m_Header;
    if (Status built = BuildLayout(in_Fields, header.m_Layout); !built) {
        io_Context.Fail("cannot create " + pTable->DataPath().string() + ": " + built.Message());
        return nullptr;
    }
    if (settings.m_bSafetyOnCreate) {
        Result<bool> bExists = plat::fs::HostPathExists(pTable->DataPath().string());
        if (!bExists || *bExists) {
            io_Context.Fail(bExists
                                ? Status::Failure(ErrorCode::Exists,
                                                  "cannot create " + pTable->DataPath().string() +
                                                      ": it exists")
                                : bExists.GetStatus());
            return nullptr;
        }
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
    if (Status opened = pTable->m_Data.Open(pTable->DataPath(), FileHandle::Mode::kCreate);
        !opened) {
        io_Context.Fail(opened);
        return nullptr;
    }
    pTable->m_Data.MapForReading(kMappedDataBytes);
    if (Status locked = pTable->TakeAccessLocks(); !locked) {
        io_Context.Fail(locked);
        return nullptr;
    }
    // The old table's files go: a memo or index file left beside the new data file would be
    // taken for the new table's own. One that cannot go fails the create before the data file
    // is emptied.
    std::vector<std::filesystem::path> leftovers = {indexPath,
                                                    PackJournal::PathFor(pTable->DataPath())};
    if (!bMemo) {
        leftovers.push_back(pTable->MemoPath());
    }
    for (const std::filesystem::path& leftover : leftovers) {
        if (Status removed = RemoveLeftover(leftover); !removed) {
            io_Context.Fail(removed);
            return nullptr;
        }
    }
    Status written = pTable->m_Data.Truncate(0);
    if (written) {
        written = pTable->m_Data.WriteAt(0, bytes);
    }
    if (written && bMemo) {
        written = pTable->m_Memo.Create(pTable->MemoPath(), settings.m_wMemoBlockSize);
    }
    if (!written) {
        // The old table is emptied already; a data file cut short (a full disk) would be
        // taken for the table by the next open, which could neither read it nor create it
        // anew, so none of the new files stays.
        io_Context.Fail(written);
        pTable->m_Data.Close();
        pTable->m_Memo.Close();
        // The write's failure is the one reported; the removal is a best effort.
        RemoveLeftover(pTable->DataPath()).IgnoreError();
        RemoveLeftover(pTable->MemoPath()).IgnoreError();
        return nullptr;
    }
    pTable->m_Data.WriteHeaderThroughMapping(header.m_wHeaderLength);
    pTable->m_Record.assign(header.m_Layout.m_lRecordLength, ' ');
    return pTable;
}

std::unique_ptr<DataFile> DataFile::Open(Context& io_Context,
                                         const std::filesystem::path& in_Base) {
    std::unique_ptr<DataFile> pTable(new DataFile(io_Context, in_Base));
    if (Status opened = pTable->OpenFiles(); !opened) {
        io_Context.Fail(opened);
        return nullptr;
    }
    return pTable;
}

Status DataFile::OpenFiles() {
    // Each file looked up once (the lookup asks the host each time), and whether it may be
    // written learned from the same look.
    Result<TableFile> data = FindTableFile(m_Base, ".dbf");
    Result<TableFile> memo = FindTableFile(m_Base, ".fpt");
    Result<TableFile> index = FindTableFile(m_Base, ".cdx");
    for (const Result<TableFile>* pFile : {&data, &memo, &index}) {
        if (!*pFile) {
            return pFile->GetStatus();
        }
    }
    const std::filesystem::path& dataPath = data->m_Path;
    const std::filesystem::path& memoPath = memo->m_Path;
    // A pack cut short leaves its journal: the old table is put back before anything reads it.
    if (Status recovered = PackJournal::Recover(dataPath, memoPath, kLockBase); !recovered) {
        return recovered;
    }
    m_bReadOnly = m_Context.GetSettings().m_bReadOnly || data->m_bReadOnly || memo->m_bReadOnly ||
                  index->m_bReadOnly;
    m_IndexFile = *index;
    auto mode = m_bReadOnly ? FileHandle::Mode::kReadOnly : FileHandle::Mode::kReadWrite;
    if (Status opened = m_Data.Open(dataPath, mode); !opened) {
        return opened;
    }
    m_Data.MapForReading(kMappedDataBytes);
    auto fail = [&](const Status& in_Cause, const std::string& in_Why) {
        m_Data.Close();
        return Restate(in_Cause, dataPath.string() + " " + in_Why);
    };
    // The header (and with it the record count) is read before the file's size: an append of
    // another handle writes its record before the count, so the size read after a count
    // always covers the records that count claims. The size the open saw serves when it covers
    // them already; only one that falls short is asked again.
    std::array<std::uint8_t, kDbfPrefixSize> prefix{};
    const Status tooShort = CorruptFile("is too short to be a data file");
    if (Status read = m_Data.ReadAt(0, prefix); !read) {
        return fail(read, tooShort.Message());
    }
    if (Status parsed = ParseDbfPrefix(prefix, m_Header); !parsed) {
        return fail(parsed, parsed.Message());
    }
    // The bytes the header claims: itself and the records its count says the file holds.
    const std::uint64_t lRecords = m_Header.m_lRecordCount;
    const std::uint64_t lClaimed =
        m_Header.m_wHeaderLength + lRecords * m_Header.m_Layout.m_lRecordLength;
    Result<std::uint64_t> lSize = m_Data.SizeAtOpen();
    if (*lSize < lClaimed) {
        lSize = m_Data.Size();
    }
    if (!lSize) {
        return fail(lSize.GetStatus(), lSize.Message());
    }
    if (m_Header.m_wHeaderLength > *lSize) {
        return fail(tooShort, "is shorter than its header of " +
                                  std::to_string(m_Header.m_wHeaderLength) + " bytes");
    }
    std::vector<std::uint8_t> header(m_Header.m_wHeaderLength);
    if (Status read = m_Data.ReadAt(0, header); !read) {
        return fail(read, read.Message());
    }
    if (Status parsed = ParseDbfFields(header, m_Header); !parsed) {
        return fail(parsed, parsed.Message());
    }
    // The header stays whatever becomes of the records (a pack keeps it): the record count
    // that every append writes is stored through the mapping.
    m_Data.WriteHeaderThroughMapping(m_Header.m_wHeaderLength);
    if (lRecords > static_cast<std::uint64_t>(kMaxRecords) || lClaimed > *lSize) {
        return fail(tooShort,
                    "claims " + std::to_string(lRecords) + " records, more than the file holds");
    }
    if (HasMemoFields(m_Header.m_Layout, m_Header.m_Version)) {
        if (Status memo = m_Memo.Open(memoPath, !m_bReadOnly); !memo) {
            // A memo file that is not there is the table's damage, not a table not there.
            const bool bMissing =
                memo.Code() == ErrorCode::NotFound || memo.Code() == ErrorCode::PathNotFound;
            return fail(bMissing ? CorruptFile(memo.Message()) : memo,
                        "has memo fields, but its memo file cannot be used: " + memo.Message());
        }
    }
    if (Status locked = TakeAccessLocks(); !locked) {
        m_Data.Close();
        m_Memo.Close();
        return locked;
    }
    BlankRecord(m_Header.m_Layout, m_Header.m_Version, m_Record);
    return {};
}

// Shared access lets everyone write; deny-write access keeps other handles from writing.
// Each writing handle holds a shared lock on the writer byte, each denying handle one on
// the deny byte, and a handle checks the other's byte before it takes its own.
Status DataFile::TakeAccessLocks() {
    bool bDenying = m_Context.GetSettings().m_Access == AccessMode::kDenyWrite;
    auto lockedElsewhere = [&](std::uint64_t in_lByte, const char* in_pWhy) -> Status {
        Result<bool> bLocked =
            m_Data.IsLockedByOthers(in_lByte, 1, FileHandle::LockKind::kExclusive);
        if (!bLocked) {
            return bLocked.GetStatus();
        }
        if (*bLocked) {
            return Status::Failure(ErrorCode::InUse, DataPath().string() + in_pWhy);
        }
        return {};
    };
    if (!m_bReadOnly) {
        if (Status free = lockedElsewhere(kDenyWriteByte, " is open elsewhere with writing denied");
            !free) {
            return free;
        }
    }
    if (bDenying) {
        if (Status free = lockedElsewhere(kWriterByte, " is open for writing elsewhere"); !free) {
            return free;
        }
    }
    if (!m_bReadOnly) {
        if (Status locked = m_Data.TryLock(kWriterByte, 1, FileHandle::LockKind::kShared);
            !locked) {
            return locked;
        }
    }
    if (bDenying) {
        return m_Data.TryLock(kDenyWriteByte, 1, FileHandle::LockKind::kShared);
    }
    return {};
}

EngineResult DataFile::Close() {
    if (!m_Data.IsOpen()) {
        return EngineResult::kOk;
    }
    EngineResult result = WriteBack();
    if (m_bBatch && EndBatch() != EngineResult::kOk) {
        result = EngineResult::kFailed;
    }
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

EngineResult DataFile::Refuse(const Status& in_Cause) {
    // The file is named once: the file layer's text names the file it failed on already.
    const std::string path = DataPath().string();
    if (in_Cause.Message().find(path) != std::string::npos) {
        return Report(in_Cause);
    }
    return Report(Restate(in_Cause, path + " " + in_Cause.Message()));
}

EngineResult DataFile::Report(const Status& in_Failure) {
    m_Context.Fail(in_Failure);
    return EngineResult::kFailed;
}

bool DataFile::HasProductionIndexFlag() {
    std::array<std::uint8_t, 1> flags{};
    return m_Data.IsOpen() && m_Data.ReadAt(kDbfTableFlagsOffset, flags) &&
           (flags[0] & kDbfHasProductionIndex) != 0;
}

EngineResult DataFile::SetProductionIndexFlag(bool in_bSet) {
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    std::array<std::uint8_t, 1> flags{};
    if (Status read = m_Data.ReadAt(kDbfTableFlagsOffset, flags); !read) {
        return Refuse(read);
    }
    flags[0] = in_bSet ? (flags[0] | kDbfHasProductionIndex)
                       : (flags[0] & static_cast<std::uint8_t>(~kDbfHasProductionIndex));
    if (Status written = m_Data.WriteAt(kDbfTableFlagsOffset, flags); !written) {
        return Refuse(written);
    }
    m_Header.m_TableFlags = flags[0];
    return EngineResult::kOk;
}

// ---- records -----------------------------------------------------------------------------

Result<std::uint32_t> DataFile::ReadRecordCount() {
    if (!m_Data.IsOpen()) {
        return Status::Failure(ErrorCode::Unsupported, DataPath().string() + " is closed");
    }
    if (m_bPrivateBatch) {
        return m_lBatchCount;  // held records included; the append lock keeps others out
    }
    std::array<std::uint8_t, 4> bytes{};
    if (Status read = m_Data.ReadAt(kDbfRecordCountOffset, bytes); !read) {
        return read;
    }
    std::uint32_t lCount = LoadLe32(bytes.data());
    if (lCount > static_cast<std::uint32_t>(kMaxRecords)) {
        return CorruptFile(DataPath().string() + " claims " + std::to_string(lCount) + " records");
    }
    return lCount;
}

Status DataFile::ReadRecord(std::uint32_t in_lRecNo, std::vector<std::uint8_t>& io_Bytes) const {
    io_Bytes.resize(m_Header.m_Layout.m_lRecordLength);
    if (m_bPrivateBatch && in_lRecNo > m_lBatchWritten && in_lRecNo <= m_lBatchCount) {
        const std::size_t lAt = static_cast<std::size_t>(in_lRecNo - m_lBatchWritten - 1) *
                                m_Header.m_Layout.m_lRecordLength;
        std::copy_n(m_HeldRecords.begin() + static_cast<std::ptrdiff_t>(lAt), io_Bytes.size(),
                    io_Bytes.begin());
        return {};
    }
    std::uint64_t lOffset = RecordOffset(in_lRecNo);
    Status read = m_Data.ReadAt(lOffset, io_Bytes);
    if (read && io_Bytes[0] != kLiveFlag && io_Bytes[0] != kDeletedFlag) {
        // A mapping reads the bytes past the file's end within its last page as zeros (a file
        // cut shorter by another process): a record without a deletion flag is checked
        // against the file's length.
        Result<std::uint64_t> lLength = m_Data.Size();
        if (!lLength) {
            read = lLength.GetStatus();
        } else if (*lLength < lOffset + io_Bytes.size()) {
            read = CorruptFile(DataPath().string() + " ends before offset " +
                               std::to_string(lOffset + io_Bytes.size()));
        }
    }
    if (!read) {
        return Restate(
            read, "record " + std::to_string(in_lRecNo) + " cannot be read: " + read.Message());
    }
    return {};
}

Status DataFile::ReadStoredRecordRun(std::uint32_t in_lFirst, std::uint32_t in_lCount,
                                     std::vector<std::uint8_t>& io_Bytes) const {
    const std::size_t lLength = m_Header.m_Layout.m_lRecordLength;
    io_Bytes.resize(std::size_t{in_lCount} * lLength);
    // A private batch holds its records past m_lBatchWritten: the ones before are in the file.
    std::uint32_t lInFile = in_lCount;
    if (m_bPrivateBatch) {
        lInFile =
            in_lFirst > m_lBatchWritten ? 0 : std::min(in_lCount, m_lBatchWritten - in_lFirst + 1);
    }
    if (lInFile > 0) {
        const std::span<std::uint8_t> bytes(io_Bytes.data(), std::size_t{lInFile} * lLength);
        if (Status read = m_Data.ReadAtFromFile(RecordOffset(in_lFirst), bytes); !read) {
            return Restate(read, "records " + std::to_string(in_lFirst) + " to " +
                                     std::to_string(in_lFirst + lInFile - 1) +
                                     " cannot be read: " + read.Message());
        }
    }
    std::vector<std::uint8_t> record;
    for (std::uint32_t i = lInFile; i < in_lCount; ++i) {
        if (Status read = ReadRecord(in_lFirst + i, record); !read) {
            return read;
        }
        std::copy(record.begin(), record.end(),
                  io_Bytes.begin() + static_cast<std::ptrdiff_t>(std::size_t{i} * lLength));
    }
    return {};
}

std::int32_t DataFile::RecordCount() {
    Result<std::uint32_t> lCount = ReadRecordCount();
    if (!lCount) {
        m_Context.Fail(lCount.GetStatus());
        return -1;
    }
    return static_cast<std::int32_t>(*lCount);
}

void DataFile::LeaveRecord() {
    m_lRecNo = -1;
    m_bDeferred = false;
    m_bAppending = false;
    m_bChanged = false;
    m_PendingMemos.Clear();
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
    if (!in_bListed) {
        Result<std::uint32_t> lRead = ReadRecordCount();
        if (!lRead) {
            return Report(lRead.GetStatus());
        }
        lCount = *lRead;
    }
    if (in_lRecNo < 1 || (!in_bListed && static_cast<std::uint32_t>(in_lRecNo) > lCount)) {
        return Refuse("has no record " + std::to_string(in_lRecNo) + " (it holds " +
                      std::to_string(lCount) + ")");
    }
    // Read into the stored copy, whose storage is reused from record to record.
    if (Status read = ReadRecord(static_cast<std::uint32_t>(in_lRecNo), m_Stored); !read) {
        m_Stored.clear();
        return Report(read);
    }
    m_Record.assign(m_Stored.begin(), m_Stored.end());
    m_lRecNo = in_lRecNo;
    m_bDeferred = false;
    m_bBof = m_bEof = false;
    // A program that read a memo of the record it stood on before reads this one's too, most
    // likely: their values start loading now, while it goes on to them (one load from memory
    // after another otherwise: the record, then the value it names).
    if (std::exchange(m_bMemoReadOnRecord, false)) {
        PrefetchMemosOfStored();
    }
    return EngineResult::kOk;
}

EngineResult DataFile::StandOnLater(std::int32_t in_lRecNo) {
    if (in_lRecNo < 1 || m_bPrivateBatch) {
        // A private batch's records may be held: read at once, where they are.
        return StandOn(in_lRecNo, true);  // refused there
    }
    std::uint64_t lEnd =
        RecordOffset(static_cast<std::uint32_t>(in_lRecNo)) + m_Header.m_Layout.m_lRecordLength;
    if (lEnd > m_lSeenLength) {
        // Files grow with appends (also other processes'): the length is read again only
        // when a record lies beyond the one seen last.
        Result<std::uint64_t> lLength = m_Data.Size();
        m_lSeenLength = lLength ? *lLength : 0;
        if (lEnd > m_lSeenLength) {
            return StandOn(in_lRecNo, true);  // fails as the read does
        }
    }
    m_lRecNo = in_lRecNo;
    m_bDeferred = true;
    m_bBof = m_bEof = false;
    return EngineResult::kOk;
}

bool DataFile::ReadDeferredRecord() const {
    m_bDeferred = false;
    m_bRecordReadInWalk = true;
    if (Status read = ReadRecord(static_cast<std::uint32_t>(m_lRecNo), m_Stored); !read) {
        m_Context.Fail(read);
        m_lRecNo = -1;
        m_Stored.clear();
        BlankRecord(m_Header.m_Layout, m_Header.m_Version, m_Record);
        return false;
    }
    m_Record.assign(m_Stored.begin(), m_Stored.end());
    return true;
}

bool DataFile::IsDeferredRecordDeleted() const {
    const std::uint64_t lOffset = RecordOffset(static_cast<std::uint32_t>(m_lRecNo));
    std::array<std::uint8_t, 1> mark{};
    // Through the mapping at the least cost; when it does not serve the byte, as any read.
    if ((m_Data.ReadMappedByte(lOffset, mark[0]) || m_Data.ReadAt(lOffset, mark)) &&
        (mark[0] == kLiveFlag || mark[0] == kDeletedFlag)) {
        return mark[0] == kDeletedFlag;
    }
    return ReadDeferredRecord() && m_Record[0] == kDeletedFlag;
}

bool DataFile::IsDeletedInWalk(bool in_bForward) const {
    // Record-number order needs no hint: the processor follows a sequential walk by itself.
    // Two steps ahead: a step takes about as long as a load from memory, so the mark is in
    // the cache when the walk gets there (one step ahead leaves part of the wait).
    constexpr std::size_t kStepsAhead = 2;
    if (m_pOrder != nullptr) {
        if (std::uint32_t lAhead = m_pOrder->Upcoming(in_bForward, kStepsAhead); lAhead >= 1) {
            m_Data.Prefetch(RecordOffset(lAhead));
        }
    }
    return IsDeleted();
}

EngineResult DataFile::Go(std::int32_t in_lRecNo) {
    EngineResult result = LeaveCurrentRecord(false);
    return result == EngineResult::kOk ? StandOn(in_lRecNo) : result;
}

Result<std::int32_t> DataFile::EndOfOrder(bool in_bFirst) {
    if (m_pOrder != nullptr) {
        return in_bFirst ? m_pOrder->First() : m_pOrder->Last();
    }
    Result<std::uint32_t> lCount = ReadRecordCount();
    if (!lCount) {
        return lCount.GetStatus();
    }
    auto lLast = static_cast<std::int32_t>(*lCount);
    return (in_bFirst && lLast > 0) ? 1 : lLast;
}

EngineResult DataFile::GoToEnd(bool in_bFirst) {
    EngineResult result = LeaveCurrentRecord(false);
    if (result != EngineResult::kOk) {
        return result;
    }
    Result<std::int32_t> lRecNo = EndOfOrder(in_bFirst);
    if (!lRecNo) {
        return Report(lRecNo.GetStatus());
    }
    if (*lRecNo == 0) {
        m_bBof = m_bEof = true;
        return EngineResult::kEof;
    }
    return StandOn(*lRecNo, m_pOrder != nullptr);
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
        Result<std::int32_t> lLast = EndOfOrder(false);
        if (!lLast) {
            return Report(lLast.GetStatus());
        }
        if (*lLast == 0) {
            return EngineResult::kBof;
        }
        lAt = *lLast;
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
        // A tag steps from the entry it stands on; from a record reached otherwise it steps
        // from the record's key, which the record's bytes give.
        if (!m_pOrder->StandsOn(lAt) && !ReadDeferred()) {
            return EngineResult::kFailed;
        }
        Result<std::int32_t> lNext =
            bForward ? m_pOrder->Next(lAt, m_Record) : m_pOrder->Previous(lAt, m_Record);
        if (!lNext) {
            return Report(lNext.GetStatus());
        }
        if (*lNext == 0) {
            return bForward ? pastTheEnd() : atTheStart(lAt);
        }
        lAt = *lNext;
        LeaveRecord();
        if ((result = StandOnLater(lAt)) != EngineResult::kOk) {
            return result;
        }
    }
    ReadAhead(bForward);
    return EngineResult::kOk;
}

void DataFile::PrefetchRecord(std::uint32_t in_lRecNo) const {
    if (in_lRecNo < 1) {
        return;
    }
    std::uint64_t lStart = RecordOffset(in_lRecNo);
    std::uint64_t lLast = lStart + m_Header.m_Layout.m_lRecordLength - 1;
    m_Data.Prefetch(lStart);
    if (lLast / kCacheLine != lStart / kCacheLine) {
        m_Data.Prefetch(lLast);
    }
}

void DataFile::ReadAhead(bool in_bForward) const {
    // A step takes less than a load from memory: the record four steps ahead has arrived when
    // the walk reads the memo reference in it two steps ahead, and that memo two steps later.
    constexpr std::size_t kRecordSteps = 4;
    constexpr std::size_t kMemoSteps = 2;
    // Only what the program reads on the walk: the hints cost time of their own (a record
    // whose page the walk never touched makes the processor look for its mapping in vain).
    bool bRecords = m_bRecordReadInWalk;
    bool bMemos = m_bMemoReadInWalk;
    m_bRecordReadInWalk = false;
    m_bMemoReadInWalk = false;
    if (!bRecords) {
        return;
    }
    if (std::uint32_t lAhead = m_pOrder->Upcoming(in_bForward, kRecordSteps); lAhead >= 1) {
        PrefetchRecord(lAhead);
    }
    std::uint32_t lMemoAhead = bMemos ? m_pOrder->Upcoming(in_bForward, kMemoSteps) : 0;
    if (lMemoAhead < 1 || !m_Memo.IsOpen()) {
        return;
    }
    std::array<std::uint8_t, kMaxMemoReference> reference{};
    for (const FieldLayout& field : Layout().m_Fields) {
        if (!IsMemoField(field, Version()) || field.m_sLength > reference.size()) {
            continue;
        }
        std::span<std::uint8_t> bytes(reference.data(), field.m_sLength);
        if (!m_Data.ReadMapped(RecordOffset(lMemoAhead) + field.m_lOffset, bytes)) {
            return;
        }
        PrefetchMemo(bytes);
    }
}

void DataFile::PrefetchMemo(std::span<const std::uint8_t> in_Reference) const {
    if (Result<std::uint64_t> lBlock = ParseMemoReference(in_Reference); lBlock && *lBlock != 0) {
        m_Memo.Prefetch(*lBlock);
    }
}

void DataFile::PrefetchMemosOfStored() const {
    if (!m_Memo.IsOpen()) {
        return;
    }
    for (const FieldLayout& field : Layout().m_Fields) {
        if (IsMemoField(field, Version()) && field.m_lOffset + field.m_sLength <= m_Stored.size()) {
            PrefetchMemo(std::span(m_Stored).subspan(field.m_lOffset, field.m_sLength));
        }
    }
}

EngineResult DataFile::AppendStart() {
    // The new record starts from the current one's bytes.
    if (!ReadDeferred()) {
        return EngineResult::kFailed;
    }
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
    // A change starts from the record's bytes as stored (the index and the memos compare
    // with them).
    if (!ReadDeferred()) {
        return EngineResult::kFailed;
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
    m_PendingMemos.Clear();
    for (const FieldLayout& field : Layout().m_Fields) {
        if (IsMemoField(field, Version())) {
            // Emptying a stored memo is a change of value: the reference goes on write-back.
            m_PendingMemos.Set(static_cast<std::size_t>(&field - Layout().m_Fields.data()));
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

Status DataFile::StorePendingMemos() {
    for (std::size_t lFieldIndex = 0; lFieldIndex < m_PendingMemos.FieldLimit(); ++lFieldIndex) {
        const std::vector<std::uint8_t>* pValue = m_PendingMemos.Find(lFieldIndex);
        if (pValue == nullptr) {
            continue;
        }
        const FieldLayout& field = FieldAt(lFieldIndex);
        std::span<std::uint8_t> reference(m_Record.data() + field.m_lOffset, field.m_sLength);
        std::uint64_t lOldBlock = 0;
        if (!m_bAppending && !m_Stored.empty()) {
            std::span<const std::uint8_t> stored(m_Stored.data() + field.m_lOffset,
                                                 field.m_sLength);
            Result<std::uint64_t> lStoredBlock = ParseMemoReference(stored);
            lOldBlock = lStoredBlock ? *lStoredBlock : 0;  // a broken one is replaced, not reused
        }
        Result<std::uint64_t> lBlock = m_Memo.Write(*pValue, lOldBlock);
        if (!lBlock) {
            return lBlock.GetStatus();
        }
        if (!FormatMemoReference(*lBlock, reference)) {
            return Status::Failure(ErrorCode::TooLong,
                                   MemoPath().string() + ": block " + std::to_string(*lBlock) +
                                       " does not fit in field " + field.m_Name);
        }
    }
    m_PendingMemos.Clear();
    return {};
}

EngineResult DataFile::CommitRecord(bool in_bAppend) {
    // The buffer holds a new record between AppendStart and Append, else the current one.
    assert(in_bAppend ? m_bAppending : m_lRecNo >= 1);
    assert(m_Record.size() == m_Header.m_Layout.m_lRecordLength);
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    IndexUpdateScope update(m_pIndex.get());
    if (Status begun = update.Begin(); !begun) {
        return Report(begun);
    }
    // Appends of all handles and processes take turns on the append lock, so each one reads
    // the count that the one before wrote; it is held until the index holds the record too,
    // so that a failed append can be taken back before another one follows it. New memo
    // blocks are placed under it as well (the memo file's allocation lock), so an append
    // takes one lock for its record and its memo values. A write-back that reaches an index
    // takes it too: the tags' pages are read, changed and written back, so two writers
    // changing them at once would lose one another's entries.
    // Every writer takes the append lock before a record's lock, never the other way round: a
    // writer that held its record while it waited for the append lock would keep a batch,
    // which holds the append lock and needs that record at its end, from ever ending.
    ScopedRangeLock appendLock(m_Data, kLockBase);
    bool bLetGo = false;
    if (!m_bBatch && (in_bAppend || !m_PendingMemos.IsEmpty() || m_pIndex != nullptr)) {
        if (Status locked = TakeAppendLock(bLetGo); !locked) {
            update.Unchanged();
            return Report(locked);
        }
        appendLock.Adopt();
    }
    std::int32_t lRecNo = m_lRecNo;
    // A record that another handle or program holds locked is not written over.
    ScopedRangeLock recordLock(m_Data, RecordLockByte(lRecNo));
    const bool bLockedByCaller =
        std::find(m_LockedRecords.begin(), m_LockedRecords.end(), lRecNo) != m_LockedRecords.end();
    if (!in_bAppend && !m_bPrivateBatch && !bLockedByCaller) {
        if (Status locked = recordLock.Acquire(); !locked) {
            update.Unchanged();
            return Report(RecordLockFailure(locked, lRecNo));
        }
    }
    if (!in_bAppend && !m_bPrivateBatch) {
        // The record was let go while the append lock was waited for: it is written only as
        // this handle read it, or another's change would be lost. Otherwise another writer may
        // have changed it since it was read: the index drops the keys, and the memo file the
        // blocks, that the record has now.
        Status current = bLockedByCaller && bLetGo ? CheckUnchanged(lRecNo) : ReadCurrent(lRecNo);
        if (!current) {
            update.Unchanged();
            return Report(current);
        }
    }
    if (!m_PendingMemos.IsEmpty()) {
        // New memo blocks that no record names yet, or values no key is made of.
        if (Status stored = StorePendingMemos(); !stored) {
            update.Unchanged();
            return Report(stored);
        }
    }
    std::uint32_t lCount = 0;
    if (m_bPrivateBatch) {
        if (in_bAppend) {
            lCount = m_lBatchCount;
            if (lCount >= kMaxLockableRecords) {
                return Refuse("is full");
            }
        }
        if (Status held =
                in_bAppend ? HoldAppend(lCount) : WriteHeld(static_cast<std::uint32_t>(lRecNo));
            !held) {
            return Refuse(held);
        }
        if (in_bAppend) {
            lRecNo = static_cast<std::int32_t>(lCount + 1);
        }
    } else if (in_bAppend) {
        Result<std::uint32_t> lRead = ReadRecordCount();
        if (!lRead) {
            update.Unchanged();
            return Report(lRead.GetStatus());
        }
        lCount = *lRead;
        if (lCount >= kMaxLockableRecords) {
            update.Unchanged();
            return Refuse("is full");
        }
        std::vector<std::uint8_t> dateAndCount = EncodeDateAndCount(lCount + 1);
        // The record and the end mark after it, in one write.
        m_Appended.assign(m_Record.begin(), m_Record.end());
        m_Appended.push_back(kDbfEndOfFile);
        Status written = m_Data.WriteAt(RecordOffset(lCount + 1), m_Appended);
        if (written) {
            written = m_Data.WriteAt(1, dateAndCount);
        }
        if (!written) {
            // The index was told nothing: with the record taken back it lists the table's
            // records as they are, and needs no repair.
            if (UndoAppend(lCount)) {
                update.Unchanged();
            }
            return Refuse(written);
        }
        lRecNo = static_cast<std::int32_t>(lCount + 1);
    } else if (Status written =
                   m_Data.WriteAt(RecordOffset(static_cast<std::uint32_t>(lRecNo)), m_Record);
               !written) {
        return Refuse(written);
    }
    Status indexed;
    if (m_pIndex != nullptr) {
        indexed = in_bAppend ? m_pIndex->OnAppend(lRecNo, m_Record)
                             : m_pIndex->OnWrite(lRecNo, m_Stored, m_Record);
    }
    if (!indexed) {
        m_Context.Fail(indexed);
        if (in_bAppend) {
            // The caller is told the append failed, so the record must not stay: a retry
            // would add it twice. The index took its entries back (IndexHooks::OnAppend):
            // when the record is gone again the two agree. Otherwise the index is left marked
            // unfinished and is rebuilt by the next writer alone on it or the next open.
            if (UndoAppend(lCount)) {
                update.Unchanged();
            }
            return EngineResult::kFailed;
        }
    } else {
        update.Indexed();
    }
    m_Stored = m_Record;
    m_lRecNo = lRecNo;
    m_bAppending = false;
    m_bChanged = false;
    return indexed ? EngineResult::kOk : EngineResult::kFailed;
}

Status DataFile::TakeAppendLock(bool& io_bLetGo) {
    io_bLetGo = false;
    constexpr auto kExclusive = FileHandle::LockKind::kExclusive;
    if (m_LockedRecords.empty()) {
        return m_Data.Lock(kLockBase, 1, kExclusive);
    }
    Status free = m_Data.TryLock(kLockBase, 1, kExclusive);
    if (free || free.Code() != ErrorCode::InUse) {
        return free;
    }
    // The holder of the append lock (another's batch) may need one of these records before it
    // lets go: they are let go while it is waited for and taken again after it.
    for (std::int32_t lRecNo : m_LockedRecords) {
        // Closing the file lets go of every lock at the latest; the lock is taken again below.
        m_Data.Unlock(RecordLockByte(lRecNo), 1).IgnoreError();
    }
    io_bLetGo = true;
    Status appended = m_Data.Lock(kLockBase, 1, kExclusive);
    std::vector<std::int32_t> held;
    Status retaken;
    for (std::int32_t lRecNo : m_LockedRecords) {
        Status locked = m_Data.Lock(RecordLockByte(lRecNo), 1, kExclusive);
        if (locked) {
            held.push_back(lRecNo);
        } else if (retaken) {
            retaken = RecordLockFailure(locked, lRecNo);
        }
    }
    // A record that another took meanwhile is no longer this handle's.
    m_LockedRecords = std::move(held);
    if (!appended) {
        return appended;
    }
    if (!retaken) {
        m_Data.Unlock(kLockBase, 1).IgnoreError();  // the record's failure is the one reported
    }
    return retaken;
}

Status DataFile::ReadCurrent(std::int32_t in_lRecNo) {
    std::vector<std::uint8_t> stored;
    if (Status read = ReadRecord(static_cast<std::uint32_t>(in_lRecNo), stored); !read) {
        return read;
    }
    m_Stored = std::move(stored);
    return {};
}

Status DataFile::CheckUnchanged(std::int32_t in_lRecNo) {
    const std::vector<std::uint8_t> read = m_Stored;
    if (Status current = ReadCurrent(in_lRecNo); !current) {
        return current;
    }
    if (m_Stored == read) {
        return {};
    }
    // The change is given up: made over the other's, it would undo it. The buffer holds the
    // record as the other left it.
    m_Record = m_Stored;
    m_PendingMemos.Clear();
    m_bChanged = false;
    return Status::Failure(ErrorCode::InUse,
                           "record " + std::to_string(in_lRecNo) + " of " + DataPath().string() +
                               " was changed by another program (or process) while this one "
                               "waited for the table's append lock");
}

bool DataFile::UndoAppend(std::uint32_t in_lCount) {
    if (m_bPrivateBatch) {
        // The record was the last one held (HoldAppend writes what it holds before it adds).
        m_HeldRecords.resize(m_HeldRecords.size() - m_Header.m_Layout.m_lRecordLength);
        m_lBatchCount = in_lCount;
        return true;
    }
    // Best effort after a failure already reported: the count first, which is what makes
    // the record part of the table, then the end mark and the file's length. When the count
    // cannot be put back (the disk is full), the file keeps the record: cutting it off would
    // leave a count that claims more records than the file holds, and the table would no
    // longer open.
    const std::array<std::uint8_t, 1> endOfFile{kDbfEndOfFile};
    if (!m_Data.WriteAt(1, EncodeDateAndCount(in_lCount))) {
        return false;
    }
    m_Data.WriteAt(RecordOffset(in_lCount + 1), endOfFile).IgnoreError();
    m_Data.Truncate(RecordOffset(in_lCount + 1) + 1).IgnoreError();
    return true;
}

Status DataFile::HoldAppend(std::uint32_t in_lCount) {
    if (m_HeldRecords.size() + m_Record.size() > kHeldRecordBytes) {
        if (Status written = WriteHeldRecords(); !written) {
            return written;
        }
    }
    m_HeldRecords.insert(m_HeldRecords.end(), m_Record.begin(), m_Record.end());
    m_lBatchCount = in_lCount + 1;
    return {};
}

Status DataFile::WriteHeld(std::uint32_t in_lRecNo) {
    if (in_lRecNo <= m_lBatchWritten) {
        return m_Data.WriteAt(RecordOffset(in_lRecNo), m_Record);
    }
    const std::size_t lAt =
        static_cast<std::size_t>(in_lRecNo - m_lBatchWritten - 1) * m_Record.size();
    std::copy(m_Record.begin(), m_Record.end(),
              m_HeldRecords.begin() + static_cast<std::ptrdiff_t>(lAt));
    return {};
}

Status DataFile::WriteHeldRecords() {
    // The memo values first, then the records that refer to them, then the count that makes
    // the records part of the table.
    if (m_Memo.IsOpen()) {
        if (Status written = m_Memo.WriteHeldAppends(); !written) {
            return written;
        }
    }
    if (m_HeldRecords.empty()) {
        return {};
    }
    m_HeldRecords.push_back(kDbfEndOfFile);
    Status written = m_Data.WriteAt(RecordOffset(m_lBatchWritten + 1), m_HeldRecords);
    m_HeldRecords.pop_back();
    if (written) {
        written = m_Data.WriteAt(1, EncodeDateAndCount(m_lBatchCount));
    }
    if (!written) {
        return written;  // still held: the next write tries again
    }
    m_lBatchWritten = m_lBatchCount;
    m_HeldRecords.clear();
    return {};
}

// ---- fields ------------------------------------------------------------------------------

bool DataFile::IsOwnField(const FieldLayout& in_Field) const {
    const auto& fields = Layout().m_Fields;
    return !fields.empty() && &in_Field >= fields.data() &&
           &in_Field < fields.data() + fields.size();
}

std::span<const std::uint8_t> DataFile::FieldBytes(const FieldLayout& in_Field) const {
    ReadDeferred();
    if (!IsOwnField(in_Field) || m_Record.size() < in_Field.m_lOffset + in_Field.m_sLength) {
        return {};
    }
    return std::span<const std::uint8_t>(m_Record).subspan(in_Field.m_lOffset, in_Field.m_sLength);
}

EngineResult DataFile::AssignBytes(const FieldLayout& in_Field,
                                   std::span<const std::uint8_t> in_Bytes) {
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
    return AssignBytes(in_Field, BytesOf(in_Text));
}

EngineResult DataFile::AssignDate(const FieldLayout& in_Field, std::string_view in_Text,
                                  std::string_view in_Picture) {
    return AssignText(in_Field, DateFromPicture(in_Text, in_Picture));
}

EngineResult DataFile::AssignMemo(const FieldLayout& in_Field,
                                  std::span<const std::uint8_t> in_Value) {
    EngineResult result = CheckWritableBuffer(&in_Field);
    if (result != EngineResult::kOk) {
        return result;
    }
    if (!IsMemoField(in_Field, Version()) || !m_Memo.IsOpen()) {
        return Refuse("field " + in_Field.m_Name + " is not a memo field");
    }
    m_PendingMemos.Set(static_cast<std::size_t>(&in_Field - Layout().m_Fields.data()))
        .assign(in_Value.begin(), in_Value.end());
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
    if (!ReadDeferred()) {
        return EngineResult::kFailed;
    }
    if (m_bPrivateBatch) {
        // The value may be held: the memo file is read, so it goes there first.
        if (Status written = m_Memo.WriteHeldAppends(); !written) {
            return Report(written);
        }
    }
    if (const std::vector<std::uint8_t>* pPending =
            m_PendingMemos.Find(static_cast<std::size_t>(&in_Field - Layout().m_Fields.data()))) {
        io_Value = *pPending;
        return EngineResult::kOk;
    }
    Result<std::uint64_t> lBlock = ParseMemoReference(FieldBytes(in_Field));
    if (!lBlock) {
        return Refuse(Restate(lBlock.GetStatus(),
                              "record " + std::to_string(m_lRecNo) + " " + lBlock.Message()));
    }
    if (*lBlock == 0) {
        io_Value.clear();
        return EngineResult::kOk;
    }
    m_bMemoReadInWalk = true;
    m_bMemoReadOnRecord = true;
    if (Status read = m_Memo.Read(*lBlock, io_Value); !read) {
        return Report(read);
    }
    return EngineResult::kOk;
}

// ---- locks -------------------------------------------------------------------------------

EngineResult DataFile::BeginBatch(BatchKind in_Kind) {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (m_bReadOnly) {
        return Refuse("is read-only");
    }
    if (m_bBatch) {
        return Refuse("is in a batch already");
    }
    // A changed record is written back outside the batch, as a move would.
    if (EngineResult written = WriteBack(); written != EngineResult::kOk) {
        return written;
    }
    // The index's update first, as a single change takes them: a writer that finds the index
    // left unfinished repairs it there, and no writer waits for the append lock meanwhile.
    if (m_pIndex != nullptr) {
        if (Status begun = m_pIndex->OnBeforeCommit(); !begun) {
            return Report(begun);
        }
    }
    bool bLetGo = false;
    if (Status locked = TakeAppendLock(bLetGo); !locked) {
        if (m_pIndex != nullptr) {
            m_pIndex->OnAfterCommit(true);  // nothing was changed under it
        }
        return Report(locked);
    }
    m_pBatchIndex = m_pIndex;
    m_bBatch = true;
    if (in_Kind == BatchKind::kPrivate) {
        // The count is read once: under the append lock no other handle changes it.
        Result<std::uint32_t> lCount = ReadRecordCount();
        if (!lCount) {
            EndBatch();
            return Report(lCount.GetStatus());
        }
        m_lBatchCount = m_lBatchWritten = *lCount;
        m_HeldRecords.clear();
        // Room for what is held between two writes, the end mark included: no record's
        // append moves the ones before it.
        m_HeldRecords.reserve(kHeldRecordBytes + m_Header.m_Layout.m_lRecordLength + 1);
        if (m_Memo.IsOpen()) {
            m_Memo.BeginHeldAppends();
        }
        m_bPrivateBatch = true;
        if (m_pBatchIndex != nullptr) {
            m_pBatchIndex->OnBatchBegin(*this, *lCount);
        }
    }
    return EngineResult::kOk;
}

EngineResult DataFile::EndBatch() {
    if (!m_bBatch) {
        return Refuse("is in no batch");
    }
    // The changed record is still part of the batch.
    EngineResult result = m_Data.IsOpen() ? WriteBack() : EngineResult::kOk;
    bool bIndexed = true;
    if (m_bPrivateBatch) {
        Status written = m_Data.IsOpen() ? WriteHeldRecords() : Status();
        if (m_Memo.IsOpen()) {
            Status ended = m_Memo.EndHeldAppends();
            if (written) {
                written = ended;
            }
        }
        m_bPrivateBatch = false;
        m_HeldRecords = {};  // its room too
        if (!written) {
            // What was still held is lost: the table counts none of it.
            LeaveRecord();
            result = Report(written);
        }
        if (m_pBatchIndex != nullptr && m_Data.IsOpen()) {
            if (Status indexed = m_pBatchIndex->OnBatchEnd(*this); !indexed) {
                // The index stays marked, and is rebuilt by the next writer alone or open.
                bIndexed = false;
                result = Report(indexed);
            }
        }
    }
    m_bBatch = false;
    std::shared_ptr<IndexHooks> pIndex = std::move(m_pBatchIndex);
    // Each change inside told the index whether it took it (a nested update): a failed one
    // leaves the index marked when the batch's update ends.
    if (pIndex != nullptr) {
        pIndex->OnAfterCommit(bIndexed);
    }
    if (m_Data.IsOpen()) {
        if (Status unlocked = m_Data.Unlock(kLockBase, 1); !unlocked) {
            return Refuse(unlocked);
        }
    }
    return result;
}

Status DataFile::CheckNotHeld(const plat::fs::File& in_File, const std::string& in_Path) {
    struct Hold {
        std::uint64_t m_lStart;
        std::uint64_t m_lLength;
        const char* m_pWhat;
    };
    // Every lock byte of a record, the whole file and the append; then the two bytes of our
    // handles that write or keep others from writing.
    const Hold holds[] = {
        {kDbfFileLockStart, kDbfFileLockLength + 1,
         "holds a lock on it (a record, the file or "
         "its append)"},
        {kWriterByte, kDenyWriteByte - kWriterByte + 1, "has it open"},
    };
    for (const Hold& hold : holds) {
        // Any lock of another conflicts with an exclusive one.
        Result<bool> bHeld = in_File.IsRangeLockedByOthers(hold.m_lStart, hold.m_lLength,
                                                           plat::fs::RangeLock::Exclusive);
        if (!bHeld) {
            return bHeld.GetStatus();
        }
        if (*bHeld) {
            return Status::Failure(ErrorCode::InUse, in_Path +
                                                         " is in use: another program (or "
                                                         "process) " +
                                                         hold.m_pWhat);
        }
    }
    return {};
}

std::uint64_t DataFile::RecordLockByte(std::int32_t in_lRecNo) {
    return DbfRecordByte(static_cast<std::uint32_t>(in_lRecNo));
}

EngineResult DataFile::LockRecord() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (m_lRecNo < 1) {
        return Refuse("stands on no record to lock");
    }
    // A read-only file can hold shared locks only; they still keep writers out.
    auto kind = m_bReadOnly ? FileHandle::LockKind::kShared : FileHandle::LockKind::kExclusive;
    Status locked = m_Data.TryLock(RecordLockByte(m_lRecNo), 1, kind);
    if (locked) {
        m_LockedRecords.push_back(m_lRecNo);
        return EngineResult::kOk;
    }
    m_Context.Fail(RecordLockFailure(locked, m_lRecNo));
    return locked.Code() == ErrorCode::InUse ? EngineResult::kLocked : EngineResult::kFailed;
}

Status DataFile::RecordLockFailure(const Status& in_Locked, std::int32_t in_lRecNo) const {
    const std::string record = "record " + std::to_string(in_lRecNo) + " of ";
    if (in_Locked.Code() == ErrorCode::InUse &&
        static_cast<std::uint32_t>(in_lRecNo) != kMaxLockableRecords) {
        // A whole-file lock covers the byte of the last record a table can hold: held by
        // another while that is not the record asked for, it is that lock, not one record's.
        Result<bool> bWhole =
            m_Data.IsLockedByOthers(kDbfFileLockStart, 1, FileHandle::LockKind::kShared);
        if (bWhole && *bWhole) {
            return Status::Failure(ErrorCode::InUse,
                                   record + DataPath().string() +
                                       " cannot be locked: another program (or process) holds "
                                       "the whole file locked");
        }
    }
    return Restate(in_Locked, record + in_Locked.Message());
}

EngineResult DataFile::Unlock() {
    if (!m_Data.IsOpen()) {
        return Refuse("is closed");
    }
    if (Status unlocked = m_Data.Unlock(kDbfFileLockStart, kDbfFileLockLength); !unlocked) {
        return Refuse(unlocked);
    }
    m_LockedRecords.clear();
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
Status MoveDown(FileHandle& io_File, std::uint64_t in_lFrom, std::uint64_t in_lTo,
                std::uint64_t in_lLength) {
    std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(in_lLength, 1 << 16));
    for (std::uint64_t lDone = 0; lDone < in_lLength;) {
        std::size_t lPart =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), in_lLength - lDone));
        std::span<std::uint8_t> part(chunk.data(), lPart);
        if (Status read = io_File.ReadAt(in_lFrom + lDone, part); !read) {
            return read;
        }
        if (Status written = io_File.WriteAt(in_lTo + lDone, part); !written) {
            return written;
        }
        lDone += lPart;
    }
    return {};
}

}  // namespace

// Plans the memo file's compaction: the values that live records use move to the front of
// the file, in the order they lie in it, so that each value moves towards the start and
// never over one not yet moved. io_NewBlocks (one slot per live record and memo field, 0 for
// no value) receives the new block numbers, io_Moves the values that change place and
// io_lNext the first free block afterwards. Nothing is written; every reference and length
// is checked.
Status DataFile::PlanMemos(const std::vector<std::uint32_t>& in_Live,
                           std::vector<std::uint64_t>& io_NewBlocks,
                           std::vector<MemoMove>& io_Moves, std::uint64_t& io_lNext) {
    std::vector<std::size_t> memoFields;
    for (std::size_t i = 0; i < FieldCount(); ++i) {
        if (IsMemoField(FieldAt(i), Version())) {
            memoFields.push_back(i);
        }
    }
    io_NewBlocks.assign(in_Live.size() * memoFields.size(), 0);
    io_Moves.clear();
    if (memoFields.empty()) {
        return {};
    }
    std::vector<LiveMemo> memos;
    std::vector<std::uint8_t> record;
    for (std::size_t lLive = 0; lLive < in_Live.size(); ++lLive) {
        if (Status read = ReadRecord(in_Live[lLive], record); !read) {
            return read;
        }
        for (std::size_t m = 0; m < memoFields.size(); ++m) {
            const FieldLayout& field = FieldAt(memoFields[m]);
            LiveMemo memo;
            Result<std::uint64_t> lBlock =
                ParseMemoReference(std::span(record).subspan(field.m_lOffset, field.m_sLength));
            if (!lBlock) {
                return Restate(lBlock.GetStatus(), DataPath().string() + " record " +
                                                       std::to_string(in_Live[lLive]) + " " +
                                                       lBlock.Message());
            }
            memo.m_lOldBlock = *lBlock;
            if (memo.m_lOldBlock == 0) {
                continue;
            }
            Result<MemoBlockHeader> header = m_Memo.ReadBlockHeader(memo.m_lOldBlock);
            if (!header) {
                return header.GetStatus();
            }
            memo.m_lBlocks = m_Memo.BlocksFor(header->m_lLength);
            memo.m_lBytes = kMemoBlockHeaderSize + static_cast<std::uint64_t>(header->m_lLength);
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
            return CorruptFile(MemoPath().string() + ": the values at blocks " +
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
    return {};
}

Status DataFile::MoveMemos(const std::vector<MemoMove>& in_Moves, std::uint64_t in_lNext) {
    const std::uint64_t lBlockSize = m_Memo.BlockSize();
    for (const MemoMove& move : in_Moves) {
        if (Status moved = MoveDown(m_Memo.File(), move.m_lFrom * lBlockSize,
                                    move.m_lTo * lBlockSize, move.m_lBytes);
            !moved) {
            return moved;
        }
    }
    if (Status written = m_Memo.WriteNextFree(in_lNext); !written) {
        return written;
    }
    m_Memo.ForgetSize();
    return m_Memo.File().Truncate(in_lNext * lBlockSize);
}

// Writes a planned pack into the files (the journal keeps what it overwrites): the memo
// values moved down, the packed records from in_lFirstChanged on, the header's count and the
// end mark; both files are synced.
Status DataFile::WritePacked(const std::vector<MemoMove>& in_Moves, std::uint64_t in_lMemoEnd,
                             std::uint32_t in_lFirstChanged,
                             const std::vector<std::uint8_t>& in_Packed,
                             std::uint32_t in_lLiveCount) {
    if (m_Memo.IsOpen()) {
        if (Status moved = MoveMemos(in_Moves, in_lMemoEnd); !moved) {
            return moved;
        }
    }
    const std::array<std::uint8_t, 1> endOfFile{kDbfEndOfFile};
    if (Status written = m_Data.WriteAt(RecordOffset(in_lFirstChanged), in_Packed); !written) {
        return written;
    }
    if (Status written = m_Data.WriteAt(1, EncodeDateAndCount(in_lLiveCount)); !written) {
        return written;
    }
    if (Status written = m_Data.WriteAt(RecordOffset(in_lLiveCount + 1), endOfFile); !written) {
        return written;
    }
    if (Status cut = m_Data.Truncate(RecordOffset(in_lLiveCount + 1) + 1); !cut) {
        return cut;
    }
    if (Status synced = m_Data.Sync(); !synced) {
        return synced;
    }
    return m_Memo.IsOpen() ? m_Memo.File().Sync() : Status();
}

Status DataFile::ReadStoredRecords(std::vector<std::vector<std::uint8_t>>& io_Records) {
    if (m_bPrivateBatch) {
        if (Status written = WriteHeldRecords(); !written) {
            return written;
        }
    }
    Result<std::uint32_t> lCount = ReadRecordCount();
    if (!lCount) {
        return lCount.GetStatus();
    }
    io_Records.resize(*lCount);
    for (std::uint32_t lRecNo = 1; lRecNo <= *lCount; ++lRecNo) {
        if (Status read = ReadRecord(lRecNo, io_Records[lRecNo - 1]); !read) {
            return read;
        }
    }
    return {};
}

// A pack changes the files in place, under a rollback journal (PackJournal.h): the bytes it
// overwrites are kept first, so that a pack cut short at any moment leaves the old table
// (undone at the next open, or at once after a failed write) or the packed one.
EngineResult DataFile::Pack() {
    EngineResult result = LeaveCurrentRecord(true);
    if (result != EngineResult::kOk) {
        return result;
    }
    // The pack takes the append lock and brackets its own update of the index.
    if (m_bBatch && EndBatch() != EngineResult::kOk) {
        return EngineResult::kFailed;
    }
    IndexUpdateScope update(m_pIndex.get());
    if (Status begun = update.Begin(); !begun) {
        return Report(begun);
    }
    ScopedRangeLock appendLock(m_Data, kLockBase);
    bool bLetGo = false;
    if (Status locked = TakeAppendLock(bLetGo); !locked) {
        return Report(locked);
    }
    appendLock.Adopt();
    Result<std::uint32_t> lCount = ReadRecordCount();
    if (!lCount) {
        return Report(lCount.GetStatus());
    }
    std::vector<std::uint32_t> live;
    std::vector<std::uint8_t> record;
    for (std::uint32_t lRecNo = 1; lRecNo <= *lCount; ++lRecNo) {
        if (Status read = ReadRecord(lRecNo, record); !read) {
            return Report(read);
        }
        if (record[0] != kDeletedFlag) {
            live.push_back(lRecNo);
        }
    }
    std::vector<std::uint64_t> newBlocks;
    std::vector<MemoMove> moves;
    std::uint64_t lMemoEnd = 0;
    if (Status planned = PlanMemos(live, newBlocks, moves, lMemoEnd); !planned) {
        return Report(planned);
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
        if (Status read = ReadRecord(live[lLive], record); !read) {
            return Report(read);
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
    PackJournal journal(PackJournal::PathFor(m_Data.Path()));
    journal.Keep(PackJournal::Target::kData, m_Data, 0, kDbfPrefixSize);
    journal.Keep(PackJournal::Target::kData, m_Data, RecordOffset(lFirstChanged));
    if (m_Memo.IsOpen()) {
        std::uint64_t lFirstMoved = moves.empty() ? lMemoEnd : moves.front().m_lTo;
        journal.Keep(PackJournal::Target::kMemo, m_Memo.File(), 0, kMemoHeaderSize);
        journal.Keep(PackJournal::Target::kMemo, m_Memo.File(), lFirstMoved * m_Memo.BlockSize());
    }
    if (Status kept = journal.Write(); !kept) {
        journal.Remove().IgnoreError();  // the write's failure is the one reported
        return Refuse(Restate(kept, "cannot be packed: " + kept.Message()));
    }
    Status packedFiles = WritePacked(moves, lMemoEnd, lFirstChanged, packed, lLiveCount);
    if (!packedFiles) {
        std::string sError = packedFiles.Message();
        if (Status undone = journal.RollBack(); !undone) {
            sError += "; the old table comes back at the next open (" + undone.Message() + ")";
        }
        return Refuse(Restate(packedFiles, "cannot be packed: " + sError));
    }
    if (Status removed = journal.Remove(); !removed) {
        return Refuse(removed);
    }
    if (m_pIndex != nullptr) {
        if (Status rebuilt = m_pIndex->OnRebuild(*this); !rebuilt) {
            return Report(rebuilt);
        }
    }
    update.Indexed();
    return EngineResult::kOk;
}

}  // namespace plat::xbase
