#include "storage/compress/KrdCompress.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "foundation/KruText.h"
#include "foundation/files/KruPathText.h"
#include "platform/ByteOrder.h"
#include "platform/compress/CompressApi.h"
#include "platform/fs/Attributes.h"
#include "platform/module/Library.h"

namespace pc = plat::compress;

namespace {

// Paths are narrowed into buffers of this many bytes, the terminating zero included.
constexpr std::size_t kPathBufferSize = 260;

constexpr std::array<const char*, 2> kLibraryNames = {"DaRuvor.dll", "DaRuvor2.dll"};

std::mutex g_SlotMutex;
std::array<bool, 2> g_SlotInUse = {false, false};

KrdCompress* g_pGlobalCompress = nullptr;
// Every compressor published by MakeGlobalCompress and not withdrawn yet, oldest first.
std::vector<KrdCompress*> g_PublishedCompress;
// The tables' compressor: made by a table object that found none set, shared by every table
// that found none set while it lives, freed with the last hold (KrdTablesCompressHold).
KrdCompress* g_pTablesCompress = nullptr;
std::size_t g_lTablesCompressHolds = 0;
std::atomic<std::int32_t> g_lProgressUserData{0};

// Takes the first free slot, or throws when both copies of the library are in use.
std::uint8_t ClaimSlot() {
    std::lock_guard<std::mutex> lock(g_SlotMutex);
    for (std::uint8_t lSlot = 0; lSlot < g_SlotInUse.size(); ++lSlot) {
        if (!g_SlotInUse[lSlot]) {
            g_SlotInUse[lSlot] = true;
            return lSlot;
        }
    }
    throw KrdCompressError(
        "two compressors are alive already; a third copy of the compression library cannot be "
        "loaded");
}

void ReleaseSlot(std::uint8_t in_Slot) {
    std::lock_guard<std::mutex> lock(g_SlotMutex);
    g_SlotInUse[in_Slot] = false;
}

// The narrow form of a path, or false when it does not fit the path buffer or holds a zero
// unit (which would cut the path short at the host).
bool NarrowPath(const wstring& in_Path, std::string& io_Narrow) {
    if (in_Path.find(u'\0') != wstring::npos) {
        return false;
    }
    std::array<char, kPathBufferSize> buffer;
    if (NarrowText(buffer.data(), buffer.size(), in_Path) == 0) {
        return false;
    }
    io_Narrow = buffer.data();
    return true;
}

// The folder is being backed up into an archive: clear its archive attribute.
bool ClearArchiveAttribute(const std::string& in_Folder) {
    const plat::Result<std::uint32_t> attributes = plat::fs::GetAttributes(in_Folder);
    return attributes &&
           plat::fs::SetAttributes(in_Folder, *attributes & ~plat::fs::kAttributeArchive).IsOk();
}

constexpr std::uint32_t kMemoHeaderLength = 4;

}  // namespace

// The loaded library and its entry points, bound by name in the library's own order.
struct KrdCompress::Binding {
    explicit Binding(plat::module::Library in_Library) : m_Library(std::move(in_Library)) {}

    // Binds io_pEntry unless an earlier entry failed (io_Status holds that failure then).
    template <typename Function>
    void Bind(Function& io_pEntry, const char* in_pName, plat::Status& io_Status) {
        if (!io_Status) {
            return;
        }
        plat::Result<void*> pEntry = m_Library.FindEntry(in_pName);
        if (!pEntry) {
            io_Status = pEntry.GetStatus();
            return;
        }
        io_pEntry = reinterpret_cast<Function>(*pEntry);
    }

