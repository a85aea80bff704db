// KrdTableAnswer: what a table operation answers (KrdTable.h), its number and its cause as one
// value, so that the cause stays with the answer whatever the table does next.
//
// The number is the one the operation has always answered: 0 for success, -1 for failure, or
// the engine's own result where an operation answers that (LockRecord, Append, Flush). It
// converts to std::int16_t, so `if (table.Top(tag) != 0)` and `std::int16_t s = ...` read as
// before. Beside it the answer holds one of three outcomes:
// - done: the number is 0;
// - none there: the number is -1 and nothing failed, the table answered what it holds: a seek
//   whose key no live record has, a walk past the end (or the start) of its order, a deletion
//   with no current record;
// - failed: the table could not answer (its lock not obtained, no table open, no index to seek
//   in, a damaged index, a refused write, a full disk); GetStatus says why and names the table.
// The answer is its own copy: a later operation of the table does not change it (the table's
// GetLastStatus, which the next failure replaces, is the same cause for callers that read it
// at once).
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Status.h"

class [[nodiscard]] KrdTableAnswer {
public:
    // Done: 0.
    KrdTableAnswer() = default;
    // 0 for a success, -1 with the cause for a failure.
    explicit KrdTableAnswer(plat::Status in_Cause)
        : m_sNumber(in_Cause.IsOk() ? std::int16_t{0} : kFailure), m_Cause(std::move(in_Cause)) {}
    // The engine's own number for an operation that answers it, with the cause when it is not 0.
    KrdTableAnswer(std::int16_t in_sNumber, plat::Status in_Cause)
        : m_sNumber(in_sNumber), m_Cause(std::move(in_Cause)) {}
    // -1 with nothing failed: the key, the record or the next record of the order is not there.
    static KrdTableAnswer NoneThere() { return KrdTableAnswer(kFailure, plat::Status()); }

    // The number the operation answers (see above).
    operator std::int16_t() const { return m_sNumber; }  // NOLINT: the answer reads as its number
    bool IsDone() const { return m_sNumber == 0; }
    // -1 for want of the key or the record, not for a failure.
    bool IsNoneThere() const { return m_sNumber != 0 && m_Cause.IsOk(); }
    bool IsFailure() const { return !m_Cause.IsOk(); }
    // Why the operation failed; success when it did not.
    const plat::Status& GetStatus() const { return m_Cause; }

private:
    static constexpr std::int16_t kFailure = -1;

    std::int16_t m_sNumber = 0;
    plat::Status m_Cause;
};
