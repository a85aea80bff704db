/*
 * Tests the pair list by itself, then the NAME/VALUE table through its import and dump. The
 * fixture creates an empty table and records its messages and progress calls. Import writes a
 * source file, attaches it and runs ImportText, after which a test compares the stored records
 * with what the callbacks saw. Imports within one test add to the same table, while the progress
 * and message lists grow until a test clears them.
 */
#include "storage/tables/KrdPreferencesTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/KruText.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdPreferencesList.h"
#include "storage/tables/TablesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

using Pair = std::pair<std::string, std::string>;
using Progress = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

TEST(PreferencesListTest, PairsComeOutInTheOrderPushed) {
    KrdPreferencesList list;
    wstring name = u"kept";
    wstring value = u"kept too";
    // An empty list must leave both outputs as they were, so they start with texts that no pushed
    // pair holds.
    EXPECT_FALSE(list.Pop(name, value));
    EXPECT_EQ(name, u"kept");
    EXPECT_EQ(value, u"kept too");

    EXPECT_TRUE(list.Push(u"first", u"1"));
    EXPECT_TRUE(list.Push(u"second", u""));
    EXPECT_TRUE(list.Pop(name, value));
    EXPECT_EQ(name, u"first");
    EXPECT_EQ(value, u"1");
    // Pushed while "second" still waits, to show that a late pair queues behind the earlier ones.
    EXPECT_TRUE(list.Push(u"third", u"3"));
    EXPECT_TRUE(list.Pop(name, value));
    EXPECT_EQ(name, u"second");
    EXPECT_EQ(value, u"");
    EXPECT_TRUE(list.Pop(name, value));
    EXPECT_EQ(name, u"third");
    EXPECT_FALSE(list.Pop(name, value));
    EXPECT_EQ(name, u"third");
    EXPECT_TRUE(list.IsEmpty());
}

class PreferencesTableTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        fs::create_directories(TempPath("source"));
        m_Table.Attach(Base("preferences"), 1, nullptr);
        ASSERT_TRUE(m_Table.CreateTable());
        // The callbacks are set after the create, so the lists hold just what later calls report.
        // A message is kept as its number and first text, as in "45 G", or as the bare number when
        // it has no text.
        m_Table.SetMessageCallback(
            0, [this](std::uint32_t, std::int32_t in_lNumber, const wstring* in_pText1,
                      const wstring*, const wstring*, KrdMessageKind) {
                m_Messages.push_back(std::to_string(in_lNumber) +
                                     (in_pText1 != nullptr ? " " + NarrowText(*in_pText1) : ""));
                return 1;
            });
        m_Table.SetProgressCallback(
            [this](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t, std::int32_t) {
                m_Progress.emplace_back(a, b, c);
                // A false answer cancels the import. The first argument is the number of the pair
                // about to be written, so m_lStopAt chooses the pair to stop before.
                return a != m_lStopAt;
            });
    }

    // Writes the import file in the source folder and imports it.
    bool Import(const std::string& in_Text, const std::string& in_Name = "import.txt") {
        WriteFileBytes(TempPath("source") / in_Name, in_Text);
        // A failed open marks the test as failed, but ImportText still runs, so its answer is what
        // the caller sees.
        EXPECT_TRUE(m_Table.OpenImportFile(WindowsForm(TempPath("source") / in_Name)));
        return m_Table.ImportText();
    }

    // The records in record order, or in the tag's order.
    std::vector<Pair> Records(const char* in_pTag = nullptr) {
        return krd::testing::NameValueRecords(*m_Table.GetTable(), in_pTag);
    }

    KrdPreferencesTable m_Table;
    std::vector<std::string> m_Messages;
    std::vector<Progress> m_Progress;
    // Progress counts start at 0, so -1 matches none of them and the import runs to its end.
    std::int32_t m_lStopAt = -1;
};

