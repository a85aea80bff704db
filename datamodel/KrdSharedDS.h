// The hand-out and take-back of a factory's shared data source: one source per factory and
// kind, made on the first request and deleted when the last holder gives it back. The
// source's share count (KrdDS::AddShare, ReleaseShare) counts the hand-outs; the factory keeps
// the pointer in io_pShared, which is null exactly while no source is shared.
#pragma once

class KrdDS;

// One hand-out: when none is shared, in_Make() makes the source (null: nothing kept, null
// answered); then one share is counted and the source returned.
template <class Source, class Make>
Source* HandOutSharedDS(Source*& io_pShared, Make&& in_Make) {
    if (io_pShared == nullptr) {
        io_pShared = in_Make();
        if (io_pShared == nullptr) {
            return nullptr;
        }
    }
    io_pShared->AddShare();
    return io_pShared;
}

// Takes back one hand-out of the shared source, deleting it (io_pShared null) after the last.
// False, nothing done, when in_pSource is not the shared source or none is shared.
template <class Source>
bool TakeBackSharedDS(Source*& io_pShared, const KrdDS* in_pSource) {
    if (io_pShared == nullptr || in_pSource != io_pShared) {
        return false;
    }
    if (io_pShared->ReleaseShare() == 0) {
        delete io_pShared;
        io_pShared = nullptr;
    }
    return true;
}
