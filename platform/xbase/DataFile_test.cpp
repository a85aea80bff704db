/*
 * Checks a table handle in two ways: by what its own calls answer, and by the raw bytes of the
 * .dbf and .fpt files or what a second handle on the same base path reads. The tests build a small
 * table, change it, and compare it with numbers worked out from the sample layout: NAME of 10
 * bytes, CODE of 4 and a memo reference of 10, which makes records of 25 bytes behind a header of
 * 129. Small indexes and orders written here are plugged in through AttachIndex and SelectOrder to
 * log, refuse or fail the calls that the handle makes. m_Context carries its settings and its last
 * error from one step to the next, so the order of the steps matters wherever a test switches a
 * setting or clears the error.
 */
#include "platform/xbase/DataFile.h"

#include <sys/stat.h>

#include "platform/ByteOrder.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase::testing {
namespace {

using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// Reads four bytes, lowest first, as the .dbf header stores its counts. There is no range check:
// in_lAt + 4 must not exceed the string's size.
std::uint32_t Little32(const std::string& in_Bytes, std::size_t in_lAt) {
    return LoadLe32(in_Bytes.data() + in_lAt);
}

class DataFileTest : public XbaseTest {};

TEST_F(DataFileTest, CreateWritesFoxProHeaderAndEmptyMemoFile) {
    auto pTable = CreateSample();
    ASSERT_NE(pTable, nullptr);
    pTable.reset();
    std::string dbf = ReadFileBytes(Base().string() + ".dbf");
    // 32 bytes of file header, three field descriptors of 32, the 0x0D that ends them and the 0x1A
    // end mark give 130 bytes for a table without records. The assertion also guards the fixed
    // offsets read below.
    ASSERT_EQ(dbf.size(), 32u + 3 * 32 + 1 + 1);
    // The cast is needed where char is signed: 0xF5 would otherwise compare as a negative number.
    EXPECT_EQ(static_cast<std::uint8_t>(dbf[0]), 0xF5);
    EXPECT_EQ(Little32(dbf, 4), 0u);
    // The header length is also the offset of record 1. It counts the 0x0D but not the end mark,
    // hence 129 and not 130.
    EXPECT_EQ(LoadLe16(&dbf[8]), 32 + 3 * 32 + 1);
    // The first byte of a record is its deletion flag, so the length is one more than the sum of
    // the field widths: 25.
    EXPECT_EQ(LoadLe16(&dbf[10]), 1 + 10 + 4 + 10);
    EXPECT_EQ(dbf[29], 3);
    // Names fill 11 bytes, padded with zeros. The explicit length keeps those zeros in the
    // expected string, which would otherwise end at the first one.
    EXPECT_EQ(dbf.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(dbf[32 + 11], 'C');
    EXPECT_EQ(dbf.substr(64, 5), std::string("CODE\0", 5));
    EXPECT_EQ(dbf[96 + 11], 'M');
    EXPECT_EQ(dbf[96 + 16], 10);
    EXPECT_EQ(Little32(dbf, 96 + 12), 15u);  // offset of NOTES in the record
    EXPECT_EQ(dbf[128], 0x0D);
    EXPECT_EQ(dbf[129], 0x1A);

    std::string fpt = ReadFileBytes(Base().string() + ".fpt");
    // The memo header takes 512 bytes, and with blocks of 33 bytes the first free block is the
    // first one starting at or after that: 15 * 33 = 495 is too small, 16 * 33 = 528 fits.
    ASSERT_EQ(fpt.size(), 16u * 33);  // header rounded up to whole blocks
    // Numbers in the memo file are stored highest byte first, the reverse of the .dbf, so Little32
    // can't read them.
    EXPECT_EQ(fpt.substr(0, 8), std::string("\0\0\0\x10\0\0\0\x21", 8));  // next 16, size 33
}

TEST_F(DataFileTest, CreateWithoutMemoIsPlainFoxProAndReplacesOldFiles) {
    auto pOld = CreateSample();
    AppendRecord(*pOld, "old", "1");
    pOld.reset();
    // An index left beside the old table would describe records that no longer exist, so Create
    // has to remove it, as it does the old memo file when the new table has no memo field.
    WriteFileBytes(Base().string() + ".cdx", "stale index");

    const FieldDefinition fields[] = {{"ID", 'C', 4, 0}};
    auto pTable = DataFile::Create(m_Context, Base(), fields);
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    EXPECT_EQ(pTable->RecordCount(), 0);
    // Without a memo field the version byte is 0x03, against 0xF5 for the sample with its memo.
    EXPECT_EQ(pTable->Version(), 0x03);
    EXPECT_FALSE(std::filesystem::exists(Base().string() + ".fpt"));
    EXPECT_FALSE(std::filesystem::exists(Base().string() + ".cdx"));

    m_Context.GetSettings().m_bSafetyOnCreate = true;
    // The table is closed first, so that the refusal below comes from the safety switch finding
    // existing files and not from a handle that is still open.
    pTable.reset();
    EXPECT_EQ(DataFile::Create(m_Context, Base(), fields), nullptr);
    EXPECT_NE(m_Context.LastError().find("table.dbf"), std::string::npos) << m_Context.LastError();
}

TEST_F(DataFileTest, CreateLeavesReadOnlyAndDenyWriteTablesAlone) {
    auto pOld = CreateSample();
    AppendRecord(*pOld, "old", "1");
    pOld.reset();
    std::string before = ReadFileBytes(Base().string() + ".dbf");
    const FieldDefinition fields[] = {{"ID", 'C', 4, 0}};
    // One file at a time is made read-only and then restored. The new definition has no memo
    // field, yet a read-only .fpt must stop Create too, because replacing the table would delete
    // it.
    for (const char* pExtension : {".dbf", ".fpt"}) {
        std::string sPath = Base().string() + pExtension;
        ::chmod(sPath.c_str(), 0444);
        EXPECT_EQ(DataFile::Create(m_Context, Base(), fields), nullptr) << pExtension;
        EXPECT_NE(m_Context.LastError().find("read-only"), std::string::npos);
        ::chmod(sPath.c_str(), 0644);
    }
    m_Context.GetSettings().m_Access = AccessMode::kDenyWrite;
    auto pDenying = DataFile::Open(m_Context, Base());
    ASSERT_NE(pDenying, nullptr);
    // The access mode counts when a table is opened: pDenying goes on denying writes, while the
    // Create below asks for ordinary shared access and is refused because of that other handle.
    m_Context.GetSettings().m_Access = AccessMode::kShared;
    EXPECT_EQ(DataFile::Create(m_Context, Base(), fields), nullptr);
    EXPECT_NE(m_Context.LastError().find("writing denied"), std::string::npos)
        << m_Context.LastError();
    // A refused Create must fail before it touches anything: the old bytes are unchanged and the
    // open handle still finds its record.
    EXPECT_EQ(ReadFileBytes(Base().string() + ".dbf"), before);
    EXPECT_EQ(pDenying->RecordCount(), 1);
}

TEST_F(DataFileTest, CreateRefusesBadFieldDefinitions) {
    struct Case {
        const char* m_pWhat;
        FieldDefinition m_Field;
    };
    // Each entry breaks one rule: a name has 1 to 10 characters and no blank, a width lies between
    // 1 and 254, and the numeric type is not accepted for a new table.
    const Case cases[] = {
        {"empty name", {"", 'C', 4, 0}},
        {"name of 11 characters", {"ABCDEFGHIJK", 'C', 4, 0}},
        {"name with a blank", {"A B", 'C', 4, 0}},
        {"width 0", {"A", 'C', 0, 0}},
        {"width 255", {"A", 'C', 255, 0}},
        {"numeric type", {"A", 'N', 5, 0}},
    };
    for (const Case& c : cases) {
        // Cleared in each round, so that a text found afterwards was left by this case and not by
        // the one before.
        m_Context.ClearError();
        EXPECT_EQ(DataFile::Create(m_Context, Base(), std::span(&c.m_Field, 1)), nullptr)
            << c.m_pWhat;
        EXPECT_NE(m_Context.LastError(), "") << c.m_pWhat;
    }
    // Field names are compared without regard to letter case, so A and a are duplicates.
    const FieldDefinition twice[] = {{"A", 'C', 1, 0}, {"a", 'C', 1, 0}};
    EXPECT_EQ(DataFile::Create(m_Context, Base(), twice), nullptr);
    // 254 is the widest field accepted. The limit holds for a single field and not for the record,
    // which is 1 + 254 + 1 = 256 bytes long here.
    const FieldDefinition widest[] = {{"A", 'C', 254, 0}, {"B", 'C', 1, 0}};
    EXPECT_NE(DataFile::Create(m_Context, Base(), widest), nullptr) << m_Context.LastError();
}

TEST_F(DataFileTest, OpenOfMissingTableFailsWithTheFileName) {
    EXPECT_EQ(DataFile::Open(m_Context, Base("missing")), nullptr);
    EXPECT_NE(m_Context.LastError().find("missing.dbf"), std::string::npos)
        << m_Context.LastError();
}

TEST_F(DataFileTest, FieldsAliasAndRecordNumberAfterOpen) {
    // The returned handle is dropped at once, which closes the new table before it is opened again
    // by name.
    CreateSample("Books");
    auto pTable = DataFile::Open(m_Context, Base("Books"));
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    EXPECT_EQ(pTable->Alias(), "Books");
    ASSERT_EQ(pTable->FieldCount(), 3u);
    const FieldLayout* pCode = pTable->Field("cOdE");
    ASSERT_NE(pCode, nullptr);
    EXPECT_EQ(pCode->m_Name, "CODE");
    EXPECT_EQ(pCode->m_cType, 'C');
    EXPECT_EQ(pCode->m_sLength, 4);
    EXPECT_EQ(pTable->Field("NOTES")->m_cType, 'M');
    EXPECT_EQ(pTable->Field("nothing"), nullptr);
    // Opening does not move to record 1: a caller must use Go, Top or another move before it reads
    // fields.
    EXPECT_EQ(pTable->RecordNumber(), -1);
    EXPECT_EQ(pTable->RecordCount(), 0);
}

TEST_F(DataFileTest, AppendWritesRecordAndCountAtOnce) {
    auto pTable = CreateSample();
    AppendRecord(*pTable, "first", "A");
    EXPECT_EQ(pTable->RecordNumber(), 1);
    AppendRecord(*pTable, "second", "B");
    EXPECT_EQ(pTable->RecordNumber(), 2);
    // No flush or close: the file already holds both records, the count and the end mark.
    std::string dbf = ReadFileBytes(Base().string() + ".dbf");
    EXPECT_EQ(Little32(dbf, 4), 2u);
    std::size_t lHeader = 32 + 3 * 32 + 1;
    // 129 + 2 * 25 + 1 = 180 bytes. There is a single end mark, so the second record was written
    // over the mark that followed the first.
    EXPECT_EQ(dbf.size(), lHeader + 2 * 25 + 1);
    // The leading blank is the deletion flag of an unmarked record, followed by NAME padded to 10
    // bytes and CODE padded to 4.
    EXPECT_EQ(dbf.substr(lHeader, 15), " first     A   ");
    EXPECT_EQ(dbf.back(), '\x1A');
    // The year byte is not cut to two digits: 2000 is stored as 100, which a signed char still
    // holds, but 2028 would be 128, hence the cast.
    EXPECT_GE(static_cast<std::uint8_t>(dbf[1]), 100);  // last update: years since 1900
}

TEST_F(DataFileTest, CharacterFieldsPadCutAndKeepEveryByte) {
    auto pTable = CreateSample();
    const FieldLayout& name = *pTable->Field("NAME");
    const FieldLayout& code = *pTable->Field("CODE");
    struct Case {
        std::string m_Assigned;
        std::string m_Stored;
    };
    // The last value has a zero byte and a byte above 127, so its length is given explicitly. It
    // also follows a full field: AppendStart keeps the previous record's bytes, and the padding
    // must wipe out what is left of "longer tha".
    const Case cases[] = {
        {"", "          "},
        {"ab", "ab        "},
        {"exactly10!", "exactly10!"},
        {"longer than ten", "longer tha"},
        {std::string("\0 \x01\xff", 4), std::string("\0 \x01\xff      ", 10)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignBytes(name, Bytes(c.m_Assigned)), EngineResult::kOk);
        // A big-endian number with bytes 0 and 32 in it.
        ASSERT_EQ(pTable->AssignBytes(code, Bytes(std::string("\0\x20\0\x20", 4))),
                  EngineResult::kOk);
        ASSERT_EQ(pTable->Append(), EngineResult::kOk);
    }
    // A second handle has its own buffer, so what it returns was read from the file and not from
    // the memory of the handle that wrote it.
    auto pOther = DataFile::Open(m_Context, Base());
    ASSERT_NE(pOther, nullptr);
    // The loop above appended one record for each case, so case i is record i + 1.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(cases)); ++i) {
        ASSERT_EQ(pOther->Go(i + 1), EngineResult::kOk);
        EXPECT_EQ(Text(pOther->FieldBytes(*pOther->Field("NAME"))), cases[i].m_Stored);
        EXPECT_EQ(Text(pOther->FieldBytes(*pOther->Field("CODE"))), std::string("\0\x20\0\x20", 4));
    }
}

TEST_F(DataFileTest, ChangedRecordIsWrittenBackBeforeEveryMoveFlushAndClose) {
    struct Case {
        const char* m_pWhat;
        std::function<EngineResult(DataFile&)> m_Then;
    };
    // In each case record 1 is current and changed. Top moves to that same record, which shows
    // that the write-back does not depend on the record number changing.
    const Case cases[] = {
        {"go", [](DataFile& t) { return t.Go(2); }},
        {"skip", [](DataFile& t) { return t.Skip(1); }},
        {"top", [](DataFile& t) { return t.Top(); }},
        {"append start", [](DataFile& t) { return t.AppendStart(); }},
        {"flush", [](DataFile& t) { return t.Flush(); }},
        {"close", [](DataFile& t) { return t.Close(); }},
        {"write", [](DataFile& t) { return t.Write(); }},
    };
    for (const Case& c : cases) {
        auto pTable = CreateSample();
        AppendRecord(*pTable, "one", "1");
        AppendRecord(*pTable, "two", "2");
        ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "changed"), EngineResult::kOk);
        auto pReader = DataFile::Open(m_Context, Base());
        ASSERT_EQ(pReader->Go(1), EngineResult::kOk);
        // An assignment alters only the buffer of its own handle, so the file must still hold the
        // old name at this point.
        EXPECT_EQ(NameOf(*pReader), "one       ") << "written before " << c.m_pWhat;
        ASSERT_EQ(c.m_Then(*pTable), EngineResult::kOk)
            << c.m_pWhat << ": " << m_Context.LastError();
        // Going to the record again is what makes the reader see the change: its buffer still
        // holds the bytes of its first read.
        ASSERT_EQ(pReader->Go(1), EngineResult::kOk);
        EXPECT_EQ(NameOf(*pReader), "changed   ") << c.m_pWhat;
    }
}

