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
// A mapping is used by the thread of its file handle; the fault guard is per thread.
#pragma once

#include <cstdint>
#include <span>

namespace plat::xbase {

class SharedMapping {
public:
    SharedMapping() = default;
    ~SharedMapping() { Unmap(); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedMapping(SharedMapping&& io_Other) noexcept;
    SharedMapping& operator=(SharedMapping&& io_Other) noexcept;

    // Maps in_lLength bytes of the open file in_lFd from its start (nothing on a network
    // file system, or when the system refuses). The descriptor may be closed afterwards.
    void Map(int in_lFd, std::uint64_t in_lLength);
    void Unmap();
    bool IsMapped() const { return m_pBase != nullptr; }

    // Copies io_Bytes.size() bytes from in_lOffset; false when they lie outside the mapping
    // or the file does not hold them.
    bool Read(std::uint64_t in_lOffset, std::span<std::uint8_t> io_Bytes) const;

private:
    const std::uint8_t* m_pBase = nullptr;
    std::uint64_t m_lLength = 0;
};

}  // namespace plat::xbase
