// Helpers shared by the engine's tests: a fixture with an engine context and a temporary
// folder, and small conversions between texts and byte spans.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/xbase/DataFile.h"
#include "testsupport/TestEnvironment.h"

namespace plat::xbase::testing {

inline std::span<const std::uint8_t> Bytes(const std::string& in_Text) {
    return BytesOf(in_Text);
}

inline std::string Text(std::span<const std::uint8_t> in_Bytes) {
    return std::string(in_Bytes.begin(), in_Bytes.end());
}

class XbaseTest : public quillora::testing::FileTest {
protected:
    std::filesystem::path Base(const std::string& in_Name = "table") const {
        return TempPath(in_Name);
    }

    // NAME C(10), CODE C(4), NOTES M.
    std::unique_ptr<DataFile> CreateSample(const std::string& in_Name = "table") {
        const FieldDefinition fields[] = {
            {"Name", 'C', 10, 0}, {"code", 'C', 4, 0}, {"NOTES", 'M', 0, 0}};
        auto pTable = DataFile::Create(m_Context, Base(in_Name), fields);
        EXPECT_NE(pTable, nullptr) << m_Context.LastError();
        return pTable;
    }

    // Appends a record with the given NAME and CODE (and NOTES when the table has it).
    void AppendRecord(DataFile& io_Table, const std::string& in_Name, const std::string& in_Code,
                      const std::string* in_pNotes = nullptr) {
        ASSERT_EQ(io_Table.AppendStart(), EngineResult::kOk) << m_Context.LastError();
        ASSERT_EQ(io_Table.Blank(), EngineResult::kOk);
        ASSERT_EQ(io_Table.AssignText(*io_Table.Field("NAME"), in_Name), EngineResult::kOk);
        ASSERT_EQ(io_Table.AssignText(*io_Table.Field("CODE"), in_Code), EngineResult::kOk);
        if (in_pNotes != nullptr) {
            ASSERT_EQ(io_Table.AssignMemo(*io_Table.Field("NOTES"), Bytes(*in_pNotes)),
                      EngineResult::kOk);
        }
        ASSERT_EQ(io_Table.Append(), EngineResult::kOk) << m_Context.LastError();
    }

    std::string NameOf(DataFile& io_Table) {
        return Text(io_Table.FieldBytes(*io_Table.Field("NAME")));
    }

    Context m_Context;
};

}  // namespace plat::xbase::testing
