// Fuzz target: a table's data file and memo file from one input, opened and read through
// every record and memo, navigated, then packed. The input is the data file's length
// (4 bytes, little-endian), the data file's bytes, and the memo file's bytes (none: no memo
// file). Every outcome is fine but a crash, a hang, a huge allocation or a sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/xbase/DataFile.h"

namespace {

// The folder of this process's table files, removed when the process ends.
struct FuzzFolder {
    FuzzFolder()
        : m_Path(std::filesystem::temp_directory_path() /
                 ("xbase_fuzz_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_Path);
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    std::filesystem::path m_Path;
};

void WriteFile(const std::filesystem::path& in_Path, const std::uint8_t* in_pData,
               std::size_t in_lSize) {
    std::ofstream out(in_Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(in_pData), static_cast<std::streamsize>(in_lSize));
}

void ReadEverything(plat::xbase::DataFile& io_Table) {
    std::int32_t lCount = io_Table.RecordCount();
    std::vector<std::uint8_t> value;
    for (std::int32_t lRecNo = 1; lRecNo <= lCount; ++lRecNo) {
        if (io_Table.Go(lRecNo) != plat::xbase::EngineResult::kOk) {
            continue;
        }
        for (std::size_t i = 0; i < io_Table.FieldCount(); ++i) {
            const plat::xbase::FieldLayout& field = io_Table.FieldAt(i);
            if (plat::xbase::IsMemoType(field.m_cType)) {
                io_Table.ReadMemo(field, value);
            } else {
                io_Table.FieldBytes(field);
            }
        }
    }
    io_Table.Bottom();
    io_Table.Skip(-2);
    io_Table.Skip(3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_pData, std::size_t in_lSize) {
    static FuzzFolder folder;
    if (in_lSize < 4) {
        return 0;
    }
    std::size_t lDbf = plat::LoadLe32(in_pData);
    lDbf = std::min(lDbf, in_lSize - 4);
    std::filesystem::path base = folder.m_Path / "t";
    WriteFile(base.string() + ".dbf", in_pData + 4, lDbf);
    std::filesystem::remove(base.string() + ".fpt");
    if (in_lSize - 4 - lDbf > 0) {
        WriteFile(base.string() + ".fpt", in_pData + 4 + lDbf, in_lSize - 4 - lDbf);
    }
    plat::xbase::Context context;
    auto pTable = plat::xbase::DataFile::Open(context, base);
    if (pTable == nullptr) {
        return 0;
    }
    ReadEverything(*pTable);
    pTable->Pack();
    ReadEverything(*pTable);
    return 0;
}
