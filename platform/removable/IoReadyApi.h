// The C interface of the removable-drive library ("ioReady.dll", built as libioReady.so): one
// drive object per drive letter, answering the drive and disk questions from the machine's
// mount table and sysfs (DriveProbe.h). Callers load the library at run time and bind these
// entry points by name; the pointer types below are the shapes to bind them with.
//
// A drive object is made by ioDriveOpen (null for a letter outside A-Z) and freed by
// ioDriveClose. Each question probes the drive anew, so a disk put in or taken out is seen.
// Texts are written NUL-terminated into the caller's buffer, cut to fit; the calls answer the
// text's full length.
//
// Family codes: 0 for every drive that is not an Iomega drive (a drive whose block device's
// maker is "IOMEGA"); kIoFamilyIomega for one. The library knows no table of models, so the
// subfamily is always 0 with an empty text.
//
// Disk states (ioDiskState): kIoDiskReady while a medium is in the drive, kIoDiskNone without
// one or without a mount.
//
// Errors of eject and lock calls: 0 for success, kIoErrorFailed when the kernel refused the
// eject or there is no device, kIoErrorNotSupported for the lock calls (no medium is ever held
// locked, so a disk is always removable).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define IO_EXTERN_C extern "C"
#else
#define IO_EXTERN_C
#endif
#define IO_API IO_EXTERN_C __attribute__((visibility("default")))

#define kIoFamilyIomega 1
#define kIoDiskReady 0
#define kIoDiskNone 1
#define kIoErrorFailed 1
#define kIoErrorNotSupported 2

typedef struct IoDrive IoDrive;

IO_API IoDrive* ioDriveOpen(char in_cLetter);
IO_API void ioDriveClose(IoDrive* in_pDrive);
IO_API int ioDriveIsIomega(const IoDrive* in_pDrive);
IO_API int ioDriveFamily(const IoDrive* in_pDrive);
IO_API int ioDriveFamilyText(const IoDrive* in_pDrive, char* io_pText, int in_lSize);
IO_API int ioDriveSubFamily(const IoDrive* in_pDrive);
IO_API int ioDriveSubFamilyText(const IoDrive* in_pDrive, char* io_pText, int in_lSize);
// "E:\" for drive E.
IO_API int ioDriveRootPath(const IoDrive* in_pDrive, char* io_pText, int in_lSize);
IO_API int ioDriveLabelText(const IoDrive* in_pDrive, char* io_pText, int in_lSize);
// No icons on this platform: always 0.
IO_API uintptr_t ioDriveIcon(const IoDrive* in_pDrive, int in_lSize);
IO_API int ioDriveHasDisk(const IoDrive* in_pDrive);
IO_API int ioDriveIsRemovable(const IoDrive* in_pDrive);
IO_API int ioDriveEject(IoDrive* in_pDrive);
IO_API int ioDriveMakeNonRemovable(IoDrive* in_pDrive, int in_bFlag);
IO_API int ioDriveMakeRemovable(IoDrive* in_pDrive, int in_bFlag);
IO_API int ioDiskState(const IoDrive* in_pDrive);
// The bytes free to the user on the disk, as two 32-bit halves; 0 when there is no disk.
IO_API int ioDiskFreeSpace(const IoDrive* in_pDrive, uint32_t* io_pLow, uint32_t* io_pHigh);
// Tests only: the library reads these sources (DriveProbe.h) from now on. Null keeps a source.
IO_API void ioUseSourcesForTesting(const char* in_pMountTable, const char* in_pSysRoot,
                                   const char* in_pLabelFolder);

typedef IoDrive* (*IoDriveOpenFn)(char);
typedef void (*IoDriveCloseFn)(IoDrive*);
typedef int (*IoDriveQueryFn)(const IoDrive*);
typedef int (*IoDriveTextFn)(const IoDrive*, char*, int);
typedef uintptr_t (*IoDriveIconFn)(const IoDrive*, int);
typedef int (*IoDriveActionFn)(IoDrive*);
typedef int (*IoDriveLockFn)(IoDrive*, int);
typedef int (*IoDiskFreeSpaceFn)(const IoDrive*, uint32_t*, uint32_t*);
typedef void (*IoUseSourcesFn)(const char*, const char*, const char*);
