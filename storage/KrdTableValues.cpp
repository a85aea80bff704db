// Field values of the current record: character fields hold their raw bytes (numbers as
// big-endian bytes), memo fields hold KrdMemoValue forms.
#include <algorithm>
#include <istream>
#include <ostream>

#include "foundation/KruText.h"
#include "platform/fs/File.h"
#include "platform/xbase/DatePicture.h"
#include "platform/xbase/DbfHeader.h"
#include "storage/KrdBigEndianKey.h"
#include "storage/KrdMemoValue.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableLock.h"
#include "storage/KrdTablePaths.h"
#include "storage/compress/KrdCompress.h"

using plat::xbase::EngineResult;
using plat::xbase::FieldLayout;

namespace {

// What a read of a field or an export that fails could not do, for its message.
constexpr const char* kReadAction = "read a field of";
constexpr const char* kExportAction = "export a field of";

constexpr std::size_t kReadBlockSize = 1024;
constexpr std::size_t kWriteBlockSize = 2048;

bool IsMemo(const FieldLayout& in_Field) {
    return plat::xbase::IsMemoType(in_Field.m_cType);
}

// Views the characters as unsigned bytes without copying them, so the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view in_Text) {
    return {reinterpret_cast<const std::uint8_t*>(in_Text.data()), in_Text.size()};
}

}  // namespace

// Null covers a closed table, a null name and an unknown field alike; callers leave it to
// FieldRefused to tell the cause.
const FieldLayout* KrdTableCodebase::FindField(const char* in_pField) const {
    if (!m_Handle || in_pField == nullptr) {
        return nullptr;
    }
    return m_Handle.Field(in_pField);
}

// Gives a view of the value, not a copy: into the record for a plain field, into m_StoredMemo or
// m_MemoValue for a memo. The next memo read or assignment reuses those buffers, so callers finish
// with the span while they still hold the lock. m_Handle must be open, which a field found by
// FindField proves. On false the reason is already the last status, and io_Value is not set.
bool KrdTableCodebase::ReadValue(const FieldLayout& in_Field,
                                 std::span<const std::uint8_t>& io_Value) {
    if (!IsMemo(in_Field)) {
        io_Value = m_Handle->FieldBytes(in_Field);
        return true;
    }
    // The stored form goes where the assignments build theirs: no allocation per read.
    std::vector<std::uint8_t>& stored = m_StoredMemo;
    // A memo the file cannot give (cut, or a block that is no memo) keeps the engine's reason.
    if (const EngineResult read = m_Handle->ReadMemo(in_Field, stored); read != EngineResult::kOk) {
        // Recorded as the last status, which the caller's answer carries.
        static_cast<void>(EngineFailed(read, "read a memo of"));
        return false;
    }
    // A value stored as it is needs neither the compressor nor a copy.
    if (const std::optional<std::span<const std::uint8_t>> plain =
            KrdMemoValue::PlainValue(stored)) {
        io_Value = *plain;
        return true;
    }
    // A value not in the stored form of this layer (a header that its payload does not
    // expand to: damaged, or written by another program) is a failed read, never a part of it.
    if (!KrdMemoValue::Load(*KrdGlobalCompressUse(m_CompressHold), stored, m_MemoValue)) {
        SetLastStatus(plat::Status::Failure(
            plat::ErrorCode::Corrupt,
            "memo " + in_Field.m_Name + " of record " + std::to_string(m_Handle->RecordNumber()) +
                " in " + m_Handle->DataPath().string() +
                " is not in this table's stored form (a 4-byte length, then the value, "
                "compressed when that is shorter): damaged, or written by another program"));
        return false;
    }
    io_Value = m_MemoValue;
    return true;
}

// Shared check of both exports, made before anything is read or written. A default answer, for
// which IsDone holds, means that the field is a memo and the export may go on; in_bLocked matters
// just when no field was found.
KrdTableAnswer KrdTableCodebase::ExportRefused(bool in_bLocked, const FieldLayout* in_pField,
                                               const char* in_pFieldName) {
    if (in_pField == nullptr) {
        return FieldRefused(in_bLocked, kExportAction, in_pFieldName);
    }
    if (!IsMemo(*in_pField)) {
        return Unrecorded(plat::ErrorCode::Unsupported, kExportAction,
                          "field " + in_pField->m_Name + " is no memo");
    }
    return {};
}