    plat::module::Library m_Library;
    pc::CxInitFn m_pInit = nullptr;
    pc::CxCleanupFn m_pCleanup = nullptr;
    pc::CxRegisterFunctionFn m_pRegisterFunction = nullptr;
    pc::CxIsArchiveFn m_pIsArchive = nullptr;
    pc::CxOpenArchiveFn m_pOpenArchive = nullptr;
    pc::CxProcessArchiveFn m_pProcessArchive = nullptr;
    pc::CxCloseArchiveFn m_pCloseArchive = nullptr;
    pc::CxExtractFn m_pExtract = nullptr;
    pc::CxOpenFileFn m_pOpenFile = nullptr;
    pc::CxFirstFn m_pFirst = nullptr;
    pc::CxNextFn m_pNext = nullptr;
    pc::CxCloseFileFn m_pCloseFile = nullptr;
    pc::CxBuf2BufInitFn m_pBuf2BufInit = nullptr;
    pc::CxBuf2BufCompressFn m_pBuf2BufCompress = nullptr;
    pc::CxBuf2BufExpandFn m_pBuf2BufExpand = nullptr;
    pc::CxBuf2BufCloseFn m_pBuf2BufClose = nullptr;
    pc::CxAddFn m_pAdd = nullptr;
    pc::CxSetPasswordFn m_pSetPassword = nullptr;
    pc::CxCopyFileFn m_pCopyFile = nullptr;
    pc::CxWriteHeaderFn m_pWriteHeader = nullptr;
    pc::CxReadHeaderFn m_pReadHeader = nullptr;

    plat::Status BindAll() {
        plat::Status status;
        Bind(m_pInit, "cxInit", status);
        Bind(m_pCleanup, "cxCleanup", status);
        Bind(m_pRegisterFunction, "cxRegisterFunction", status);
        Bind(m_pIsArchive, "cxIsArchive", status);
        Bind(m_pOpenArchive, "cxOpenArchive", status);
        Bind(m_pProcessArchive, "cxProcessArchive", status);
        Bind(m_pCloseArchive, "cxCloseArchive", status);
        Bind(m_pExtract, "cxExtract", status);
        Bind(m_pOpenFile, "cxOpenFile", status);
        Bind(m_pFirst, "cxFirst", status);
        Bind(m_pNext, "cxNext", status);
        Bind(m_pCloseFile, "cxCloseFile", status);
        Bind(m_pBuf2BufInit, "cxBuf2BufInit", status);
        Bind(m_pBuf2BufCompress, "cxBuf2BufCompress", status);
        Bind(m_pBuf2BufExpand, "cxBuf2BufExpand", status);
        Bind(m_pBuf2BufClose, "cxBuf2BufClose", status);
        Bind(m_pAdd, "cxAdd", status);
        Bind(m_pSetPassword, "cxSetPassword", status);
        Bind(m_pCopyFile, "cxCopyFile", status);
        Bind(m_pWriteHeader, "cxWriteHeader", status);
        Bind(m_pReadHeader, "cxReadHeader", status);
        return status;
    }

    // Runs an archive operation from its open to its close, with the progress value
    // registered around it when in_bProgress; true only when every step succeeds.
    template <typename Steps>
    bool RunArchiveOperation(const std::string& in_Archive, bool in_bProgress, Steps in_Steps) {
        if (in_bProgress) {
            m_pRegisterFunction(CX_REGISTER_PROGRESS, GetProgressUserData());
        }
        bool bDone = false;
        if (m_pOpenArchive(in_Archive.c_str(), CX_MODE_READ_WRITE) == CX_OK) {
            bDone = in_Steps() && m_pProcessArchive() == CX_OK;
            m_pCloseArchive();
        }
        if (in_bProgress) {
            m_pRegisterFunction(CX_REGISTER_PROGRESS, 0);
        }
        return bDone;
    }
};

KrdCompress::Binding& KrdCompress::BindingOf(std::uint8_t in_Slot) {
    // The bound copies, by slot; guarded by g_SlotMutex. A copy once loaded stays loaded until
    // the process ends: a table build makes and frees its compressor each time, and loading a
    // copy anew (mapping, relocating and binding it) cost more than a small build's memo
    // values. The end of a compressor still cleans the copy's state (cxCleanup), so the next
    // compressor of the slot finds it as a fresh load would; and two compressors alive at once
    // still use the two copies.
    static std::array<Binding*, kLibraryNames.size()> s_Bindings = {};
    std::lock_guard<std::mutex> lock(g_SlotMutex);
    if (s_Bindings[in_Slot] != nullptr) {
        return *s_Bindings[in_Slot];
    }
    plat::Result<plat::module::Library> library =
        plat::module::Library::Load(kLibraryNames[in_Slot]);
    if (!library) {
        throw KrdCompressError(library.GetStatus().Message());
    }
    auto pBinding = std::make_unique<Binding>(std::move(library).Value());
    if (plat::Status bound = pBinding->BindAll(); !bound) {
        throw KrdCompressError(bound.Message());
    }
    s_Bindings[in_Slot] = pBinding.release();  // lives until the process ends
    return *s_Bindings[in_Slot];
}

