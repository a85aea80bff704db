/*
 * Checks both layouts of the swap table through real files: fields and tags, seeks, replacement on
 * create, dumps and the lack of an import. Create attaches a table to one fixed base path, makes
 * it in the wanted layout and appends the given rows; Dump exports it and returns the file's bytes
 * for comparison. Because the path is the same for each table of a test, a test that holds two of
 * them closes the first before creating the second.
 */
#include "storage/tables/KrdSwapTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "storage/KrdDOType.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/TablesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::FieldNames;
using krd::testing::TableTest;
using krd::testing::TagNames;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

// One book of a disk set.
struct SwapRow {
    wstring m_Name;
    wstring m_ISBN;
    wstring m_DiskName;
    std::uint8_t m_Action = 0;
    std::uint8_t m_Status = 0;
    std::uint32_t m_lFull = 0;
    std::uint32_t m_lCompact = 0;
    std::uint8_t m_CopyMedia = 0;
    std::uint32_t m_lViewData = 0;
    std::uint32_t m_lDataDirs = 0;
    std::uint8_t m_DiskNumber = 0;
    std::uint32_t m_lRow = 0;
    // Goes into the older layout only, as m_Action and m_Status go into the current one only.
    std::int16_t m_sVersion = 0;
};

// The books of the golden dumps; the third repeats the first one's ISBN.
std::vector<SwapRow> GoldenRows() {
    // The values sit on edges: 4294967295 is the largest 32-bit size, 255 the largest byte, and
    // version -1 has to pass through an unsigned format. The second title has 308 characters, more
    // than the 200 of NAMESORT, and its disk name has letters outside ASCII. Changing a row means
    // changing the golden files and the seeks below.
    return {
        {u"Atlas of Birds", u"0-12-345678-9", u"Disk One", 2, 0, 1048576, 524288, 1, 4096, 0, 12, 1,
         3},
        {wstring(u"Zoology ") + wstring(300, u'z'), u"0-99-000000-1", u"Disk \u00C9t\u00E9", 1, 3,
         4294967295u, 7, 0, 1, 2, 2, 2, 0},
        {u"Atlas (again)", u"0-12-345678-9", u"Disk One", 4, 1, 0, 0, 255, 0, 0, 1, 3, -1},
    };
}

class SwapTableTest : public TableTest {
protected:
    // A failing ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    static void Append(KrdTable& io_Table, const SwapRow& in_Row) {
        ASSERT_EQ(0, io_Table.AppendStart());
        // RESERVED is assigned nowhere below, so it keeps what Blank gives it.
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignString("NAME", in_Row.m_Name));
        ASSERT_EQ(0, io_Table.AssignString("ISBN", in_Row.m_ISBN));
        ASSERT_EQ(0, io_Table.AssignString("DISKNAME", in_Row.m_DiskName));
        // The row follows the layout the table really has, so callers need not pass it along.
        if (io_Table.HasField("INSTACTION")) {
            ASSERT_EQ(0, io_Table.AssignByte("INSTACTION", in_Row.m_Action));
            ASSERT_EQ(0, io_Table.AssignByte("INSTSTATUS", in_Row.m_Status));
        } else {
            ASSERT_EQ(0, io_Table.AssignInt16("VERSION", in_Row.m_sVersion));
        }
        ASSERT_EQ(0, io_Table.AssignUInt32("FULLSIZE", in_Row.m_lFull));
        ASSERT_EQ(0, io_Table.AssignUInt32("COMPCTSIZE", in_Row.m_lCompact));
        ASSERT_EQ(0, io_Table.AssignByte("COPYMEDIA", in_Row.m_CopyMedia));
        ASSERT_EQ(0, io_Table.AssignUInt32("VDATASIZE", in_Row.m_lViewData));
        ASSERT_EQ(0, io_Table.AssignUInt32("DATADIRSIZ", in_Row.m_lDataDirs));
        ASSERT_EQ(0, io_Table.AssignByte("DISKNUM", in_Row.m_DiskNumber));
        ASSERT_EQ(0, io_Table.AssignUInt32("ROWNUM", in_Row.m_lRow));
        ASSERT_EQ(0, io_Table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kSwap)));
        // The sort text is in lower case while the tag is on UPPER(NAMESORT), so the case chosen
        // here does not affect seeks by name.
        ASSERT_EQ(0, io_Table.AssignString("NAMESORT", ToLowerText(in_Row.m_Name)));
        ASSERT_EQ(0, io_Table.Append());
    }

    // A swap table in the layout (current or older) at "Data\swap" of the test's folder.
    void Create(KrdSwapTable& io_Table, bool in_bCurrent, const std::vector<SwapRow>& in_Rows) {
        fs::create_directories(TempPath("Data"));
        io_Table.Attach(WindowsForm(TempPath("Data")) + u"\\swap", 1, nullptr);
        // The rows need the open table that a successful create leaves behind.
        ASSERT_TRUE(in_bCurrent ? io_Table.CreateTable() : io_Table.CreateOldTable());
        for (const SwapRow& row : in_Rows) {
            Append(*io_Table.GetTable(), row);
        }
    }

    static std::uint32_t RowNumber(KrdTable& io_Table) {
        std::uint32_t lRow = 0;
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_EQ(0, io_Table.GetUInt32("ROWNUM", lRow));
        return lRow;
    }

    // Returns the raw bytes, so line ends are compared too.
    std::string Dump(KrdSwapTable& io_Table) {
        const fs::path path = TempPath("swap.txt");
        EXPECT_TRUE(io_Table.ExportText(WindowsForm(path), false));
        return ReadFileBytes(path);
    }

    static std::string Golden(const std::string& in_Name) {
        return ReadFileBytes(fs::path(QUILLORA_TABLES_TESTDATA) / in_Name);
    }
};

