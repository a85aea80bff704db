// Why a file operation of this thread failed, for a caller several calls up.
//
// The copy, move and folder functions of this folder answer bool, as their callers expect.
// Where a failure comes from the file layer, they also note its Status here, so that a caller
// far above (the installer telling the user why a book could not be copied) can name the cause:
// no such folder, no space left, read-only, in use.
//
// Noting is scoped: a KruFileFailureScope keeps the FIRST failure noted on its thread while it
// is alive. The first is the cause; what fails after it is mostly the clean-up of the failed
// operation (removing a half-made copy), which would hide the cause. Without a scope nothing
// is kept. Scopes nest: the innermost one keeps the failures noted while it is alive.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Status.h"

class KruFileFailureScope {
public:
    KruFileFailureScope();
    ~KruFileFailureScope();
    KruFileFailureScope(const KruFileFailureScope&) = delete;
    KruFileFailureScope& operator=(const KruFileFailureScope&) = delete;

    // The first failure noted while this scope was the innermost one; success when none was.
    const plat::Status& GetFailure() const { return m_Failure; }

private:
    friend void NoteFileFailure(const plat::Status& in_Status);

    plat::Status m_Failure;
    KruFileFailureScope* m_pOuter;
};

// Keeps in_Status in this thread's innermost scope when it is a failure and the scope holds
// none yet.
void NoteFileFailure(const plat::Status& in_Status);

// Notes in_Status (see NoteFileFailure) and answers whether it is a success, for the file
// functions that turn a Status into their bool.
bool NotedOk(const plat::Status& in_Status);

// A DiskFull failure that says how much an operation needed and how much was free on the disk
// of in_Where, in megabytes (the need rounded up, the free space down, so that the figures never
// suggest it would have fitted).
plat::Status NotEnoughSpace(const std::string& in_Where, std::uint64_t in_lNeeded,
                            std::uint64_t in_lFree);