TEST_F(DataFileTest, NavigationInRecordOrder) {
    auto pTable = CreateSample();
    EXPECT_EQ(pTable->Top(), EngineResult::kEof);
    EXPECT_TRUE(pTable->IsEof());
    EXPECT_EQ(pTable->RecordNumber(), -1);
    for (const char* pName : {"a", "b", "c"}) {
        AppendRecord(*pTable, pName, "");
    }
    EXPECT_EQ(pTable->Top(), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 1);
    EXPECT_EQ(pTable->Skip(2), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pTable), "c         ");
    EXPECT_EQ(pTable->Skip(1), EngineResult::kEof);
    EXPECT_TRUE(pTable->IsEof());
    EXPECT_EQ(pTable->RecordNumber(), -1);
    // From past the end, one step back lands on the last record, number 3, and not on the one
    // before it.
    EXPECT_EQ(pTable->Skip(-1), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 3);
    EXPECT_EQ(pTable->Bottom(), EngineResult::kOk);
    EXPECT_EQ(pTable->Skip(-5), EngineResult::kBof);
    EXPECT_TRUE(pTable->IsBof());
    EXPECT_EQ(pTable->RecordNumber(), 1);
    // Added to record number 1, this count would overflow 32 bits; the move must still end as an
    // ordinary kEof.
    EXPECT_EQ(pTable->Skip(0x7FFFFFFF), EngineResult::kEof);
    // The smallest 32-bit number, which has no positive counterpart in that type, so the move
    // can't simply negate its count. It is written as a subtraction because the literal 0x80000000
    // would be unsigned.
    EXPECT_EQ(pTable->Skip(-0x7FFFFFFF - 1), EngineResult::kBof);
    EXPECT_EQ(pTable->RecordNumber(), 1);
    for (std::int32_t lBad : {0, 4, -1}) {
        EXPECT_EQ(pTable->Go(lBad), EngineResult::kFailed) << lBad;
        EXPECT_NE(m_Context.LastError().find("table.dbf"), std::string::npos);
    }
}

