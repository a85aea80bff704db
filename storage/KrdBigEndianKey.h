// KrdBigEndianKey: how numbers are stored in character fields and written in seek keys.
//
// A 32-bit, 16-bit or 8-bit value is kept as raw bytes, most significant first, in a character
// field of exactly that width, so that a tag over the field (or over a concatenation of such
// fields) orders records by the unsigned values, since keys compare as bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

struct KrdBigEndianKey {
    static std::array<std::uint8_t, 4> From32(std::uint32_t in_lValue) {
        return {static_cast<std::uint8_t>(in_lValue >> 24),
                static_cast<std::uint8_t>(in_lValue >> 16),
                static_cast<std::uint8_t>(in_lValue >> 8), static_cast<std::uint8_t>(in_lValue)};
    }
    static std::array<std::uint8_t, 2> From16(std::uint16_t in_wValue) {
        return {static_cast<std::uint8_t>(in_wValue >> 8), static_cast<std::uint8_t>(in_wValue)};
    }

    // The value of the first bytes of a stored form; bytes missing from a shorter form count
    // as 0 (the form is taken as cut at its end).
    static std::uint32_t To32(std::span<const std::uint8_t> in_Bytes) {
        std::uint32_t lValue = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            lValue = (lValue << 8) | (i < in_Bytes.size() ? in_Bytes[i] : 0u);
        }
        return lValue;
    }
    static std::uint16_t To16(std::span<const std::uint8_t> in_Bytes) {
        std::uint16_t wHigh = in_Bytes.size() > 0 ? in_Bytes[0] : 0;
        std::uint16_t wLow = in_Bytes.size() > 1 ? in_Bytes[1] : 0;
        return static_cast<std::uint16_t>((wHigh << 8) | wLow);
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