TEST_F(SwapTableTest, BothLayoutsHaveTheirFieldsAndTags) {
    const std::vector<std::string> current = {
        "NAME M10",    "ISBN C30",      "DISKNAME M10", "INSTACTION C1", "INSTSTATUS C1",
        "FULLSIZE C4", "COMPCTSIZE C4", "COPYMEDIA C1", "VDATASIZE C4",  "DATADIRSIZ C4",
        "DISKNUM C1",  "ROWNUM C4",     "DOTYPE C1",    "NAMESORT C200", "RESERVED M10"};
    const std::vector<std::string> older = {
        "NAME M10",      "ISBN C30",      "DISKNAME M10", "ROWNUM C4",     "FULLSIZE C4",
        "COMPCTSIZE C4", "COPYMEDIA C1",  "VDATASIZE C4", "DATADIRSIZ C4", "DISKNUM C1",
        "VERSION C2",    "NAMESORT C200", "DOTYPE C1",    "RESERVED M10"};
    // The table is local to the loop body, so the second turn starts with a new object on the same
    // path.
    for (bool bCurrent : {true, false}) {
        SCOPED_TRACE(bCurrent ? "current" : "older");
        KrdSwapTable table;
        Create(table, bCurrent, {});
        KrdTable& t = *table.GetTable();
        EXPECT_TRUE(t.IsOpen());
        EXPECT_EQ(FieldNames(t), bCurrent ? current : older);
        EXPECT_EQ(t.HasField("INSTACTION"), bCurrent);
        EXPECT_EQ(t.HasField("INSTSTATUS"), bCurrent);
        // The trailing number is 25 for the two tags added as unique and 0 for the one that is
        // not.
        EXPECT_EQ(TagNames(t), (std::vector<std::string>{"ISBN ISBN 25", "NAME UPPER(NAMESORT) 0",
                                                         "ROWNUMBER ROWNUM 25"}));
    }
}