// The one path by which all the assign methods reach the record. It takes the lock itself, so
// callers can prepare their bytes beforehand without it. A plain field gets the bytes as they are,
// while a memo is first put in its stored form.
KrdTableAnswer KrdTableCodebase::StoreValue(const char* in_pField,
                                            std::span<const std::uint8_t> in_Value) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    // A null name becomes an empty one, since building a string from a null pointer is undefined.
    // The text is kept in a local because the calls below take just its pointer.
    const std::string action =
        std::string("assign ") + (in_pField != nullptr ? in_pField : "") + " of";
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), action.c_str(), true);
    }
    // Before the field is looked up: a table opened for writing again has a new handle.
    const bool bWritable = WritableAgain();
    // WritableAgain can replace the handle, so it is tested a second time before the lookup
    // dereferences it.
    if (!m_Handle) {
        return Refused(true, action.c_str(), true);
    }
    // A field the table does not have is the caller's question (HasField), not a failure of
    // the table: it keeps no reason.
    const FieldLayout* pField = FindField(in_pField);
    if (pField == nullptr) {
        return FieldRefused(true, action.c_str(), in_pField);
    }
    // Comes after the lookup, so an unknown field on a table that cannot be written is answered as
    // an unknown field.
    if (!bWritable) {
        return Refused(true, "change a field of", true);
    }
    EngineResult result = EngineResult::kOk;
    if (!IsMemo(*pField)) {
        result = m_Handle->AssignBytes(*pField, in_Value);
    } else {
        // The stored form is built in m_StoredMemo, the same buffer that ReadValue fills, so a
        // span from an earlier memo read no longer holds its value after this.
        KrdMemoValue::Store(*KrdGlobalCompressUse(m_CompressHold), in_Value, m_StoredMemo);
        result = m_Handle->AssignMemo(*pField, m_StoredMemo);
    }
    return Checked(result, action.c_str());
}

// ---- reading -----------------------------------------------------------------------------

std::uint32_t KrdTableCodebase::GetFieldLength(const char* in_pField) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (pField == nullptr) {
        return 0;
    }
    if (!IsMemo(*pField)) {
        return pField->m_sLength;
    }
    // The length of the value a read gives, refused (0, the reason kept) where the read is
    // refused: a memo not in this layer's stored form has no length of its own to tell.
    std::span<const std::uint8_t> value;
    if (!ReadValue(*pField, value)) {
        return 0;
    }
    return static_cast<std::uint32_t>(value.size());
}

KrdTableAnswer KrdTableCodebase::GetChar(const char* in_pField, char& io_cValue) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (pField == nullptr) {
        return FieldRefused(static_cast<bool>(lock), kReadAction, in_pField);
    }
    // The length test guards the index below: a field of no width has no first byte. Memos are
    // refused here, so this read takes the byte straight from the record without ReadValue.
    if (IsMemo(*pField) || pField->m_sLength == 0) {
        return Unrecorded(plat::ErrorCode::Unsupported, kReadAction,
                          "field " + pField->m_Name + " holds no single character");
    }
    io_cValue = static_cast<char>(m_Handle->FieldBytes(*pField)[0]);
    return {};
}

KrdTableAnswer KrdTableCodebase::GetUInt32(const char* in_pField, std::uint32_t& io_lValue) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (pField == nullptr) {
        return FieldRefused(static_cast<bool>(lock), kReadAction, in_pField);
    }
    std::span<const std::uint8_t> value;
    // The status is fetched while the lock is still held, straight after the read that recorded
    // it.
    if (!ReadValue(*pField, value)) {
        return KrdTableAnswer(GetLastStatus());
    }
    // The high byte comes first: the bytes 00 00 01 02 give 258. The caller's variable is written
    // just on success.
    io_lValue = KrdBigEndianKey::To32(value);
    return {};
}

// Reads through GetUInt32, which takes the lock, and reinterprets the same 32 bits: FF FF FF FF
// gives -1. A failed read leaves io_lValue as it was.
KrdTableAnswer KrdTableCodebase::GetInt32(const char* in_pField, std::int32_t& io_lValue) {
    std::uint32_t lValue = 0;
    KrdTableAnswer read = GetUInt32(in_pField, lValue);
    if (read.IsDone()) {
        io_lValue = static_cast<std::int32_t>(lValue);
    }
    return read;
}

KrdTableAnswer KrdTableCodebase::GetInt16(const char* in_pField, std::int16_t& io_sValue) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (pField == nullptr) {
        return FieldRefused(static_cast<bool>(lock), kReadAction, in_pField);
    }
    std::span<const std::uint8_t> value;
    if (!ReadValue(*pField, value)) {
        return KrdTableAnswer(GetLastStatus());
    }
    // The sign comes back through the cast: the bytes FF FE are 65534 unsigned and -2 here.
    io_sValue = static_cast<std::int16_t>(KrdBigEndianKey::To16(value));
    return {};
}

