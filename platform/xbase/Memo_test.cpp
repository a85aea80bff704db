#include "platform/xbase/MemoFile.h"

#include "platform/xbase/MemoReference.h"

#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase::testing {
namespace {

using quillora::testing::ReadFileBytes;

// A value of in_lLength bytes with zero bytes and blanks among others.
std::string SampleValue(std::size_t in_lLength, char in_cSeed) {
    std::string value(in_lLength, '\0');
    for (std::size_t i = 0; i < in_lLength; ++i) {
        value[i] = (i % 7 == 0) ? '\0' : (i % 5 == 0) ? ' ' : static_cast<char>(in_cSeed + i % 50);
    }
    return value;
}

class MemoTest : public XbaseTest {
protected:
    std::string ReadNotes(DataFile& io_Table) {
        std::vector<std::uint8_t> value;
        EXPECT_EQ(io_Table.ReadMemo(*io_Table.Field("NOTES"), value), EngineResult::kOk)
            << m_Context.LastError();
        return Text(value);
    }

    std::uint64_t MemoFileSize() { return std::filesystem::file_size(Base().string() + ".fpt"); }
};

// Values around the block size of 33 (8 bytes of block header + 25 bytes fill one block).
const std::size_t kLengths[] = {0, 1, 25, 26, 33, 34, 100000};

TEST_F(MemoTest, ValuesOfEveryLengthReadBackByteForByte) {
    auto pTable = CreateSample();
    std::vector<std::string> values;
    for (std::size_t lLength : kLengths) {
        values.push_back(SampleValue(lLength, 'a'));
        AppendRecord(*pTable, "r", "", &values.back());
        // Before and after the record reaches the file.
        EXPECT_EQ(ReadNotes(*pTable), values.back()) << lLength;
    }
    pTable.reset();
    // Each value takes whole blocks of 33 bytes after the header's 16 blocks.
    std::uint64_t lBlocks = 16;
    for (std::size_t lLength : kLengths) {
        lBlocks += lLength == 0 ? 0 : (8 + lLength + 32) / 33;
    }
    EXPECT_EQ(MemoFileSize(), lBlocks * 33);

    auto pReader = DataFile::Open(m_Context, Base());
    ASSERT_NE(pReader, nullptr) << m_Context.LastError();
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(pReader->Go(static_cast<std::int32_t>(i + 1)), EngineResult::kOk);
        EXPECT_EQ(ReadNotes(*pReader), values[i]) << kLengths[i];
        // An empty value takes no block: the reference stays blank.
        if (kLengths[i] == 0) {
            EXPECT_EQ(Text(pReader->FieldBytes(*pReader->Field("NOTES"))), "          ");
        }
    }
}

// The pending values of one record are forgotten when the next one starts, however that
// record is begun: a long value, then a record that assigns no value (without a blank, and
// with one), a value taken back by a blank, and a short value; alone and in a private batch.
TEST_F(MemoTest, AValuePendingForOneRecordNeverReachesTheNext) {
    for (const bool bBatch : {false, true}) {
        SCOPED_TRACE(bBatch ? "in a batch" : "alone");
        auto pTable = CreateSample(bBatch ? "batch" : "alone");
        if (bBatch) {
            ASSERT_EQ(pTable->BeginBatch(DataFile::BatchKind::kPrivate), EngineResult::kOk);
        }
        const FieldLayout& notes = *pTable->Field("NOTES");
        const std::string longValue = SampleValue(100000, 'a');
        AppendRecord(*pTable, "long", "", &longValue);
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "unblanked"), EngineResult::kOk);
        EXPECT_EQ(ReadNotes(*pTable), "");
        ASSERT_EQ(pTable->Append(), EngineResult::kOk) << m_Context.LastError();
        AppendRecord(*pTable, "blanked", "");
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignMemo(notes, Bytes("taken back")), EngineResult::kOk);
        ASSERT_EQ(pTable->Blank(), EngineResult::kOk);
        EXPECT_EQ(ReadNotes(*pTable), "");
        ASSERT_EQ(pTable->Append(), EngineResult::kOk) << m_Context.LastError();
        const std::string shortValue = "short";
        AppendRecord(*pTable, "short", "", &shortValue);
        if (bBatch) {
            ASSERT_EQ(pTable->EndBatch(), EngineResult::kOk);
        }
        const std::string expected[] = {longValue, "", "", "", shortValue};
        for (std::int32_t lRecNo = 1; lRecNo <= 5; ++lRecNo) {
            ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
            EXPECT_EQ(ReadNotes(*pTable), expected[lRecNo - 1]) << lRecNo;
        }
    }
}

