// The memo values of a record buffer that are not written yet, by field index.
//
// A value is pending from Set until Clear; Find answers it meanwhile. Values are written in
// the order of their fields. Each field keeps its value's room from one record to the next,
// so that a run of appends does not allocate for every value (a long value's room is given
// back on Clear).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::xbase {

class PendingMemos {
public:
    bool IsEmpty() const { return m_lPending == 0; }

    // One past the highest field index that may be pending.
    std::size_t FieldLimit() const { return m_Slots.size(); }

    // Makes the field's value pending, empty, and answers it for filling.
    std::vector<std::uint8_t>& Set(std::size_t in_lField) {
        if (in_lField >= m_Slots.size()) {
            m_Slots.resize(in_lField + 1);
        }
        Slot& slot = m_Slots[in_lField];
        if (!slot.m_bPending) {
            slot.m_bPending = true;
            ++m_lPending;
        }
        slot.m_Value.clear();
        return slot.m_Value;
    }

    // The field's pending value, or null.
    const std::vector<std::uint8_t>* Find(std::size_t in_lField) const {
        if (in_lField >= m_Slots.size() || !m_Slots[in_lField].m_bPending) {
            return nullptr;
        }
        return &m_Slots[in_lField].m_Value;
    }

    // No value is pending any more.
    void Clear() {
        if (m_lPending == 0) {
            return;
        }
        for (Slot& slot : m_Slots) {
            slot.m_bPending = false;
            if (slot.m_Value.capacity() > kLongestKeptRoom) {
                std::vector<std::uint8_t>().swap(slot.m_Value);
            }
        }
        m_lPending = 0;
    }

private:
    // A value's room up to this many bytes is kept for the next record.
    static constexpr std::size_t kLongestKeptRoom = 64 * 1024;

    struct Slot {
        bool m_bPending = false;
        std::vector<std::uint8_t> m_Value;
    };

    std::vector<Slot> m_Slots;  // by field index
    std::size_t m_lPending = 0;
};

}  // namespace plat::xbase
