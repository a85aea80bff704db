// Whole-file helpers: a file read into a wide string or a byte buffer, and a wide string or
// a byte buffer written to a file, in one call.
//
// Text is handled byte for byte: reading widens each byte to one unit of the same value and
// writing narrows each unit back to one byte, so files keep the 8-bit form in which the
// system stores its text. No code-page, line-end or byte-order translation takes place,
// except in ReadFileTextA, which reads in text mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/File.h"

// The whole file as text. False when the file cannot be opened or read; io_Text is then
// left as it was.
bool ReadTextFile(const wstring& in_Path, wstring& io_Text);
// The same for a file already open for reading (OpenEntryInsideFolder), from its position.
bool ReadTextFile(plat::fs::File& io_File, wstring& io_Text);
// Narrows the text and writes its bytes (no terminating zero) with WriteBytesToFile.
bool WriteTextToFile(const wstring& in_Path, const wstring& in_Text);
// The same, with why it failed (the file and the cause: a full disk, a read-only folder) in
// io_Cause; success leaves io_Cause as it was.
bool WriteTextToFile(const wstring& in_Path, const wstring& in_Text, plat::Status& io_Cause);
// Replaces the file's content by the bytes. The bytes go to a temporary sibling that is
// renamed over the file once they are all written, so a failed write (a full disk) leaves
// the old file whole. False when any step fails.
bool WriteBytesToFile(const wstring& in_Path, const void* in_pBytes, std::uint32_t in_lLength);
// The whole file with a zero byte after its data, and its size. No buffer (and a size of
// 0) when the file cannot be read whole or is empty.
std::unique_ptr<char[]> ReadWholeFileA(const std::string& in_Path, std::uint32_t* io_plSize);
// Reads the file in text mode (CR LF reads as LF) into the buffer: at most in_lLength - 1
// characters, stopping before a zero byte, then a terminating zero. False when the file
// cannot be opened or in_lLength is not positive.
bool ReadFileTextA(const std::string& in_Path, char* io_pBuffer, int in_lLength);
// Appends to io_Text the texts of the folder's files whose names end with the suffix, the
// last listed first. The folder ends with "\". Files that cannot be read add nothing.
void ReadFolderTextFiles(const wstring& in_Suffix, const wstring& in_Folder, wstring& io_Text);
