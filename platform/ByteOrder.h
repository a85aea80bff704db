// Fixed-width numbers in stored bytes, little-endian (least significant byte first) and
// big-endian (most significant first), for every file format the platform reads or writes.
//
// Each function touches exactly the bytes its width names, starting at the pointer or at
// in_lAt of the span: the pointer forms require that many bytes to be there; the span forms
// check it with assert in debug builds. Input from outside (a file, an archive) is checked
// against its real size by the caller in every build before any of these is called.
//
// Bytes come as std::uint8_t or as char (a std::string or a char buffer holding a file's
// bytes); the char forms read each char as the unsigned byte it holds. The Put forms append
// the value's bytes to a string. BytesOf and CharsOf view one kind as the other, so that no
// caller needs a cast of its own.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plat {

// Little-endian value of in_lWidth (1-8) bytes at in_p.
constexpr std::uint64_t LoadLe(const std::uint8_t* in_p, std::size_t in_lWidth) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    std::uint64_t lValue = 0;
    for (std::size_t i = in_lWidth; i-- > 0;) {
        lValue = (lValue << 8) | in_p[i];
    }
    return lValue;
}

// Big-endian value of in_lWidth (1-8) bytes at in_p.
constexpr std::uint64_t LoadBe(const std::uint8_t* in_p, std::size_t in_lWidth) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    std::uint64_t lValue = 0;
    for (std::size_t i = 0; i < in_lWidth; ++i) {
        lValue = (lValue << 8) | in_p[i];
    }
    return lValue;
}

// Stores the low in_lWidth (1-8) bytes of in_lValue at io_p, little-endian.
constexpr void StoreLe(std::uint8_t* io_p, std::size_t in_lWidth, std::uint64_t in_lValue) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    for (std::size_t i = 0; i < in_lWidth; ++i) {
        io_p[i] = static_cast<std::uint8_t>(in_lValue >> (8 * i));
    }
}

// Stores the low in_lWidth (1-8) bytes of in_lValue at io_p, big-endian.
constexpr void StoreBe(std::uint8_t* io_p, std::size_t in_lWidth, std::uint64_t in_lValue) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    for (std::size_t i = 0; i < in_lWidth; ++i) {
        io_p[i] = static_cast<std::uint8_t>(in_lValue >> (8 * (in_lWidth - 1 - i)));
    }
}

constexpr std::uint16_t LoadLe16(const std::uint8_t* in_p) {
    return static_cast<std::uint16_t>(LoadLe(in_p, 2));
}
constexpr std::uint32_t LoadLe32(const std::uint8_t* in_p) {
    return static_cast<std::uint32_t>(LoadLe(in_p, 4));
}
constexpr std::uint64_t LoadLe64(const std::uint8_t* in_p) {
    return LoadLe(in_p, 8);
}
constexpr std::uint16_t LoadBe16(const std::uint8_t* in_p) {
    return static_cast<std::uint16_t>(LoadBe(in_p, 2));
}
constexpr std::uint32_t LoadBe32(const std::uint8_t* in_p) {
    return static_cast<std::uint32_t>(LoadBe(in_p, 4));
}
constexpr void StoreLe16(std::uint8_t* io_p, std::uint16_t in_wValue) {
    StoreLe(io_p, 2, in_wValue);
}
constexpr void StoreLe32(std::uint8_t* io_p, std::uint32_t in_lValue) {
    StoreLe(io_p, 4, in_lValue);
}
constexpr void StoreLe64(std::uint8_t* io_p, std::uint64_t in_lValue) {
    StoreLe(io_p, 8, in_lValue);
}
constexpr void StoreBe16(std::uint8_t* io_p, std::uint16_t in_wValue) {
    StoreBe(io_p, 2, in_wValue);
}
constexpr void StoreBe32(std::uint8_t* io_p, std::uint32_t in_lValue) {
    StoreBe(io_p, 4, in_lValue);
}

// The span forms: the value at in_lAt, which must leave room for the width.
constexpr std::uint16_t LoadLe16(std::span<const std::uint8_t> in_Bytes, std::size_t in_lAt) {
    assert(in_lAt <= in_Bytes.size() && in_Bytes.size() - in_lAt >= 2);
    return LoadLe16(in_Bytes.data() + in_lAt);
}
constexpr std::uint32_t LoadLe32(std::span<const std::uint8_t> in_Bytes, std::size_t in_lAt) {
    assert(in_lAt <= in_Bytes.size() && in_Bytes.size() - in_lAt >= 4);
    return LoadLe32(in_Bytes.data() + in_lAt);
}
constexpr std::uint32_t LoadBe32(std::span<const std::uint8_t> in_Bytes, std::size_t in_lAt) {
    assert(in_lAt <= in_Bytes.size() && in_Bytes.size() - in_lAt >= 4);
    return LoadBe32(in_Bytes.data() + in_lAt);
}
constexpr void StoreLe16(std::span<std::uint8_t> io_Bytes, std::size_t in_lAt,
                         std::uint16_t in_wValue) {
    assert(in_lAt <= io_Bytes.size() && io_Bytes.size() - in_lAt >= 2);
    StoreLe16(io_Bytes.data() + in_lAt, in_wValue);
}
constexpr void StoreLe32(std::span<std::uint8_t> io_Bytes, std::size_t in_lAt,
                         std::uint32_t in_lValue) {
    assert(in_lAt <= io_Bytes.size() && io_Bytes.size() - in_lAt >= 4);
    StoreLe32(io_Bytes.data() + in_lAt, in_lValue);
}
constexpr void StoreBe32(std::span<std::uint8_t> io_Bytes, std::size_t in_lAt,
                         std::uint32_t in_lValue) {
    assert(in_lAt <= io_Bytes.size() && io_Bytes.size() - in_lAt >= 4);
    StoreBe32(io_Bytes.data() + in_lAt, in_lValue);
}

