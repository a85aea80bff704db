/*
 * Keeps 32-bit ids as packed little-endian bytes in one owned buffer, with length and capacity
 * counted in bytes. SetBuffer loads such bytes, Add and Remove edit them and CopyTo writes them
 * out. An id of 0 marks the end of a walk by First and Next. That walk shares one cursor with
 * Contains, which Add, Remove and Equals use, so calling these during a walk moves it.
 */
#include "datamodel/KrdIdList.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/ByteOrder.h"

KrdIdList::KrdIdList() = default;

KrdIdList::~KrdIdList() = default;

std::int32_t KrdIdList::SetBuffer(const std::uint8_t* in_pSource, std::int32_t in_lByteLength,
                                  std::int32_t in_lCapacity, std::int32_t in_lGrowthStep) {
    if (in_lByteLength < 0 || in_lCapacity < 0) {
        return -1;
    }
    const std::int32_t lCapacity = std::max(in_lCapacity, in_lByteLength);
    // Filled before the old buffer is released, so in_pSource may point into the list's own bytes.
    // make_unique zeroes the array, so a null source with a positive length gives a list whose
    // walk ends at once.
    auto pBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(lCapacity));
    if (in_pSource != nullptr && in_lByteLength > 0) {
        std::memcpy(pBuffer.get(), in_pSource, static_cast<std::size_t>(in_lByteLength));
    }
    m_pBuffer = std::move(pBuffer);
    m_lLength = in_lByteLength;
    m_lCapacity = lCapacity;
    m_lGrowthStep = in_lGrowthStep;
    m_lCursor = 0;
    return m_lLength;
}

std::uint32_t KrdIdList::GetIdCount() const {
    return static_cast<std::uint32_t>(m_lLength / m_lElementSize);
}

std::uint32_t KrdIdList::AtCursor() const {
    if (m_lCursor >= GetIdCount()) {
        return 0;
    }
    return plat::LoadLe32(m_pBuffer.get() + static_cast<std::size_t>(m_lCursor) *
                                                static_cast<std::size_t>(m_lElementSize));
}

std::uint32_t KrdIdList::First() {
    m_lCursor = 0;
    return AtCursor();
}

std::uint32_t KrdIdList::Next() {
    // The cursor stops at the end, so that calls past it keep answering 0.
    if (m_lCursor < GetIdCount()) {
        ++m_lCursor;
    }
    return AtCursor();
}

bool KrdIdList::Contains(std::uint32_t in_lId) {
    for (std::uint32_t lId = First();; lId = Next()) {
        // Tested before the end check, so 0 matches too. On a match the cursor stays on the found
        // id, which Remove relies on.
        if (lId == in_lId) {
            return true;
        }
        if (lId == 0) {
            return false;
        }
    }
}

bool KrdIdList::Add(std::uint32_t in_lId) {
    if (Contains(in_lId)) {
        return true;
    }
    constexpr std::int32_t kMaxLength = std::numeric_limits<std::int32_t>::max();
    // Checked before the sum is formed, as m_lLength + m_lElementSize could overflow a signed
    // 32-bit value.
    if (m_lLength > kMaxLength - m_lElementSize) {
        return false;
    }
    // Stored bytes that end in part of an id: the part is no id, and an id appended after it
    // would be read across it.
    m_lLength -= m_lLength % m_lElementSize;
    if (m_lCapacity < m_lLength + m_lElementSize) {
        // One growth step, at least one id's worth, so that the id always fits.
        const std::int32_t lStep = std::max(m_lGrowthStep, m_lElementSize);
        // A capacity of 8 with a step of 40 becomes 48; where adding the step would pass the
        // 32-bit limit, the new capacity is just the exact need.
        const std::int32_t lCapacity =
            m_lCapacity > kMaxLength - lStep ? m_lLength + m_lElementSize : m_lCapacity + lStep;
        auto pBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(lCapacity));
        if (m_lLength > 0) {
            std::memcpy(pBuffer.get(), m_pBuffer.get(), static_cast<std::size_t>(m_lLength));
        }
        m_pBuffer = std::move(pBuffer);
        m_lCapacity = lCapacity;
    }
    plat::StoreLe32(m_pBuffer.get() + m_lLength, in_lId);
    m_lLength += m_lElementSize;
    return true;
}

bool KrdIdList::Remove(std::uint32_t in_lId) {
    // Contains(0) also matches the walk's end, where there is nothing to take out.
    if (!Contains(in_lId) || m_lCursor >= GetIdCount()) {
        return false;
    }
    const std::size_t lAt =
        static_cast<std::size_t>(m_lCursor) * static_cast<std::size_t>(m_lElementSize);
    // With 4-byte ids, a length of 12 and the cursor at 1, bytes 0 to 3 and 8 to 11 are copied and
    // 4 to 7 drop out.
    const std::size_t lAfter = lAt + static_cast<std::size_t>(m_lElementSize);
    const std::int32_t lLength = m_lLength - m_lElementSize;
    auto pBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(lLength));
    std::memcpy(pBuffer.get(), m_pBuffer.get(), lAt);
    std::memcpy(pBuffer.get() + lAt, m_pBuffer.get() + lAfter,
                static_cast<std::size_t>(m_lLength) - lAfter);
    m_pBuffer = std::move(pBuffer);
    m_lLength = lLength;
    m_lCapacity = lLength;
    return true;
}

// The length comes back whether or not anything was copied, so a caller has to compare it with the
// span's size; an empty span simply asks for it.
std::int32_t KrdIdList::CopyTo(std::span<std::uint8_t> io_Destination) const {
    if (m_lLength > 0 && io_Destination.size() >= static_cast<std::size_t>(m_lLength)) {
        std::memcpy(io_Destination.data(), m_pBuffer.get(), static_cast<std::size_t>(m_lLength));
    }
    return m_lLength;
}

// Order does not matter: with equal lengths, finding this list's ids in the other is enough as
// long as ids do not repeat, which Add sees to. Both cursors may move.
bool KrdIdList::Equals(KrdIdList& io_Other) {
    if (m_lLength != io_Other.m_lLength) {
        return false;
    }
    for (std::uint32_t lId = First(); lId != 0; lId = Next()) {
        if (!io_Other.Contains(lId)) {
            return false;
        }
    }
    return true;
}