// Record numbers from the last to the first, as an index tag would give them.
class BackwardsOrder : public RecordOrder {
public:
    explicit BackwardsOrder(DataFile& io_Table) : m_Table(io_Table) {}
    // The first record of this order has the highest number, which is the record count. An empty
    // table gives 0, the answer for no record.
    Result<std::int32_t> First() override { return m_Table.RecordCount(); }
    Result<std::int32_t> Last() override { return m_Table.RecordCount() > 0 ? 1 : 0; }
    // Counts down, and the step after record 1 gives 0, which ends the walk: with three records
    // the order is 3, 2, 1, 0.
    Result<std::int32_t> Next(std::int32_t in_lRecNo, std::span<const std::uint8_t>) override {
        return in_lRecNo - 1;
    }
    // The way back counts up to the record count, then answers 0. The record bytes, which an order
    // sorted by key could use, are not needed here.
    Result<std::int32_t> Previous(std::int32_t in_lRecNo, std::span<const std::uint8_t>) override {
        return in_lRecNo < m_Table.RecordCount() ? in_lRecNo + 1 : 0;
    }

private:
    DataFile& m_Table;
};

TEST_F(DataFileTest, NavigationThroughASelectedOrder) {
    auto pTable = CreateSample();
    for (const char* pName : {"a", "b", "c"}) {
        AppendRecord(*pTable, pName, "");
    }
    BackwardsOrder order(*pTable);
    pTable->SelectOrder(&order);
    EXPECT_EQ(pTable->Top(), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 3);
    EXPECT_EQ(pTable->Skip(1), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pTable), "b         ");
    // From record 2 the order has only record 1 left, so five steps run past the end. The step
    // back then asks the order for its last record, which is number 1.
    EXPECT_EQ(pTable->Skip(5), EngineResult::kEof);
    EXPECT_EQ(pTable->Skip(-1), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 1);
    // The steps go from 1 to 2 to 3 and then run out; record 3 stays current as the first of this
    // order.
    EXPECT_EQ(pTable->Skip(-3), EngineResult::kBof);
    EXPECT_EQ(pTable->RecordNumber(), 3);
    // The table doesn't own the order, which is declared later and so destroyed first; the pointer
    // must be taken out before that. Record 3 stays current, and one step back now means record 2,
    // where the reversed order would have given kBof.
    pTable->SelectOrder(nullptr);
    EXPECT_EQ(pTable->Skip(-1), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 2);
}