KrdCompress::KrdCompress() : m_Slot(ClaimSlot()) {
    try {
        m_pBinding = &BindingOf(m_Slot);
    } catch (...) {
        ReleaseSlot(m_Slot);
        throw;
    }
    m_pBinding->m_pInit();
}

KrdCompress::~KrdCompress() {
    m_pBinding->m_pCleanup();
    ReleaseSlot(m_Slot);
}

bool KrdCompress::PackFile(const wstring& in_Folder, const wstring& in_Archive) {
    wstring spec = in_Folder;
    AppendBackslash(spec);
    AppendAllFilesPattern(spec);
    std::string folder;
    std::string narrowSpec;
    std::string archive;
    if (!NarrowPath(in_Folder, folder) || !NarrowPath(spec, narrowSpec) ||
        !NarrowPath(in_Archive, archive) || !ClearArchiveAttribute(folder)) {
        return false;
    }
    // No deleting of the old archive first: the library replaces it only once the new one
    // is complete, so a failed pack keeps the old one.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pBinding->RunArchiveOperation(
        archive, true, [&] { return m_pBinding->m_pAdd(narrowSpec.c_str()) == CX_OK; });
}

bool KrdCompress::ExtractFile(const wstring& in_Archive, const wstring& in_Name,
                              const wstring& in_Folder) {
    wstring spec = in_Archive;
    AppendBackslash(spec);
    spec += in_Name;
    AppendAnyExtensionPattern(spec);
    return ExtractMatching(in_Archive, spec, in_Folder, false);
}

bool KrdCompress::ExpandArchive(const wstring& in_Archive, const wstring& in_Folder) {
    wstring spec = in_Folder;
    AppendBackslash(spec);
    AppendAllFilesPattern(spec);
    return ExtractMatching(in_Archive, spec, in_Folder, true);
}

