// KrdHeldTableLock: holds a table's lock (KrdTable::HoldLock) for one scope, so that several
// operations of the data source on its table run as one step for every other table user; the
// lock is given back on every way out of the scope.
//
// While it is held no operation of another table object may be called (the lock is not
// re-entrant): code inside the scope, a data object's WriteRecord included, uses this table
// only. Work that needs other tables (a note counting itself on its article when its record is
// written) is handed to RunWhenReleased, which runs it as soon as the lock is given back.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "storage/KrdTable.h"

class KrdHeldTableLock {
public:
    explicit KrdHeldTableLock(KrdTable& io_Table)
        : m_Table(io_Table), m_bHeld(io_Table.HoldLock()) {
        if (m_bHeld) {
            m_pOuter = s_pCurrent;
            s_pCurrent = this;
        }
    }
    // Gives the lock back, then runs the work deferred while it was held, in the order given.
    // The work must not throw.
    ~KrdHeldTableLock() {
        if (m_bHeld) {
            // It answers false only for a lock this object did not take (m_bHeld says it did).
            static_cast<void>(m_Table.ReleaseLock());
            s_pCurrent = m_pOuter;
            for (std::function<void()>& action : m_Deferred) {
                action();
            }
        }
    }
    KrdHeldTableLock(const KrdHeldTableLock&) = delete;
    KrdHeldTableLock& operator=(const KrdHeldTableLock&) = delete;

    // Whether the lock was obtained.
    explicit operator bool() const { return m_bHeld; }

    // Runs in_Action once the table lock that this thread holds through a KrdHeldTableLock is
    // given back; at once when the thread holds none.
    static void RunWhenReleased(std::function<void()> in_Action) {
        if (s_pCurrent != nullptr) {
            s_pCurrent->m_Deferred.push_back(std::move(in_Action));
        } else {
            in_Action();
        }
    }

private:
    KrdTable& m_Table;
    bool m_bHeld;
    KrdHeldTableLock* m_pOuter = nullptr;
    std::vector<std::function<void()>> m_Deferred;
    static inline thread_local KrdHeldTableLock* s_pCurrent = nullptr;
};