TEST_F(DataFileTest, MarkedRecordsCountUntilPackWhichKeepsOrder) {
    auto pTable = CreateSample();
    for (const char* pName : {"a", "b", "c", "d", "e"}) {
        AppendRecord(*pTable, pName, "");
    }
    // Delete marks only the buffer. The mark of record 2 reaches the file when the loop goes on to
    // record 4, and that of record 4 with the Go(5) below.
    for (std::int32_t lRecNo : {2, 4}) {
        ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
        ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
        EXPECT_TRUE(pTable->IsDeleted());
    }
    ASSERT_EQ(pTable->Go(5), EngineResult::kOk);
    ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
    ASSERT_EQ(pTable->Recall(), EngineResult::kOk);  // changed its mind
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordCount(), 5);
    std::string dbf = ReadFileBytes(Base().string() + ".dbf");
    std::size_t lHeader = 32 + 3 * 32 + 1;
    // The flag of record n lies (n - 1) * 25 bytes after the header: 25 for record 2, which is
    // marked, and 100 for record 5, whose mark was taken back.
    EXPECT_EQ(dbf[lHeader + 25], '*');
    EXPECT_EQ(dbf[lHeader + 4 * 25], ' ');
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    EXPECT_TRUE(pTable->IsDeleted());

    // Records 1, 3 and 5 remain and become 1, 2 and 3. The file shrinks from 129 + 125 + 1 = 255
    // bytes to 129 + 75 + 1 = 205.
    ASSERT_EQ(pTable->Pack(), EngineResult::kOk) << m_Context.LastError();
    EXPECT_EQ(pTable->RecordNumber(), -1);
    EXPECT_EQ(pTable->RecordCount(), 3);
    std::string names;
    for (std::int32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(pTable->Go(i), EngineResult::kOk);
        EXPECT_FALSE(pTable->IsDeleted());
        names += NameOf(*pTable).substr(0, 1);
    }
    EXPECT_EQ(names, "ace");
    EXPECT_EQ(ReadFileBytes(Base().string() + ".dbf").size(), lHeader + 3 * 25 + 1);
}