TEST_F(MemoTest, RewrittenValueStaysInItsBlocksWhenItFitsElseMovesToTheEnd) {
    auto pTable = CreateSample();
    std::string sFirst = SampleValue(60, 'a');  // 68 bytes: 3 blocks
    AppendRecord(*pTable, "r", "", &sFirst);
    std::string sReference = Text(pTable->FieldBytes(*pTable->Field("NOTES")));
    EXPECT_EQ(sReference, "        16");
    std::uint64_t lSize = MemoFileSize();

    struct Case {
        std::size_t m_lLength;
        bool m_bSameBlock;
    };
    const Case cases[] = {{90, true}, {10, true}, {91, false}};
    for (const Case& c : cases) {
        std::string sValue = SampleValue(c.m_lLength, 'k');
        ASSERT_EQ(pTable->AssignMemo(*pTable->Field("NOTES"), Bytes(sValue)), EngineResult::kOk);
        ASSERT_EQ(pTable->Write(), EngineResult::kOk);
        EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("NOTES"))) == sReference, c.m_bSameBlock)
            << c.m_lLength;
        EXPECT_EQ(MemoFileSize() == lSize, c.m_bSameBlock) << c.m_lLength;
        ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
        EXPECT_EQ(ReadNotes(*pTable), sValue);
    }
}

TEST_F(MemoTest, PackReclaimsTheValuesOfRemovedAndReplacedRecords) {
    auto pTable = CreateSample();
    std::vector<std::string> values;
    for (int i = 0; i < 6; ++i) {
        values.push_back(SampleValue(40 + 30 * i, static_cast<char>('a' + i)));
        AppendRecord(*pTable, std::string(1, static_cast<char>('a' + i)), "", &values.back());
    }
    // Record 2 grows (its value moves to the end), 3 and 5 go, 6 loses its value.
    values[1] = SampleValue(500, 'z');
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignMemo(*pTable->Field("NOTES"), Bytes(values[1])), EngineResult::kOk);
    for (std::int32_t lRecNo : {3, 5}) {
        ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
        ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
    }
    ASSERT_EQ(pTable->Go(6), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignMemo(*pTable->Field("NOTES"), {}), EngineResult::kOk);
    values[5].clear();

    ASSERT_EQ(pTable->Pack(), EngineResult::kOk) << m_Context.LastError();
    const int kKept[] = {0, 1, 3, 5};
    std::uint64_t lBlocks = 16;
    for (int i : kKept) {
        lBlocks += values[i].empty() ? 0 : (8 + values[i].size() + 32) / 33;
    }
    EXPECT_EQ(MemoFileSize(), lBlocks * 33);
    std::string fpt = ReadFileBytes(Base().string() + ".fpt");
    EXPECT_EQ(static_cast<std::uint8_t>(fpt[3]), lBlocks);  // next free block

    auto pReader = DataFile::Open(m_Context, Base());
    ASSERT_EQ(pReader->RecordCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(pReader->Go(i + 1), EngineResult::kOk);
        EXPECT_EQ(NameOf(*pReader)[0], 'a' + kKept[i]);
        EXPECT_EQ(ReadNotes(*pReader), values[kKept[i]]) << i;
    }
    // The packed memo file still takes new values after its last one.
    std::string sNew = SampleValue(100, 'q');
    AppendRecord(*pReader, "new", "", &sNew);
    EXPECT_EQ(ReadNotes(*pReader), sNew);
    EXPECT_EQ(MemoFileSize(), (lBlocks + 4) * 33);
}

