// Independent readers and writers agree with the engine: Debian's python3-dbf and
// python3-dbfread read the tables we write, value for value, and we read FoxPro tables
// with memos that python3-dbf writes.
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase::testing {
namespace {

using quillora::testing::RunCommand;

// Prints a table as python3-dbf sees it: header, fields, and every record's values as hex.
const char* const kReadWithDbf = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
print('version=%02x' % t._meta.header.version)
print('codepage=%d' % t._meta.header.codepage())
print('blocksize=%d' % t._meta.memo_size)
for name in t.field_names:
    info = t.field_info(name)
    print('field=%s,%s,%d' % (name.upper(), chr(info.field_type), info.length))
print('count=%d' % len(t))
for r in t:
    vals = []
    for name in t.field_names:
        v = r[name]
        if isinstance(v, str):
            v = v.encode('cp1252')
        elif not isinstance(v, bytes):
            v = repr(v).encode()
        vals.append('%s=%s' % (name.upper(), bytes(v).hex()))
    print('deleted=%d,%s' % (dbf.is_deleted(r), ','.join(vals)))
t.close()
)";

// The same through python3-dbfread, with character and memo values as raw bytes; it lists
// the live records first, then the deleted ones.
const char* const kReadWithDbfread = R"(
import sys
from dbfread import DBF, FieldParser
class Raw(FieldParser):
    def parseC(self, field, data):
        return data
    def parseM(self, field, data):
        memo = self.get_memo(self._parse_memo_index(data))
        return b'' if memo is None else bytes(memo)
table = DBF(sys.argv[1], parserclass=Raw, encoding='cp1252')
print('version=%02x' % table.header.dbversion)
print('codepage=%d' % table.header.language_driver)
for f in table.fields:
    print('field=%s,%s,%d' % (f.name, f.type, f.length))
print('count=%d' % (len(table) + len(table.deleted)))
rows = [(r, 0) for r in table] + [(r, 1) for r in table.deleted]
for r, deleted in rows:
    print('deleted=%d,' % deleted + ','.join('%s=%s' % (k, v.hex()) for k, v in r.items()))
)";

// Writes a FoxPro table with memo, general, numeric, date and logical fields; record 2 is
// deleted, record 3 has an empty memo.
const char* const kWriteWithDbf = R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'name C(8); notes M; num N(6,2); d D; ok L; pic G',
              dbf_type='fp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('abc', 'memo text\x00with a zero byte', 1.5, datetime.date(2024, 2, 29), True, b'\x00\x01bin\xff'))
t.append(('gone', 'x' * 600, 3, None, False, b''))
t.append(('last', '', 12, datetime.date(1999, 12, 31), None, b'\x02'))
dbf.delete(t[1])
t.close()
)";

// Gives two lower-case digits for each byte, high half first, to match Python's bytes.hex(): 0x1f
// becomes "1f". The expected text is compared with the scripts' output character for character, so
// the case of the digits matters.
std::string Hex(std::span<const std::uint8_t> in_Bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string sHex;
    for (std::uint8_t byte : in_Bytes) {
        sHex += kDigits[byte >> 4];
        sHex += kDigits[byte & 15];
    }
    return sHex;
}

class InteropTest : public XbaseTest {
protected:
    // With -c the script text is itself the program, and the path reaches it as sys.argv[1]. A
    // non-zero exit code is recorded as a failure but does not stop the test, and the output is
    // still returned to the caller.
    std::string RunPython(const char* in_pScript, const std::filesystem::path& in_Path) {
        auto result = RunCommand({"/usr/bin/python3", "-c", in_pScript, in_Path.string()});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        return result.m_Output;
    }
};