TEST_F(DataFileTest, DateAssignedThroughPicture) {
    const FieldDefinition fields[] = {{"WHEN", 'C', 8, 0}};
    auto pTable = DataFile::Create(m_Context, Base(), fields);
    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignDate(*pTable->Field("WHEN"), "12/31/99", "MM/DD/YY"),
              EngineResult::kOk);
    // Read from the buffer before any Append. The two-digit year 99 was completed to 1999, and the
    // parts were put in the order year, month, day.
    EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("WHEN"))), "19991231");
    // An empty date is a valid value and gives eight blanks instead of a failure.
    ASSERT_EQ(pTable->AssignDate(*pTable->Field("WHEN"), "", "CCYYMMDD"), EngineResult::kOk);
    EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("WHEN"))), "        ");
}

// Records every call the data file makes to an attached index.
class RecordingIndex : public IndexHooks {
public:
    // The logged bytes start with the deletion flag, so an unmarked record shows two blanks after
    // its number: the separator and the flag.
    Status OnAppend(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) override {
        m_Calls.push_back("append " + std::to_string(in_lRecNo) + " " + Text(in_Record));
        return {};
    }
    Status OnWrite(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Old,
                   std::span<const std::uint8_t> in_New) override {
        m_Calls.push_back("write " + std::to_string(in_lRecNo) + " " + Text(in_Old) + "->" +
                          Text(in_New));
        return {};
    }
    Status OnRebuild(DataFile& io_Table) override {
        // Asks the table for its count during the call, so the entry shows that the packed table
        // is already in place when the index is told to rebuild.
        m_Calls.push_back("rebuild " + std::to_string(io_Table.RecordCount()));
        return {};
    }
    std::vector<std::string> m_Calls;
};