TEST_F(PreferencesTableTest, KeysAreFoundInAnyCaseAndKeysDifferingInCaseAreBothKept) {
    KrdTable& table = *m_Table.GetTable();
    auto pTag = table.FirstTag();
    ASSERT_TRUE(pTag);
    EXPECT_EQ(pTag->m_Name, "NAME");
    EXPECT_EQ(pTag->m_Expression, "UPPER(NAME)");
    EXPECT_EQ(pTag->m_sUnique, 0);
    EXPECT_FALSE(table.NextTag());

    // The two keys differing in case become records 2 and 4, with another key between them, so
    // that neighbouring places in the tag cannot come from neighbouring records.
    ASSERT_TRUE(
        Import("Zeta|text|last\n"
               "History List Size|text|12\n"
               "Alpha|text|first\n"
               "HISTORY LIST SIZE|text|upper\n"));
    for (const char16_t* pKey :
         {u"History List Size", u"HISTORY LIST SIZE", u"history list size", u"hIsToRy LiSt SiZe"}) {
        SCOPED_TRACE(NarrowText(pKey));
        // A fresh seek lands on record 2, going on finds record 4, and a third step finds no more.
        // The result is the same for the four spellings of the key.
        ASSERT_EQ(0, table.SeekString(pKey, "NAME", true));
        EXPECT_EQ(table.GetRecordNumber(), 2);
        ASSERT_EQ(0, table.SeekString(pKey, "NAME", false));
        EXPECT_EQ(table.GetRecordNumber(), 4);
        EXPECT_EQ(-1, table.SeekString(pKey, "NAME", false));
    }
    // In tag order the equal keys stand in record order, 2 before 4.
    EXPECT_EQ(Records("NAME"), (std::vector<Pair>{{"Alpha", "first"},
                                                  {"History List Size", "12"},
                                                  {"HISTORY LIST SIZE", "upper"},
                                                  {"Zeta", "last"}}));
}

TEST_F(PreferencesTableTest, ImportWritesEachPairWithProgress) {
    // Far longer than the 40 characters of NAME, so it shows that a value is not cut to the size
    // of a key.
    const std::string longValue(5000, 'v');
    // The three tokens are separated by "|" or by tabs, in either form or mixed.
    ASSERT_TRUE(
        Import("One|text|1\r\n"
               "\r\n"
               "Two\ttext\t" +
               longValue +
               "\r\n"
               "Three\tText|a value with spaces\r\n"));
    EXPECT_EQ(Records(), (std::vector<Pair>{
                             {"One", "1"}, {"Two", longValue}, {"Three", "a value with spaces"}}));
    // Three pairs give one call before each, numbered 1 to 3, and a closing call with 4, because
    // the counter has already moved past the last pair. The empty line in the text takes no
    // number.
    EXPECT_EQ(m_Progress,
              (std::vector<Progress>{{0, 0, 7}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 4, 0}}));
    EXPECT_TRUE(m_Messages.empty());
    EXPECT_TRUE(m_Table.GetPairs().IsEmpty());
}

TEST_F(PreferencesTableTest, FileValuesAreReadFromTheImportFolderOnly) {
    WriteFileBytes(TempPath("source") / "Intro.txt", "Line one\r\nLine two\r\n");
    WriteFileBytes(TempPath("source") / "Notes.htm", "<p>notes</p>");
    fs::create_directories(TempPath("source") / "sub");
    WriteFileBytes(TempPath("source") / "sub" / "inner.txt", "inner");
    WriteFileBytes(TempPath("secret.txt"), "outside the source folder");
    // A full path to a file that does exist, so the empty value of case K comes from the refusal
    // and not from a missing file.
    const std::string outside = NarrowText(WindowsForm(TempPath("secret.txt")));
    struct Case {
        std::string m_Line;
        std::string m_Value;
    };
    // The letter before the first separator is the record's key. Cases E and F keep their text
    // because the kind must be exactly "file" once letter case is ignored. H to L are refused for
    // where they lead, and M because a name must not be empty.
    const Case cases[] = {
        {"A|file|Intro.txt", "Line one\r\nLine two\r\n"},
        {"B|FILE|intro.TXT", "Line one\r\nLine two\r\n"},
        {"C|File|Notes", "<p>notes</p>"},  // no extension: any extension matches
        {"D|file|sub\\inner.txt", "inner"},
        {"E|text|Intro.txt", "Intro.txt"},
        {"F|files|Intro.txt", "Intro.txt"},
        {"G|file|missing.txt", ""},
        {"H|file|..\\secret.txt", ""},
        {"I|file|sub\\..\\..\\secret.txt", ""},
        {"J|file|../secret.txt", ""},
        {"K|file|" + outside, ""},
        {"L|file|\\secret.txt", ""},
        {"M|file|", ""},
    };
    // The cases go through one import, so a refused name must also leave the lines after it
    // unharmed.
    std::string text;
    std::vector<Pair> expected;
    for (const Case& c : cases) {
        text += c.m_Line + "\n";
        expected.emplace_back(c.m_Line.substr(0, 1), c.m_Value);
    }
    ASSERT_TRUE(Import(text));
    EXPECT_EQ(Records(), expected);
    // Each empty value is reported with the key, and still written.
    EXPECT_EQ(m_Messages,
              (std::vector<std::string>{"45 G", "45 H", "45 I", "45 J", "45 K", "45 L", "45 M"}));
}

