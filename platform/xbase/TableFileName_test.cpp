// Tables whose files carry their names in another letter case ("BASE.DBF", as copied from
// other systems) open, and new files are created as written.
#include "platform/xbase/TableFileName.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::Text;
using testing::XbaseTest;

class TableFileNameTest : public XbaseTest {};

TEST_F(TableFileNameTest, AnExistingFileIsFoundWithoutRegardToCase) {
    // m_OnDisk lists the files made before the lookup, in that order; m_Found is the file name
    // expected back for the base "base".
    struct Case {
        std::vector<std::string> m_OnDisk;
        std::string m_Found;
    };
    const Case cases[] = {
        {{}, "base.dbf"},                        // none: as written
        {{"BASE.DBF"}, "BASE.DBF"},              // another case
        {{"Base.Dbf", "BASE.DBF"}, "BASE.DBF"},  // several: the first in byte order
        {{"base.dbf", "BASE.DBF"}, "base.dbf"},  // the name as written wins
        {{"BASE.CDX", "BASE.FPT"}, "base.dbf"},  // other extensions do not match
    };
    for (const Case& c : cases) {
        // The case's position in the array names its folder (case0 to case4), so files of one case
        // cannot answer the lookup of another.
        std::filesystem::path folder = TempPath("case" + std::to_string(&c - cases));
        std::filesystem::create_directory(folder);
        for (const std::string& name : c.m_OnDisk) {
            // The lookup goes by name, so one byte of content is enough.
            quillora::testing::WriteFileBytes(folder / name, "x");
        }
        EXPECT_EQ(TableFileName(folder / "base", ".dbf"), folder / c.m_Found) << c.m_Found;
    }
}

TEST_F(TableFileNameTest, TableWithUpperCaseFilesOpensWithItsIndexAndMemos) {
    {
        // The block destroys this table object before its files are renamed.
        auto pTable = CreateSample("shelf");
        ASSERT_NE(IndexedTable::Create(*pTable, {{"NAME", "UPPER(NAME)", "", false, false}},
                                       CdxCollation::kMachine),
                  nullptr);
        const std::string notes = "a note";
        // "bravo" goes in first, as record 1 and with the memo, so record order differs from name
        // order.
        AppendRecord(*pTable, "bravo", "0002", &notes);
        AppendRecord(*pTable, "alpha", "0001");
    }
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        std::string upper = std::string("SHELF") + pExtension;
        for (char& c : upper) {
            // The extension is raised too, giving "SHELF.DBF". std::toupper needs a value in
            // unsigned char's range, hence the inner cast.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        std::filesystem::rename(TempPath(std::string("shelf") + pExtension), TempPath(upper));
    }

    // The base is still lower case, so the open has to find the renamed files.
    auto pTable = DataFile::Open(m_Context, Base("shelf"));
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    EXPECT_EQ(pTable->DataPath(), TempPath("SHELF.DBF"));
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    // With the tag selected, Top and Skip follow the names: records 2, 1, 3.
    pIndex->Select("NAME");
    AppendRecord(*pTable, "charlie", "0003");
    std::vector<std::string> names;
    for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
        names.push_back(NameOf(*pTable));
    }
    // NAME is ten characters wide, so "alpha" reads back with five blanks.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha     ", "bravo     ", "charlie   "}));
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    std::vector<std::uint8_t> value;
    ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kOk);
    EXPECT_EQ(Text(value), "a note");
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    // A lower-case file here would mean that an open or append had made a new file beside the
    // renamed one.
    for (const char* pName : {"shelf.dbf", "shelf.cdx", "shelf.fpt"}) {
        EXPECT_FALSE(std::filesystem::exists(TempPath(pName))) << pName;
    }
}

}  // namespace
}  // namespace plat::xbase
