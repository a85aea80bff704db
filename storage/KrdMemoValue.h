// KrdMemoValue: the stored form of a memo field's value.
//
//   offset 0, 4 bytes: the value's length, unsigned, most significant byte first; 0 means the
//                      payload is the value as it is
//   offset 4, n bytes: the payload: the value compressed by the process-wide compressor
//                      (KrdCompress) when the header is not 0, else the value's bytes
//
// An empty value is the header 0 alone; a memo that holds nothing at all (as in a blank new
// record) reads as the empty value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class KrdCompress;

struct KrdMemoValue {
    static constexpr std::uint32_t kHeaderSize = 4;

    // The stored form of a value (compressed when that makes it shorter).
    static void Store(KrdCompress& io_Compress, std::span<const std::uint8_t> in_Value,
                      std::vector<std::uint8_t>& io_Stored);
    // The value of a stored form; false (value empty) when the form is damaged: shorter than
    // its header, or a payload that does not expand to exactly the header's length.
    static bool Load(KrdCompress& io_Compress, std::span<const std::uint8_t> in_Stored,
                     std::vector<std::uint8_t>& io_Value);
    // The value of a stored form that holds it as it is (nothing at all, or the header 0), as
    // the part of in_Stored it lies in: no compressor is needed for it. Null for any other
    // form (compressed, or damaged), which Load reads.
    static std::optional<std::span<const std::uint8_t>> PlainValue(
        std::span<const std::uint8_t> in_Stored);
};