TEST_F(DataFileTest, AttachedIndexIsToldOfEveryCommittedChange) {
    const FieldDefinition fields[] = {{"K", 'C', 2, 0}};
    auto pTable = DataFile::Create(m_Context, Base(), fields);
    auto pIndex = std::make_shared<RecordingIndex>();
    pTable->AttachIndex(pIndex);
    for (const char* pKey : {"aa", "bb"}) {
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("K"), pKey), EngineResult::kOk);
        ASSERT_EQ(pTable->Append(), EngineResult::kOk);
    }
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("K"), "zz"), EngineResult::kOk);
    // Leaving record 1 writes its new key, and that write-back is what reaches the index, not the
    // assignment itself.
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);  // unchanged: nothing to tell
    ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
    // Pack first writes back the pending mark of record 2. The index therefore hears of that write
    // before the rebuild, and one record is left.
    ASSERT_EQ(pTable->Pack(), EngineResult::kOk);
    const std::vector<std::string> expected = {"append 1  aa", "append 2  bb", "write 1  aa-> zz",
                                               "write 2  bb->*bb", "rebuild 1"};
    EXPECT_EQ(pIndex->m_Calls, expected);
}

// An index that refuses one of the calls the data file makes to it.
class RefusingIndex : public IndexHooks {
public:
    explicit RefusingIndex(std::string in_Refused) : m_Refused(std::move(in_Refused)) {}
    Status OnAppend(std::int32_t, std::span<const std::uint8_t>) override {
        return Answer("append");
    }
    Status OnWrite(std::int32_t, std::span<const std::uint8_t>,
                   std::span<const std::uint8_t>) override {
        return Answer("write");
    }
    Status OnRebuild(DataFile&) override { return Answer("rebuild"); }
    Status OnBeforeCommit() override { return Answer("begin"); }

private:
    // Calls other than the refused one succeed, so a change gets as far as the call under test
    // before it fails.
    Status Answer(const std::string& in_Call) const {
        return in_Call == m_Refused ? Status::Failure(ErrorCode::Io, "index refuses " + in_Call)
                                    : Status();
    }
    std::string m_Refused;
};

