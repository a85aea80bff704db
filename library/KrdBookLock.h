// KrdBookLock: holds a book's attribute lock for one scope (KrdBook::Lock in the constructor,
// KrdBook::Unlock at the end of the scope, also when an exception leaves it), so that a failed
// read never leaves the lock of every process taken.
#pragma once

#include "library/KrdBook.h"

class KrdBookLock {
public:
    explicit KrdBookLock(KrdBook& io_Book) : m_Book(io_Book) { m_bOpened = m_Book.Lock(); }
    KrdBookLock(const KrdBookLock&) = delete;
    KrdBookLock& operator=(const KrdBookLock&) = delete;
    // Gives the lock back when the book holds it; giving back a held lock cannot fail.
    ~KrdBookLock() {
        if (m_Book.IsLocked()) {
            try {
                m_Book.Unlock();
            } catch (...) {
                // The holder's release cannot fail; a destructor must not throw all the same.
            }
        }
    }
    // Whether the attribute table is open (the result of Lock).
    bool IsOpened() const { return m_bOpened; }

private:
    KrdBook& m_Book;
    bool m_bOpened = false;
};
