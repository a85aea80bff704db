// A shared, read-only mapping of the start of an open file: reads through it see every
// write of this and other processes at once (the system's page cache backs the mapping and
// the writes alike) without a system call.
//
// The mapping may reach past the file's end, so a file that grows is read through it as it
// grows. A read of bytes the file does not hold (past its end, also when another process
// cut the file shorter under the mapping) makes the page fault; the fault is caught and the
// read answers false, and the caller reads with a plain positioned read instead. Files on
// network file systems are not mapped (another machine's writes need not reach a mapping):
// every read there answers false.
//
// What a mapping keeps resident is bounded: reads through it count the 64 KiB spans they
// touched (the system maps a fault's neighbours in spans of that size), up to
// kResidentBudget; a read that would touch a span beyond the budget answers false, and the
// caller reads those bytes with a plain positioned read. The spans read first (a file's
// header, an index's upper pages, the records a program keeps coming back to) thus stay
// mapped, and a walk or a run of seeks over a larger file costs the process no more than
// the budget in resident memory.
//
// A mapping of a file open for writing may also take writes (Write): a store into the
// mapping reaches the same cached pages a positioned write would, so other processes see it
// at once, it survives the process being killed, and it costs no system call. Only bytes the
// file already holds may be written so (a store past the file's end inside its last page
// would be lost); the caller knows which those are. A write the file turns out not to hold
// answers false, as a read does, and the caller writes with a positioned write instead.
//
// A mapping is used by the thread of its file handle; the fault guard is per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace plat::xbase {

// A length that covers every file of the engine: their offsets are 32-bit.
inline constexpr std::uint64_t kMapWholeFile = std::uint64_t{1} << 32;

class SharedMapping {
public:
    static constexpr std::uint64_t kResidentBudget = std::uint64_t{32} << 20;  // bytes

    SharedMapping() = default;
    ~SharedMapping() { Unmap(); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedMapping(SharedMapping&& io_Other) noexcept;
    SharedMapping& operator=(SharedMapping&& io_Other) noexcept;

    // Maps in_lLength bytes of the open file in_lFd from its start (nothing on a network
    // file system, or when the system refuses), for writing too when asked and the
    // descriptor allows it. The descriptor may be closed afterwards.
    void Map(int in_lFd, std::uint64_t in_lLength, bool in_bWritable = false);
    void Unmap();
    bool IsMapped() const { return m_pBase != nullptr; }
    bool IsWritable() const { return m_bWritable; }

    // Copies io_Bytes.size() bytes from in_lOffset; false when they lie outside the mapping
    // or the resident budget, or the file does not hold them.
    bool Read(std::uint64_t in_lOffset, std::span<std::uint8_t> io_Bytes) const;
    // Reads the one byte at in_lOffset as Read does, with the least work on the way (a walk
    // reads a record's deletion mark at every step): the span check is inline and the byte
    // is loaded under the fault guard without a copy routine. False when Read would be.
    bool ReadByte(std::uint64_t in_lOffset, std::uint8_t& io_Byte) const {
        if (in_lOffset >= m_lLength) {
            return false;  // also when nothing is mapped (length 0)
        }
        std::uint64_t lSpan = in_lOffset >> kSpanShift;
        if (lSpan != m_lLastSpan && (m_pTouched[lSpan / 64] >> (lSpan % 64) & 1) == 0 &&
            !Admit(in_lOffset, 1)) {
            return false;
        }
        return GuardedLoad(m_pBase + in_lOffset, io_Byte);
    }
    // Reads two ranges as Read does, the second one's bytes loaded only after the first
    // one's (a fence between them): for values another process writes in a known order.
    bool ReadInOrder(std::uint64_t in_lFirst, std::span<std::uint8_t> io_First,
                     std::uint64_t in_lSecond, std::span<std::uint8_t> io_Second) const;
    // Stores in_Bytes at in_lOffset, which the file must already hold; false when the mapping
    // is read-only, the bytes lie outside it or the resident budget, or the file does not
    // hold them. The store is ordered after every earlier write of this thread (positioned
    // writes included) and before every later one, as other processes see them.
    bool Write(std::uint64_t in_lOffset, std::span<const std::uint8_t> in_Bytes);
    // Starts loading the cache line of the byte at in_lOffset, when the mapping covers it: a
    // hint that a read of it follows soon. It cannot fault (a prefetch of a page the file
    // does not hold, or that is not mapped in yet, is dropped), reads nothing for the caller
    // and counts no span against the budget (it makes nothing resident).
    void Prefetch(std::uint64_t in_lOffset) const {
        if (in_lOffset < m_lLength) {
            __builtin_prefetch(m_pBase + in_lOffset);
        }
    }

private:
    static constexpr unsigned kSpanShift = 16;  // 64 KiB
    // True when the spans of a read were touched before or still fit the budget (then they
    // count as touched).
    bool Admit(std::uint64_t in_lOffset, std::size_t in_lSize) const;
    // Loads the byte under the fault guard; false when the file does not hold it.
    static bool GuardedLoad(const std::uint8_t* in_pByte, std::uint8_t& io_Byte);

    std::uint8_t* m_pBase = nullptr;
    std::uint64_t m_lLength = 0;
    bool m_bWritable = false;
    // One bit per span touched, and their number.
    mutable std::unique_ptr<std::uint64_t[]> m_pTouched;
    mutable std::uint64_t m_lTouchedSpans = 0;
    mutable std::uint64_t m_lLastSpan = ~std::uint64_t{0};
};

}  // namespace plat::xbase