KrdTableAnswer KrdTableCodebase::GetString(const char* in_pField, wstring& io_Value) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (pField == nullptr) {
        return FieldRefused(static_cast<bool>(lock), kReadAction, in_pField);
    }
    std::span<const std::uint8_t> value;
    if (!ReadValue(*pField, value)) {
        return KrdTableAnswer(GetLastStatus());
    }
    std::size_t lLength = value.size();
    // Plain fields are padded to their width with blanks, so those at the end are dropped: "AB" in
    // a field of 4 gives a length of 2, and an all-blank field gives an empty string. A memo has
    // its own length, so its trailing blanks belong to the value and stay.
    if (!IsMemo(*pField)) {
        while (lLength > 0 && value[lLength - 1] == ' ') {
            --lLength;
        }
    }
    WidenText(io_Value, reinterpret_cast<const char*>(value.data()),
              static_cast<std::uint32_t>(lLength));
    return {};
}

// Answers the number of bytes copied, or -1 without the lock, without the field or after a failed
// read. A closed table, a null buffer or a length of 0 gives 0 before the field is looked up. A
// longer value is cut to the buffer without notice: 10 bytes into a buffer of 4 copies 4 and
// returns 4. No terminator is added and blanks are kept.
std::int32_t KrdTableCodebase::GetBytes(const char* in_pField, std::uint8_t* io_pBuffer,
                                        std::uint32_t in_lLength) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return -1;
    }
    if (!m_Handle || in_lLength == 0 || io_pBuffer == nullptr) {
        return 0;
    }
    const FieldLayout* pField = FindField(in_pField);
    std::span<const std::uint8_t> value;
    if (pField == nullptr || !ReadValue(*pField, value)) {
        return -1;
    }
    std::size_t lCount = std::min<std::size_t>(value.size(), in_lLength);
    std::copy_n(value.begin(), lCount, io_pBuffer);
    return static_cast<std::int32_t>(lCount);
}

KrdTableAnswer KrdTableCodebase::ExportFieldToFile(const char* in_pField, wstring_view in_Path) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (KrdTableAnswer refused = ExportRefused(static_cast<bool>(lock), pField, in_pField);
        !refused.IsDone()) {
        return refused;
    }
    std::string path;
    if (!NarrowTablePath(in_Path, path)) {
        return Unrecorded(plat::ErrorCode::TooLong, kExportAction,
                          "the file's path does not fit a path");
    }
    std::span<const std::uint8_t> value;
    // The value is read before the file is opened, because CreateAlways empties a file that
    // exists: a memo that cannot be read leaves the old file untouched.
    if (!ReadValue(*pField, value)) {
        return KrdTableAnswer(GetLastStatus());
    }
    auto file =
        plat::fs::File::Open(path, plat::fs::Access::Write, plat::fs::Disposition::CreateAlways);
    if (!file) {
        return KrdTableAnswer(file.GetStatus());
    }
    // Writes in blocks of at most kWriteBlockSize: 5000 bytes go out as 2048, 2048 and 904. An
    // empty value skips the loop and leaves an empty file.
    for (std::size_t lDone = 0; lDone < value.size(); lDone += kWriteBlockSize) {
        std::size_t lPart = std::min(kWriteBlockSize, value.size() - lDone);
        if (plat::Status written = file->Write(value.data() + lDone, lPart); !written) {
            return KrdTableAnswer(std::move(written));
        }
    }
    // The answer is that of the close, so an error reported just then still fails the export.
    return KrdTableAnswer(file->Close());
}

KrdTableAnswer KrdTableCodebase::ExportFieldToStream(const char* in_pField,
                                                     std::ostream& io_Stream) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (KrdTableAnswer refused = ExportRefused(static_cast<bool>(lock), pField, in_pField);
        !refused.IsDone()) {
        return refused;
    }
    std::span<const std::uint8_t> value;
    if (!ReadValue(*pField, value)) {
        return KrdTableAnswer(GetLastStatus());
    }
    for (std::size_t lDone = 0; lDone < value.size(); lDone += kWriteBlockSize) {
        std::size_t lPart = std::min(kWriteBlockSize, value.size() - lDone);
        io_Stream.write(reinterpret_cast<const char*>(value.data() + lDone),
                        static_cast<std::streamsize>(lPart));
    }
    io_Stream.flush();
    // One test after the flush is enough, as a stream keeps its error state and ignores later
    // writes once one has failed. A stream that was already bad on entry is refused here too.
    if (!io_Stream.good()) {
        return Unrecorded(plat::ErrorCode::Io, kExportAction, "the stream took not all of it");
    }
    return {};
}

// ---- assigning ---------------------------------------------------------------------------

KrdTableAnswer KrdTableCodebase::AssignByte(KrdByteField in_Field, std::uint8_t in_Value) {
    // The span points at the parameter itself, which lives until StoreValue has returned.
    return StoreValue(in_Field.GetName(), std::span(&in_Value, 1));
}

