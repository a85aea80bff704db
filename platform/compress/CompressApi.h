// The compression library's C interface: book archives (ZIP files, written and read with
// libzip) and buffer compression for memo values (zstd frames).
//
// The library is built twice from one source, as libDaRuvor.so and libDaRuvor2.so. Each loaded
// copy keeps its own state (the archive operation being prepared, the archive being listed, the
// buffer codec), so two compressors alive at once never share anything. A loaded copy is used
// from one thread at a time.
//
// Callers load the library at run time and bind these entry points by name; the pointer types
// below are the exact shapes to bind them with.
//
// Protocols:
// - Packing: cxOpenArchive(archive, 1), cxAdd(spec)..., cxProcessArchive(), cxCloseArchive().
//   A spec is "<folder><sep><pattern>" (sep is '\' or '/'); the files of the folder and its
//   subfolders whose relative names match the pattern are stored under those relative names
//   ('/' separated). Processing writes a new archive and puts it in place of any file at the
//   archive path only once it is complete: a failed pack leaves the old archive untouched.
// - Extracting: cxOpenArchive(archive, 1), cxExtract(spec, folder)..., cxProcessArchive(),
//   cxCloseArchive(). Only the file pattern's last component counts (the pattern); the entries whose
//   names match it are written under the destination folder, which must exist. Before anything
//   is written, every matching entry name is checked: an absolute name, a drive letter, a ".."
//   component or a link entry fails the whole operation (CX_ERR_UNSAFE_NAME) and nothing is
//   written. Files are created without following links, so nothing lands outside the folder.
// - Listing: handle = cxOpenFile(archive, 1); cxFirst(record), cxNext(record)... until they
//   answer CX_NO_MORE_ENTRIES; cxCloseFile(handle).
// - Buffers: cxBuf2BufInit(), cxBuf2BufCompress / cxBuf2BufExpand..., cxBuf2BufClose().
//
// Patterns: '*' matches any run of characters within one path component, '?' one character,
// letters match without regard to case; "*" and "*.*" match every entry, and "name.*" also
// matches "name" without an extension.
//
// Paths are host paths. Windows-form paths (drive letters, backslashes) are turned into host
// paths at one place, HostPath.cpp, which is where the mapping of the file-system layer plugs in.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define CX_EXTERN_C extern "C"
#else
#define CX_EXTERN_C
#endif
#define CX_API CX_EXTERN_C __attribute__((visibility("default")))

// Statuses. Negative values are failures; 0 is success.
enum CxStatus {
    CX_OK = 0,
    CX_NO_MORE_ENTRIES = 1,     // cxFirst/cxNext: the record describes no entry
    CX_ERR_FAILED = -1,         // an unexpected failure inside the library
    CX_ERR_NOT_OPEN = -2,       // the call needs an open archive, listing or buffer codec
    CX_ERR_OPEN = -3,           // an archive, file or folder could not be opened
    CX_NO_ARCHIVE = -4,         // cxIsArchive: nothing exists at the path
    CX_ERR_NOT_ARCHIVE = -5,    // the file at the path is not a readable ZIP archive
    CX_ERR_UNSAFE_NAME = -6,    // an entry would land outside the destination folder
    CX_ERR_WRITE = -7,          // an extracted file or folder could not be written
    CX_ERR_BAD_ARGUMENT = -8,   // a null pointer, negative length or unknown mode
    CX_ERR_CORRUPT = -10,       // stored data does not expand to what it claims
    CX_ERR_UNSUPPORTED = -11,   // an entry point this library does not carry out
    CX_DOES_NOT_FIT = -16,      // cxBuf2BufCompress: the compressed form is not shorter
    CX_PACK_READ_FAILED = 30,   // cxProcessArchive: a file to pack could not be read
    CX_PACK_WRITE_FAILED = 31,  // cxProcessArchive: the archive could not be written
};

// The one mode of cxOpenArchive and cxOpenFile.
#define CX_MODE_READ_WRITE 1

// cxRegisterFunction's one slot: the caller's progress value, kept for the caller.
#define CX_REGISTER_PROGRESS 100

// The entry record filled by cxFirst/cxNext (all numbers unsigned little-endian):
//   offset  0, 4 bytes: index of the entry in the archive
//   offset  4, 4 bytes: stored (compressed) size, 0xFFFFFFFF when larger
//   offset  8, 4 bytes: CRC-32 of the expanded data
//   offset 12, 4 bytes: modification time, seconds since 1970
//   offset 16, 2 bytes: compression method (ZIP method number)
//   offset 18, 2 bytes: 1 when the entry is a folder, else 0
//   offset 42, 4 bytes: expanded size, 0xFFFFFFFF when larger
//   offset 46, 260 bytes: the entry's name as stored, NUL-terminated, cut to fit
// Every other byte is 0.
#define CX_ENTRY_RECORD_SIZE 350
#define CX_ENTRY_INDEX_OFFSET 0
#define CX_ENTRY_STORED_SIZE_OFFSET 4
#define CX_ENTRY_CRC_OFFSET 8
#define CX_ENTRY_TIME_OFFSET 12
#define CX_ENTRY_METHOD_OFFSET 16
#define CX_ENTRY_FOLDER_OFFSET 18
#define CX_ENTRY_SIZE_OFFSET 42
#define CX_ENTRY_NAME_OFFSET 46
#define CX_ENTRY_NAME_CAPACITY 260

