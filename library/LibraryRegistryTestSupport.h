// The fixture of the book registry's and the library data sources' tests: a copy of the suite's
// sample library whose library table is rewritten with the rows a test names, each book with
// its folder (library entry, attributes, tree), a bookcase entry and a briefcase entry, so that
// a removal can be seen in every place it reaches.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "library/testsupport/SuiteSampleLibrary.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdBriefCaseTable.h"
#include "storage/tables/KrdLibraryTable.h"

namespace quillora::testing {

// One row of the library table.
struct LibraryRow {
    LibraryRow(std::uint32_t in_lId, wstring in_Isbn, std::uint8_t in_BookType = 1,
               std::uint8_t in_Status = 0, SamplePairs in_Attributes = {})
        : m_lId(in_lId),
          m_Isbn(std::move(in_Isbn)),
          m_BookType(in_BookType),
          m_Status(in_Status),
          m_Attributes(std::move(in_Attributes)) {}

    std::uint32_t m_lId = 0;
    wstring m_Isbn;
    std::uint8_t m_BookType = 1;
    std::uint8_t m_Status = 0;
    // The book's attributes; a row with the installed book's ISBN keeps the sample's folder.
    SamplePairs m_Attributes;
};

class LibraryRegistryTest : public ConfigTest {
protected:
    static void SetUpTestSuite() { SuiteSampleLibrary::Write(); }
    static void TearDownTestSuite() { SuiteSampleLibrary::Free(); }

    void SetUp() override {
        ConfigTest::SetUp();
        m_Root = TempPath("registry");
        SuiteSampleLibrary::CopyTo(m_Root);
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        m_Program = WinPath(m_Root / "Program");
        m_User = WinPath(m_Root / "User");
        m_Secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
    }

    void TearDown() override {
        m_pLibrary.reset();
        ConfigTest::TearDown();
    }

    std::filesystem::path DataFolder() const { return m_Root / "Program" / "Data"; }
    std::filesystem::path BookFolder(const wstring& in_Isbn) const {
        return DataFolder() / "Books" / NarrowText(in_Isbn);
    }

    // A test ISBN for an ID.
    static wstring IsbnOf(std::uint32_t in_lId) {
        return WidenText("0-00-1000" + std::to_string(100 + in_lId) + "-9");
    }

    // Rewrites the library table with the rows; books other than the sample's installed one
    // get a folder; every book gets a bookcase entry on the one shelf and a briefcase entry
    // under the root binder.
    void WriteLibrary(const std::vector<LibraryRow>& in_Rows) {
        KrdLibrary paths;
        ASSERT_TRUE(paths.Open(m_Program, m_User, 5, nullptr, &m_Secondary));
        std::vector<SampleBookcaseNode> shelves{{1, 0, 1,
                                                 static_cast<std::uint32_t>(in_Rows.size()),
                                                 KrdDOType::kBookShelf, u"Bookcase", 0}};
        std::uint32_t lChild = 0;
        for (const LibraryRow& row : in_Rows) {
            if (row.m_Isbn != kInstalledBookIsbn) {
                ASSERT_TRUE(RunSampleStep(
                    [&] {
                        WriteSampleBookTables(
                            paths, {row.m_Isbn, u"Basic", u"Book " + row.m_Isbn, row.m_Attributes},
                            1, false);
                    },
                    m_Error))
                    << m_Error;
            }
            ++lChild;
            shelves.push_back(
                {100 + row.m_lId, 1, lChild, 0, KrdDOType::kBook, u"Entry", row.m_lId});
        }
        ASSERT_TRUE(RunSampleStep(
            [&] {
                KrdLibraryTable library;
                CreateSampleTable(library, WinPath(DataFolder() / "library"));
                KrdTable& table = *library.GetTable();
                for (const LibraryRow& row : in_Rows) {
                    AppendSampleLibraryRecord(table, row.m_lId,
                                              {row.m_Isbn, u"Basic", u"Book " + row.m_Isbn, {}});
                    CheckSample(table.AssignByte("BOOKTYPE", row.m_BookType) == 0 &&
                                    table.AssignByte("BOOKSTAT", row.m_Status) == 0 &&
                                    table.Flush() == 0,
                                "a library row");
                }
                WriteSampleBookcase(WinPath(DataFolder() / "bookcase"), shelves);
                KrdBriefCaseTable briefcase;
                CreateSampleTable(briefcase, WinPath(DataFolder() / "briefcase"));
                KrdTable& binders = *briefcase.GetTable();
                CheckSample(binders.SeekUInt32(1, "ID", true) == 0 &&
                                binders.AssignUInt32("NUMCHILD", lChild) == 0,
                            "the root binder");
                std::uint32_t lNumber = 0;
                for (const LibraryRow& row : in_Rows) {
                    ++lNumber;
                    CheckSample(
                        binders.AppendStart() == 0 && binders.Blank() == 0 &&
                            binders.AssignUInt32("ID", 100 + row.m_lId) == 0 &&
                            binders.AssignString("NAME", u"Reference") == 0 &&
                            binders.AssignUInt32("PARENTID", 1) == 0 &&
                            binders.AssignUInt32("NUMCHILD", 0) == 0 &&
                            binders.AssignUInt32("CHILDNUM", lNumber) == 0 &&
                            binders.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                            binders.AssignUInt32("BOOKID", row.m_lId) == 0 &&
                            binders.AssignUInt32("MOID", 1) == 0 && binders.Append() == 0,
                        "a briefcase entry");
                }
            },
            m_Error))
            << m_Error;
    }

    // Opens the library in the mode (4: as the installer does, with the bookcase and the
    // briefcase and no books), replacing an open one.
    void OpenLibrary(std::int32_t in_lMode) {
        m_pLibrary.reset();
        m_pLibrary = std::make_unique<KrdLibrary>();
        ASSERT_TRUE(m_pLibrary->Open(m_Program, m_User, in_lMode, nullptr, &m_Secondary));
    }

    // The IDs of the live rows of a table, by the values of a 32-bit field, in record order.
    std::vector<std::uint32_t> FieldValues(const char* in_pTable, const char* in_pField) {
        std::vector<std::uint32_t> values;
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        EXPECT_EQ(0, pTable->Open(WinPath(DataFolder() / in_pTable), 0, 0, 0, 1));
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            std::uint32_t lValue = 0;
            EXPECT_EQ(0, pTable->GetUInt32(in_pField, lValue));
            values.push_back(lValue);
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        return values;
    }

    // The BOOKID of every entry of the bookcase or briefcase that places a book (its shelf
    // and root binder left out), in record order.
    std::vector<std::uint32_t> BookIdsOf(const char* in_pTable) {
        std::vector<std::uint32_t> values;
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        EXPECT_EQ(0, pTable->Open(WinPath(DataFolder() / in_pTable), 0, 0, 0, 1));
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            char cType = 0;
            std::uint32_t lValue = 0;
            EXPECT_EQ(0, pTable->GetChar("DOTYPE", cType));
            const KrdDOType type = DOTypeFromStored(static_cast<std::uint8_t>(cType));
            if (type != KrdDOType::kBookShelf && type != KrdDOType::kBinder) {
                EXPECT_EQ(0, pTable->GetUInt32("BOOKID", lValue));
                values.push_back(lValue);
            }
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        return values;
    }

    std::filesystem::path m_Root;
    wstring m_Program;
    wstring m_User;
    wstring m_Secondary;
    std::string m_Error;
    std::unique_ptr<KrdLibrary> m_pLibrary;
};

}  // namespace quillora::testing