TEST_F(SwapTableTest, SeeksByEachTagInBothLayouts) {
    for (bool bCurrent : {true, false}) {
        SCOPED_TRACE(bCurrent ? "current" : "older");
        KrdSwapTable table;
        Create(table, bCurrent, GoldenRows());
        KrdTable& t = *table.GetTable();
        // A second record of an ISBN is stored, but the tag finds the first one only.
        EXPECT_EQ(t.GetRecordCount(), 3);
        ASSERT_EQ(0, t.SeekString(u"0-12-345678-9", "ISBN", true));
        EXPECT_EQ(RowNumber(t), 1u);
        // Asks for a further match after the hit above, so it depends on that seek having come
        // first.
        EXPECT_EQ(-1, t.SeekString(u"0-12-345678-9", "ISBN", false));
        // The key is shorter than the stored title and in another letter case: an unpadded seek
        // matches the beginning of a key, and UPPER evens out the case.
        ASSERT_EQ(0, t.SeekString(u"ZOOLOGY", "NAME", true));
        EXPECT_EQ(RowNumber(t), 2u);
        // The record left out of the ISBN tag is still reached through its row number, which no
        // other record shares.
        ASSERT_EQ(0, t.SeekUInt32(3, "ROWNUMBER", true));
        wstring name;
        ASSERT_EQ(0, t.GetString("NAME", name));
        EXPECT_EQ(name, u"Atlas (again)");
        EXPECT_EQ(-1, t.SeekUInt32(4, "ROWNUMBER", true));
        // The row numbers' big-endian bytes order the tag numerically.
        std::vector<std::uint32_t> rows;
        // The walk ends at the end of the table or at the first nonzero code; in the second case
        // the list compared below comes out short.
        for (std::int16_t s = t.Top("ROWNUMBER"); s == 0 && !t.IsEof();
             s = t.Skip("ROWNUMBER", 1)) {
            rows.push_back(RowNumber(t));
        }
        EXPECT_EQ(rows, (std::vector<std::uint32_t>{1, 2, 3}));
    }
}

TEST_F(SwapTableTest, CreateReplacesTheFilesOfTheBasePath) {
    KrdSwapTable first;
    Create(first, true, GoldenRows());
    // The second table is about to replace these very files.
    ASSERT_EQ(0, first.GetTable()->Close());
    KrdSwapTable second;
    // Using the other layout makes leftovers visible twice, as old records and as an INSTACTION
    // field.
    Create(second, false, {});
    EXPECT_EQ(second.GetTable()->GetRecordCount(), 0);
    EXPECT_FALSE(second.GetTable()->HasField("INSTACTION"));
    // "0-12" begins an ISBN of the replaced rows, so a surviving old index would answer this seek.
    EXPECT_EQ(-1, second.GetTable()->SeekString(u"0-12", "ISBN", true));
}

TEST_F(SwapTableTest, DumpsMatchTheGoldenFiles) {
    KrdSwapTable current;
    Create(current, true, GoldenRows());
    EXPECT_EQ(Dump(current), Golden("swap_current.txt"));
    // Frees the shared base path for the older table.
    ASSERT_EQ(0, current.GetTable()->Close());

    KrdSwapTable older;
    Create(older, false, GoldenRows());
    EXPECT_EQ(Dump(older), Golden("swap_older.txt"));
}

TEST_F(SwapTableTest, EmptyTableDumpsItsHeaderAndAnEmptyLine) {
    KrdSwapTable table;
    Create(table, true, {});
    // The header is written with plain \n, yet the exported file has \r\n. The second pair is the
    // empty line.
    EXPECT_EQ(Dump(table),
              "ISBN\tFULL\tCOMPACT\tCOPYMEDIA\tVIEWDATA\tDATASUBDIRS\tSTATUS\tACTION\tNAME\tDISK\t"
              "DISK#\tROW#\t\r\n\r\n");
}

TEST_F(SwapTableTest, HasNoImportOfDumpRows) {
    KrdSwapTable table;
    Create(table, true, GoldenRows());
    const fs::path path = TempPath("swap.txt");
    ASSERT_TRUE(table.ExportText(WindowsForm(path), false));
    ASSERT_TRUE(table.OpenImportFile(WindowsForm(path)));
    table.ImportText();
    // The import is given the table's own dump, so rows taken in by mistake would raise the count
    // above 3.
    EXPECT_EQ(table.GetTable()->GetRecordCount(), 3);
}

}  // namespace
