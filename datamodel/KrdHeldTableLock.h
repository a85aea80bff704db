// KrdHeldTableLock: holds a table's lock (KrdTable::HoldLock) for one scope, so that several
// operations of the data source on its table run as one step for every other table user; the
// lock is given back on every way out of the scope.
//
// While it is held no operation of another table object may be called (the lock is not
// re-entrant): code inside the scope, a data object's WriteRecord included, uses this table
// only.
#pragma once

#include "storage/KrdTable.h"

class KrdHeldTableLock {
public:
    explicit KrdHeldTableLock(KrdTable& io_Table)
        : m_Table(io_Table), m_bHeld(io_Table.HoldLock()) {}
    ~KrdHeldTableLock() {
        if (m_bHeld) {
            m_Table.ReleaseLock();
        }
    }
    KrdHeldTableLock(const KrdHeldTableLock&) = delete;
    KrdHeldTableLock& operator=(const KrdHeldTableLock&) = delete;

    // Whether the lock was obtained.
    explicit operator bool() const { return m_bHeld; }

private:
    KrdTable& m_Table;
    bool m_bHeld;
};