TEST_F(DataFileTest, AChangeTheIndexRefusesFailsWithTheIndexText) {
    // The refused call, and the change that reaches it: an append of a new record, the
    // write-back of record 1 renamed, or a pack.
    struct Case {
        const char* m_pRefused;
        std::function<EngineResult(DataFile&)> m_Change;
    };
    // A failed AppendStart is passed on as it is, so Append is not tried without a new record in
    // the buffer.
    auto append = [](DataFile& t) {
        EngineResult started = t.AppendStart();
        return started == EngineResult::kOk ? t.Append() : started;
    };
    // Flush is needed to reach the index, because assigning the name changes only the buffer.
    auto rename = [](DataFile& t) {
        EngineResult reached = t.Go(1);
        if (reached == EngineResult::kOk) {
            reached = t.AssignText(*t.Field("NAME"), "z");
        }
        return reached == EngineResult::kOk ? t.Flush() : reached;
    };
    const Case cases[] = {
        {"begin", append},
        {"append", append},
        {"write", rename},
        {"rebuild", [](DataFile& t) { return t.Pack(); }},
    };
    for (const Case& c : cases) {
        auto pTable = CreateSample();
        AppendRecord(*pTable, "a", "1");
        AppendRecord(*pTable, "b", "2");
        // Attached after the two records are in place; otherwise the index would refuse the
        // appends that prepare the test.
        pTable->AttachIndex(std::make_shared<RefusingIndex>(c.m_pRefused));
        m_Context.ClearError();
        EXPECT_EQ(c.m_Change(*pTable), EngineResult::kFailed) << c.m_pRefused;
        // Compared as a whole: the text of the index must arrive unaltered, with no file name
        // added to it.
        EXPECT_EQ(m_Context.LastError(), std::string("index refuses ") + c.m_pRefused);
        EXPECT_EQ(pTable->RecordCount(), 2) << "a refused append leaves no record behind";
    }
}

// An order whose every step fails.
class BrokenOrder : public RecordOrder {
public:
    Result<std::int32_t> First() override { return Broken(); }
    Result<std::int32_t> Last() override { return Broken(); }
    Result<std::int32_t> Next(std::int32_t, std::span<const std::uint8_t>) override {
        return Broken();
    }
    Result<std::int32_t> Previous(std::int32_t, std::span<const std::uint8_t>) override {
        return Broken();
    }

private:
    // The failure is a plain Status, which turns into the Result of whichever step returns it.
    static Status Broken() { return Status::Failure(ErrorCode::Corrupt, "order broken"); }
};

