// The pixel size of a JPEG picture, read from its frame header without decoding the picture.
//
// Read walks the file's marker segments from the start-of-image marker (0xFF 0xD8): each
// segment is skipped by its own 16-bit big-endian length; a frame header (start of frame,
// codes 0xC0-0xC3, 0xC5-0xC7, 0xC9-0xCB, 0xCD-0xCF) gives the height and width. The walk
// ends well at the start of the scan (0xDA) or the end of the image (0xD9).
//
// The file comes from outside: every length is checked against what the file holds, a
// segment length below its fixed fields (2, or 8 for a frame header) refuses the file, and a
// file cut short before the start of the scan gives false. Nothing throws.
#pragma once

#include <string>

#include "platform/fs/File.h"

class JpegSizeReader {
public:
    // Opens the file (Windows form, code page 1252) for reading and walks it. True when the
    // walk reaches the start of the scan or the end of the image; the height and width of the
    // last whole frame header met are then in io_lHeight and io_lWidth, which are not touched
    // when no frame header was met. False when the file cannot be opened, does not start with
    // 0xFF 0xD8, is cut short or holds a segment length too small for its fields.
    bool Read(const std::string& in_Path, unsigned& io_lHeight, unsigned& io_lWidth);

private:
    // The walk over the open file.
    bool Walk(unsigned& io_lHeight, unsigned& io_lWidth);
    // The next byte of the file; false at its end or on a read failure.
    bool NextByte(unsigned char& io_Byte);
    // Fills the buffer from the file; false when the file ends first.
    bool ReadExactly(unsigned char* io_pBuffer, std::size_t in_lCount);
    // Passes over in_lCount bytes; false when the file ends first.
    bool Skip(std::uint64_t in_lCount);

    plat::fs::File m_File;  // open only during Read
    // A small read-ahead buffer over the file.
    unsigned char m_Buffer[4096] = {};
    std::size_t m_lBuffered = 0;
    std::size_t m_lNext = 0;
};
