#include "platform/xbase/DbfHeader.h"

#include <algorithm>
#include <ctime>

#include "platform/ByteOrder.h"

namespace plat::xbase {

namespace {

constexpr std::size_t kMemoReferenceWidth = 10;
constexpr std::uint32_t kMaxRecordLength = 65535;

bool IsKnownVersion(std::uint8_t in_Version) {
    // dBase III/IV, FoxBase, FoxPro 2.x and Visual FoxPro data files.
    static constexpr std::uint8_t kKnown[] = {0x02, 0x03, 0x04, 0x30, 0x31, 0x32, 0x43,
                                              0x63, 0x83, 0x8B, 0xCB, 0xF5, 0xFB};
    return std::find(std::begin(kKnown), std::end(kKnown), in_Version) != std::end(kKnown);
}

char Upper(char in_c) {
    return (in_c >= 'a' && in_c <= 'z') ? static_cast<char>(in_c - 32) : in_c;
}

bool IsValidName(const std::string& in_Name) {
    if (in_Name.empty() || in_Name.size() > kMaxFieldNameLength) {
        return false;
    }
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!isLetter(in_Name[0])) {
        return false;
    }
    return std::all_of(in_Name.begin(), in_Name.end(),
                       [&](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

bool HasMemoFields(const RecordLayout& in_Layout, std::uint8_t in_Version) {
    return std::any_of(
        in_Layout.m_Fields.begin(), in_Layout.m_Fields.end(),
        [in_Version](const FieldLayout& field) { return IsMemoField(field, in_Version); });
}

void BlankRecord(const RecordLayout& in_Layout, std::uint8_t in_Version,
                 std::vector<std::uint8_t>& io_Record) {
    io_Record.assign(in_Layout.m_lRecordLength, ' ');
    for (const FieldLayout& field : in_Layout.m_Fields) {
        if (IsBinaryField(field, in_Version) &&
            field.m_lOffset + field.m_sLength <= io_Record.size()) {
            std::fill_n(io_Record.begin() + field.m_lOffset, field.m_sLength, std::uint8_t{0});
        }
    }
}

Status ParseDbfPrefix(std::span<const std::uint8_t> in_Prefix, DbfHeader& io_Header) {
    if (in_Prefix.size() < kDbfPrefixSize) {
        return Status::Failure(ErrorCode::Corrupt, "is too short to be a data file");
    }
    if (!IsKnownVersion(in_Prefix[0])) {
        return Status::Failure(ErrorCode::Corrupt, "is not a data file (version byte " +
                                                       std::to_string(in_Prefix[0]) + ")");
    }
    io_Header = DbfHeader{};
    io_Header.m_Version = in_Prefix[0];
    io_Header.m_UpdateYear = in_Prefix[1];
    io_Header.m_UpdateMonth = in_Prefix[2];
    io_Header.m_UpdateDay = in_Prefix[3];
    io_Header.m_lRecordCount = LoadLe32(&in_Prefix[4]);
    io_Header.m_wHeaderLength = LoadLe16(&in_Prefix[8]);
    io_Header.m_Layout.m_lRecordLength = LoadLe16(&in_Prefix[10]);
    io_Header.m_TableFlags = in_Prefix[kDbfTableFlagsOffset];
    io_Header.m_CodePageMark = in_Prefix[29];
    if (io_Header.m_wHeaderLength < kDbfPrefixSize + 1) {
        return Status::Failure(ErrorCode::Corrupt, "has a header length of " +
                                                       std::to_string(io_Header.m_wHeaderLength) +
                                                       " bytes, too short for a data file");
    }
    if (io_Header.m_Layout.m_lRecordLength == 0) {
        return Status::Failure(ErrorCode::Corrupt, "has a record length of 0");
    }
    return {};
}

Status ParseDbfFields(std::span<const std::uint8_t> in_Header, DbfHeader& io_Header) {
    RecordLayout& layout = io_Header.m_Layout;
    layout.m_Fields.clear();
    std::uint32_t lOffset = 1;  // after the deletion flag
    std::size_t lAt = kDbfPrefixSize;
    for (;;) {
        if (lAt >= in_Header.size()) {
            return Status::Failure(ErrorCode::Corrupt,
                                   "has no end mark after its field descriptors");
        }
        if (in_Header[lAt] == kDbfHeaderEnd) {
            break;
        }
        if (lAt + kDbfDescriptorSize > in_Header.size()) {
            return Status::Failure(ErrorCode::Corrupt,
                                   "has a field descriptor cut by the end of its header");
        }
        const std::uint8_t* pDescriptor = &in_Header[lAt];
        FieldLayout field;
        for (std::size_t i = 0; i <= kMaxFieldNameLength && pDescriptor[i] != 0; ++i) {
            field.m_Name.push_back(Upper(static_cast<char>(pDescriptor[i])));
        }
        field.m_cType = Upper(static_cast<char>(pDescriptor[11]));
        field.m_sLength = pDescriptor[16];
        field.m_Decimals = pDescriptor[17];
        field.m_lOffset = lOffset;
        lOffset += field.m_sLength;
        if (lOffset > layout.m_lRecordLength) {
            return Status::Failure(ErrorCode::Corrupt,
                                   "has field " + field.m_Name +
                                       " reaching beyond its record length of " +
                                       std::to_string(layout.m_lRecordLength));
        }
        layout.m_Fields.push_back(std::move(field));
        lAt += kDbfDescriptorSize;
    }
    return {};
}

Status BuildLayout(std::span<const FieldDefinition> in_Fields, RecordLayout& io_Layout) {
    RecordLayout layout;
    std::uint32_t lOffset = 1;
    for (const FieldDefinition& definition : in_Fields) {
        if (!IsValidName(definition.m_Name)) {
            return Status::Failure(ErrorCode::InvalidName, "field name \"" + definition.m_Name +
                                                               "\" is not a valid field name");
        }
        if (layout.Find(definition.m_Name) != nullptr) {
            return Status::Failure(ErrorCode::Exists,
                                   "field " + definition.m_Name + " is defined twice");
        }
        FieldLayout field;
        std::transform(definition.m_Name.begin(), definition.m_Name.end(),
                       std::back_inserter(field.m_Name), Upper);
        field.m_cType = Upper(definition.m_cType);
        if (field.m_cType == 'C') {
            if (definition.m_wLength < 1 || definition.m_wLength > 254) {
                return Status::Failure(ErrorCode::Unsupported,
                                       "character field " + field.m_Name + " has width " +
                                           std::to_string(definition.m_wLength) +
                                           "; widths go from 1 to 254");
            }
            field.m_sLength = definition.m_wLength;
        } else if (field.m_cType == 'M') {
            field.m_sLength = kMemoReferenceWidth;
        } else {
            return Status::Failure(ErrorCode::Unsupported,
                                   "field " + field.m_Name + " has type '" +
                                       std::string(1, field.m_cType) +
                                       "'; new tables have character (C) and memo (M) fields");
        }
        field.m_lOffset = lOffset;
        lOffset += field.m_sLength;
        if (lOffset > kMaxRecordLength) {
            return Status::Failure(ErrorCode::Unsupported,
                                   "the fields make a record longer than 65535 bytes");
        }
        layout.m_Fields.push_back(std::move(field));
    }
    if (layout.m_Fields.empty()) {
        return Status::Failure(ErrorCode::Unsupported, "a table needs at least one field");
    }
    if (layout.m_Fields.size() > 255) {
        return Status::Failure(ErrorCode::Unsupported, "a table has at most 255 fields");
    }
    layout.m_lRecordLength = lOffset;
    io_Layout = std::move(layout);
    return {};
}

std::vector<std::uint8_t> EncodeDbfHeader(const DbfHeader& in_Header) {
    const RecordLayout& layout = in_Header.m_Layout;
    std::size_t lLength = kDbfPrefixSize + layout.m_Fields.size() * kDbfDescriptorSize + 1;
    std::vector<std::uint8_t> bytes(lLength, 0);
    bytes[0] = in_Header.m_Version;
    bytes[1] = in_Header.m_UpdateYear;
    bytes[2] = in_Header.m_UpdateMonth;
    bytes[3] = in_Header.m_UpdateDay;
    StoreLe32(&bytes[4], in_Header.m_lRecordCount);
    StoreLe16(&bytes[8], static_cast<std::uint16_t>(lLength));
    StoreLe16(&bytes[10], static_cast<std::uint16_t>(layout.m_lRecordLength));
    bytes[kDbfTableFlagsOffset] = in_Header.m_TableFlags;
    bytes[29] = in_Header.m_CodePageMark;
    std::size_t lAt = kDbfPrefixSize;
    for (const FieldLayout& field : layout.m_Fields) {
        std::copy_n(field.m_Name.begin(), std::min(field.m_Name.size(), kMaxFieldNameLength),
                    &bytes[lAt]);
        bytes[lAt + 11] = static_cast<std::uint8_t>(field.m_cType);
        StoreLe32(&bytes[lAt + 12], field.m_lOffset);
        bytes[lAt + 16] = static_cast<std::uint8_t>(field.m_sLength);
        bytes[lAt + 17] = field.m_Decimals;
        lAt += kDbfDescriptorSize;
    }
    bytes[lAt] = kDbfHeaderEnd;
    return bytes;
}

std::vector<std::uint8_t> EncodeDateAndCount(std::uint32_t in_lRecordCount) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::vector<std::uint8_t> bytes(7);
    bytes[0] = static_cast<std::uint8_t>(local.tm_year % 256);
    bytes[1] = static_cast<std::uint8_t>(local.tm_mon + 1);
    bytes[2] = static_cast<std::uint8_t>(local.tm_mday);
    StoreLe32(&bytes[3], in_lRecordCount);
    return bytes;
}

}  // namespace plat::xbase