TEST_F(DataFileTest, AFailedStepOfTheSelectedOrderFailsTheMoveWithItsText) {
    // The order outlives the table that points at it (and lives on the heap: an optimised build
    // warns of any local's address kept in the table).
    auto pOrder = std::make_unique<BrokenOrder>();
    auto pTable = CreateSample();
    AppendRecord(*pTable, "a", "");
    AppendRecord(*pTable, "b", "");
    pTable->SelectOrder(pOrder.get());
    // Go takes a record number and doesn't consult the order, so it must succeed here. Should it
    // fail, the move answers kOk and the test fails, so a broken Go can't pass for the broken
    // step.
    const std::function<EngineResult(DataFile&)> moves[] = {
        [](DataFile& t) { return t.Top(); },
        [](DataFile& t) { return t.Bottom(); },
        [](DataFile& t) { return t.Go(1) == EngineResult::kOk ? t.Skip(1) : EngineResult::kOk; },
        [](DataFile& t) { return t.Go(2) == EngineResult::kOk ? t.Skip(-1) : EngineResult::kOk; },
    };
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        m_Context.ClearError();
        EXPECT_EQ(moves[i](*pTable), EngineResult::kFailed) << i;
        EXPECT_EQ(m_Context.LastError(), "order broken") << i;
    }
}

TEST_F(DataFileTest, ReadOnlyTableRefusesEveryWrite) {
    {
        auto pTable = CreateSample();
        std::string sNotes = "memo";
        AppendRecord(*pTable, "keep", "1", &sNotes);
    }
    // Taken after the block above has closed the table, so these are the bytes of a finished table
    // to compare with later.
    std::string before = ReadFileBytes(Base().string() + ".dbf");
    std::string beforeMemo = ReadFileBytes(Base().string() + ".fpt");
    struct Case {
        const char* m_pWhat;
        std::function<EngineResult(DataFile&)> m_Write;
    };
    const Case cases[] = {
        {"append start", [](DataFile& t) { return t.AppendStart(); }},
        {"assign", [](DataFile& t) { return t.AssignText(*t.Field("NAME"), "x"); }},
        {"assign memo", [](DataFile& t) { return t.AssignMemo(*t.Field("NOTES"), Bytes("x")); }},
        {"blank", [](DataFile& t) { return t.Blank(); }},
        {"delete", [](DataFile& t) { return t.Delete(); }},
        {"recall", [](DataFile& t) { return t.Recall(); }},
        {"write", [](DataFile& t) { return t.Write(); }},
        {"pack", [](DataFile& t) { return t.Pack(); }},
        {"index flag", [](DataFile& t) { return t.SetProductionIndexFlag(true); }},
    };
    // Read-only by the file's attribute (the tests run as root, where the system would
    // write all the same), and by the context's switch.
    for (bool bBySwitch : {false, true}) {
        ::chmod((Base().string() + ".dbf").c_str(), bBySwitch ? 0644 : 0444);
        // Just one cause applies in each round: first the file attribute with the switch off, then
        // the switch with a writable file.
        m_Context.GetSettings().m_bReadOnly = bBySwitch;
        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr) << m_Context.LastError();
        EXPECT_TRUE(pTable->IsReadOnly());
        for (const Case& c : cases) {
            // Stands on a valid record before each case, so that a refusal can't come from having
            // no current record.
            ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
            EXPECT_EQ(c.m_Write(*pTable), EngineResult::kFailed) << c.m_pWhat;
            EXPECT_NE(m_Context.LastError().find("read-only"), std::string::npos) << c.m_pWhat;
        }
        // Reading stays possible on a read-only handle, memo values included.
        std::vector<std::uint8_t> notes;
        EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), notes), EngineResult::kOk);
        EXPECT_EQ(Text(notes), "memo");
        EXPECT_EQ(pTable->Close(), EngineResult::kOk);
        // Compared after Close, which writes back a changed record: a refused change must not have
        // left anything in the buffer to be written then.
        EXPECT_EQ(ReadFileBytes(Base().string() + ".dbf"), before);
        EXPECT_EQ(ReadFileBytes(Base().string() + ".fpt"), beforeMemo);
    }
    // A read-only memo file makes the whole table read-only.
    m_Context.GetSettings().m_bReadOnly = false;
    ::chmod((Base().string() + ".fpt").c_str(), 0444);
    // The .dbf is writable again after the second round and the switch is off, so the memo file's
    // attribute is the only cause left.
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    EXPECT_TRUE(pTable->IsReadOnly());
}

}  // namespace
}  // namespace plat::xbase::testing
