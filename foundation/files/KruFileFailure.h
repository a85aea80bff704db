// The causes the file functions of this folder give with their bool answers.
//
// The copy, move and folder functions answer bool, as their callers expect; a caller that has
// to name the cause of a failure (the installer telling the user why a book could not be
// copied: no such folder, no space left, read-only, in use) passes a plat::Status that takes
// it. The first failure is the cause: what fails after it is mostly the clean-up of the failed
// operation (removing a half-made copy), which would hide it. So a cause is only written to a
// Status that holds no failure yet, and a caller that makes several calls towards one step
// keeps the first failure of them all.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Status.h"

// Whether in_Status is a success. A failure is kept in *io_pCause when io_pCause is given and
// holds no failure yet.
bool KeptOk(const plat::Status& in_Status, plat::Status* io_pCause);

// Keeps in_Status in *io_pCause as KeptOk does, and answers false: for the failure paths that
// build their own cause.
bool KeptFailure(plat::Status in_Status, plat::Status* io_pCause);

// A DiskFull failure that says how much an operation needed and how much was free on the disk
// of in_Where, in megabytes (the need rounded up, the free space down, so that the figures never
// suggest it would have fitted).
plat::Status NotEnoughSpace(const std::string& in_Where, std::uint64_t in_lNeeded,
                            std::uint64_t in_lFree);