TEST_F(PreferencesTableTest, MissingTokensReadAsEmpty) {
    ASSERT_TRUE(Import("OnlyName\nNameAndKind|text\n|text|no name\n"));
    EXPECT_EQ(Records(),
              (std::vector<Pair>{{"OnlyName", ""}, {"NameAndKind", ""}, {"", "no name"}}));
    // The message depends on the value alone: the third line has an empty name but a value, and is
    // stored without a report.
    EXPECT_EQ(m_Messages, (std::vector<std::string>{"45 OnlyName", "45 NameAndKind"}));
}

TEST_F(PreferencesTableTest, CancelKeepsWrittenRecordsAndDropsTheRest) {
    // The import stops at the call announcing pair 2: "One" is already appended, "Two" has been
    // taken from the list but not written, and "Three" is still waiting.
    m_lStopAt = 2;
    EXPECT_FALSE(Import("One|text|1\nTwo|text|2\nThree|text|3\n"));
    EXPECT_EQ(Records(), (std::vector<Pair>{{"One", "1"}}));
    EXPECT_EQ(m_Messages, (std::vector<std::string>{"155"}));
    EXPECT_TRUE(m_Table.GetPairs().IsEmpty());

    // The next import writes its own pairs only.
    m_lStopAt = -1;
    // Cleared so that the comparison below sees the second import alone, whose count starts again
    // at 1.
    m_Progress.clear();
    ASSERT_TRUE(Import("Four|text|4\n", "next.txt"));
    EXPECT_EQ(Records(), (std::vector<Pair>{{"One", "1"}, {"Four", "4"}}));
    EXPECT_EQ(m_Progress, (std::vector<Progress>{{0, 0, 7}, {1, 0, 0}, {2, 2, 0}}));
}

TEST_F(PreferencesTableTest, ImportNeedsAnOpenTableAndAnImportFile) {
    // No import file attached.
    EXPECT_FALSE(m_Table.ImportText());
    // A failed open leaves no input file behind, so the import is refused just as it was before
    // any open.
    EXPECT_FALSE(m_Table.OpenImportFile(WindowsForm(TempPath("source") / "none.txt")));
    EXPECT_FALSE(m_Table.ImportText());
    // A closed table: nothing read, nothing written.
    ASSERT_EQ(0, m_Table.GetTable()->Close());
    // The import file itself opens here. The closed table is what makes ImportText answer false,
    // before a line is read or progress is called.
    EXPECT_FALSE(Import("One|text|1\n"));
    EXPECT_TRUE(m_Table.GetPairs().IsEmpty());
    EXPECT_TRUE(m_Progress.empty());
    // Reopened because the record count, the proof that nothing was written, is read from the open
    // table.
    ASSERT_EQ(0, m_Table.GetTable()->Open(Base("preferences"), 0, 0, 1, 0));
    EXPECT_EQ(m_Table.GetTable()->GetRecordCount(), 0);
}

TEST_F(PreferencesTableTest, DumpWritesValuesAsTheyAre) {
    ASSERT_TRUE(Import("Plain|text|value\n"));
    KrdTable& table = *m_Table.GetTable();
    ASSERT_EQ(0, table.AppendStart());
    ASSERT_EQ(0, table.Blank());
    ASSERT_EQ(0, table.AssignString("NAME", u"Lines"));
    // Holds both a line break and a tab, characters that also separate rows and columns in the
    // dump.
    ASSERT_EQ(0, table.AssignString("VALUE", u"first\nsecond\tthird\n"));
    ASSERT_EQ(0, table.Append());
    const fs::path path = TempPath("dump.txt");
    ASSERT_TRUE(m_Table.ExportText(WindowsForm(path), false));
    // A line feed inside the value is written as CR LF like a row's end. The value ends with one,
    // so the row's own end leaves an empty line behind it.
    EXPECT_EQ(ReadFileBytes(path),
              "Name\tValue\r\n\r\nPlain\tvalue\r\nLines\tfirst\r\nsecond\tthird\r\n\r\n");

    // A table without records dumps its header alone. Using the same path again also shows that
    // the earlier dump is replaced, not added to.
    KrdPreferencesTable empty;
    empty.Attach(Base("empty"), 1, nullptr);
    ASSERT_TRUE(empty.CreateTable());
    ASSERT_TRUE(empty.ExportText(WindowsForm(path), false));
    EXPECT_EQ(ReadFileBytes(path), "Name\tValue\r\n\r\n");
}

}  // namespace
