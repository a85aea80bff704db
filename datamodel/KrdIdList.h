// KrdIdList: a packed list of 32-bit object ids, as stored in memo fields ("IDLIST" of a
// book's media query table, "REFLIST" of its tree table) and in the user preference
// "HyperSearchBooks". The stored form is the list's bytes as they are: the ids one after
// another, 4 bytes each, little-endian, no header; SetBuffer takes such bytes in and CopyTo
// hands them back out unchanged.
//
// The list keeps its ids in the order they were added, not sorted, each at most once. 0 is
// never an id: First and Next answer 0 at the end, and Contains(0) is true (the walk's end
// matches it), so Add(0) adds nothing. A stored list that holds a 0 ends there for a walk.
//
// Invariants: 0 <= length <= capacity, where capacity is the size of the storage held; the
// length is a whole number of ids unless stored bytes of another length were handed in
// (trailing bytes are kept but never read as an id, and dropped by the next Add); the cursor
// is at most the number of ids.
// The cursor is as wide as the length, so a list of any length that fits its 32-bit byte
// length is walked to its end (a 16-bit cursor would wrap past 65,535 ids and never end).
//
// Growth: when an id does not fit, the storage grows by the growth step that SetBuffer gave
// (at least one id's worth, so one growth always makes room). Remove shrinks the storage to
// exactly the new length.
//
// A list is used by one thread at a time; walking moves its cursor, so even the queries that
// walk (Contains, Equals on the other list) change it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

class KrdIdList {
public:
    // Element size 4, no storage, length 0, cursor 0, no growth step until SetBuffer.
    KrdIdList();
    KrdIdList(const KrdIdList&) = delete;
    KrdIdList& operator=(const KrdIdList&) = delete;
    virtual ~KrdIdList();

    // Replaces the list: length = in_lByteLength, capacity = the larger of in_lCapacity and
    // the length, growth step = in_lGrowthStep; new storage of the capacity, holding the
    // in_lByteLength bytes at in_pSource when given (zeros otherwise). Answers the new byte
    // length. A negative byte length (-1 is the callers' "nothing") or capacity changes
    // nothing and answers -1. in_pSource, when not null, must hold in_lByteLength bytes.
    std::int32_t SetBuffer(const std::uint8_t* in_pSource, std::int32_t in_lByteLength,
                           std::int32_t in_lCapacity, std::int32_t in_lGrowthStep);
    // Appends the id unless it is held already (then nothing changes). true; false only when
    // the list cannot grow further (its byte length would pass the 32-bit limit).
    bool Add(std::uint32_t in_lId);
    // Takes the id out where Contains finds it; the ids after it move down and the storage is
    // reallocated to exactly the new length. false when the id is not held.
    bool Remove(std::uint32_t in_lId);
    // Walks from the first id; true on a match, with the cursor left on it.
    bool Contains(std::uint32_t in_lId);
    // Cursor 0: the first id, or 0 for an empty list.
    std::uint32_t First();
    // Cursor + 1: the id there, or 0 once the cursor reaches the end (and on every further
    // call).
    std::uint32_t Next();
    std::int32_t GetByteLength() const { return m_lLength; }
    // The list's bytes into io_Destination when it has room for all of them (an empty span
    // copies nothing); answers the byte length either way.
    std::int32_t CopyTo(std::span<std::uint8_t> io_Destination) const;
    // Same byte length, and every id of this list held by the other (moves the other's
    // cursor). Two empty lists are equal.
    bool Equals(KrdIdList& io_Other);

    // The bytes of storage held.
    std::int32_t GetCapacity() const { return m_lCapacity; }
    std::uint32_t GetIdCount() const;

private:
    // The id at the cursor, or 0 when the cursor is at the end.
    std::uint32_t AtCursor() const;

    std::int32_t m_lElementSize = 4;
    std::unique_ptr<std::uint8_t[]> m_pBuffer;
    std::int32_t m_lLength = 0;
    std::uint32_t m_lCursor = 0;
    std::int32_t m_lCapacity = 0;
    std::int32_t m_lGrowthStep = 0;
};
