// The C entry points. Each loaded copy of the library has its own LibraryState; no exception
// ever leaves an entry point.
#include "platform/compress/CompressApi.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compress/BufferCodec.h"
#include "platform/compress/EntryName.h"
#include "platform/compress/HostPath.h"
#include "platform/compress/ZipArchive.h"

namespace {

using namespace plat::compress;

// The archive operation between cxOpenArchive and cxCloseArchive.
struct ArchiveOperation {
    ArchivePath m_Archive;
    std::vector<PackRequest> m_Packs;
    std::vector<ExtractRequest> m_Extracts;
};

struct LibraryState {
    std::optional<ArchiveOperation> m_Operation;
    std::unique_ptr<ArchiveListing> m_pListing;
    int32_t m_lListingHandle = 0;
    int32_t m_lLastHandle = 0;
    std::unique_ptr<BufferCodec> m_pCodec;
    // The codec of the last cxBuf2BufClose, kept for the next cxBuf2BufInit: callers open and
    // close the codec around every memo value, and making its contexts (and their first
    // working memory) anew each time cost more than compressing a short value. A codec keeps
    // no state from one buffer to the next, so a reused one answers as a new one would.
    std::unique_ptr<BufferCodec> m_pSpareCodec;
    int32_t m_lProgressValue = 0;  // kept for the caller, as registered
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

// Runs an entry point's body, turning any exception (out of memory, a file-system error) into
// a failure status.
template <typename Result, typename Body>
Result Guarded(Body in_Body) {
    try {
        return in_Body();
    } catch (...) {
        return static_cast<Result>(CX_ERR_FAILED);
    }
}

}  // namespace

int16_t cxInit(void) {
    return CX_OK;
}

int16_t cxCleanup(void) {
    return Guarded<int16_t>([] {
        State() = LibraryState();
        return CX_OK;
    });
}

int16_t cxRegisterFunction(int16_t in_sWhich, int32_t in_lValue) {
    return Guarded<int16_t>([&] {
        if (in_sWhich != CX_REGISTER_PROGRESS) {
            return CX_ERR_BAD_ARGUMENT;
        }
        State().m_lProgressValue = in_lValue;
        return CX_OK;
    });
}

int16_t cxIsArchive(const char* in_pPath) {
    return Guarded<int16_t>([&]() -> int16_t {
        if (in_pPath == nullptr) {
            return CX_ERR_BAD_ARGUMENT;
        }
        return static_cast<int16_t>(ProbeArchive({HostPath(in_pPath), in_pPath}));
    });
}

int16_t cxOpenArchive(const char* in_pPath, int16_t in_sMode) {
    return Guarded<int16_t>([&] {
        if (in_pPath == nullptr || in_sMode != CX_MODE_READ_WRITE) {
            return CX_ERR_BAD_ARGUMENT;
        }
        State().m_Operation = ArchiveOperation{{HostPath(in_pPath), in_pPath}, {}, {}};
        return CX_OK;
    });
}

int16_t cxAdd(const char* in_pSpec) {
    return Guarded<int16_t>([&] {
        if (in_pSpec == nullptr) {
            return CX_ERR_BAD_ARGUMENT;
        }
        if (!State().m_Operation) {
            return CX_ERR_NOT_OPEN;
        }
        FileSpec spec = SplitFileSpec(in_pSpec);
        State().m_Operation->m_Packs.push_back(
            {HostPath(spec.m_Folder.empty() ? "." : spec.m_Folder), spec.m_Pattern});
        return CX_OK;
    });
}

int16_t cxExtract(const char* in_pSpec, const char* in_pFolder) {
    return Guarded<int16_t>([&] {
        if (in_pSpec == nullptr || in_pFolder == nullptr) {
            return CX_ERR_BAD_ARGUMENT;
        }
        if (!State().m_Operation) {
            return CX_ERR_NOT_OPEN;
        }
        State().m_Operation->m_Extracts.push_back(
            {SplitFileSpec(in_pSpec).m_Pattern, HostPath(in_pFolder)});
        return CX_OK;
    });
}

int16_t cxProcessArchive(void) {
    return Guarded<int16_t>([]() -> int16_t {
        if (!State().m_Operation) {
            return CX_ERR_NOT_OPEN;
        }
        const ArchiveOperation& operation = *State().m_Operation;
        if (!operation.m_Packs.empty()) {
            const int lStatus = PackArchive(operation.m_Archive, operation.m_Packs);
            if (lStatus != CX_OK) {
                return static_cast<int16_t>(lStatus);
            }
        }
        for (const ExtractRequest& request : operation.m_Extracts) {
            const int lStatus = ExtractEntries(operation.m_Archive, request);
            if (lStatus != CX_OK) {
                return static_cast<int16_t>(lStatus);
            }
        }
        return CX_OK;
    });
}

int16_t cxCloseArchive(void) {
    return Guarded<int16_t>([] {
        if (!State().m_Operation) {
            return CX_ERR_NOT_OPEN;
        }
        State().m_Operation.reset();
        return CX_OK;
    });
}

int32_t cxOpenFile(const char* in_pPath, int16_t in_sMode) {
    return Guarded<int32_t>([&]() -> int32_t {
        if (in_pPath == nullptr || in_sMode != CX_MODE_READ_WRITE) {
            return CX_ERR_BAD_ARGUMENT;
        }
        LibraryState& state = State();
        state.m_pListing.reset();
        state.m_lListingHandle = 0;
        plat::Result<std::unique_ptr<ArchiveListing>> pListing =
            ArchiveListing::Open({HostPath(in_pPath), in_pPath});
        if (!pListing) {
            return CxStatusOf(pListing.GetStatus());
        }
        state.m_pListing = std::move(pListing).Value();
        state.m_lLastHandle = state.m_lLastHandle == std::numeric_limits<int32_t>::max()
                                  ? 1
                                  : state.m_lLastHandle + 1;
        state.m_lListingHandle = state.m_lLastHandle;
        return state.m_lListingHandle;
    });
}

int16_t cxFirst(void* io_pEntry) {
    return Guarded<int16_t>([&]() -> int16_t {
        if (io_pEntry == nullptr) {
            return CX_ERR_BAD_ARGUMENT;
        }
        if (!State().m_pListing) {
            return CX_ERR_NOT_OPEN;
        }
        State().m_pListing->Rewind();
        return static_cast<int16_t>(
            State().m_pListing->Next(static_cast<unsigned char*>(io_pEntry)));
    });
}

int16_t cxNext(void* io_pEntry) {
    return Guarded<int16_t>([&]() -> int16_t {
        if (io_pEntry == nullptr) {
            return CX_ERR_BAD_ARGUMENT;
        }
        if (!State().m_pListing) {
            return CX_ERR_NOT_OPEN;
        }
        return static_cast<int16_t>(
            State().m_pListing->Next(static_cast<unsigned char*>(io_pEntry)));
    });
}

int16_t cxCloseFile(int32_t in_lHandle) {
    return Guarded<int16_t>([&] {
        LibraryState& state = State();
        if (!state.m_pListing || in_lHandle != state.m_lListingHandle) {
            return CX_ERR_NOT_OPEN;
        }
        state.m_pListing.reset();
        state.m_lListingHandle = 0;
        return CX_OK;
    });
}

int16_t cxBuf2BufInit(void) {
    return Guarded<int16_t>([] {
        LibraryState& state = State();
        std::unique_ptr<BufferCodec> pCodec = std::move(state.m_pSpareCodec);
        if (!pCodec) {
            pCodec = std::make_unique<BufferCodec>();
        }
        if (!pCodec->IsReady()) {
            return CX_ERR_FAILED;
        }
        state.m_pCodec = std::move(pCodec);
        return CX_OK;
    });
}

int32_t cxBuf2BufCompress(const void* in_pInput, void* io_pOutput, int32_t in_lInputLength) {
    return Guarded<int32_t>([&]() -> int32_t {
        if (in_pInput == nullptr || io_pOutput == nullptr || in_lInputLength < 0) {
            return CX_ERR_BAD_ARGUMENT;
        }
        if (!State().m_pCodec) {
            return CX_ERR_NOT_OPEN;
        }
        const auto lLength = static_cast<size_t>(in_lInputLength);
        const size_t lCompressed =
            State().m_pCodec->Compress(in_pInput, lLength, io_pOutput, lLength);
        return lCompressed == 0 ? CX_DOES_NOT_FIT : static_cast<int32_t>(lCompressed);
    });
}

int32_t cxBuf2BufExpand(const void* in_pInput, void* io_pOutput, int32_t in_lOutputLength,
                        int32_t in_lInputLength) {
    return Guarded<int32_t>([&]() -> int32_t {
        if (in_lOutputLength < 0 || in_lInputLength < 0 ||
            (in_pInput == nullptr && in_lInputLength > 0) ||
            (io_pOutput == nullptr && in_lOutputLength > 0)) {
            return CX_ERR_BAD_ARGUMENT;
        }
        if (!State().m_pCodec) {
            return CX_ERR_NOT_OPEN;
        }
        const bool bExpanded =
            State().m_pCodec->Expand(in_pInput, static_cast<size_t>(in_lInputLength), io_pOutput,
                                     static_cast<size_t>(in_lOutputLength));
        return bExpanded ? in_lOutputLength : CX_ERR_CORRUPT;
    });
}

int16_t cxBuf2BufClose(void) {
    return Guarded<int16_t>([] {
        if (!State().m_pCodec) {
            return CX_ERR_NOT_OPEN;
        }
        State().m_pSpareCodec = std::move(State().m_pCodec);
        return CX_OK;
    });
}

int16_t cxSetPassword(const char*) {
    return CX_ERR_UNSUPPORTED;
}
int16_t cxCopyFile(const char*, const char*) {
    return CX_ERR_UNSUPPORTED;
}
int16_t cxWriteHeader(const char*, const void*) {
    return CX_ERR_UNSUPPORTED;
}
int16_t cxReadHeader(const char*, void*) {
    return CX_ERR_UNSUPPORTED;
}
