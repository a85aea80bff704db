// The table base class: reporting, re-indexing and the text dump loops, through a small table
// class of the tests' own.
#include "storage/KrdQLTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <tuple>
#include <vector>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "platform/fs/File.h"
#include "storage/KrdTable.h"
#include "storage/TableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// A table class of the tests: ID (4-byte number), TITLE (text of 20), NOTE (memo); tag "ID".
// Its dump is "ID<tab>TITLE<tab>NOTE" with IDs in ten digits; the alternate dump holds the
// titles only. It imports dump rows split at tabs.
class NoteTable : public KrdQLTable {
public:
    bool CreateTable() override {
        KrdTable* pTable = GetTable();
        EXPECT_EQ(0, pTable->AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, pTable->AddField("TITLE", 'C', 20, 0));
        EXPECT_EQ(0, pTable->AddField("NOTE", 'M', 10, 0));
        DefineTags();
        return pTable->Open(GetBasePath(), 1, 0, GetCreationOption(), 1) == 0;
    }
    void DefineTags() override {
        EXPECT_EQ(0, GetTable()->AddTag("ID", "ID", nullptr, false, false, false));
    }
    bool WriteExportHeader(std::ostream& io_Stream) override {
        io_Stream << "ID        \tTITLE               \tNOTE\n";
        return true;
    }
    bool WriteExportRow(std::ostream& io_Stream) override {
        std::uint32_t lId = 0;
        wstring title, note, id;
        if (GetTable()->GetUInt32("ID", lId) != 0 || GetTable()->GetString("TITLE", title) != 0 ||
            GetTable()->GetString("NOTE", note) != 0) {
            return false;
        }
        FormatULong(id, lId, true);
        io_Stream << NarrowText(id) << '\t' << NarrowText(title) << '\t' << NarrowText(note)
                  << '\n';
        return true;
    }
    bool WriteAltExportHeader(std::ostream& io_Stream) override {
        io_Stream << "TITLE\n";
        return true;
    }
    bool WriteAltExportRow(std::ostream& io_Stream) override {
        wstring title;
        if (GetTable()->GetString("TITLE", title) != 0) {
            return false;
        }
        io_Stream << NarrowText(title) << '\n';
        return true;
    }
    bool ReadImportRecord() override {
        KrdInputFile* pInput = GetInputFile();
        pInput->SetDelimiter(u"\t");
        wstring id, title, note;
        pInput->NextToken(id);
        pInput->NextToken(title);
        pInput->NextToken(note);
        KrdTable* pTable = GetTable();
        return pTable->AssignUInt32("ID", static_cast<std::uint32_t>(TextToLong(id))) == 0 &&
               pTable->AssignString("TITLE", title) == 0 && pTable->AssignString("NOTE", note) == 0;
    }
};

// A table class without an import of its own (the base reads no field).
class NoImportTable : public NoteTable {
public:
    bool ReadImportRecord() override { return KrdQLTable::ReadImportRecord(); }
};

// A note table whose tags are made under a collation of its own: "ID" (unique, 4 binary
// bytes, as a book tree keeps its record IDs) and "TITLE".
class CollatedNoteTable : public NoteTable {
public:
    explicit CollatedNoteTable(std::uint8_t in_CreationOption)
        : m_CreationOption(in_CreationOption) {}
    std::uint8_t GetCreationOption() const override { return m_CreationOption; }
    void DefineTags() override {
        EXPECT_EQ(0, GetTable()->AddTag("ID", "ID", nullptr, true, false, false));
        EXPECT_EQ(0, GetTable()->AddTag("TITLE", "TITLE", nullptr, false, false, false));
    }

private:
    std::uint8_t m_CreationOption;  // the collation of its tags (0 key bytes, 1 letters)
};

using Progress = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

class QLTableTest : public TableTest {
protected:
    // A note table created at Base(in_Name) with the records (id, title, note).
    void Fill(NoteTable& io_Table, const std::string& in_Name,
              const std::vector<std::tuple<std::uint32_t, wstring, wstring>>& in_Rows) {
        io_Table.Attach(Base(in_Name), 1, nullptr);
        ASSERT_TRUE(io_Table.CreateTable());
        KrdTable& table = *io_Table.GetTable();
        for (const auto& [lId, title, note] : in_Rows) {
            ASSERT_EQ(0, table.AppendStart());
            ASSERT_EQ(0, table.Blank());
            ASSERT_EQ(0, table.AssignUInt32("ID", lId));
            ASSERT_EQ(0, table.AssignString("TITLE", title));
            ASSERT_EQ(0, table.AssignString("NOTE", note));
            ASSERT_EQ(0, table.Append());
        }
    }

