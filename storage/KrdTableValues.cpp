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

constexpr std::size_t kReadBlockSize = 1024;
constexpr std::size_t kWriteBlockSize = 2048;

bool IsMemo(const FieldLayout& in_Field) {
    return plat::xbase::IsMemoType(in_Field.m_cType);
}

std::span<const std::uint8_t> AsBytes(std::string_view in_Text) {
    return {reinterpret_cast<const std::uint8_t*>(in_Text.data()), in_Text.size()};
}

}  // namespace

const FieldLayout* KrdTableCodebase::FindField(const char* in_pField) const {
    if (!m_Handle || in_pField == nullptr) {
        return nullptr;
    }
    return m_Handle.Field(in_pField);
}

bool KrdTableCodebase::ReadValue(const FieldLayout& in_Field, std::vector<std::uint8_t>& io_Value) {
    if (!IsMemo(in_Field)) {
        std::span<const std::uint8_t> bytes = m_Handle->FieldBytes(in_Field);
        io_Value.assign(bytes.begin(), bytes.end());
        return true;
    }
    // The stored form goes where the assignments build theirs: no allocation per read.
    std::vector<std::uint8_t>& stored = m_StoredMemo;
    // A memo the file cannot give (cut, or a block that is no memo) keeps the engine's reason.
    if (const EngineResult read = m_Handle->ReadMemo(in_Field, stored); read != EngineResult::kOk) {
        EngineFailed(read, "read a memo of");
        return false;
    }
    if (stored.empty()) {
        io_Value.clear();
        return true;
    }
    // A value not in the stored form of this layer (a header that its payload does not
    // expand to: damaged, or written by another program) is a failed read, never a part of it.
    if (!KrdMemoValue::Load(*KrdGlobalCompressUse(m_CompressHold), stored, io_Value)) {
        SetLastStatus(plat::Status::Failure(
            plat::ErrorCode::Corrupt,
            "memo " + in_Field.m_Name + " of record " + std::to_string(m_Handle->RecordNumber()) +
                " in " + m_Handle->DataPath().string() +
                " is not in this table's stored form (a 4-byte length, then the value, "
                "compressed when that is shorter): damaged, or written by another program"));
        return false;
    }
    return true;
}

std::int16_t KrdTableCodebase::StoreValue(const char* in_pField,
                                          std::span<const std::uint8_t> in_Value) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const std::string action =
        std::string("assign ") + (in_pField != nullptr ? in_pField : "") + " of";
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), action.c_str(), true);
    }
    // Before the field is looked up: a table opened for writing again has a new handle.
    const bool bWritable = WritableAgain();
    if (!m_Handle) {
        return Refused(true, action.c_str(), true);
    }
    // A field the table does not have is the caller's question (HasField), not a failure of
    // the table: it keeps no reason.
    const FieldLayout* pField = FindField(in_pField);
    if (pField == nullptr) {
        return -1;
    }
    if (!bWritable) {
        return Refused(true, "change a field of", true);
    }
    EngineResult result = EngineResult::kOk;
    if (!IsMemo(*pField)) {
        result = m_Handle->AssignBytes(*pField, in_Value);
    } else {
        KrdMemoValue::Store(*KrdGlobalCompressUse(m_CompressHold), in_Value, m_StoredMemo);
        result = m_Handle->AssignMemo(*pField, m_StoredMemo);
    }
    return result == EngineResult::kOk ? 0 : EngineFailed(result, action.c_str());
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
    std::vector<std::uint8_t> value;
    if (!ReadValue(*pField, value)) {
        return 0;
    }
    return static_cast<std::uint32_t>(value.size());
}

std::int16_t KrdTableCodebase::GetChar(const char* in_pField, char& io_cValue) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    if (pField == nullptr || IsMemo(*pField) || pField->m_sLength == 0) {
        return -1;
    }
    io_cValue = static_cast<char>(m_Handle->FieldBytes(*pField)[0]);
    return 0;
}

std::int16_t KrdTableCodebase::GetUInt32(const char* in_pField, std::uint32_t& io_lValue) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    std::vector<std::uint8_t> value;
    if (pField == nullptr || !ReadValue(*pField, value)) {
        return -1;
    }
    io_lValue = KrdBigEndianKey::To32(value);
    return 0;
}

std::int16_t KrdTableCodebase::GetInt32(const char* in_pField, std::int32_t& io_lValue) {
    std::uint32_t lValue = 0;
    std::int16_t sResult = GetUInt32(in_pField, lValue);
    if (sResult == 0) {
        io_lValue = static_cast<std::int32_t>(lValue);
    }
    return sResult;
}

std::int16_t KrdTableCodebase::GetInt16(const char* in_pField, std::int16_t& io_sValue) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    std::vector<std::uint8_t> value;
    if (pField == nullptr || !ReadValue(*pField, value)) {
        return -1;
    }
    io_sValue = static_cast<std::int16_t>(KrdBigEndianKey::To16(value));
    return 0;
}

