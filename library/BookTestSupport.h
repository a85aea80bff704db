// The fixture of the book's tests: the sample library opened as the installer opens it (no
// books loaded), its record of the installed book read from the library table, and books
// attached to it by the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "datamodel/KrdFactory.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/SampleLibrary.h"
#include "storage/KrdTable.h"

namespace quillora::testing {

class SampleBookTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        m_Root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), false, counts, error)) << error;
        ResetLocationsForTest();
        ResetSettingsForTest();
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        const wstring secondary = WinPath(DiskData()) + u"\\";
        ASSERT_TRUE(m_Library.Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 4,
                                   nullptr, &secondary));
    }

    std::filesystem::path DataFolder() const { return m_Root / "Program" / "Data"; }
    std::filesystem::path DiskData() const { return m_Root / "Disk" / "Data"; }
    std::filesystem::path UserFolder() const { return m_Root / "User"; }
    std::filesystem::path BookFolder() const { return DataFolder() / "Books" / "0-00-000001-X"; }

    // A table opened shareable at the path of its data file.
    static std::unique_ptr<KrdTable> OpenTable(const std::filesystem::path& in_DbfPath) {
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        std::filesystem::path base = in_DbfPath;
        base.replace_extension();
        EXPECT_EQ(0, pTable->Open(WinPath(base), 0, 0, 0, 1));
        return pTable;
    }

    // Changes a text field of the installed book's library record.
    void SetRecordField(const char* in_pField, const wstring& in_Value) {
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        ASSERT_EQ(0, pTable->SeekUInt32(1, "ID", true));
        ASSERT_EQ(0, pTable->AssignString(in_pField, in_Value));
        ASSERT_EQ(0, pTable->Flush());
    }

    // The installed book's record as the library table holds it now.
    std::unique_ptr<KrdBookDO> ReadRecord() {
        auto pRecord = std::make_unique<KrdBookDO>(&m_Library);
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        EXPECT_EQ(0, pTable->SeekUInt32(1, "ID", true));
        EXPECT_TRUE(pRecord->ReadRecord(*pTable));
        return pRecord;
    }

    // A book attached to the installed book's record.
    std::unique_ptr<KrdQLBook> AttachBook() {
        std::unique_ptr<KrdBookDO> pRecord = ReadRecord();
        auto pBook = std::make_unique<KrdQLBook>();
        EXPECT_TRUE(pBook->Attach(pRecord.get(), &m_Library));
        return pBook;
    }

    std::filesystem::path m_Root;
    KrdLibrary m_Library;
};

}  // namespace quillora::testing