// A reader that saw the whole memo file reads a value the file no longer holds (the file was
// cut shorter after the reader read it): a failure naming the file, never the zeros a
// mapping shows past a file's end. Values the shorter file still holds read as before, a
// value ending in a zero byte among them.
TEST_F(MemoTest, ValueCutOffAfterTheReaderSawTheFileIsReportedNotReadAsZeros) {
    auto pTable = CreateSample();
    const std::string values[] = {SampleValue(20, 'a'), SampleValue(8, 'b'), SampleValue(60, 'c')};
    ASSERT_EQ(values[1].back(), '\0');
    ASSERT_NE(values[2].back(), '\0');
    for (const std::string& value : values) {
        AppendRecord(*pTable, "r", "", &value);
    }
    ASSERT_EQ(pTable->Go(3), EngineResult::kOk);
    Result<std::uint64_t> lLastBlock =
        ParseMemoReference(pTable->FieldBytes(*pTable->Field("NOTES")));
    ASSERT_TRUE(lLastBlock);
    pTable.reset();
    const std::string fpt = ReadFileBytes(Base().string() + ".fpt");
    const std::uint64_t lLastValue = *lLastBlock * 33;  // where the last value's block starts
    ASSERT_EQ(fpt.size(), lLastValue + 3 * 33);

    struct Case {
        const char* m_pWhat;
        std::uint64_t m_lCutTo;  // the memo file's new length
    };
    const Case cases[] = {
        {"cut in the value's bytes", lLastValue + 8 + 30},
        {"cut after all but the value's last byte", lLastValue + 8 + 59},
        {"cut in the value's block header", lLastValue + 5},
        {"cut where the value's block starts", lLastValue},
    };
    for (const Case& c : cases) {
        quillora::testing::WriteFileBytes(Base().string() + ".fpt", fpt);
        auto pReader = DataFile::Open(m_Context, Base());
        ASSERT_NE(pReader, nullptr) << m_Context.LastError();
        for (std::int32_t lRecNo = 1; lRecNo <= 3; ++lRecNo) {
            ASSERT_EQ(pReader->Go(lRecNo), EngineResult::kOk);
            ASSERT_EQ(ReadNotes(*pReader), values[lRecNo - 1]) << c.m_pWhat;
        }
        std::filesystem::resize_file(Base().string() + ".fpt", c.m_lCutTo);

        ASSERT_EQ(pReader->Go(3), EngineResult::kOk);
        std::vector<std::uint8_t> value;
        m_Context.ClearError();
        EXPECT_EQ(pReader->ReadMemo(*pReader->Field("NOTES"), value), EngineResult::kFailed)
            << c.m_pWhat << ": read " << value.size() << " bytes";
        EXPECT_NE(m_Context.LastError().find("table.fpt"), std::string::npos)
            << c.m_pWhat << ": " << m_Context.LastError();
        for (std::int32_t lRecNo = 1; lRecNo <= 2; ++lRecNo) {
            ASSERT_EQ(pReader->Go(lRecNo), EngineResult::kOk);
            EXPECT_EQ(ReadNotes(*pReader), values[lRecNo - 1]) << c.m_pWhat;
        }
    }
}

