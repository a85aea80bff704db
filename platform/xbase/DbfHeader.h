// The header of a FoxPro data file (.dbf): a 32-byte prefix, one 32-byte descriptor per
// field and the terminator 0x0D; the records follow, each led by its deletion flag byte,
// and the file ends with the end-of-file mark 0x1A.
//
//   prefix: 0 version (0x03 without memo, 0xF5 FoxPro 2.x with memo), 1-3 last update
//   (years since 1900, month, day), 4-7 record count, 8-9 header length, 10-11 record
//   length (little-endian), 28 table flags (0x01: a production index exists), 29 code page
//   mark. descriptor: 0-10 name (zero-padded), 11 type, 12-15 offset in the record,
//   16 width, 17 decimals.
//
// Parsing checks every count against the bytes at hand, so a hostile header gives a
// failure, never a read outside the buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "platform/xbase/RecordLayout.h"

namespace plat::xbase {

inline constexpr std::size_t kDbfPrefixSize = 32;
inline constexpr std::size_t kDbfDescriptorSize = 32;
inline constexpr std::uint8_t kDbfHeaderEnd = 0x0D;
inline constexpr std::uint8_t kDbfEndOfFile = 0x1A;
inline constexpr std::size_t kDbfRecordCountOffset = 4;
inline constexpr std::size_t kDbfTableFlagsOffset = 28;
inline constexpr std::uint8_t kDbfHasProductionIndex = 0x01;
inline constexpr std::uint8_t kVersionFoxProNoMemo = 0x03;
inline constexpr std::uint8_t kVersionFoxProMemo = 0xF5;
inline constexpr std::size_t kMaxFieldNameLength = 10;

struct DbfHeader {
    std::uint8_t m_Version = kVersionFoxProNoMemo;
    std::uint8_t m_UpdateYear = 0;  // years since 1900
    std::uint8_t m_UpdateMonth = 1;
    std::uint8_t m_UpdateDay = 1;
    std::uint32_t m_lRecordCount = 0;
    std::uint16_t m_wHeaderLength = 0;
    std::uint8_t m_TableFlags = 0;
    std::uint8_t m_CodePageMark = 0;
    RecordLayout m_Layout;  // its record length is header bytes 10-11
};

// A field as given to create a table.
struct FieldDefinition {
    std::string m_Name;
    char m_cType = 'C';
    std::uint16_t m_wLength = 0;
    std::uint8_t m_Decimals = 0;
};

// These four are asked for every field of every record written: inline, so that each is a
// few comparisons where it is asked.

// True for the field types whose value lives in the memo file: M, B and G.
inline bool IsMemoType(char in_cType) {
    return in_cType == 'M' || in_cType == 'B' || in_cType == 'G';
}

// Visual FoxPro tables (versions 0x30 to 0x32) keep their own binary field kinds.
inline bool IsVisualFoxPro(std::uint8_t in_Version) {
    return in_Version >= 0x30 && in_Version <= 0x32;
}

// Whether a field of a table of that version keeps its value in the memo file: a memo type,
// except that a Visual FoxPro table stores B as an 8-byte double in the record.
inline bool IsMemoField(const FieldLayout& in_Field, std::uint8_t in_Version) {
    return IsMemoType(in_Field.m_cType) && !(in_Field.m_cType == 'B' && IsVisualFoxPro(in_Version));
}

// Whether a field is stored as binary bytes in the record, whose blank value is all zero
// bytes (as FoxPro blanks them): integers (I), currency (Y), date-times (T), doubles (B of
// Visual FoxPro, O), varbinary (Q), the null flags (type 0), timestamps (@) and
// autoincrements (+); also the 4-byte memo references of Visual FoxPro.
inline bool IsBinaryField(const FieldLayout& in_Field, std::uint8_t in_Version) {
    switch (in_Field.m_cType) {
        case 'I':
        case 'Y':
        case 'T':
        case 'O':
        case 'Q':
        case '0':
        case '@':
        case '+':
            return true;
        case 'B':
        case 'M':
        case 'G':
        case 'W':
            // Visual FoxPro doubles, and its memo references (4-byte block numbers).
            return IsVisualFoxPro(in_Version) &&
                   (in_Field.m_cType == 'B' || in_Field.m_sLength == 4);
        default:
            return false;
    }
}

bool HasMemoFields(const RecordLayout& in_Layout, std::uint8_t in_Version = kVersionFoxProMemo);
// Fills a record with the blank value of every field: blanks, zero bytes for binary fields,
// no deletion mark.
void BlankRecord(const RecordLayout& in_Layout, std::uint8_t in_Version,
                 std::vector<std::uint8_t>& io_Record);

// Reads the 32-byte prefix: version, date, counts and lengths (no fields yet).
// Failures (ErrorCode::Corrupt) say what is wrong, for the caller to put after the file's name.
Status ParseDbfPrefix(std::span<const std::uint8_t> in_Prefix, DbfHeader& io_Header);
// Reads the field descriptors from the whole header (in_Header holds m_wHeaderLength bytes)
// and checks that every field lies inside the record.
Status ParseDbfFields(std::span<const std::uint8_t> in_Header, DbfHeader& io_Header);

// Builds the layout of a new table: names upper-cased, types C (width 1 to 254) and M
// (stored as a 10-character block number); fails on an empty, long, invalid or repeated
// name, another type, a bad width or a record longer than 65535 bytes.
Status BuildLayout(std::span<const FieldDefinition> in_Fields, RecordLayout& io_Layout);

// The whole header of a table: prefix, descriptors and terminator.
std::vector<std::uint8_t> EncodeDbfHeader(const DbfHeader& in_Header);
// Header bytes 1-7 (date of today and the record count), written on every append.
std::vector<std::uint8_t> EncodeDateAndCount(std::uint32_t in_lRecordCount);

}  // namespace plat::xbase