KrdTableAnswer KrdTableCodebase::AssignUInt32(const char* in_pField, std::uint32_t in_lValue) {
    // Stored high byte first, as GetUInt32 reads it: 258 becomes 00 00 01 02. For unsigned numbers
    // this also makes byte order agree with numeric order.
    return StoreValue(in_pField, KrdBigEndianKey::From32(in_lValue));
}

KrdTableAnswer KrdTableCodebase::AssignInt32(const char* in_pField, std::int32_t in_lValue) {
    return StoreValue(in_pField, KrdBigEndianKey::From32(static_cast<std::uint32_t>(in_lValue)));
}

KrdTableAnswer KrdTableCodebase::AssignInt16(const char* in_pField, std::int16_t in_sValue) {
    return StoreValue(in_pField, KrdBigEndianKey::From16(static_cast<std::uint16_t>(in_sValue)));
}

KrdTableAnswer KrdTableCodebase::AssignString(const char* in_pField, wstring_view in_Value) {
    // The narrowed temporary lives until the end of the full expression, so the view stays valid
    // throughout StoreValue; keeping the span in a variable first would leave it dangling.
    return StoreValue(in_pField, AsBytes(NarrowText(in_Value)));
}

KrdTableAnswer KrdTableCodebase::AssignBytes(const char* in_pField, const std::uint8_t* in_pBytes,
                                             std::uint32_t in_lLength) {
    // A null pointer with length 0 passes and assigns an empty value; a null pointer with a length
    // is refused before it could be read.
    if (in_pBytes == nullptr && in_lLength != 0) {
        return Unrecorded(plat::ErrorCode::InvalidName, "assign a field of", "no bytes given");
    }
    return StoreValue(in_pField, std::span(in_pBytes, in_lLength));
}

KrdTableAnswer KrdTableCodebase::AssignText(const char* in_pField, const char* in_pText,
                                            const char* in_pPicture) {
    if (in_pText == nullptr) {
        return Unrecorded(plat::ErrorCode::InvalidName, "assign a field of", "no text given");
    }
    // Without a picture the text is stored as it stands, up to its terminator; with one it is
    // taken as a date written in that picture and converted first.
    if (in_pPicture == nullptr) {
        return StoreValue(in_pField, AsBytes(in_pText));
    }
    return StoreValue(in_pField, AsBytes(plat::xbase::DateFromPicture(in_pText, in_pPicture)));
}

KrdTableAnswer KrdTableCodebase::AssignFromFile(const char* in_pField, wstring_view in_Path) {
    std::string path;
    if (!NarrowTablePath(in_Path, path)) {
        return Unrecorded(plat::ErrorCode::TooLong, "assign a field of",
                          "the file's path does not fit a path");
    }
    auto file =
        plat::fs::File::Open(path, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return Failed(file.GetStatus());
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[kReadBlockSize];
    // The whole file is gathered before StoreValue takes the lock, so slow reading does not hold
    // up other users of the table, and a read that fails midway leaves the field unchanged. A read
    // of 0 bytes marks the end.
    for (;;) {
        auto lRead = file->Read(block, sizeof(block));
        if (!lRead) {
            return Failed(lRead.GetStatus());
        }
        if (*lRead == 0) {
            break;
        }
        bytes.insert(bytes.end(), block, block + *lRead);
    }
    return StoreValue(in_pField, bytes);
}

KrdTableAnswer KrdTableCodebase::AssignFromStream(const char* in_pField, std::istream& io_Stream) {
    std::vector<std::uint8_t> bytes;
    char block[kReadBlockSize];
    while (io_Stream) {
        io_Stream.read(block, sizeof(block));
        // The last, short read puts the stream in a failed state but still counts what it got, so
        // the bytes are added before the loop tests the stream again: 2500 bytes arrive as 1024,
        // 1024 and 452.
        bytes.insert(bytes.end(), block, block + io_Stream.gcount());
    }
    return StoreValue(in_pField, bytes);
}

// Pads with blanks on the right up to GetFieldLength: "n12" for a field of 10 gains 7 blanks. Text
// longer than the field returns false and stays unchanged rather than being cut. An unknown field
// has length 0, so just an empty text passes for it.
bool KrdTableCodebase::PadToFieldWidth(const char* in_pField, wstring& io_Text) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return false;
    }
    // GetFieldLength takes its own guard while this one is held, so the table's lock has to allow
    // nested use.
    std::uint32_t lWidth = GetFieldLength(in_pField);
    if (io_Text.size() > lWidth) {
        return false;
    }
    io_Text.append(lWidth - io_Text.size(), u' ');
    return true;
}
