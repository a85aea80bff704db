// KruMakerSlots: a table of makers by a small key, the one shape of every registry from which
// the object factory and the table layer make objects by number.
//
// Each key below N holds one maker (a plain function pointer) or null until someone registers
// one. The table is constant-initialised (every slot null), so it is ready before any static
// constructor of the program runs; each slot is one atomic pointer, so registering may run
// more than once and from several threads while other threads look makers up. A key out of
// bounds finds nothing; registering one is a mistake of the program, thrown as
// plat::UsageError in every build rather than a maker silently lost.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/Status.h"

template <class TMaker, unsigned N>
class KruMakerSlots {
public:
    static constexpr bool IsKey(long long in_lKey) {
        return in_lKey >= 0 && in_lKey < static_cast<long long>(N);
    }

    // Sets the maker of a key (null: the key makes nothing again); throws plat::UsageError for
    // a key out of bounds.
    void Set(long long in_lKey, TMaker in_Maker) {
        if (!IsKey(in_lKey)) {
            throw plat::UsageError("a maker registered for key " + std::to_string(in_lKey) +
                                   ", beyond the bound " + std::to_string(N));
        }
        m_Slots[static_cast<std::size_t>(in_lKey)].store(in_Maker, std::memory_order_release);
    }

    // The maker of a key; null for a key nobody registered or out of bounds.
    TMaker Find(long long in_lKey) const {
        return IsKey(in_lKey)
                   ? m_Slots[static_cast<std::size_t>(in_lKey)].load(std::memory_order_acquire)
                   : nullptr;
    }

private:
    std::array<std::atomic<TMaker>, N> m_Slots{};
};
