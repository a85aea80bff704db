// What the table benchmarks share: a wall clock, the rows they write (a 4-byte big-endian id and
// a 40-character name spread over the key space) and a check that ends the run on a failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point in_Start) {
    return std::chrono::duration<double>(Clock::now() - in_Start).count();
}

inline std::string BigEndian(std::uint32_t in_lValue) {
    return {static_cast<char>(in_lValue >> 24), static_cast<char>(in_lValue >> 16),
            static_cast<char>(in_lValue >> 8), static_cast<char>(in_lValue)};
}

inline std::string NameOf(std::uint32_t in_lId) {
    std::string name = "Name " + std::to_string((in_lId * 2654435761u) % 1000003u) + " of row";
    name.resize(40, ' ');
    return name;
}

inline std::span<const std::uint8_t> Bytes(const std::string& in_Text) {
    return {reinterpret_cast<const std::uint8_t*>(in_Text.data()), in_Text.size()};
}

// Ends the benchmark with a message naming the step that failed.
inline void CheckStep(const char* in_pProgram, bool in_bOk, const char* in_pWhat) {
    if (!in_bOk) {
        std::fprintf(stderr, "%s: %s failed\n", in_pProgram, in_pWhat);
        std::exit(1);
    }
}

}  // namespace bench
