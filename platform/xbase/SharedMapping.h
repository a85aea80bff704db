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
// Every read a mapping covers is served through it, however much of the file it spans (the
// engine maps its files whole, kMapWholeFile): the system pages the file's bytes in as they
// are read. The address space taken starts at the file's size (rounded up to a power of two,
// at least kFirstMappedBytes) and doubles when a read reaches past it, up to the length asked
// for: a fresh mapping of the whole 4 GiB would take page tables of its own at its first
// read, which costs more than opening a small table takes otherwise (the load of a library
// opens hundreds of them), while small mappings share theirs. A window of a page costs the least
// to map and to read first (a larger one of a small file costs more at its first read). A file of
// up to kPopulatedBytes has its pages mapped in by the map call itself (MAP_POPULATE): its first
// reads would fault in the same pages one fault at a time (the system maps the cached pages
// around a fault), and a fault costs more than that call's work, most of all in a virtual
// machine. They are the file's own cached pages,
// shared with every process and never copied; they count as resident in this process while they are
// mapped in, but the system takes them back when it needs the room, as it does the rest of its page
// cache. A walk or a run of seeks over a large file thus costs no system call per read.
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
#include <span>

namespace plat::fs {
struct EntryFacts;
}

namespace plat::xbase {

// A length that covers every file of the engine: their offsets are 32-bit.
inline constexpr std::uint64_t kMapWholeFile = std::uint64_t{1} << 32;
// The least address space a mapping starts with: a page.
inline constexpr std::uint64_t kFirstMappedBytes = std::uint64_t{1} << 12;
// The largest file whose pages are mapped in at once (the pages the system maps around a fault).
inline constexpr std::uint64_t kPopulatedBytes = std::uint64_t{1} << 16;

class SharedMapping {
public:
    SharedMapping() = default;
    ~SharedMapping() { Unmap(); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedMapping(SharedMapping&& io_Other) noexcept;
    SharedMapping& operator=(SharedMapping&& io_Other) noexcept;

    // Maps in_lLength bytes of the open file in_lFd from its start (nothing on a network
    // file system, or when the system refuses), for writing too when asked and the
    // descriptor allows it; the address space grows to that length as reads reach further
    // (see above). The descriptor may be closed afterwards. in_pOpened, the facts of the file
    // its open has just learned, spares asking the host again for its size (which only sizes
    // the first window, growing as reads reach further) and, for a file on a disk of this
    // machine, for the kind of its file system.
    void Map(int in_lFd, std::uint64_t in_lLength, bool in_bWritable = false,
             const plat::fs::EntryFacts* in_pOpened = nullptr);
    void Unmap();
    bool IsMapped() const { return m_pBase != nullptr; }
    bool IsWritable() const { return m_bWritable; }

    // Copies io_Bytes.size() bytes from in_lOffset; false when they lie outside the mapping
    // or the file does not hold them.
    bool Read(std::uint64_t in_lOffset, std::span<std::uint8_t> io_Bytes) const;
    // Reads the one byte at in_lOffset as Read does, with the least work on the way (a walk
    // reads a record's deletion mark at every step): the bounds check is inline and the byte
    // is loaded under the fault guard without a copy routine. False when Read would be, and
    // for a byte past the address space taken so far (Read takes more).
    bool ReadByte(std::uint64_t in_lOffset, std::uint8_t& io_Byte) const {
        if (in_lOffset >= m_lLength) {
            return false;  // also when nothing is mapped (length 0)
        }
        return GuardedLoad(m_pBase + in_lOffset, io_Byte);
    }
    // Reads two ranges as Read does, the second one's bytes loaded only after the first
    // one's (a fence between them): for values another process writes in a known order.
    bool ReadInOrder(std::uint64_t in_lFirst, std::span<std::uint8_t> io_First,
                     std::uint64_t in_lSecond, std::span<std::uint8_t> io_Second) const;
    // Stores in_Bytes at in_lOffset, which the file must already hold; false when the mapping
    // is read-only, the bytes lie outside it, or the file does not hold them. The store is ordered
    // after every earlier write of this thread (positioned writes included) and before every later
    // one, as other processes see them.
    bool Write(std::uint64_t in_lOffset, std::span<const std::uint8_t> in_Bytes);
    // Starts loading the cache line of the byte at in_lOffset, when the mapping covers it: a
    // hint that a read of it follows soon. It cannot fault (a prefetch of a page the file
    // does not hold, or that is not mapped in yet, is dropped) and reads nothing for the
    // caller.
    //
    // The compiler counts a prefetch as no effect at all: a function that does nothing else
    // (MemoFile::Prefetch, a loop over the lines of a value) is taken for one without effects
    // when it is not inlined, and its calls are dropped as dead. The empty volatile statement
    // after it is an effect the compiler keeps (it emits no instruction and orders no memory
    // access), so every caller's hint reaches the processor.
    void Prefetch(std::uint64_t in_lOffset) const {
        if (in_lOffset < m_lLength) {
            const std::uint8_t* pByte = m_pBase + in_lOffset;
            __builtin_prefetch(pByte);
            asm volatile("" : : "r"(pByte));
        }
    }

private:
    // Loads the byte under the fault guard; false when the file does not hold it.
    static bool GuardedLoad(const std::uint8_t* in_pByte, std::uint8_t& io_Byte);

    // Whether the mapping serves the bytes [in_lOffset, +in_lSize): they lie within the length
    // asked for, and the address space taken reaches them (or is made to).
    bool Takes(std::uint64_t in_lOffset, std::size_t in_lSize) const;

    // The address space taken so far: it moves as it grows (the thread of the handle alone
    // reads through it).
    mutable std::uint8_t* m_pBase = nullptr;
    mutable std::uint64_t m_lLength = 0;
    std::uint64_t m_lReach = 0;  // the length asked for
    bool m_bWritable = false;
};

}  // namespace plat::xbase
