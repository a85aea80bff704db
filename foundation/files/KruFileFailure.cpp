#include "foundation/files/KruFileFailure.h"

#include <utility>

bool KeptOk(const plat::Status& in_Status, plat::Status* io_pCause) {
    if (in_Status.IsOk()) {
        return true;
    }
    if (io_pCause != nullptr && io_pCause->IsOk()) {
        *io_pCause = in_Status;
    }
    return false;
}

bool KeptFailure(plat::Status in_Status, plat::Status* io_pCause) {
    if (io_pCause != nullptr && io_pCause->IsOk()) {
        *io_pCause = std::move(in_Status);
    }
    return false;
}

plat::Status NotEnoughSpace(const std::string& in_Where, std::uint64_t in_lNeeded,
                            std::uint64_t in_lFree) {
    constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
    const std::uint64_t lNeededMB = (in_lNeeded + kMegabyte - 1) / kMegabyte;
    const std::uint64_t lFreeMB = in_lFree / kMegabyte;
    return plat::Status::Failure(plat::ErrorCode::DiskFull,
                                 "the disk of " + in_Where + " has " + std::to_string(lFreeMB) +
                                     " MB free, " + std::to_string(lNeededMB) + " MB are needed");
}