    static std::vector<std::uint32_t> IdsInTagOrder(KrdTable& io_Table) {
        std::vector<std::uint32_t> ids;
        for (std::int16_t s = io_Table.Top("ID"); s == 0 && !io_Table.IsEof();
             s = io_Table.Skip("ID", 1)) {
            std::uint32_t lId = 0;
            EXPECT_EQ(0, io_Table.GetUInt32("ID", lId));
            ids.push_back(lId);
        }
        return ids;
    }

    // Records every progress call; answers false from the call numbered in_lStopAt on.
    KrdProgressCallback Recorder(std::vector<Progress>& io_Calls, std::int32_t in_lStopAt = -1) {
        return [&io_Calls, in_lStopAt](std::int32_t a, std::int32_t b, std::int32_t c,
                                       std::int32_t d, std::int32_t e) {
            EXPECT_EQ(0, d);
            EXPECT_EQ(0, e);
            io_Calls.emplace_back(a, b, c);
            return in_lStopAt < 0 || a < in_lStopAt || b != 0 || c != 0;
        };
    }
};

TEST(KrdCompilerTest, ReportsThroughItsCallbacks) {
    KrdCompiler compiler;
    // Nobody listens: messages answer 0, progress goes on, a step answers 0.
    EXPECT_EQ(0, compiler.AskMessage(1));
    compiler.NotifyMessage(1);
    EXPECT_TRUE(compiler.ReportProgress(1, 2, 3, 4, 5));
    EXPECT_EQ(0, compiler.CallStepCallback(9));
    EXPECT_FALSE(compiler.AskTwoNumberMessage(3, 1, 2));

    std::vector<std::tuple<std::uint32_t, std::int32_t, std::vector<wstring>, KrdMessageKind>>
        messages;
    compiler.SetFolders(u"src", u"dst", u"tmp", 77);
    compiler.SetMessageCallback([&messages](std::uint32_t in_lUser, std::int32_t in_lNumber,
                                            const wstring* p1, const wstring* p2, const wstring* p3,
                                            KrdMessageKind in_Kind) {
        std::vector<wstring> texts;
        for (const wstring* p : {p1, p2, p3}) {
            texts.push_back(p != nullptr ? *p : u"<none>");
        }
        messages.emplace_back(in_lUser, in_lNumber, texts, in_Kind);
        return in_lNumber + 1;
    });
    compiler.SetProgressCallback([](std::int32_t a, std::int32_t, std::int32_t, std::int32_t,
                                    std::int32_t e) { return a + e == 0; });
    compiler.SetStepCallback([](std::int32_t in_lValue) { return in_lValue * 2; });

    EXPECT_EQ(43, compiler.AskNumberMessage(42, 42));
    EXPECT_TRUE(compiler.AskTwoNumberMessage(7, 4294967295u, 0));
    const wstring text = u"t";
    compiler.NotifyMessage(5, &text);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0],
              std::make_tuple(77u, 42, std::vector<wstring>{u"0000000042", u"<none>", u"<none>"},
                              KrdMessageKind::kAsk));
    EXPECT_EQ(std::get<2>(messages[1]),
              (std::vector<wstring>{u"4294967295", u"0000000000", u"<none>"}));
    EXPECT_EQ(std::get<3>(messages[2]), KrdMessageKind::kNotify);
    EXPECT_TRUE(compiler.ReportProgress(0, 0, 0, 0, 0));
    EXPECT_FALSE(compiler.ReportProgress(1, 0, 0, 0, 0));
    EXPECT_EQ(18, compiler.CallStepCallback(9));
    EXPECT_EQ(compiler.GetFolder2(), u"dst");
}

