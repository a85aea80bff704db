#include "foundation/files/KruFileFailure.h"

namespace {

thread_local KruFileFailureScope* t_pInnermost = nullptr;

}  // namespace

KruFileFailureScope::KruFileFailureScope() : m_pOuter(t_pInnermost) {
    t_pInnermost = this;
}

KruFileFailureScope::~KruFileFailureScope() {
    t_pInnermost = m_pOuter;
}

void NoteFileFailure(const plat::Status& in_Status) {
    if (!in_Status.IsOk() && t_pInnermost != nullptr && t_pInnermost->m_Failure.IsOk()) {
        t_pInnermost->m_Failure = in_Status;
    }
}

bool NotedOk(const plat::Status& in_Status) {
    NoteFileFailure(in_Status);
    return in_Status.IsOk();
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