// Writes five records through the engine, deletes the second, and checks what both Python readers
// print against text built from the same vectors that were written.
TEST_F(InteropTest, PythonReadersReadOurTableValueForValue) {
    auto pTable = CreateSample();
    // An empty memo, a single byte, one memo as long as the 33-byte block size expected below, one
    // a byte longer, and one that spans many blocks.
    const std::size_t kLengths[] = {0, 1, 33, 34, 100000};
    std::vector<std::string> names, codes, notes;
    for (std::size_t i = 0; i < std::size(kLengths); ++i) {
        names.push_back("rec " + std::to_string(i));
        // The explicit length 3 is needed because the literal holds zero bytes; without it the
        // string would end at the first one. Record index 2 gets the bytes 00 20 00 02, so a
        // reader or writer that stops at a zero byte would show up here.
        codes.push_back(std::string("\0\x20\0", 3) + static_cast<char>(i));  // a big-endian number
        std::string sNotes(kLengths[i], '\0');
        for (std::size_t j = 0; j < sNotes.size(); ++j) {
            // Each third byte is zero, the first included: the memo starts 00 'B' 'C' 00 'E'. A
            // memo cut at a zero byte therefore cannot match.
            sNotes[j] = (j % 3 == 0) ? '\0' : static_cast<char>('A' + j % 26);
        }
        notes.push_back(sNotes);
        AppendRecord(*pTable, names[i], codes[i], &notes[i]);
    }
    // Record numbers start at 1, so this is the record with index 1 in the vectors, the one
    // singled out as deleted below.
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
    // The table is closed before the Python processes open the same files.
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);

    // Kept apart from the field lines because only the python3-dbf script prints a block size
    // between the two. The count of 5 includes the deleted record in both scripts.
    std::string sHeader = "version=f5\ncodepage=3\n";
    std::string sFields = "field=NAME,C,10\nfield=CODE,C,4\nfield=NOTES,M,10\ncount=5\n";
    // NAME is filled with blanks to its width of 10, as it is stored: "rec 1" gets five of them.
    // CODE already fills its 4 bytes, and a memo has no padding.
    auto recordLine = [&](std::size_t i) {
        std::string sName = names[i] + std::string(10 - names[i].size(), ' ');
        return "deleted=" + std::string(i == 1 ? "1" : "0") + ",NAME=" + Hex(Bytes(sName)) +
               ",CODE=" + Hex(Bytes(codes[i])) + ",NOTES=" + Hex(Bytes(notes[i])) + "\n";
    };
    // python3-dbf lists records in table order, 0 1 2 3 4, while the dbfread script puts the
    // deleted one last, 0 2 3 4 1.
    std::string sInOrder, sLiveFirst;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sInOrder += recordLine(i);
        if (i != 1) {
            sLiveFirst += recordLine(i);
        }
    }
    sLiveFirst += recordLine(1);
    EXPECT_EQ(RunPython(kReadWithDbf, Base().string() + ".dbf"),
              sHeader + "blocksize=33\n" + sFields + sInOrder);
    EXPECT_EQ(RunPython(kReadWithDbfread, Base().string() + ".dbf"),
              sHeader + sFields + sLiveFirst);
}

// Covers the other direction: Python writes the table, the engine reads each record and memo, then
// packs the table, and Python reads the result.
TEST_F(InteropTest, WeReadFoxProTablesThatPythonDbfWrites) {
    RunPython(kWriteWithDbf, Base().string() + ".dbf");
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    EXPECT_EQ(pTable->Version(), 0xF5);
    EXPECT_EQ(pTable->CodePageMark(), 3);
    // Collects name, type and width in one string, so that a single comparison also checks the
    // order and number of the fields. Decimals are left out: N(6,2) shows as N6.
    std::string sLayout;
    for (std::size_t i = 0; i < pTable->FieldCount(); ++i) {
        const FieldLayout& field = pTable->FieldAt(i);
        sLayout += field.m_Name + ":" + field.m_cType + std::to_string(field.m_sLength) + " ";
    }
    EXPECT_EQ(sLayout, "NAME:C8 NOTES:M10 NUM:N6 D:D8 OK:L1 PIC:G10 ");
    ASSERT_EQ(pTable->RecordCount(), 3);

    // Plain fields are held as the raw text of the record, padding included; m_Notes and m_Pic
    // hold the memo contents themselves.
    struct Expected {
        bool m_bDeleted;
        std::string m_Name, m_Num, m_Date, m_Ok, m_Notes, m_Pic;
    };
    // Numbers stand right-aligned in their six bytes, a missing date is eight blanks and an unset
    // logical is "?". Lengths are given where the text holds zero bytes: 9 + 1 + 16 = 26. The
    // other literal is split after \x01 because the "b" that follows would be read as another hex
    // digit.
    const Expected expected[] = {
        {false, "abc     ", "  1.50", "20240229", "T",
         std::string("memo text\0with a zero byte", 26),
         std::string("\0\x01"
                     "bin\xff",
                     6)},
        {true, "gone    ", "  3.00", "        ", "F", std::string(600, 'x'), ""},
        {false, "last    ", " 12.00", "19991231", "?", "", "\x02"},
    };
    for (std::int32_t i = 0; i < 3; ++i) {
        const Expected& e = expected[i];
        ASSERT_EQ(pTable->Go(i + 1), EngineResult::kOk);
        EXPECT_EQ(pTable->IsDeleted(), e.m_bDeleted) << i;
        EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("NAME"))), e.m_Name) << i;
        EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("NUM"))), e.m_Num) << i;
        EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("D"))), e.m_Date) << i;
        EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("OK"))), e.m_Ok) << i;
        // Both memo reads share this vector. In record 2 the 600 bytes of NOTES come just before
        // an empty PIC, so ReadMemo has to drop the old contents for the second comparison to
        // hold.
        std::vector<std::uint8_t> value;
        ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kOk)
            << m_Context.LastError();
        EXPECT_EQ(Text(value), e.m_Notes) << i;
        ASSERT_EQ(pTable->ReadMemo(*pTable->Field("PIC"), value), EngineResult::kOk)
            << m_Context.LastError();
        EXPECT_EQ(Text(value), e.m_Pic) << i;
    }

    // Packing the foreign table keeps what python3-dbf reads of the live records.
    std::string sBefore = RunPython(kReadWithDbf, Base().string() + ".dbf");
    ASSERT_EQ(pTable->Pack(), EngineResult::kOk) << m_Context.LastError();
    // Lets go of the table before Python reads the files again.
    pTable.reset();
    std::string sAfter = RunPython(kReadWithDbf, Base().string() + ".dbf");
    // Cuts the deleted record's whole line, newline included, and lowers the count from 3 to 2.
    // Values are printed as hex, so "deleted=1" can only match the start of a record line. The
    // rest, header and block size included, must be the same after packing.
    auto withoutDeleted = [](std::string in_Text) {
        std::size_t lAt = in_Text.find("deleted=1");
        in_Text.erase(lAt, in_Text.find('\n', lAt) + 1 - lAt);
        std::size_t lCount = in_Text.find("count=3");
        in_Text.replace(lCount, 7, "count=2");
        return in_Text;
    };
    EXPECT_EQ(sAfter, withoutDeleted(sBefore));
}

