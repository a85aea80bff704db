// KrnNodeSons: the created sons of a node, left to right, in one array (KrnNode keeps it beside
// its brother links so that a numbering node finds a son by number by binary search).
//
// A long list keeps well over a thousand sons made, and they come and go at both ends: the
// trim frees them from the left (KrnNodeCreator::TrimNodes), a walk forward adds them at the
// right, positions anywhere add them in the middle. The array therefore keeps free room at its
// front as well as at its back, and a son put in or taken out moves the sons on the shorter
// side of its place, never the whole array. It also remembers the last place a search found,
// so that the search that links a new son next to the one found just before, and the removal
// of a son just found, look there first instead of searching again.
//
// Invariants: the live sons are m_Slots[m_lFront .. end), in the order of the brother links;
// the slots before m_lFront hold nothing the array hands out. The remembered place is only a
// hint: it is checked against the son asked for before it is answered.
//
// Single-threaded, like the nodes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class KrnNode;

class KrnNodeSons {
public:
    std::size_t size() const { return m_Slots.size() - m_lFront; }
    bool empty() const { return size() == 0; }
    KrnNode* const* begin() const { return m_Slots.data() + m_lFront; }
    KrnNode* const* end() const { return m_Slots.data() + m_Slots.size(); }
    KrnNode* operator[](std::size_t in_lIndex) const { return m_Slots[m_lFront + in_lIndex]; }

    // The one son of a node whose sons were all gone.
    void AssignOne(KrnNode* in_pSon) {
        m_Slots.assign(1, in_pSon);
        m_lFront = 0;
        m_lHint = 0;
    }

    // Puts the son at the place (0 to size ()), moving the sons on the shorter side.
    void Insert(std::size_t in_lIndex, KrnNode* in_pSon) {
        if (in_lIndex < size() / 2) {
            if (m_lFront == 0) {
                OpenFront();
            }
            KrnNode** pFirst = m_Slots.data() + m_lFront;
            std::move(pFirst, pFirst + in_lIndex, pFirst - 1);
            --m_lFront;
            m_Slots[m_lFront + in_lIndex] = in_pSon;
        } else {
            if (m_Slots.size() == m_Slots.capacity() && m_lFront >= size() / 2) {
                // Full while half of it is free room in front: that room takes the growth.
                m_Slots.erase(m_Slots.begin(), m_Slots.begin() + Offset(m_lFront));
                m_lFront = 0;
            }
            m_Slots.insert(m_Slots.begin() + Offset(m_lFront + in_lIndex), in_pSon);
        }
        m_lHint = in_lIndex;
    }

    // Takes out the son at the place (below size ()), moving the sons on the shorter side.
    void Erase(std::size_t in_lIndex) {
        if (in_lIndex < size() / 2) {
            KrnNode** pFirst = m_Slots.data() + m_lFront;
            std::move_backward(pFirst, pFirst + in_lIndex, pFirst + in_lIndex + 1);
            *pFirst = nullptr;
            ++m_lFront;
        } else {
            m_Slots.erase(m_Slots.begin() + Offset(m_lFront + in_lIndex));
        }
        if (empty()) {
            m_Slots.clear();
            m_lFront = 0;
        }
        m_lHint = in_lIndex;
    }

    void Swap(KrnNodeSons& io_Other) noexcept {
        m_Slots.swap(io_Other.m_Slots);
        std::swap(m_lFront, io_Other.m_lFront);
        std::swap(m_lHint, io_Other.m_lHint);
    }

    // The slots held, the sons and the free room in front of them. However long the sons come
    // and go, they stay within four times the most sons held at once, and kMinFrontRoom: the
    // room in front is opened as large as the sons, and the growth at the back takes it over
    // once the array is full while half of it is free room.
    std::size_t SlotCount() const { return m_Slots.size(); }

    // The place last found, put in or taken out (a hint, see the invariants).
    std::size_t GetHint() const { return m_lHint; }
    void SetHint(std::size_t in_lIndex) const { m_lHint = in_lIndex; }

    static constexpr std::size_t kMinFrontRoom = 8;

private:
    // Makes free room in front as large as the live sons (at least kMinFrontRoom slots): the
    // one move it costs is paid by as many insertions at the front.
    void OpenFront() {
        const std::size_t lRoom = std::max(size(), kMinFrontRoom);
        m_Slots.insert(m_Slots.begin(), lRoom, nullptr);
        m_lFront = lRoom;
    }
    static std::ptrdiff_t Offset(std::size_t in_lIndex) {
        return static_cast<std::ptrdiff_t>(in_lIndex);
    }

    std::vector<KrnNode*> m_Slots;
    std::size_t m_lFront = 0;
    mutable std::size_t m_lHint = 0;
};