TEST_F(QLTableTest, MessagesGoToTheCompilerElseToTheTable) {
    NoteTable table;
    EXPECT_EQ(0, table.ReportMessage(1));
    EXPECT_TRUE(table.ReportProgress(1, 2, 3));

    std::vector<std::pair<std::string, KrdMessageKind>> received;
    auto listener = [&received](const std::string& in_Who) {
        return [&received, in_Who](std::uint32_t, std::int32_t in_lNumber, const wstring* p1,
                                   const wstring* p2, const wstring* p3, KrdMessageKind in_Kind) {
            std::string texts;
            for (const wstring* p : {p1, p2, p3}) {
                texts += "|" + (p != nullptr ? NarrowText(*p) : std::string("-"));
            }
            received.emplace_back(in_Who + std::to_string(in_lNumber) + texts, in_Kind);
            return 1;
        };
    };
    table.SetMessageCallback(5, listener("table"));
    EXPECT_TRUE(table.ReportTwoNumbers(10, 1, 2));
    const wstring name = u"swap";
    table.NotifyMessage(11, &name);

    KrdCompiler compiler;
    compiler.SetMessageCallback(listener("compiler"));
    std::vector<Progress> calls;
    compiler.SetProgressCallback(
        [&calls](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t, std::int32_t) {
            calls.emplace_back(a, b, c);
            return false;
        });
    table.Attach(Base(), 1, &compiler);
    EXPECT_TRUE(table.ReportTwoNumbersAndText(12, 3, 4, &name));
    EXPECT_FALSE(table.ReportProgress(6, 7, 8));

    const std::vector<std::pair<std::string, KrdMessageKind>> expected = {
        {"table10|0000000001|0000000002|-", KrdMessageKind::kAsk},
        {"table11|swap|-|-", KrdMessageKind::kNotify},
        {"compiler12|0000000003|0000000004|swap", KrdMessageKind::kAsk},
    };
    EXPECT_EQ(received, expected);
    EXPECT_EQ(calls, std::vector<Progress>{Progress(6, 7, 8)});
}

TEST_F(QLTableTest, AttachMakesATableOnlyForAPathAndAKnownKey) {
    NoteTable table;
    table.Attach(u"", 1, nullptr);
    EXPECT_EQ(table.GetTable(), nullptr);
    table.Attach(Base(), 2, nullptr);
    EXPECT_EQ(table.GetTable(), nullptr);
    EXPECT_EQ(table.GetTableTypeKey(), 2);
    EXPECT_FALSE(table.ExportText(WindowsForm(TempPath("x.txt")), false));
    table.Attach(Base(), 1, nullptr);
    ASSERT_NE(table.GetTable(), nullptr);
    EXPECT_FALSE(table.GetTable()->IsOpen());
    EXPECT_EQ(table.GetBasePath(), Base());

    // Reopen makes a new table object on the same files.
    ASSERT_TRUE(table.CreateTable());
    EXPECT_TRUE(table.Reopen(0));
    EXPECT_TRUE(table.GetTable()->IsOpen());
    NoteTable missing;
    missing.Attach(Base("missing"), 1, nullptr);
    EXPECT_THROW(missing.Reopen(0), KruException);
}

// A create that the full disk cuts part way leaves no files of the table: a data file with a
// header and no index would be taken for the table by the next run, which could then neither
// open it nor make it anew. With space again, the same create succeeds.
TEST_F(QLTableTest, ACreateCutByAFullDiskLeavesNoFiles) {
    for (const std::int64_t lBudget : {0, 40, 300, 600, 2000}) {
        SCOPED_TRACE(lBudget);
        const std::string name = "cut" + std::to_string(lBudget);
        NoteTable table;
        table.Attach(Base(name), 1, nullptr);
        plat::fs::File::FailWritesAfterForTesting(lBudget);
        const bool bCreated = table.CreateTable();
        plat::fs::File::FailWritesAfterForTesting(-1);
        if (bCreated) {
            continue;  // the budget was enough for this table
        }
        ASSERT_EQ(0, table.GetTable()->Close());
        for (const char* pExtension : {".dbf", ".fpt", ".cdx"}) {
            EXPECT_FALSE(fs::exists(TempPath(name + pExtension))) << pExtension;
        }
        NoteTable again;
        again.Attach(Base(name), 1, nullptr);
        EXPECT_TRUE(again.CreateTable());
    }
}