// Visual FoxPro field kinds the engine never creates: integer, currency, date-time, double,
// a nullable field (hence the _NullFlags field) and a memo with 4-byte references.
const char* const kWriteVisualFoxPro = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'i I; y Y; t T; b B; n C(5) NULL; m M', dbf_type='vfp',
              codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append((7, 1.5, None, 2.5, 'ab', 'memo'))
t.close()
)";

// Prints Python's own form of each value, so the types count too: a currency shows as a Decimal, a
// double as a float, an empty date-time as None.
const char* const kReadVisualFoxPro = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    print(repr(list(r)))
t.close()
)";

// Blank binary fields must hold binary zeros, not the blanks used for text: four 0x20 bytes in the
// integer field would read back as 538976288 instead of 0.
TEST_F(InteropTest, RecordsAppendedToVisualFoxProTablesHaveBlankBinaryFields) {
    RunPython(kWriteVisualFoxPro, Base().string() + ".dbf");
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    // A copy of the first record, kept for the comparison made after the table has been appended
    // to, closed and opened again.
    std::vector<std::uint8_t> first;
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    first.assign(pTable->RecordBytes().begin(), pTable->RecordBytes().end());
    // A blank record, and one started from the first record, blanked and given a name.
    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk) << m_Context.LastError();
    ASSERT_EQ(pTable->Blank(), EngineResult::kOk);
    ASSERT_EQ(pTable->Append(), EngineResult::kOk) << m_Context.LastError();
    // Standing on the first record gives Blank real values to clear; a leftover 7 or 'ab' would
    // show in the third line expected below.
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
    ASSERT_EQ(pTable->Blank(), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("N"), "cd"), EngineResult::kOk);
    ASSERT_EQ(pTable->Append(), EngineResult::kOk) << m_Context.LastError();
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    EXPECT_EQ(RunPython(kReadVisualFoxPro, Base().string() + ".dbf"),
              "[7, Decimal('1.5000'), None, 2.5, 'ab   ', 'memo']\n"
              "[0, Decimal('0.0000'), None, 0.0, '     ', '']\n"
              "[0, Decimal('0.0000'), None, 0.0, 'cd   ', '']\n");
    // Reads of the first record are as before.
    pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    // Compares first.size() bytes, so it relies on the reopened table having the same record
    // length.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), pTable->RecordBytes().begin()));
    std::vector<std::uint8_t> memo;
    ASSERT_EQ(pTable->ReadMemo(*pTable->Field("M"), memo), EngineResult::kOk) << m_Context.LastError();
    EXPECT_EQ(Text(memo), "memo");
}

}  // namespace
}  // namespace plat::xbase::testing
