// Fuzz target over the two inputs the library takes from files: compressed memo buffers and
// archives. The first byte chooses which; an archive is listed and extracted into a scratch
// folder, and anything appearing beside that folder is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/compress/CompressApi.h"

namespace {

namespace fs = std::filesystem;

void ExpandBuffer(const uint8_t* in_pData, size_t in_lSize) {
    if (in_lSize < 4) {
        return;
    }
    uint32_t lOutput = 0;
    std::memcpy(&lOutput, in_pData, 4);
    lOutput %= 1u << 20;
    std::vector<uint8_t> output(lOutput);
    cxBuf2BufInit();
    const int32_t lResult =
        cxBuf2BufExpand(in_pData + 4, output.data(), static_cast<int32_t>(lOutput),
                        static_cast<int32_t>(in_lSize - 4));
    cxBuf2BufClose();
    if (lResult >= 0 && static_cast<uint32_t>(lResult) != lOutput) {
        std::abort();
    }
}

// A scratch folder for the whole run, removed at exit.
class Scratch {
public:
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "compress-fuzz-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) {
            std::abort();
        }
        m_Path = templ;
    }
    ~Scratch() {
        std::error_code error;
        fs::remove_all(m_Path, error);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

const fs::path& Sandbox() {
    static const Scratch scratch;
    return scratch.Path();
}

void OpenArchive(const uint8_t* in_pData, size_t in_lSize) {
    const fs::path archive = Sandbox() / "input.qxb";
    const fs::path dest = Sandbox() / "dest";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(in_pData), static_cast<std::streamsize>(in_lSize));
    }
    fs::create_directories(dest);

    cxIsArchive(archive.c_str());
    const int32_t lHandle = cxOpenFile(archive.c_str(), CX_MODE_READ_WRITE);
    if (lHandle > 0) {
        unsigned char record[CX_ENTRY_RECORD_SIZE] = {};
        for (int lStatus = cxFirst(record); lStatus == CX_OK; lStatus = cxNext(record)) {
            if (record[CX_ENTRY_NAME_OFFSET + CX_ENTRY_NAME_CAPACITY - 1] != 0) {
                std::abort();
            }
        }
        cxCloseFile(lHandle);
    }
    if (cxOpenArchive(archive.c_str(), CX_MODE_READ_WRITE) == CX_OK) {
        if (cxExtract((dest.string() + "\\*.*").c_str(), dest.c_str()) == CX_OK) {
            cxProcessArchive();
        }
        cxCloseArchive();
    }
    // Nothing may land beside the destination folder.
    for (const auto& entry : fs::directory_iterator(Sandbox())) {
        if (entry.path() != archive && entry.path() != dest) {
            std::abort();
        }
    }
    fs::remove_all(dest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        ExpandBuffer(data + 1, size - 1);
    } else {
        OpenArchive(data + 1, size - 1);
    }
    return 0;
}
