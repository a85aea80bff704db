// KreInstallTable: the installer's swap table (KrdSwap) as the install engine reads and updates
// it: the product and source folders of the set, the records in list-row order, and the
// written-back record of a book whose action is done. The swap table implements it; the
// installer hands its table to the engine, which borrows it for the engine's lifetime.
#pragma once

#include <memory>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KreInstallRecord;

class KreInstallTable {
public:
    virtual ~KreInstallTable() = default;

    virtual wstring GetSourceFolder() const = 0;
    virtual wstring GetProductFolder() const = 0;
    // The record of list row in_lRow (0 = first), new and the caller's; null when no record
    // has that row, or when it cannot be read (GetLastFailure says why).
    virtual std::unique_ptr<KreInstallRecord> GetInstallRecordAt(int in_lRow) = 0;
    // Why the table's last operation failed (its file and the cause); success when it did not.
    virtual plat::Status GetLastFailure() = 0;
    // Writes the record into the record of list row in_lRow; false when there is none or the
    // record is not one of this table's.
    virtual bool UpdateRecordByRow(KreInstallRecord& io_Record, int in_lRow) = 0;
};