// The big-endian bytes of a value, as a key or a field stores them.
constexpr std::array<std::uint8_t, 4> BigEndian32(std::uint32_t in_lValue) {
    std::array<std::uint8_t, 4> bytes{};
    StoreBe32(bytes.data(), in_lValue);
    return bytes;
}
constexpr std::array<std::uint8_t, 2> BigEndian16(std::uint16_t in_wValue) {
    std::array<std::uint8_t, 2> bytes{};
    StoreBe16(bytes.data(), in_wValue);
    return bytes;
}

// The char forms: the same bytes held as char.
constexpr std::uint64_t LoadLe(const char* in_p, std::size_t in_lWidth) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    std::uint64_t lValue = 0;
    for (std::size_t i = in_lWidth; i-- > 0;) {
        lValue = (lValue << 8) | static_cast<unsigned char>(in_p[i]);
    }
    return lValue;
}
constexpr std::uint64_t LoadBe(const char* in_p, std::size_t in_lWidth) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    std::uint64_t lValue = 0;
    for (std::size_t i = 0; i < in_lWidth; ++i) {
        lValue = (lValue << 8) | static_cast<unsigned char>(in_p[i]);
    }
    return lValue;
}
constexpr void StoreLe(char* io_p, std::size_t in_lWidth, std::uint64_t in_lValue) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    for (std::size_t i = 0; i < in_lWidth; ++i) {
        io_p[i] = static_cast<char>(static_cast<std::uint8_t>(in_lValue >> (8 * i)));
    }
}
constexpr void StoreBe(char* io_p, std::size_t in_lWidth, std::uint64_t in_lValue) {
    assert(in_lWidth >= 1 && in_lWidth <= 8);
    for (std::size_t i = 0; i < in_lWidth; ++i) {
        io_p[i] =
            static_cast<char>(static_cast<std::uint8_t>(in_lValue >> (8 * (in_lWidth - 1 - i))));
    }
}
constexpr std::uint16_t LoadLe16(const char* in_p) {
    return static_cast<std::uint16_t>(LoadLe(in_p, 2));
}
constexpr std::uint32_t LoadLe32(const char* in_p) {
    return static_cast<std::uint32_t>(LoadLe(in_p, 4));
}
constexpr std::uint64_t LoadLe64(const char* in_p) {
    return LoadLe(in_p, 8);
}
constexpr std::uint16_t LoadBe16(const char* in_p) {
    return static_cast<std::uint16_t>(LoadBe(in_p, 2));
}
constexpr std::uint32_t LoadBe32(const char* in_p) {
    return static_cast<std::uint32_t>(LoadBe(in_p, 4));
}
constexpr void StoreLe16(char* io_p, std::uint16_t in_wValue) {
    StoreLe(io_p, 2, in_wValue);
}
constexpr void StoreLe32(char* io_p, std::uint32_t in_lValue) {
    StoreLe(io_p, 4, in_lValue);
}
constexpr void StoreLe64(char* io_p, std::uint64_t in_lValue) {
    StoreLe(io_p, 8, in_lValue);
}
constexpr void StoreBe16(char* io_p, std::uint16_t in_wValue) {
    StoreBe(io_p, 2, in_wValue);
}
constexpr void StoreBe32(char* io_p, std::uint32_t in_lValue) {
    StoreBe(io_p, 4, in_lValue);
}

// The string forms: the value's bytes appended to io_pText.
inline void PutLe16(std::string* io_pText, std::uint16_t in_wValue) {
    char bytes[2];
    StoreLe16(bytes, in_wValue);
    io_pText->append(bytes, sizeof bytes);
}
inline void PutLe32(std::string* io_pText, std::uint32_t in_lValue) {
    char bytes[4];
    StoreLe32(bytes, in_lValue);
    io_pText->append(bytes, sizeof bytes);
}
inline void PutLe64(std::string* io_pText, std::uint64_t in_lValue) {
    char bytes[8];
    StoreLe64(bytes, in_lValue);
    io_pText->append(bytes, sizeof bytes);
}
inline void PutBe16(std::string* io_pText, std::uint16_t in_wValue) {
    char bytes[2];
    StoreBe16(bytes, in_wValue);
    io_pText->append(bytes, sizeof bytes);
}
inline void PutBe32(std::string* io_pText, std::uint32_t in_lValue) {
    char bytes[4];
    StoreBe32(bytes, in_lValue);
    io_pText->append(bytes, sizeof bytes);
}

// The bytes of a text, and the text of bytes: one view of the same memory as the other kind
// (char and std::uint8_t may alias each other).
inline std::span<const std::uint8_t> BytesOf(std::string_view in_Text) {
    return {reinterpret_cast<const std::uint8_t*>(in_Text.data()), in_Text.size()};
}
inline std::span<std::uint8_t> BytesOf(std::string& io_Text) {
    return {reinterpret_cast<std::uint8_t*>(io_Text.data()), io_Text.size()};
}
inline std::string_view CharsOf(std::span<const std::uint8_t> in_Bytes) {
    return {reinterpret_cast<const char*>(in_Bytes.data()), in_Bytes.size()};
}
inline std::string_view CharsOf(const std::uint8_t* in_p, std::size_t in_lSize) {
    return CharsOf(std::span<const std::uint8_t>(in_p, in_lSize));
}

}  // namespace plat
