// LZ expansion of files stored in the SZDD form ("compress.exe" files, such as "FONT.TT_"),
// shaped after the system's LZ open, copy and close calls, over libmspack's SZDD decompressor.
//
// An LzSource is one open source file. Open reads the first bytes: a file that starts with an
// SZDD signature (the normal form "SZDD\x88\xf0\x27\x33" or the QBasic form "SZ \x88\xf0\x27
// \x33\xd1") is expanded by CopyTo; any other file is copied as it is. Every file is read
// through the host-file core (platform/fs/File.h), so the sharing lock and the read-only rule
// hold as for any other file of the system.
//
// Every result is checked: a compressed file whose data ends early, whose data does not expand
// to the length its header states, or whose target cannot be written fails with a Status
// naming the file. ExpandFile writes its target through a temporary sibling (Replacement.h), so
// a failed copy leaves the old target, or no target, never a part of one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/File.h"

namespace plat::lz {

class LzSource {
public:
    // Opens a file (Windows form) for expansion and reads its header.
    static Result<LzSource> Open(std::string_view in_Path);

    // True for a file in the SZDD form.
    bool IsCompressed() const { return m_bCompressed; }
    // The length of the content CopyTo writes: the header's length for a compressed file, the
    // file's size otherwise.
    std::uint64_t ExpandedLength() const { return m_lExpandedLength; }
    // Writes the whole content, expanded, at the target's position. Corrupt when the
    // compressed data is damaged or does not give the stated length; the target's failure
    // (DiskFull, ...) as it came. The source may be copied again.
    Status CopyTo(fs::File& io_Target);
    // The whole content, expanded, in memory; TooLong when it is longer than in_lLimit.
    Result<std::string> ReadAll(std::uint64_t in_lLimit);
    // The file's host path, for messages.
    const std::string& HostPath() const { return m_File.HostPath(); }

private:
    LzSource() = default;

    fs::File m_File;
    bool m_bCompressed = false;
    std::uint64_t m_lExpandedLength = 0;
};

// Expands (or copies) the source to the target, both Windows form, replacing a target that
// exists only once the new content is whole.
Status ExpandFile(std::string_view in_Source, std::string_view in_Target);

}  // namespace plat::lz
