// Helpers shared by the table layer's tests: a fixture that gives each test a fresh thread
// table state and Windows-form paths in its temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "foundation/KruText.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "platform/xbase/DataFile.h"
#include "storage/KrdSettings.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdThreadTableState.h"
#include "storage/KruTableManager.h"
#include "testsupport/TestEnvironment.h"

namespace krd::testing {

// Deletes the calling thread's manager and engine context and clears its record.
inline void EndThreadTables() {
    KruTableManager* pManager = GetThreadCurrentObject();
    UnregisterTableManager(pManager);
    delete pManager;
    delete GetThreadCodeBaseSettings();
    ResetThreadTableState(false);
}

// The Windows form of a host path.
inline wstring WindowsForm(const std::filesystem::path& in_Host) {
    auto path = plat::fs::ToWindowsPath(in_Host.string());
    EXPECT_TRUE(path) << path.Message();
    return path ? WidenText(*path) : wstring();
}

// Stores in_Stored as the memo of field in_pField of record in_lRecord as the engine keeps
// it, past this layer's stored form: as another program writes a memo.
inline void StoreRawMemo(const std::filesystem::path& in_Base, std::int32_t in_lRecord,
                         const char* in_pField, std::span<const std::uint8_t> in_Stored) {
    plat::xbase::Context context;
    auto pFile = plat::xbase::DataFile::Open(context, in_Base);
    ASSERT_NE(nullptr, pFile) << context.LastError();
    ASSERT_EQ(plat::xbase::EngineResult::kOk, pFile->Go(in_lRecord));
    const plat::xbase::FieldLayout* pField = pFile->Field(in_pField);
    ASSERT_NE(nullptr, pField) << in_pField;
    ASSERT_EQ(plat::xbase::EngineResult::kOk, pFile->AssignMemo(*pField, in_Stored));
    ASSERT_EQ(plat::xbase::EngineResult::kOk, pFile->Close());
}

class TableTest : public quillora::testing::FileTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::fs::DriveMapFolder());
        // A fixture of another kind that ran before in this process may have left the thread's
        // manager and engine context behind: they are freed here, not only forgotten.
        EndThreadTables();
    }
    void TearDown() override { EndThreadTables(); }

    // The Windows-form base path of a table in the test's folder.
    wstring Base(const std::string& in_Name = "table") const {
        return WindowsForm(TempPath(in_Name));
    }

    // A new table object with the fields ID (4-byte number), NAME (text of 10), KIND (byte)
    // and NOTE (memo), and tags ID, NAME (upper-cased), KINDNAME (KIND + NAME) and IDNAME
    // (ID + NAME), created at Base(in_Name).
    std::unique_ptr<KrdTableCodebase> CreateSample(const std::string& in_Name = "table",
                                                   std::uint8_t in_Shareable = 0) {
        auto pTable = std::make_unique<KrdTableCodebase>();
        AddSampleFields(*pTable);
        EXPECT_EQ(0, pTable->Open(Base(in_Name), 1, 0, 0, in_Shareable));
        return pTable;
    }

    static void AddSampleFields(KrdTable& io_Table) {
        EXPECT_EQ(0, io_Table.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, io_Table.AddField("NAME", 'C', 10, 0));
        EXPECT_EQ(0, io_Table.AddField("KIND", 'C', 1, 0));
        EXPECT_EQ(0, io_Table.AddField("NOTE", 'M', 10, 0));
        EXPECT_EQ(0, io_Table.AddTag("ID", "ID", nullptr, false, false, false));
        EXPECT_EQ(0, io_Table.AddTag("NAME", "NAME", nullptr, false, false, true));
        EXPECT_EQ(0, io_Table.AddTag("KINDNAME", "KIND+NAME", nullptr, false, false, false));
        EXPECT_EQ(0, io_Table.AddTag("IDNAME", "ID+NAME", nullptr, false, false, false));
    }

    // Appends one record of the sample layout; true when the append succeeded.
    static bool AppendSample(KrdTable& io_Table, std::uint32_t in_lId, const wstring& in_Name,
                             std::uint8_t in_Kind = 0) {
        return io_Table.AppendStart() == 0 && io_Table.Blank() == 0 &&
               io_Table.AssignUInt32("ID", in_lId) == 0 &&
               io_Table.AssignString("NAME", in_Name) == 0 &&
               io_Table.AssignByte("KIND", in_Kind) == 0 && io_Table.Append() == 0;
    }
};

// Replaces every occurrence of in_From in a file by in_To (of the same length).
inline void PatchFile(const std::filesystem::path& in_Path, const std::string& in_From,
                      const std::string& in_To) {
    std::string bytes;
    {
        std::ifstream in(in_Path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t lCount = 0;
    for (std::size_t at = bytes.find(in_From); at != std::string::npos;
         at = bytes.find(in_From, at + in_To.size())) {
        bytes.replace(at, in_From.size(), in_To);
        ++lCount;
    }
    ASSERT_GT(lCount, 0u) << in_From << " not in " << in_Path;
    std::ofstream(in_Path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace krd::testing
