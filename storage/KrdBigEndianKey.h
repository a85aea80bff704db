// KrdBigEndianKey: how numbers are stored in character fields and written in seek keys.
//
// A 32-bit, 16-bit or 8-bit value is kept as raw bytes, most significant first, in a character
// field of exactly that width, so that a tag over the field (or over a concatenation of such
// fields) orders records by the unsigned values, since keys compare as bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/ByteOrder.h"

struct KrdBigEndianKey {
    static std::array<std::uint8_t, 4> From32(std::uint32_t in_lValue) {
        return plat::BigEndian32(in_lValue);
    }
    static std::array<std::uint8_t, 2> From16(std::uint16_t in_wValue) {
        return plat::BigEndian16(in_wValue);
    }

    // The value of the first bytes of a stored form; bytes missing from a shorter form count
    // as 0 (the form is taken as cut at its end).
    static std::uint32_t To32(std::span<const std::uint8_t> in_Bytes) {
        std::array<std::uint8_t, 4> bytes{};
        std::copy_n(in_Bytes.begin(), std::min<std::size_t>(in_Bytes.size(), 4), bytes.begin());
        return plat::LoadBe32(bytes.data());
    }
    static std::uint16_t To16(std::span<const std::uint8_t> in_Bytes) {
        std::array<std::uint8_t, 2> bytes{};
        std::copy_n(in_Bytes.begin(), std::min<std::size_t>(in_Bytes.size(), 2), bytes.begin());
        return plat::LoadBe16(bytes.data());
    }

    // Appends the stored form to a key under construction.
    static void Append32(std::string& io_Key, std::uint32_t in_lValue) {
        auto bytes = From32(in_lValue);
        io_Key.append(bytes.begin(), bytes.end());
    }
    static void Append16(std::string& io_Key, std::uint16_t in_wValue) {
        auto bytes = From16(in_wValue);
        io_Key.append(bytes.begin(), bytes.end());
    }
};
