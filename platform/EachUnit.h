// Changes every unit of a text in place, for the loops that run on every key of every seek
// (upper-casing, case folding).
//
// The units go in whole chunks of a fixed length first: a loop of known length over
// independent units lets the compiler change many units per instruction. The units past the
// last whole chunk go one by one. in_Change is called once per unit, in order, and must
// depend on that unit alone.
#pragma once

#include <cstddef>

namespace plat {

template <typename Unit, typename Change>
inline void ChangeEachUnit(Unit* io_pText, std::size_t in_lLength, Change in_Change) {
    constexpr std::size_t kChunk = 16;
    std::size_t i = 0;
    for (; i + kChunk <= in_lLength; i += kChunk) {
        for (std::size_t j = 0; j < kChunk; ++j) {
            io_pText[i + j] = in_Change(io_pText[i + j]);
        }
    }
    for (; i < in_lLength; ++i) {
        io_pText[i] = in_Change(io_pText[i]);
    }
}

}  // namespace plat
