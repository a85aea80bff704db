// Fuzz target: the input is a whole .cdx file over the test layout. Opening it, walking and
// seeking every tag and changing it must give a result or a failed status, never a crash,
// an exception, a hang or a read outside a buffer. A whole walk that takes more steps than
// the file could hold entries is a hang, and aborts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/xbase/CdxCursor.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/CdxTestRecords.h"

namespace {

std::string ScratchPath() {
    const char* pFolder = std::getenv("TMPDIR");
    return std::string(pFolder != nullptr ? pFolder : "/tmp") + "/cdx_fuzz_" +
           std::to_string(::getpid()) + ".cdx";
}

void WalkBothWays(plat::xbase::CdxCursor& io_Cursor, std::size_t in_lLimit) {
    std::size_t lSteps = 0;
    for (auto r = io_Cursor.Top(); r && *r != 0; r = io_Cursor.Skip(1)) {
        if (++lSteps > in_lLimit) {
            std::abort();
        }
    }
    lSteps = 0;
    for (auto r = io_Cursor.Bottom(); r && io_Cursor.Record() != 0 && !io_Cursor.IsBof();
         r = io_Cursor.Skip(-1)) {
        if (++lSteps > in_lLimit) {
            std::abort();
        }
    }
}

void Exercise(const std::string& in_Path, std::size_t in_lSize) {
    using namespace plat::xbase;
    auto opened = CdxIndex::Open(in_Path, testing::TestLayout(), false);
    if (!opened) {
        return;  // a clear failure is the expected answer to a damaged file
    }
    CdxIndex* index = opened->get();
    for (std::size_t t = 0; t < index->TagCount(); ++t) {
        CdxCursor cursor(*index, t);
        WalkBothWays(cursor, in_lSize);
        // Any answer will do: the walk must neither crash nor read outside the buffer.
        cursor.Top().IgnoreError();
        cursor.Skip(3).IgnoreError();
        cursor.Bottom().IgnoreError();
        cursor.Skip(-3).IgnoreError();
        cursor.SetPosition(0.5).IgnoreError();
        cursor.Position().IgnoreError();
        cursor.Seek("A", true).IgnoreError();
        cursor.Seek("A", false).IgnoreError();
        cursor.Seek(std::string("\0\0\0\x05", 4), true).IgnoreError();
        index->Entries(t).IgnoreError();
    }
    testing::TestRecord record{5, "Fuzz"};
    index->OnAppend(9, record.Bytes()).IgnoreError();
    testing::TestRecord changed = record;
    changed.m_bDeleted = true;
    changed.m_Name = "Other";
    index->OnWrite(9, record.Bytes(), changed.Bytes()).IgnoreError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath();
    std::FILE* pFile = std::fopen(path.c_str(), "wb");
    if (pFile == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, pFile);
    std::fclose(pFile);
    Exercise(path, size);
    std::remove(path.c_str());
    return 0;
}