TEST_F(QLTableTest, ExportWritesTheGoldenDumpWithCrLf) {
    NoteTable table;
    const wstring longNote(700, u'n');
    Fill(table, "notes",
         {{3, u"Third", u"short note"},
          {1, u"First \u00E9", u""},
          {2, u"Deleted", u"gone"},
          {1048576, u"Big", longNote}});
    ASSERT_EQ(0, table.GetTable()->DeleteRecord(3));

    const fs::path dump = TempPath("notes.txt");
    ASSERT_TRUE(table.ExportText(WindowsForm(dump), false));
    const std::string golden = ReadFileBytes(fs::path(QUILLORA_STORAGE_TESTDATA) / "notes.txt");
    EXPECT_EQ(ReadFileBytes(dump), golden + std::string(700, 'n') + "\r\n");
    EXPECT_TRUE(table.GetTable()->IsOpen());

    ASSERT_TRUE(table.ExportText(WindowsForm(dump), true));
    EXPECT_EQ(ReadFileBytes(dump), "TITLE\r\nThird\r\nFirst \xE9\r\nBig\r\n");

    // A dump that cannot be written is a failure, and no temporary file is left over.
    EXPECT_FALSE(table.ExportText(WindowsForm(TempPath("missing/notes.txt")), false));
    std::size_t lFiles = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Temp.Path())) {
        ++lFiles;
    }
    EXPECT_EQ(lFiles, 4u);  // notes.dbf, .cdx, .fpt and the dump
}

TEST_F(QLTableTest, ImportAppendsEachLineWithProgress) {
    WriteFileBytes(TempPath("in.txt"),
                   "0000000007\tSeven\tfirst note\r\n\r\n5\tFive\t\r\n0000000006\tSix\tlast\r\n");
    NoteTable table;
    Fill(table, "imported", {});
    std::vector<Progress> calls;
    table.SetProgressCallback(Recorder(calls));
    ASSERT_TRUE(table.OpenImportFile(WindowsForm(TempPath("in.txt"))));
    ASSERT_TRUE(table.ImportText());
    EXPECT_EQ(calls,
              (std::vector<Progress>{{0, 0, 7}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 4, 0}}));
    EXPECT_EQ(IdsInTagOrder(*table.GetTable()), (std::vector<std::uint32_t>{5, 6, 7}));
    // The input is closed afterwards: a second import adds nothing.
    EXPECT_TRUE(table.ImportText());
    EXPECT_EQ(table.GetTable()->GetRecordCount(), 3);

    // What the table exports, a table imports back (the header line aside).
    ASSERT_TRUE(table.ExportText(WindowsForm(TempPath("out.txt")), false));
    std::string exported = ReadFileBytes(TempPath("out.txt"));
    exported.erase(0, exported.find('\n') + 1);
    WriteFileBytes(TempPath("rows.txt"), exported);
    NoteTable copy;
    Fill(copy, "copy", {});
    ASSERT_TRUE(copy.OpenImportFile(WindowsForm(TempPath("rows.txt"))));
    ASSERT_TRUE(copy.ImportText());
    ASSERT_TRUE(copy.ExportText(WindowsForm(TempPath("copy.txt")), false));
    EXPECT_EQ(ReadFileBytes(TempPath("copy.txt")), ReadFileBytes(TempPath("out.txt")));
}

