/*
 * Expands SZDD files, or copies plain ones, by running libmspack over the program's own file
 * objects. LzSource::Open tells the two kinds apart by the first bytes and records the length the
 * content should have. CopyTo and ReadAll then pass compressed content to Expand, which gives
 * libmspack a table of callbacks and two Stream objects, one to read and one to write. A callback
 * can report only -1, so the real Status waits in the Stream until Expand picks it up. ExpandFile
 * wraps the target in a Replacement and commits it only after the copy succeeded.
 */
#include "platform/lzexpand/LzExpand.h"

#include <mspack.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/ByteOrder.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/Replacement.h"

namespace plat::lz {
namespace {

// The signatures differ from their third byte on, so a file can match only one of them.
constexpr unsigned char kNormalSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr unsigned char kQBasicSignature[8] = {'S', 'Z', ' ', 0x88, 0xF0, 0x27, 0x33, 0xD1};
// The normal form's header: signature, method 'A', missing character, 32-bit length.
constexpr std::size_t kNormalHeader = 14;
// The QBasic form's header: signature, 32-bit length.
constexpr std::size_t kQBasicHeader = 12;

// The libmspack file handles: the decompressor is given pointers to these in place of file
// names, so every byte it reads or writes goes through our open files.
struct Stream {
    fs::File* m_pFile = nullptr;       // the file read or written
    std::string* m_pMemory = nullptr;  // or the memory written to
    // Counts the bytes taken by a file or by memory alike; Expand compares it with the length the
    // header states.
    std::uint64_t m_lWritten = 0;
    Status m_Failure;  // the first failure of the file, for the caller's message
};

// The name passed in is really the address of a Stream, cast by Expand, so opening is only a cast
// back. Nothing is allocated, which is why StreamClose has nothing to release; the Stream must
// outlive its use by the decompressor.
mspack_file* StreamOpen(mspack_system*, const char* in_pName, int) {
    return reinterpret_cast<mspack_file*>(const_cast<char*>(in_pName));
}

void StreamClose(mspack_file*) {}

int StreamRead(mspack_file* in_pFile, void* io_pBuffer, int in_lBytes) {
    Stream& stream = *reinterpret_cast<Stream*>(in_pFile);
    // A Stream that writes to memory has no file, so reading from it is refused.
    if (in_lBytes < 0 || stream.m_pFile == nullptr) {
        return -1;
    }
    Result<std::size_t> lRead =
        stream.m_pFile->Read(io_pBuffer, static_cast<std::size_t>(in_lBytes));
    if (!lRead) {
        stream.m_Failure = lRead.GetStatus();
        return -1;
    }
    // A count below in_lBytes is passed on and is no failure here; whether the data ended too
    // early is judged later, by libmspack or by the length check in Expand.
    return static_cast<int>(*lRead);
}

int StreamWrite(mspack_file* in_pFile, void* in_pData, int in_lBytes) {
    Stream& stream = *reinterpret_cast<Stream*>(in_pFile);
    if (in_lBytes < 0) {
        return -1;
    }
    // Memory is chosen when it is set; otherwise m_pFile must be set, as it is used without a
    // test.
    if (stream.m_pMemory != nullptr) {
        stream.m_pMemory->append(static_cast<const char*>(in_pData),
                                 static_cast<std::size_t>(in_lBytes));
    } else {
        Status written = stream.m_pFile->Write(in_pData, static_cast<std::size_t>(in_lBytes));
        if (!written) {
            stream.m_Failure = written;
            return -1;
        }
    }
    // Reached only when the whole block was taken, so a failed write adds nothing to the count.
    stream.m_lWritten += static_cast<std::uint64_t>(in_lBytes);
    return in_lBytes;
}

int StreamSeek(mspack_file* in_pFile, off_t in_lOffset, int in_lMode) {
    Stream& stream = *reinterpret_cast<Stream*>(in_pFile);
    if (stream.m_pFile == nullptr) {
        return -1;
    }
    const fs::SeekFrom from = in_lMode == MSPACK_SYS_SEEK_START ? fs::SeekFrom::Begin
                              : in_lMode == MSPACK_SYS_SEEK_CUR ? fs::SeekFrom::Current
                                                                : fs::SeekFrom::End;
    Result<std::uint64_t> lPosition = stream.m_pFile->Seek(in_lOffset, from);
    if (!lPosition) {
        stream.m_Failure = lPosition.GetStatus();
        return -1;
    }
    return 0;
}

off_t StreamTell(mspack_file* in_pFile) {
    Stream& stream = *reinterpret_cast<Stream*>(in_pFile);
    if (stream.m_pFile == nullptr) {
        return -1;
    }
    // Seeking by zero from the current position reports the position without moving it.
    Result<std::uint64_t> lPosition = stream.m_pFile->Seek(0, fs::SeekFrom::Current);
    return lPosition ? static_cast<off_t>(*lPosition) : -1;
}

// The decompressor's messages are dropped; callers learn of failures through a Status.
void StreamMessage(mspack_file*, const char*, ...) {}
void* StreamAlloc(mspack_system*, size_t in_lBytes) {
    return std::malloc(in_lBytes);
}
void StreamFree(void* in_p) {
    std::free(in_p);
}
// The callback gets the source first while memcpy wants the destination first, hence the swapped
// arguments.
void StreamCopy(void* in_pFrom, void* io_pTo, size_t in_lBytes) {
    std::memcpy(io_pTo, in_pFrom, in_lBytes);
}

// The entries must stay in the order of mspack_system's fields, with the null pointer last. The
// table holds nothing about a particular file, so every decompressor can share it.
mspack_system g_System = {StreamOpen, StreamClose, StreamRead,    StreamWrite,
                          StreamSeek, StreamTell,  StreamMessage, StreamAlloc,
                          StreamFree, StreamCopy,  nullptr};

Status Damaged(const std::string& in_HostPath, const std::string& in_What) {
    return Status::Failure(ErrorCode::Corrupt,
                           "the compressed file " + in_HostPath + " is damaged: " + in_What);
}

// Expands the source into the stream's file or memory.
Status Expand(fs::File& io_Source, std::uint64_t in_lLength, Stream& io_Out) {
    // An earlier copy leaves the file position at some other place; going back to the start is
    // what lets one source be expanded repeatedly.
    Result<std::uint64_t> lRewound = io_Source.Seek(0, fs::SeekFrom::Begin);
    if (!lRewound) {
        return lRewound.GetStatus();
    }
    std::unique_ptr<msszdd_decompressor, void (*)(msszdd_decompressor*)> pDecompressor(
        mspack_create_szdd_decompressor(&g_System), mspack_destroy_szdd_decompressor);
    if (!pDecompressor) {
        return Status::Failure(ErrorCode::Io, "cannot make an LZ decompressor");
    }
    Stream in;
    in.m_pFile = &io_Source;
    // The address of the Stream goes in as the file name, and StreamOpen turns it back.
    msszddd_header* pHeader =
        pDecompressor->open(pDecompressor.get(), reinterpret_cast<const char*>(&in));
    // A null header means either that a read failed or that the bytes are no valid header; a
    // stored failure tells the first case from the second.
    if (pHeader == nullptr) {
        return in.m_Failure.IsOk() ? Damaged(io_Source.HostPath(), "its header cannot be read")
                                   : in.m_Failure;
    }
    // The result is kept rather than tested at once, because the header must be closed on success
    // and failure alike.
    const int lResult = pDecompressor->extract(pDecompressor.get(), pHeader,
                                               reinterpret_cast<const char*>(&io_Out));
    pDecompressor->close(pDecompressor.get(), pHeader);
    // The stored failures come before libmspack's result: a failed write makes extract fail too,
    // and testing lResult first would report a full disk as a damaged source.
    if (!io_Out.m_Failure.IsOk()) {
        return io_Out.m_Failure;
    }
    if (!in.m_Failure.IsOk()) {
        return in.m_Failure;
    }
    if (lResult != MSPACK_ERR_OK) {
        return Damaged(io_Source.HostPath(), "its data ends early or cannot be expanded");
    }
    // Data can end at a point the decompressor accepts, so the length is checked as well. A header
    // stating 156 bytes over data that yields 56 ends here as Corrupt.
    if (io_Out.m_lWritten != in_lLength) {
        return Damaged(io_Source.HostPath(), "it expands to " + std::to_string(io_Out.m_lWritten) +
                                                 " bytes instead of " + std::to_string(in_lLength));
    }
    return {};
}

}  // namespace

Result<LzSource> LzSource::Open(std::string_view in_Path) {
    Result<fs::File> file =
        fs::File::Open(in_Path, fs::Access::Read, fs::Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    LzSource source;
    source.m_File = std::move(*file);
    // Sized for the longer header, so one read serves both forms; a shorter file just gives a
    // smaller count.
    unsigned char header[kNormalHeader] = {};
    Result<std::size_t> lRead = source.m_File.ReadAt(0, header, sizeof header);
    if (!lRead) {
        return lRead.GetStatus();
    }
    // Files of fewer than 8 bytes, empty ones included, cannot hold a signature and count as plain
    // data.
    const bool bQBasic = *lRead >= 8 && std::memcmp(header, kQBasicSignature, 8) == 0;
    const bool bNormal = *lRead >= 8 && std::memcmp(header, kNormalSignature, 8) == 0;
    if (bQBasic || bNormal) {
        // A signature with its header cut short is a damaged compressed file, not data.
        if (*lRead < (bQBasic ? kQBasicHeader : kNormalHeader)) {
            return Damaged(source.HostPath(), "its header is cut short");
        }
        source.m_bCompressed = true;
        // The length is little-endian. It follows the signature at offset 8 in the QBasic form (8
        // + 4 = 12), and comes after the method and missing character at offset 10 in the normal
        // form (10 + 4 = 14).
        source.m_lExpandedLength = LoadLe32(header + (bQBasic ? 8 : 10));
    } else {
        Result<std::uint64_t> lSize = source.m_File.Size();
        if (!lSize) {
            return lSize.GetStatus();
        }
        // This is the size at opening; CopyTo later uses it to notice that the file has changed.
        source.m_lExpandedLength = *lSize;
    }
    return source;
}

Status LzSource::CopyTo(fs::File& io_Target) {
    if (m_bCompressed) {
        Stream out;
        out.m_pFile = &io_Target;
        return Expand(m_File, m_lExpandedLength, out);
    }
    Result<std::uint64_t> lRewound = m_File.Seek(0, fs::SeekFrom::Begin);
    if (!lRewound) {
        return lRewound.GetStatus();
    }
    // The copy runs to the end of the file instead of stopping at the known length, so a file that
    // has grown is noticed below just like one that has shrunk.
    Result<std::uint64_t> lCopied =
        io_Target.CopyFrom(m_File, std::numeric_limits<std::uint64_t>::max());
    if (!lCopied) {
        return lCopied.GetStatus();
    }
    if (*lCopied != m_lExpandedLength) {
        return Status::Failure(ErrorCode::Io,
                               "the file " + HostPath() + " changed while it was copied");
    }
    return {};
}

Result<std::string> LzSource::ReadAll(std::uint64_t in_lLimit) {
    // Tested before any content is read or memory reserved for it.
    if (m_lExpandedLength > in_lLimit) {
        return Status::Failure(ErrorCode::TooLong, "the file " + HostPath() + " holds " +
                                                       std::to_string(m_lExpandedLength) +
                                                       " bytes, more than can be read at once");
    }
    std::string content;
    if (m_bCompressed) {
        Stream out;
        out.m_pMemory = &content;
        Status expanded = Expand(m_File, m_lExpandedLength, out);
        if (!expanded) {
            return expanded;
        }
        return content;
    }
    content.resize(static_cast<std::size_t>(m_lExpandedLength));
    // Reads at an explicit offset, so no rewind is needed as in CopyTo.
    Result<std::size_t> lRead = m_File.ReadAt(0, content.data(), content.size());
    if (!lRead) {
        return lRead.GetStatus();
    }
    // Drops the unused tail when fewer bytes came back than the size taken at opening.
    content.resize(*lRead);
    return content;
}

Status ExpandFile(std::string_view in_Source, std::string_view in_Target) {
    // The source is opened before anything is begun for the target, so a missing source or a cut
    // header fails without involving the target.
    Result<LzSource> source = LzSource::Open(in_Source);
    if (!source) {
        return source.GetStatus();
    }
    Result<std::string> hostTarget = fs::ToHostPath(in_Target);
    if (!hostTarget) {
        return hostTarget.GetStatus();
    }
    Result<std::unique_ptr<fs::Replacement>> target =
        fs::Replacement::Begin(*hostTarget, fs::Staging::Always);
    if (!target) {
        return target.GetStatus();
    }
    Status copied = source->CopyTo((*target)->Data());
    if (!copied) {
        return copied;  // the replacement is dropped: the old target stays as it was
    }
    // Only here does the new content take the target's place, and a failure of this step is the
    // caller's result too.
    return (*target)->Commit();
}

}  // namespace plat::lz