// A value's header and its first bytes come in one read that reaches past the value when
// the file did. A file cut shorter after the reader saw its size, past the value's end but
// short of that read's, still gives the value; the values the cut took are reported.
TEST_F(MemoTest, ValueBeforeTheCutOfAFileReadsWhenTheFirstReadReachesPastTheCut) {
    auto pTable = CreateSample();
    // The second value's block starts 37 bytes before the file's second 4096-byte page: its
    // 28 bytes end in the first page, the first read of it reaches into the second.
    const std::string values[] = {SampleValue(3500, 'a'), SampleValue(20, 'b'),
                                  SampleValue(1000, 'c')};
    ASSERT_NE(values[1].back(), '\0');
    for (const std::string& value : values) {
        AppendRecord(*pTable, "r", "", &value);
    }
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    Result<std::uint64_t> lBlock = ParseMemoReference(pTable->FieldBytes(*pTable->Field("NOTES")));
    ASSERT_TRUE(lBlock);
    ASSERT_EQ(*lBlock * 33, 4096u - 37u);
    pTable.reset();

    auto pReader = DataFile::Open(m_Context, Base());
    ASSERT_NE(pReader, nullptr) << m_Context.LastError();
    for (std::int32_t lRecNo = 1; lRecNo <= 3; ++lRecNo) {
        ASSERT_EQ(pReader->Go(lRecNo), EngineResult::kOk);
        ASSERT_EQ(ReadNotes(*pReader), values[lRecNo - 1]);
    }
    std::filesystem::resize_file(Base().string() + ".fpt", 4096);
    for (std::int32_t lRecNo = 2; lRecNo >= 1; --lRecNo) {
        ASSERT_EQ(pReader->Go(lRecNo), EngineResult::kOk);
        EXPECT_EQ(ReadNotes(*pReader), values[lRecNo - 1]) << lRecNo;
    }
    ASSERT_EQ(pReader->Go(3), EngineResult::kOk);
    std::vector<std::uint8_t> value;
    EXPECT_EQ(pReader->ReadMemo(*pReader->Field("NOTES"), value), EngineResult::kFailed);
    EXPECT_NE(m_Context.LastError().find("table.fpt"), std::string::npos) << m_Context.LastError();
}

TEST_F(MemoTest, AssignMemoRefusesCharacterFieldsAndAssignBytesRefusesMemoFields) {
    auto pTable = CreateSample();
    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
    EXPECT_EQ(pTable->AssignMemo(*pTable->Field("NAME"), Bytes("x")), EngineResult::kFailed);
    EXPECT_EQ(pTable->AssignText(*pTable->Field("NOTES"), "x"), EngineResult::kFailed);
    std::vector<std::uint8_t> value;
    EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NAME"), value), EngineResult::kFailed);
}

// A memo field's reference in each form the files hold it: decimal digits with blanks (spaces
// or zero bytes) before and after them, all blanks for no value, the binary form; and the
// bytes that are no block number.
TEST(MemoReference, ReadsEveryFormOfBlockNumberAndRefusesOtherBytes) {
    struct Case {
        std::string m_Field;
        std::optional<std::uint64_t> m_lBlock;  // nothing: not a block number
    };
    const Case cases[] = {
        {"        12", 12},
        {"12        ", 12},
        {"   12     ", 12},
        {std::string(9, '\0') + "7", 7},
        {std::string("  \0 305\0 ", 10), 305},
        {"          ", 0},
        {std::string(10, '\0'), 0},
        {"9999999999", 9999999999u},
        {"0000000042", 42},
        {"99999999999", std::nullopt},  // more than a block number holds
        {"  1 2     ", std::nullopt},
        {"     12a  ", std::nullopt},
        {"    -12   ", std::nullopt},
        {"    +12   ", std::nullopt},
        {std::string("\x01\x02\x00\x00", 4), 0x201},  // the binary form, little-endian
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.m_Field));
        Result<std::uint64_t> lBlock = ParseMemoReference(Bytes(c.m_Field));
        ASSERT_EQ(lBlock.IsOk(), c.m_lBlock.has_value()) << lBlock.Message();
        if (c.m_lBlock) {
            EXPECT_EQ(*lBlock, *c.m_lBlock);
        } else {
            EXPECT_EQ(lBlock.Code(), ErrorCode::Corrupt);
            EXPECT_NE(lBlock.Message().find("not a block number"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace plat::xbase::testing
