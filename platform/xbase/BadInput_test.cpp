// Truncated, corrupt and hostile files: each gives a clear failure that names the file,
// never a crash, a hang or a huge allocation.
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase::testing {
namespace {

using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// 32 + 96 + 1 = 129: the prefix, three descriptors and the byte that ends them, which is therefore
// at kHeader - 1.
constexpr std::size_t kHeader = 32 + 3 * 32 + 1;  // the sample table's header
constexpr std::size_t kRecord = 25;
constexpr std::size_t kNotesOffset = 15;  // NOTES in the record

// Overwrites in place, low byte first: 1000 in width 4 becomes E8 03 00 00. The string must
// already reach in_lAt + in_lWidth, and the width may be at most 4, as a wider shift of a 32-bit
// value is undefined.
void PutLittle(std::string& io_Bytes, std::size_t in_lAt, std::uint32_t in_lValue, int in_lWidth) {
    for (int i = 0; i < in_lWidth; ++i) {
        io_Bytes[in_lAt + i] = static_cast<char>(in_lValue >> (8 * i));
    }
}

// Keeps the bytes of a good table with two records, so that each case can break its own copy.
class BadInputTest : public XbaseTest {
protected:
    void SetUp() override {
        auto pTable = CreateSample();
        std::string sShort = "short value";
        // Longer than one memo block, while the short value fits in the first one; the block
        // numbers used below depend on this.
        std::string sLong(100, 'x');
        AppendRecord(*pTable, "one", "1", &sShort);
        AppendRecord(*pTable, "two", "2", &sLong);
        // The table is closed before its files are read back, so the bytes kept are those it
        // leaves behind.
        pTable.reset();
        m_Dbf = ReadFileBytes(Base().string() + ".dbf");
        m_Fpt = ReadFileBytes(Base().string() + ".fpt");
    }

    // Replaces both files, so nothing a former case broke is left for the next.
    void Write(const std::string& in_Dbf, const std::string& in_Fpt) {
        WriteFileBytes(Base().string() + ".dbf", in_Dbf);
        WriteFileBytes(Base().string() + ".fpt", in_Fpt);
    }

    std::string m_Dbf;
    std::string m_Fpt;
};

// Damage in the structure of either file has to be found by Open itself, before any record is
// read.
TEST_F(BadInputTest, OpenRefusesBrokenDataAndMemoFiles) {
    struct Case {
        const char* m_pWhat;
        std::function<void(std::string& dbf, std::string& fpt)> m_Break;
        const char* m_pNamed;  // the file the error names
    };
    // The data file keeps its record count at 4, header length at 8 and record length at 10, low
    // byte first. The first descriptor starts at 32 with its field width at 32 + 16, so 200 there
    // exceeds the 25-byte record. The memo file keeps its block size in bytes 6 and 7.
    const Case cases[] = {
        {"empty data file", [](auto& d, auto&) { d.clear(); }, "table.dbf"},
        {"cut in the prefix", [](auto& d, auto&) { d.resize(10); }, "table.dbf"},
        {"cut in the descriptors", [](auto& d, auto&) { d.resize(60); }, "table.dbf"},
        {"cut in the last record", [](auto& d, auto&) { d.resize(d.size() - 6); }, "table.dbf"},
        {"count of 1000", [](auto& d, auto&) { PutLittle(d, 4, 1000, 4); }, "table.dbf"},
        {"count of 4 billion", [](auto& d, auto&) { PutLittle(d, 4, 0xFFFFFFFF, 4); }, "table.dbf"},
        {"header of 65535 bytes", [](auto& d, auto&) { PutLittle(d, 8, 0xFFFF, 2); }, "table.dbf"},
        {"header of 20 bytes", [](auto& d, auto&) { PutLittle(d, 8, 20, 2); }, "table.dbf"},
        {"record length 0", [](auto& d, auto&) { PutLittle(d, 10, 0, 2); }, "table.dbf"},
        {"field wider than the record", [](auto& d, auto&) { d[32 + 16] = char(200); },
         "table.dbf"},
        {"no end of descriptors", [](auto& d, auto&) { d[kHeader - 1] = 'X'; }, "table.dbf"},
        {"unknown version", [](auto& d, auto&) { d[0] = 0x7F; }, "table.dbf"},
        {"memo block size 0", [](auto&, auto& f) { f[6] = f[7] = 0; }, "table.fpt"},
        {"memo file cut in its header", [](auto&, auto& f) { f.resize(4); }, "table.fpt"},
    };
    for (const Case& c : cases) {
        std::string dbf = m_Dbf;
        std::string fpt = m_Fpt;
        c.m_Break(dbf, fpt);
        Write(dbf, fpt);
        // Without this, a message left by the case before could pass the check of the file name.
        m_Context.ClearError();
        EXPECT_EQ(DataFile::Open(m_Context, Base()), nullptr) << c.m_pWhat;
        EXPECT_NE(m_Context.LastError().find(c.m_pNamed), std::string::npos)
            << c.m_pWhat << ": " << m_Context.LastError();
    }
    Write(m_Dbf, m_Fpt);
    // An intact data file whose memo file is missing must fail too, and the error must name the
    // missing file.
    std::filesystem::remove(Base().string() + ".fpt");
    EXPECT_EQ(DataFile::Open(m_Context, Base()), nullptr);
    EXPECT_NE(m_Context.LastError().find("table.fpt"), std::string::npos) << m_Context.LastError();
}

// Here the damage lies in one reference or one value, which Open does not look at: the table
// opens, and ReadMemo and Pack are the ones that must refuse it.
TEST_F(BadInputTest, ReadingABrokenMemoFailsAndPackChangesNothing) {
    struct Case {
        const char* m_pWhat;
        std::function<void(std::string& dbf, std::string& fpt)> m_Break;
    };
    // Replaces the ten digits of NOTES in record 2, at 129 + 25 + 15 = 169. The texts are ten
    // characters long as well, so no later byte moves.
    auto reference = [](std::string& d, const char* in_pDigits) {
        d.replace(kHeader + kRecord + kNotesOffset, 10, in_pDigits);
    };
    // Byte 561. The first value is in block 16, at 528.
    const std::size_t lSecondValue = 17 * 33;  // block 17: after the first value's block
    // A value's length is the four bytes at offset 4 of its block, high byte first: 7F FF FF FF
    // claims 2147483647 bytes, and 00 00 01 00 claims 256 where 100 are stored. Block 1 would
    // start at byte 33, inside the memo file's header.
    const Case cases[] = {
        {"block beyond the file", [&](auto& d, auto&) { reference(d, "    999999"); }},
        {"block beyond 32 bits", [&](auto& d, auto&) { reference(d, "9999999999"); }},
        {"block in the header", [&](auto& d, auto&) { reference(d, "         1"); }},
        {"reference not a number", [&](auto& d, auto&) { reference(d, "   12abc  "); }},
        {"gigabytes claimed",
         [&](auto&, auto& f) {
             f.replace(lSecondValue + 4, 4, std::string("\x7F\xFF\xFF\xFF", 4));
         }},
        {"length past the end",
         [&](auto&, auto& f) { f.replace(lSecondValue + 4, 4, std::string("\0\0\x01\0", 4)); }},
    };
    for (const Case& c : cases) {
        std::string dbf = m_Dbf;
        std::string fpt = m_Fpt;
        c.m_Break(dbf, fpt);
        Write(dbf, fpt);
        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr) << c.m_pWhat << ": " << m_Context.LastError();
        ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
        std::vector<std::uint8_t> value;
        m_Context.ClearError();
        EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kFailed) << c.m_pWhat;
        // Either file may be named, since the fault can be in the reference or in the memo.
        EXPECT_NE(m_Context.LastError().find("table."), std::string::npos)
            << c.m_pWhat << ": " << m_Context.LastError();
        // Pack checks every live value before it moves anything.
        ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
        // Gives Pack a record to remove, while record 2 with its broken value stays live.
        ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
        EXPECT_EQ(pTable->Pack(), EngineResult::kFailed) << c.m_pWhat;
        pTable.reset();
        // The delete mark on record 1 is the one change expected in either file.
        dbf[kHeader] = '*';
        EXPECT_EQ(ReadFileBytes(Base().string() + ".dbf"), dbf) << c.m_pWhat;
        EXPECT_EQ(ReadFileBytes(Base().string() + ".fpt"), fpt) << c.m_pWhat;
    }
}

// Byte 3 is the low byte of the next free block. An append that believed the 16 would write at 16
// * 33 = 528, over the value of record 1, so that value is read back afterwards.
TEST_F(BadInputTest, MemoHeaderThatLiesAboutItsNextFreeBlockOverwritesNothing) {
    std::string fpt = m_Fpt;
    fpt[3] = 16;  // points back at the first value
    Write(m_Dbf, fpt);
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    std::string sNew = "new value";
    AppendRecord(*pTable, "three", "3", &sNew);
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    std::vector<std::uint8_t> value;
    ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kOk);
    EXPECT_EQ(Text(value), "short value");
}

}  // namespace
}  // namespace plat::xbase::testing
