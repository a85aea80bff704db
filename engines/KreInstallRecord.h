// KreInstallRecord: one book of a disk set as the install engine carries it out: the record of
// the installer's swap table (KrdSwapDO) seen through the operations the engine reads, and the
// status it writes back when the book's action is done. The swap record implements it with
// its own operations of the same names; the status and action values are the swap table's
// (INSTSTATUS, INSTACTION), defined here so that the engine and the swap record share them.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KreInstallRecord {
public:
    // The status values (INSTSTATUS).
    static constexpr int kStatusNotOnDisks = 0;
    static constexpr int kStatusFull = 1;
    static constexpr int kStatusFullOlderOnDisk = 2;
    static constexpr int kStatusFullNewerOnDisk = 3;
    static constexpr int kStatusCompact = 4;
    static constexpr int kStatusCompactOlderOnDisk = 5;
    static constexpr int kStatusCompactNewerOnDisk = 6;
    static constexpr int kStatusNotInstalled = 7;
    // The action values (INSTACTION).
    static constexpr int kActionNone = 1;
    static constexpr int kActionFull = 2;
    static constexpr int kActionCompact = 3;
    static constexpr int kActionRemove = 4;
    static constexpr int kActionFullToCompact = 5;
    static constexpr int kActionCompactToFull = 6;

    virtual ~KreInstallRecord() = default;

    // A copy of the record, the caller's.
    virtual std::unique_ptr<KreInstallRecord> CloneInstallRecord() const = 0;
    // The book's name ("NAME"); in_lFlags as the data objects' GetDisplayName takes them.
    virtual wstring& GetDisplayName(wstring& io_Out, int in_lFlags) const = 0;
    virtual wstring GetISBN() const = 0;
    virtual wstring GetDiskName() const = 0;
    virtual std::uint8_t GetDiskNumber() const = 0;
    virtual std::uint32_t GetCompactSize() const = 0;
    virtual std::uint32_t GetViewDataSize() const = 0;
    // The bytes a full install copies (io_bWhole: whether the data folders are copied too).
    virtual std::uint32_t GetCopySize(bool in_bCdless, bool& io_bWhole) const = 0;
    virtual int GetStatus() const = 0;
    virtual int GetAction() const = 0;
    // The status the record's action leads to.
    virtual int StatusAfterAction() const = 0;
    virtual void SetStatus(int in_lStatus) = 0;
};