// The most a compressed buffer can expand per byte: a zstd block of at most 128 KiB takes at
// least 4 bytes. A caller can bound what it allocates for an expansion by this ratio.
#define CX_MAX_EXPANSION_RATIO 32768

CX_API int16_t cxInit(void);
// Ends whatever is open and frees the library's state.
CX_API int16_t cxCleanup(void);
CX_API int16_t cxRegisterFunction(int16_t in_sWhich, int32_t in_lValue);
// CX_OK when a ZIP archive is at the path, CX_NO_ARCHIVE when nothing is, else
// CX_ERR_NOT_ARCHIVE.
CX_API int16_t cxIsArchive(const char* in_pPath);
// Starts an archive operation on the path (which need not exist yet, for packing). An
// operation still open is dropped.
CX_API int16_t cxOpenArchive(const char* in_pPath, int16_t in_sMode);
CX_API int16_t cxAdd(const char* in_pSpec);
CX_API int16_t cxExtract(const char* in_pSpec, const char* in_pFolder);
// Carries out the adds, then the extractions; answers the first failure.
CX_API int16_t cxProcessArchive(void);
CX_API int16_t cxCloseArchive(void);
// A positive handle, or a negative status. A listing still open is closed.
CX_API int32_t cxOpenFile(const char* in_pPath, int16_t in_sMode);
CX_API int16_t cxFirst(void* io_pEntry);
CX_API int16_t cxNext(void* io_pEntry);
CX_API int16_t cxCloseFile(int32_t in_lHandle);
CX_API int16_t cxBuf2BufInit(void);
// Compresses in_lInputLength bytes into io_pOutput, which holds as many bytes as the input.
// Answers the compressed length, or CX_DOES_NOT_FIT when it would not be shorter than the input.
CX_API int32_t cxBuf2BufCompress(const void* in_pInput, void* io_pOutput, int32_t in_lInputLength);
// Expands a compressed buffer into io_pOutput of in_lOutputLength bytes. Answers the output
// length when the buffer expands to exactly that many bytes, else CX_ERR_CORRUPT (the output
// is then unspecified).
CX_API int32_t cxBuf2BufExpand(const void* in_pInput, void* io_pOutput, int32_t in_lOutputLength,
                               int32_t in_lInputLength);
CX_API int16_t cxBuf2BufClose(void);
// Bound by callers, not carried out: each answers CX_ERR_UNSUPPORTED.
CX_API int16_t cxSetPassword(const char* in_pPassword);
CX_API int16_t cxCopyFile(const char* in_pFrom, const char* in_pTo);
CX_API int16_t cxWriteHeader(const char* in_pPath, const void* in_pHeader);
CX_API int16_t cxReadHeader(const char* in_pPath, void* io_pHeader);

#ifdef __cplusplus
// The shapes to bind the entry points with, by name.
namespace plat::compress {
using CxInitFn = int16_t (*)();
using CxCleanupFn = int16_t (*)();
using CxRegisterFunctionFn = int16_t (*)(int16_t, int32_t);
using CxIsArchiveFn = int16_t (*)(const char*);
using CxOpenArchiveFn = int16_t (*)(const char*, int16_t);
using CxProcessArchiveFn = int16_t (*)();
using CxCloseArchiveFn = int16_t (*)();
using CxExtractFn = int16_t (*)(const char*, const char*);
using CxOpenFileFn = int32_t (*)(const char*, int16_t);
using CxFirstFn = int16_t (*)(void*);
using CxNextFn = int16_t (*)(void*);
using CxCloseFileFn = int16_t (*)(int32_t);
using CxBuf2BufInitFn = int16_t (*)();
using CxBuf2BufCompressFn = int32_t (*)(const void*, void*, int32_t);
using CxBuf2BufExpandFn = int32_t (*)(const void*, void*, int32_t, int32_t);
using CxBuf2BufCloseFn = int16_t (*)();
using CxAddFn = int16_t (*)(const char*);
using CxSetPasswordFn = int16_t (*)(const char*);
using CxCopyFileFn = int16_t (*)(const char*, const char*);
using CxWriteHeaderFn = int16_t (*)(const char*, const void*);
using CxReadHeaderFn = int16_t (*)(const char*, void*);
}  // namespace plat::compress
#endif