std::int16_t KrdTableCodebase::GetString(const char* in_pField, wstring& io_Value) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    std::vector<std::uint8_t> value;
    if (pField == nullptr || !ReadValue(*pField, value)) {
        return -1;
    }
    std::size_t lLength = value.size();
    if (!IsMemo(*pField)) {
        while (lLength > 0 && value[lLength - 1] == ' ') {
            --lLength;
        }
    }
    WidenText(io_Value, reinterpret_cast<const char*>(value.data()),
              static_cast<std::uint32_t>(lLength));
    return 0;
}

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
    std::vector<std::uint8_t> value;
    if (pField == nullptr || !ReadValue(*pField, value)) {
        return -1;
    }
    std::size_t lCount = std::min<std::size_t>(value.size(), in_lLength);
    std::copy_n(value.begin(), lCount, io_pBuffer);
    return static_cast<std::int32_t>(lCount);
}

std::int16_t KrdTableCodebase::ExportFieldToFile(const char* in_pField, wstring_view in_Path) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    std::vector<std::uint8_t> value;
    std::string path;
    if (pField == nullptr || !IsMemo(*pField) || !NarrowTablePath(in_Path, path) ||
        !ReadValue(*pField, value)) {
        return -1;
    }
    auto file =
        plat::fs::File::Open(path, plat::fs::Access::Write, plat::fs::Disposition::CreateAlways);
    if (!file) {
        return -1;
    }
    for (std::size_t lDone = 0; lDone < value.size(); lDone += kWriteBlockSize) {
        std::size_t lPart = std::min(kWriteBlockSize, value.size() - lDone);
        if (!file->Write(value.data() + lDone, lPart)) {
            return -1;
        }
    }
    return file->Close() ? 0 : -1;
}

std::int16_t KrdTableCodebase::ExportFieldToStream(const char* in_pField, std::ostream& io_Stream) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const FieldLayout* pField = lock ? FindField(in_pField) : nullptr;
    std::vector<std::uint8_t> value;
    if (pField == nullptr || !IsMemo(*pField) || !ReadValue(*pField, value)) {
        return -1;
    }
    for (std::size_t lDone = 0; lDone < value.size(); lDone += kWriteBlockSize) {
        std::size_t lPart = std::min(kWriteBlockSize, value.size() - lDone);
        io_Stream.write(reinterpret_cast<const char*>(value.data() + lDone),
                        static_cast<std::streamsize>(lPart));
    }
    io_Stream.flush();
    return io_Stream.good() ? 0 : -1;
}

// ---- assigning ---------------------------------------------------------------------------

std::int16_t KrdTableCodebase::AssignByte(KrdByteField in_Field, std::uint8_t in_Value) {
    return StoreValue(in_Field.GetName(), std::span(&in_Value, 1));
}

std::int16_t KrdTableCodebase::AssignUInt32(const char* in_pField, std::uint32_t in_lValue) {
    return StoreValue(in_pField, KrdBigEndianKey::From32(in_lValue));
}

std::int16_t KrdTableCodebase::AssignInt32(const char* in_pField, std::int32_t in_lValue) {
    return StoreValue(in_pField, KrdBigEndianKey::From32(static_cast<std::uint32_t>(in_lValue)));
}

std::int16_t KrdTableCodebase::AssignInt16(const char* in_pField, std::int16_t in_sValue) {
    return StoreValue(in_pField, KrdBigEndianKey::From16(static_cast<std::uint16_t>(in_sValue)));
}

std::int16_t KrdTableCodebase::AssignString(const char* in_pField, wstring_view in_Value) {
    return StoreValue(in_pField, AsBytes(NarrowText(in_Value)));
}

std::int16_t KrdTableCodebase::AssignBytes(const char* in_pField, const std::uint8_t* in_pBytes,
                                           std::uint32_t in_lLength) {
    if (in_pBytes == nullptr && in_lLength != 0) {
        return -1;
    }
    return StoreValue(in_pField, std::span(in_pBytes, in_lLength));
}

std::int16_t KrdTableCodebase::AssignText(const char* in_pField, const char* in_pText,
                                          const char* in_pPicture) {
    if (in_pText == nullptr) {
        return -1;
    }
    if (in_pPicture == nullptr) {
        return StoreValue(in_pField, AsBytes(in_pText));
    }
    return StoreValue(in_pField, AsBytes(plat::xbase::DateFromPicture(in_pText, in_pPicture)));
}

std::int16_t KrdTableCodebase::AssignFromFile(const char* in_pField, wstring_view in_Path) {
    std::string path;
    if (!NarrowTablePath(in_Path, path)) {
        return -1;
    }
    auto file =
        plat::fs::File::Open(path, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return Failed(file.GetStatus());
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[kReadBlockSize];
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

std::int16_t KrdTableCodebase::AssignFromStream(const char* in_pField, std::istream& io_Stream) {
    std::vector<std::uint8_t> bytes;
    char block[kReadBlockSize];
    while (io_Stream) {
        io_Stream.read(block, sizeof(block));
        bytes.insert(bytes.end(), block, block + io_Stream.gcount());
    }
    return StoreValue(in_pField, bytes);
}

bool KrdTableCodebase::PadToFieldWidth(const char* in_pField, wstring& io_Text) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return false;
    }
    std::uint32_t lWidth = GetFieldLength(in_pField);
    if (io_Text.size() > lWidth) {
        return false;
    }
    io_Text.append(lWidth - io_Text.size(), u' ');
    return true;
}