bool KrdCompress::ExtractMatching(const wstring& in_Archive, const wstring& in_Spec,
                                  const wstring& in_Folder, bool in_bProgress) {
    std::string spec;
    std::string archive;
    std::string folder;
    if (!NarrowPath(in_Spec, spec) || !NarrowPath(in_Archive, archive) ||
        !NarrowPath(in_Folder, folder)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pBinding->RunArchiveOperation(archive, in_bProgress, [&] {
        return m_pBinding->m_pExtract(spec.c_str(), folder.c_str()) == CX_OK;
    });
}

bool KrdCompress::GetArchiveSize(const wstring& in_Archive, std::uint32_t& io_lSize) {
    io_lSize = 0;
    std::string archive;
    if (!NarrowPath(in_Archive, archive)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::int32_t lHandle = m_pBinding->m_pOpenFile(archive.c_str(), CX_MODE_READ_WRITE);
    if (lHandle < 0) {
        return false;
    }
    std::array<std::uint8_t, CX_ENTRY_RECORD_SIZE> record{};
    std::uint64_t lTotal = 0;
    std::int16_t sStatus = m_pBinding->m_pFirst(record.data());
    while (sStatus == CX_OK) {
        lTotal += plat::LoadLe32(record.data() + CX_ENTRY_SIZE_OFFSET);
        sStatus = m_pBinding->m_pNext(record.data());
    }
    m_pBinding->m_pCloseFile(lHandle);
    if (sStatus < 0) {
        return false;  // the listing broke off: the sum would be short
    }
    io_lSize = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(lTotal, std::numeric_limits<std::uint32_t>::max()));
    return true;
}

void KrdCompress::CompressBuffer(KrdByteBuffer& io_Buffer, std::uint32_t& io_lLength,
                                 const std::uint8_t* in_pInput, std::uint32_t in_lInputLength) {
    io_Buffer.clear();
    io_lLength = 0;
    if (in_lInputLength == 0 || in_lInputLength > std::numeric_limits<std::int32_t>::max()) {
        return;
    }
    io_Buffer.resize(in_lInputLength);
    io_lLength = CompressInto(io_Buffer.data(), in_pInput, in_lInputLength);
    io_Buffer.resize(io_lLength);
}

std::uint32_t KrdCompress::CompressInto(std::uint8_t* io_pOutput, const std::uint8_t* in_pInput,
                                        std::uint32_t in_lInputLength) {
    if (in_lInputLength == 0 || in_lInputLength > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pBinding->m_pBuf2BufInit() < 0) {
        return 0;
    }
    const std::int32_t lCompressed = m_pBinding->m_pBuf2BufCompress(
        in_pInput, io_pOutput, static_cast<std::int32_t>(in_lInputLength));
    m_pBinding->m_pBuf2BufClose();
    if (lCompressed <= 0 || static_cast<std::uint32_t>(lCompressed) >= in_lInputLength) {
        return 0;
    }
    return static_cast<std::uint32_t>(lCompressed);
}

bool KrdCompress::ExpandBuffer(KrdByteBuffer& io_Buffer, std::uint32_t in_lUncompressedLength,
                               const std::uint8_t* in_pInput, std::uint32_t in_lInputLength) {
    io_Buffer.clear();
    // The header of a damaged value must not drive the allocation: no input expands beyond
    // the library's ratio, and no stored value beyond the limit.
    const std::uint64_t lMostPossible =
        static_cast<std::uint64_t>(in_lInputLength) * CX_MAX_EXPANSION_RATIO;
    if (in_lUncompressedLength > kMaxExpandedLength || in_lUncompressedLength > lMostPossible ||
        in_lInputLength > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pBinding->m_pBuf2BufInit() < 0) {
        return false;
    }
    // The library reads the input where it is and writes exactly the uncompressed length.
    io_Buffer.resize(in_lUncompressedLength);
    const std::int32_t lExpanded = m_pBinding->m_pBuf2BufExpand(
        in_pInput, io_Buffer.data(), static_cast<std::int32_t>(in_lUncompressedLength),
        static_cast<std::int32_t>(in_lInputLength));
    m_pBinding->m_pBuf2BufClose();
    if (lExpanded < 0 || static_cast<std::uint32_t>(lExpanded) != in_lUncompressedLength) {
        io_Buffer.clear();
        return false;
    }
    return true;
}

void KrdCompress::MemoCompress(KrdByteBuffer& io_Stored, const std::uint8_t* in_pValue,
                               std::uint32_t in_lLength) {
    // The value is compressed straight behind the header's place, in room for the value as it
    // is, which is all a compressed form that is kept may take.
    io_Stored.resize(kMemoHeaderLength + std::size_t{in_lLength});
    std::uint8_t* pPayload = io_Stored.data() + kMemoHeaderLength;
    std::uint32_t lCompressed = 0;
    // A value longer than the limit would not be read back compressed: keep it as it is.
    if (in_lLength <= kMaxExpandedLength) {
        lCompressed = CompressInto(pPayload, in_pValue, in_lLength);
    }
    const auto header = plat::BigEndian32(lCompressed > 0 ? in_lLength : 0);
    std::copy(header.begin(), header.end(), io_Stored.begin());
    if (lCompressed > 0) {
        io_Stored.resize(kMemoHeaderLength + std::size_t{lCompressed});
    } else if (in_lLength > 0) {
        std::memcpy(pPayload, in_pValue, in_lLength);
    }
}

bool KrdCompress::MemoExpand(KrdByteBuffer& io_Value, const std::uint8_t* in_pStored,
                             std::uint32_t in_lStoredLength) {
    io_Value.clear();
    if (in_lStoredLength == 0) {
        return true;
    }
    if (in_lStoredLength < kMemoHeaderLength) {
        return false;
    }
    const std::uint32_t lHeader = plat::LoadBe32(in_pStored);
    const std::uint8_t* pPayload = in_pStored + kMemoHeaderLength;
    const std::uint32_t lPayload = in_lStoredLength - kMemoHeaderLength;
    if (lHeader == 0) {
        io_Value.assign(pPayload, pPayload + lPayload);
        return true;
    }
    const bool bKept = lHeader <= kMostExpandedMemoLength;
    if (bKept && FindExpandedMemo(io_Value, in_pStored, in_lStoredLength)) {
        return true;
    }
    if (!ExpandBuffer(io_Value, lHeader, pPayload, lPayload)) {
        return false;
    }
    if (bKept) {
        KeepExpandedMemo(io_Value, in_pStored, in_lStoredLength);
    }
    return true;
}

bool KrdCompress::FindExpandedMemo(KrdByteBuffer& io_Value, const std::uint8_t* in_pStored,
                                   std::uint32_t in_lStoredLength) {
    std::lock_guard<std::mutex> lock(m_ExpandedMemoMutex);
    for (const ExpandedMemo& memo : m_ExpandedMemos) {
        if (memo.m_Stored.size() == in_lStoredLength &&
            std::memcmp(memo.m_Stored.data(), in_pStored, in_lStoredLength) == 0) {
            io_Value = memo.m_Value;
            return true;
        }
    }
    return false;
}

void KrdCompress::KeepExpandedMemo(const KrdByteBuffer& in_Value, const std::uint8_t* in_pStored,
                                   std::uint32_t in_lStoredLength) {
    std::lock_guard<std::mutex> lock(m_ExpandedMemoMutex);
    ExpandedMemo& memo = m_ExpandedMemos[m_lNextExpandedMemo];
    m_lNextExpandedMemo = (m_lNextExpandedMemo + 1) % kExpandedMemoCount;
    // The entries' buffers keep their room: replacing one allocates nothing once warm.
    memo.m_Stored.assign(in_pStored, in_pStored + in_lStoredLength);
    memo.m_Value = in_Value;
}

namespace {

// Guards g_pGlobalCompress: shared for a use, exclusive to set, clear or free it.
std::shared_mutex& GlobalCompressMutex() {
    static std::shared_mutex s_Mutex;
    return s_Mutex;
}

}  // namespace

KrdCompress* MakeGlobalCompress(KrdCompress* in_pCompress) {
    std::unique_lock<std::shared_mutex> lock(GlobalCompressMutex());
    g_pGlobalCompress = in_pCompress != nullptr ? in_pCompress : new KrdCompress();
    std::erase(g_PublishedCompress, g_pGlobalCompress);
    g_PublishedCompress.push_back(g_pGlobalCompress);
    return g_pGlobalCompress;
}

void DeleteGlobalCompress(bool in_bOwned) {
    std::unique_lock<std::shared_mutex> lock(GlobalCompressMutex());
    std::erase(g_PublishedCompress, g_pGlobalCompress);
    if (in_bOwned) {
        delete g_pGlobalCompress;
    }
    g_pGlobalCompress = nullptr;
}

void WithdrawGlobalCompress(KrdCompress* in_pCompress) {
    std::unique_lock<std::shared_mutex> lock(GlobalCompressMutex());
    std::erase(g_PublishedCompress, in_pCompress);
    if (g_pGlobalCompress == in_pCompress) {
        g_pGlobalCompress = g_PublishedCompress.empty() ? nullptr : g_PublishedCompress.back();
    }
}

KrdCompress* GetGlobalCompress() {
    std::shared_lock<std::shared_mutex> lock(GlobalCompressMutex());
    return g_pGlobalCompress;
}

KrdTablesCompressHold::~KrdTablesCompressHold() {
    if (!m_bHeld) {
        return;
    }
    std::unique_lock<std::shared_mutex> lock(GlobalCompressMutex());
    if (--g_lTablesCompressHolds > 0) {
        return;
    }
    if (g_pGlobalCompress == g_pTablesCompress) {
        g_pGlobalCompress = nullptr;
    }
    delete g_pTablesCompress;
    g_pTablesCompress = nullptr;
}

void KrdTablesCompressHold::Ensure() {
    std::unique_lock<std::shared_mutex> lock(GlobalCompressMutex());
    if (g_pGlobalCompress != nullptr) {
        return;
    }
    if (!m_bHeld) {
        if (g_pTablesCompress == nullptr) {
            g_pTablesCompress = new KrdCompress();
        }
        ++g_lTablesCompressHolds;
        m_bHeld = true;
    }
    g_pGlobalCompress = g_pTablesCompress;
}

KrdGlobalCompressUse::KrdGlobalCompressUse(KrdTablesCompressHold& io_Hold)
    : m_Lock(GlobalCompressMutex()) {
    while (g_pGlobalCompress == nullptr) {
        // The one that was set has gone: publish the tables' compressor, then hold that.
        m_Lock.unlock();
        io_Hold.Ensure();
        m_Lock.lock();
    }
    m_pCompress = g_pGlobalCompress;
}

std::int32_t GetProgressUserData() {
    return g_lProgressUserData.load();
}

void SetProgressUserData(std::int32_t in_lValue) {
    g_lProgressUserData.store(in_lValue);
}