TEST_F(QLTableTest, ImportStopsWithMessage155WhenProgressSaysSo) {
    WriteFileBytes(TempPath("in.txt"), "1\tOne\t\n2\tTwo\t\n3\tThree\t\n");
    NoteTable table;
    Fill(table, "stopped", {});
    std::vector<Progress> calls;
    table.SetProgressCallback(Recorder(calls, 2));
    std::vector<std::int32_t> messages;
    table.SetMessageCallback(
        0, [&messages](std::uint32_t, std::int32_t in_lNumber, const wstring* p1, const wstring*,
                       const wstring*, KrdMessageKind) {
            EXPECT_EQ(p1, nullptr);
            messages.push_back(in_lNumber);
            return 0;
        });
    ASSERT_TRUE(table.OpenImportFile(WindowsForm(TempPath("in.txt"))));
    EXPECT_FALSE(table.ImportText());
    EXPECT_EQ(messages, std::vector<std::int32_t>{155});
    EXPECT_EQ(calls, (std::vector<Progress>{{0, 0, 7}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(IdsInTagOrder(*table.GetTable()), std::vector<std::uint32_t>{1});
}

TEST_F(QLTableTest, ImportNeedsAnInputAndAnOpenTable) {
    WriteFileBytes(TempPath("in.txt"), "1\tOne\t\n");
    NoteTable table;
    table.Attach(Base("closed"), 1, nullptr);
    EXPECT_FALSE(table.ImportText());  // no input
    EXPECT_FALSE(table.OpenImportFile(WindowsForm(TempPath("missing.txt"))));
    ASSERT_TRUE(table.CreateTable());
    EXPECT_FALSE(table.ImportText());  // the failed open left no input
    ASSERT_TRUE(table.OpenImportFile(WindowsForm(TempPath("in.txt"))));
    ASSERT_EQ(0, table.GetTable()->Close());
    EXPECT_FALSE(table.ImportText());  // the table is closed

    // A class without an import of its own appends nothing for the lines.
    NoImportTable none;
    Fill(none, "none", {});
    ASSERT_TRUE(none.OpenImportFile(WindowsForm(TempPath("in.txt"))));
    EXPECT_TRUE(none.ImportText());
    EXPECT_EQ(none.GetTable()->GetRecordCount(), 0);
}

TEST_F(QLTableTest, ReindexRebuildsAMissingOrDamagedIndex) {
    fs::create_directories(TempPath("a.b"));
    const wstring base = WindowsForm(TempPath("a.b")) + u"\\books";
    // A file that cutting the path at its last "." would name: it must survive.
    WriteFileBytes(TempPath("a.cdx"), "not ours");
    {
        NoteTable table;
        table.Attach(base, 1, nullptr);
        ASSERT_TRUE(table.CreateTable());
        for (std::uint32_t lId : {30u, 10u, 20u}) {
            KrdTable& t = *table.GetTable();
            ASSERT_TRUE(t.AppendStart() == 0 && t.Blank() == 0 && t.AssignUInt32("ID", lId) == 0);
            ASSERT_EQ(0, t.Append());
        }
        // The object that created the table re-indexes it too.
        ASSERT_TRUE(table.Reindex(false));
        EXPECT_EQ(IdsInTagOrder(*table.GetTable()), (std::vector<std::uint32_t>{10, 20, 30}));
    }
    WriteFileBytes(TempPath("a.b/books.cdx"), std::string(1024, 'x'));
    NoteTable table;
    table.Attach(base, 1, nullptr);
    // Closed before, closed after.
    ASSERT_TRUE(table.Reindex(false));
    EXPECT_FALSE(table.GetTable()->IsOpen());
    EXPECT_EQ(ReadFileBytes(TempPath("a.cdx")), "not ours");
    ASSERT_EQ(0, table.GetTable()->Open(base, 0, 0, 0, 0));
    EXPECT_EQ(IdsInTagOrder(*table.GetTable()), (std::vector<std::uint32_t>{10, 20, 30}));
    EXPECT_EQ(0, table.GetTable()->SeekUInt32(20, "ID", true));

    // Open before, open after.
    fs::remove(TempPath("a.b/books.cdx"));
    NoteTable again;
    again.Attach(base, 1, nullptr);
    ASSERT_EQ(0, table.GetTable()->Close());
    again.GetTable()->SetAutoOpen(false);
    ASSERT_EQ(0, again.GetTable()->Open(base, 0, 0, 0, 0));
    again.GetTable()->SetAutoOpen(true);
    ASSERT_TRUE(again.Reindex(false));
    ASSERT_TRUE(again.GetTable()->IsOpen());
    EXPECT_EQ(IdsInTagOrder(*again.GetTable()), (std::vector<std::uint32_t>{10, 20, 30}));

    NoteTable missing;
    missing.Attach(WindowsForm(TempPath("none")), 1, nullptr);
    EXPECT_THROW(missing.Reindex(false), KruException);
}

// The record numbers one tag of a compound index lists, in ascending order, each followed by
// a blank.
const char* const kListRecordsOfTag = R"(
use strict;
use XBase::Index;
my ($file, $tag) = @ARGV;
my $index = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
$index->prepare_select;
my @records;
while (my ($key, $record) = $index->fetch) { push @records, $record; }
print join('', map { "$_ " } sort { $a <=> $b } @records);
)";

// A re-index makes the tags under the table's own collation, whatever collation the thread's
// settings hold for new tables (the last table created sets it) and whatever index file it
// finds: a kill inside an earlier re-index leaves none, or one cut short, and an index file may
// record another collation. IDs 1089 and 1121 differ only in a byte that is "A" in one and "a"
// in the other: under the letters collation the unique ID tag would keep one of them, and a
// seek for 1121 would stand on 1089.
TEST_F(QLTableTest, ReindexMakesTheTagsUnderTheTablesOwnCollation) {
    constexpr std::uint8_t kMachine = 0, kLetters = 1;
    constexpr std::size_t kCollationByte = 499;
    const std::vector<std::uint32_t> kIds = {0x441, 0x461, 0x41, 0x61, 0x4161, 0x6141, 7};
    enum class OldIndex { kKept, kGone, kCut, kOtherCollation };
    struct Case {
        std::uint8_t m_Own;    // the collation of the table's class
        std::uint8_t m_Other;  // the collation of a table made after it
        OldIndex m_OldIndex;   // what the re-index finds of the table's index file
    } const kCases[] = {
        {kMachine, kLetters, OldIndex::kKept},
        {kLetters, kMachine, OldIndex::kKept},
        {kMachine, kLetters, OldIndex::kGone},
        {kLetters, kMachine, OldIndex::kGone},
        {kMachine, kLetters, OldIndex::kCut},
        {kLetters, kMachine, OldIndex::kCut},
        {kMachine, kLetters, OldIndex::kOtherCollation},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE("own collation " + std::to_string(test.m_Own) + ", old index " +
                     std::to_string(static_cast<int>(test.m_OldIndex)));
        const std::string name = "collated" + std::to_string(test.m_Own);
        {
            CollatedNoteTable table(test.m_OldIndex == OldIndex::kOtherCollation ? test.m_Other
                                                                                 : test.m_Own);
            table.Attach(Base(name), 1, nullptr);
            ASSERT_TRUE(table.CreateTable());
            KrdTable& t = *table.GetTable();
            for (std::uint32_t lId : kIds) {
                const wstring title = lId % 2 == 0 ? u"apple" : u"Apple";
                ASSERT_TRUE(t.AppendStart() == 0 && t.Blank() == 0 &&
                            t.AssignUInt32("ID", lId) == 0 && t.AssignString("TITLE", title) == 0 &&
                            t.Append() == 0);
            }
        }
        krd::testing::EndThreadTables();
        if (test.m_OldIndex == OldIndex::kGone) {
            fs::remove(TempPath(name + ".cdx"));
        } else if (test.m_OldIndex == OldIndex::kCut) {
            WriteFileBytes(TempPath(name + ".cdx"), "");
        }
        {
            CollatedNoteTable other(test.m_Other);
            other.Attach(Base(name + "other"), 1, nullptr);
            ASSERT_TRUE(other.CreateTable());
        }

        CollatedNoteTable table(test.m_Own);
        table.Attach(Base(name), 1, nullptr);
        ASSERT_TRUE(table.Reindex(false));

        EXPECT_EQ(test.m_Own, static_cast<std::uint8_t>(
                                  ReadFileBytes(TempPath(name + ".cdx"))[kCollationByte]));
        KrdTable& t = *table.GetTable();
        ASSERT_EQ(0, t.Open(Base(name), 0, 0, 0, 0));
        if (test.m_Own == kMachine) {
            // Every record listed once, and each seek stands on its own record.
            std::vector<std::uint32_t> sorted = kIds;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, IdsInTagOrder(t));
            for (std::uint32_t lId : kIds) {
                std::uint32_t lFound = 0;
                EXPECT_EQ(0, t.SeekUInt32(lId, "ID", true)) << lId;
                EXPECT_EQ(0, t.GetUInt32("ID", lFound));
                EXPECT_EQ(lId, lFound);
            }
            // An independent reader (Perl's XBase::Index) finds each record in the tag once.
            const quillora::testing::CommandResult listed = quillora::testing::RunCommand(
                {"/usr/bin/perl", "-e", kListRecordsOfTag, TempPath(name + ".cdx").string(), "ID"});
            ASSERT_EQ(0, listed.m_lExitCode) << listed.m_Output;
            EXPECT_EQ("1 2 3 4 5 6 7 ", listed.m_Output);
        } else {
            // Letters without regard to case: one title, whatever its case.
            std::int32_t lCount = 0;
            for (std::int16_t s = t.Top("TITLE"); s == 0 && !t.IsEof(); s = t.Skip("TITLE", 1)) {
                ++lCount;
            }
            EXPECT_EQ(static_cast<std::int32_t>(kIds.size()), lCount);
            EXPECT_EQ(0, t.SeekString(u"APPLE", "TITLE", true));
        }
        ASSERT_EQ(0, t.Close());
    }
}

}  // namespace
