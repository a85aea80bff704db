/*
 * Drives the preferences store through its public calls against real table files, one new table
 * per test. A fixture creates the table and opens a shared store on it; each test writes values,
 * then checks either the typed readings or the raw bytes and record names underneath. The raw view
 * matters because a setter and getter with the same mistake would still agree with each other. The
 * later tests go beyond one open store: they compare the files on disk, copy the store, close and
 * reopen it across tables and threads, and end with a store that was never opened.
 */
#include "preferences/KrdPreferences.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "preferences/PreferencesTestSupport.h"

namespace {

using krd::testing::CreatePreferencesTable;
using krd::testing::EndThreadTables;
using krd::testing::PreferencesTest;
using krd::testing::TableFiles;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

class KrdPreferencesTest : public PreferencesTest {
protected:
    // The base set-up runs first. The table must then exist before Open, which never creates one.
    // A failed assertion here makes the framework skip the test body, so the tests can take an
    // open store for granted.
    void SetUp() override {
        PreferencesTest::SetUp();
        CreatePreferencesTable(Base("preferences"));
        ASSERT_TRUE(m_Store.Open(Base("preferences")));
    }

    // The raw stored bytes of a key's value.
    std::string Raw(const wstring& in_Key) {
        // The length tells an absent key (-1) from an empty value (0). Absence comes back as a
        // marker text, so a comparison with an empty string cannot pass for a missing key.
        const std::int32_t lLength = m_Store.GetValueLength(in_Key);
        if (lLength < 0) {
            return "<absent>";
        }
        std::string bytes(static_cast<std::size_t>(lLength), '\0');
        EXPECT_TRUE(m_Store.GetBytes(in_Key, reinterpret_cast<std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint32_t>(bytes.size())));
        return bytes;
    }

    // Names come in physical order with one entry per live record. A test can therefore see from
    // the list that a write changed a record in place instead of appending a second one.
    std::vector<wstring> Names() {
        std::vector<wstring> names;
        EXPECT_TRUE(m_Store.GetAllNames(names));
        return names;
    }

    KrdPreferences m_Store;
};

// Keys match without regard to case; a key keeps one record and its first spelling.
TEST_F(KrdPreferencesTest, KeysMatchInAnyCaseAndKeepOneRecord) {
    ASSERT_TRUE(m_Store.SetString(u"Search Engine Type", u"0"));
    // Each pass reads what the previous spelling wrote and then adds one "+", so three spellings
    // turn "0" into "0+++". A spelling that missed the record would fail its read, and its write
    // would add a second name.
    wstring expected = u"0";
    for (const char16_t* pSpelling :
         {u"SEARCH ENGINE TYPE", u"search engine type", u"sEaRcH eNgInE tYpE"}) {
        SCOPED_TRACE(NarrowText(pSpelling));
        wstring value;
        EXPECT_TRUE(m_Store.GetString(pSpelling, value));
        EXPECT_EQ(value, expected);
        expected += u"+";
        EXPECT_TRUE(m_Store.SetString(pSpelling, expected));
    }
    EXPECT_EQ(Names(), std::vector<wstring>{u"Search Engine Type"});
    EXPECT_EQ(Raw(u"Search Engine Type"), "0+++");
    // A key is not found by a longer or shorter one that begins like it.
    wstring value = u"kept";
    EXPECT_FALSE(m_Store.GetString(u"Search Engine", value));
    EXPECT_EQ(value, u"");
    EXPECT_FALSE(m_Store.GetString(u"Search Engine Type2", value));
}

TEST_F(KrdPreferencesTest, KeysAreComparedOnFortyCharacters) {
    const wstring forty(40, u'k');
    ASSERT_TRUE(m_Store.SetString(forty, u"forty"));
    wstring value;
    EXPECT_TRUE(m_Store.GetString(ToUpperText(forty), value));
    EXPECT_EQ(value, u"forty");
    // A key of 39 characters is not a match for one of 40: the comparison covers the whole field
    // width, not just the characters given.
    EXPECT_FALSE(m_Store.GetString(forty.substr(0, 39), value));

    // Both keys shrink to the same forty "x" characters, so the second write replaces the first.
    // Reading by the first key gives "b", and the name list holds the key without its suffix.
    const wstring longA = wstring(40, u'x') + u"-first";
    const wstring longB = wstring(40, u'x') + u"-second";
    ASSERT_TRUE(m_Store.SetString(longA, u"a"));
    ASSERT_TRUE(m_Store.SetString(longB, u"b"));
    EXPECT_TRUE(m_Store.GetString(longA, value));
    EXPECT_EQ(value, u"b");
    EXPECT_EQ(Names(), (std::vector<wstring>{forty, wstring(40, u'x')}));
}

// The number readings, over values stored as text.
TEST_F(KrdPreferencesTest, NumberReadingsFollowTheirRules) {
    struct Case {
        const char16_t* m_pStored;
        std::int32_t m_lLong;
        std::int16_t m_sShort;
        std::uint8_t m_Byte;
        bool m_bBool;
    };
    // Worked cuts: 70000 is 65536 + 4464, so the short is 4464, and its low byte is 112; 300 - 256
    // gives the byte 44; -5 becomes 256 - 5 = 251. Eleven digits fail the strict reading and give
    // 0. The leading-number reading of them must end in all one bits (-1 and 255), where plain
    // wrapping to 32 bits would give 7221 and 53.
    const Case kCases[] = {
        {u"4294967295", -1, -1, 255, true},
        {u"70000", 70000, 4464, 112, true},
        {u"300", 300, 300, 44, true},
        {u" 12", 0, 12, 12, true},
        {u"-5", 0, -5, 251, true},
        {u"12a", 0, 12, 12, true},
        {u"12345678901", 0, -1, 255, true},
        {u"", 0, 0, 0, false},
        {u"2", 2, 2, 2, true},
        {u"0", 0, 0, 0, false},
        {u"abc", 0, 0, 0, false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(NarrowText(test.m_pStored));
        ASSERT_TRUE(m_Store.SetString(u"Number", test.m_pStored));
        // 99 is not an expected result in any case, and the flag starts as the opposite of its
        // expected value, so a getter that answers true without writing its output is caught.
        std::int32_t lLong = 99;
        std::int16_t sShort = 99;
        std::uint8_t byte = 99;
        bool bFlag = !test.m_bBool;
        EXPECT_TRUE(m_Store.GetLong(u"Number", lLong));
        EXPECT_TRUE(m_Store.GetShort(u"Number", sShort));
        EXPECT_TRUE(m_Store.GetByte(u"Number", byte));
        EXPECT_TRUE(m_Store.GetBool(u"Number", bFlag));
        EXPECT_EQ(lLong, test.m_lLong);
        EXPECT_EQ(sShort, test.m_sShort);
        EXPECT_EQ(byte, test.m_Byte);
        EXPECT_EQ(bFlag, test.m_bBool);
    }
    // An absent key leaves every output as it was.
    std::int32_t lLong = 7;
    bool bFlag = true;
    EXPECT_FALSE(m_Store.GetLong(u"Absent", lLong));
    EXPECT_FALSE(m_Store.GetBool(u"Absent", bFlag));
    EXPECT_EQ(lLong, 7);
    EXPECT_TRUE(bFlag);
}

TEST_F(KrdPreferencesTest, NumbersAreStoredUnsignedWithoutPadding) {
    // The stored text is the unsigned value of the type's own width: -1 in 32 bits is 4294967295,
    // -2 in 16 bits is 65536 - 2 = 65534. The readings below must turn both back into the negative
    // numbers.
    ASSERT_TRUE(m_Store.SetLong(u"Long", -1));
    ASSERT_TRUE(m_Store.SetShort(u"Short", -2));
    ASSERT_TRUE(m_Store.SetByte(u"Byte", 7));
    ASSERT_TRUE(m_Store.SetBool(u"Yes", true));
    ASSERT_TRUE(m_Store.SetBool(u"No", false));
    EXPECT_EQ(Raw(u"Long"), "4294967295");
    EXPECT_EQ(Raw(u"Short"), "65534");
    EXPECT_EQ(Raw(u"Byte"), "7");
    EXPECT_EQ(Raw(u"Yes"), "1");
    EXPECT_EQ(Raw(u"No"), "0");
    std::int32_t lValue = 0;
    ASSERT_TRUE(m_Store.GetLong(u"Long", lValue));
    EXPECT_EQ(lValue, -1);
    std::int16_t sValue = 0;
    ASSERT_TRUE(m_Store.GetShort(u"Short", sValue));
    EXPECT_EQ(sValue, -2);
}

// Texts narrow through code page 1252: a character with no such form is refused whole.
TEST_F(KrdPreferencesTest, TextsWithoutACodePageFormAreRefused) {
    ASSERT_TRUE(m_Store.SetString(u"Title", u"Caf\u00e9 \u20ac5"));
    // The expected literal is split because a hex escape takes in every hex digit that follows:
    // joined, "\x805" would be a single escape instead of the byte 0x80 and the digit 5.
    EXPECT_EQ(Raw(u"Title"),
              "Caf\xE9 \x80"
              "5");
    wstring value;
    ASSERT_TRUE(m_Store.GetString(u"Title", value));
    // The round trip is not symmetric for the extra characters: the euro sign is stored as byte
    // 0x80 and read back as the unit 0x80, not as the euro sign.
    EXPECT_EQ(value, u"Caf\u00e9 \u00805");

    // The refusal covers keys as well as values. In the list call the first value would be
    // storable, so its absence from the names below shows that all values are checked before the
    // first write.
    EXPECT_FALSE(m_Store.SetString(u"Title", u"\u4e2d"));
    EXPECT_FALSE(m_Store.SetString(u"New \u4e2d", u"x"));
    EXPECT_FALSE(m_Store.AppendEntry(u"List", u"a\u0100"));
    EXPECT_FALSE(m_Store.SetAllValues(u"List", {u"fine", u"\u0141"}));
    EXPECT_EQ(Raw(u"Title"),
              "Caf\xE9 \x80"
              "5");
    EXPECT_EQ(Names(), std::vector<wstring>{u"Title"});
}

// Numbered lists: highest 0 stops at the first gap; otherwise gaps read the gap value.
TEST_F(KrdPreferencesTest, NumberedListsReadGapsByTheirRule) {
    for (const char16_t* pKey : {u"L0", u"L1", u"L3"}) {
        ASSERT_TRUE(m_Store.SetString(pKey, wstring(u"v") + pKey));
    }
    // The old entry must be gone after the call: a list getter replaces the content of the list
    // instead of adding to it.
    std::vector<wstring> texts{u"stale"};
    // Index 2 is absent, so with highest 0 the walk ends there and L3 is never reached. With
    // highest 3 the same gap becomes an empty text and L3 is read.
    ASSERT_TRUE(m_Store.GetStringList(u"L", texts, 0));
    EXPECT_EQ(texts, (std::vector<wstring>{u"vL0", u"vL1"}));
    ASSERT_TRUE(m_Store.GetStringList(u"L", texts, 3));
    EXPECT_EQ(texts, (std::vector<wstring>{u"vL0", u"vL1", u"", u"vL3"}));

    ASSERT_TRUE(m_Store.SetString(u"N0", u"300"));
    ASSERT_TRUE(m_Store.SetString(u"N2", u"-1"));
    std::vector<std::int32_t> longs;
    std::vector<std::int16_t> shorts;
    std::vector<std::uint8_t> bytes;
    std::vector<bool> flags;
    ASSERT_TRUE(m_Store.GetLongList(u"N", longs, 2));
    ASSERT_TRUE(m_Store.GetShortList(u"N", shorts, 2));
    ASSERT_TRUE(m_Store.GetByteList(u"N", bytes, 2));
    ASSERT_TRUE(m_Store.GetBoolList(u"N", flags, 2, true));
    // N2 holds "-1", which the strict reading turns into 0, so the last long looks like the gap
    // before it. The short and byte lists accept the sign and give -1 and 255. For the flags, the
    // middle entry is the gap value true passed in.
    EXPECT_EQ(longs, (std::vector<std::int32_t>{300, 0, 0}));
    EXPECT_EQ(shorts, (std::vector<std::int16_t>{300, 0, -1}));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{44, 0, 255}));
    EXPECT_EQ(flags, (std::vector<bool>{true, true, true}));
    ASSERT_TRUE(m_Store.GetBoolList(u"N", flags, 0, true));
    EXPECT_EQ(flags, std::vector<bool>{true});
    // A base without any entry is a success with an empty list, so a caller cannot learn from the
    // result that nothing was stored.
    ASSERT_TRUE(m_Store.GetLongList(u"Missing", longs, 0));
    EXPECT_TRUE(longs.empty());

    EXPECT_TRUE(m_Store.HasIndexedKey(u"L", 3));
    EXPECT_FALSE(m_Store.HasIndexedKey(u"L", 2));
    wstring text = u"kept";
    EXPECT_FALSE(m_Store.GetIndexedString(u"L", 2, text));
    EXPECT_EQ(text, u"");
    std::uint8_t byte = 9;
    EXPECT_TRUE(m_Store.GetIndexedByte(u"N", 0, byte));
    EXPECT_EQ(byte, 44);
    // An absent index sets the byte to 0: the 44 read just before does not survive. GetByte, by
    // contrast, leaves its output alone.
    EXPECT_FALSE(m_Store.GetIndexedByte(u"N", 1, byte));
    EXPECT_EQ(byte, 0);
}

TEST_F(KrdPreferencesTest, ExportIndexedValuesStartsAtOne) {
    for (const char16_t* pKey : {u"Gif File #0", u"Gif File #1", u"Gif File #3"}) {
        ASSERT_TRUE(m_Store.SetString(pKey, pKey));
    }
    const wstring prefix = Base("out");
    // With highest 0 the walk writes index 1 and stops at the absent index 2. The entry at index 0
    // exists but is passed over, and the one at 3 is not reached.
    ASSERT_TRUE(m_Store.ExportIndexedValues(u"Gif File #", prefix, 0));
    EXPECT_FALSE(std::filesystem::exists(TempPath("out0")));
    EXPECT_EQ(ReadFileBytes(TempPath("out1")), "Gif File #1");
    EXPECT_FALSE(std::filesystem::exists(TempPath("out3")));
    // Now index 2 is a gap inside the range: it is skipped without a file and without failing the
    // call, and index 3 is included.
    ASSERT_TRUE(m_Store.ExportIndexedValues(u"Gif File #", prefix, 3));
    EXPECT_FALSE(std::filesystem::exists(TempPath("out0")));
    EXPECT_FALSE(std::filesystem::exists(TempPath("out2")));
    EXPECT_EQ(ReadFileBytes(TempPath("out3")), "Gif File #3");
}

TEST_F(KrdPreferencesTest, GetPairsReadsNamedLines) {
    // Traced by line: "a|1" gives a and 1; the blank line and "|2" (no name) are dropped;
    // "b|3|extra" keeps only b and 3; "c" gets an empty value. Both CR LF and a lone LF end a
    // line.
    ASSERT_TRUE(m_Store.SetString(u"Pairs", u"a|1\r\n\r\n|2\nb|3|extra\nc\n"));
    std::vector<wstring> names{u"stale"};
    std::vector<wstring> values;
    ASSERT_TRUE(m_Store.GetPairs(u"pairs", names, values));
    EXPECT_EQ(names, (std::vector<wstring>{u"a", u"b", u"c"}));
    EXPECT_EQ(values, (std::vector<wstring>{u"1", u"3", u""}));
    // Unlike the number getters, a failed call here does not keep old output: both lists come back
    // empty.
    EXPECT_FALSE(m_Store.GetPairs(u"Absent", names, values));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(values.empty());
}

// Several records under one key: replaced in place, in order, other keys untouched.
TEST_F(KrdPreferencesTest, SetAllValuesReplacesTheKeysRecords) {
    ASSERT_TRUE(m_Store.SetString(u"Before", u"b"));
    struct Case {
        const char* m_pLabel;
        std::vector<wstring> m_Values;
    };
    // The order of the cases matters, since each starts from the records the one before left: two
    // are appended, two more added, nothing changed, three of four deleted, the last one deleted,
    // then two appended anew.
    const Case kCases[] = {
        {"first", {u"one", u"two"}},
        {"grow", {u"uno", u"two", u"three", u"four"}},
        {"same", {u"uno", u"two", u"three", u"four"}},
        {"shrink", {u"last"}},
        {"empty", {}},
        {"again", {u"x", u"y"}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        ASSERT_TRUE(m_Store.SetAllValues(u"Bookstore URL", test.m_Values));
        std::vector<wstring> values;
        ASSERT_TRUE(m_Store.GetAllValues(u"BOOKSTORE URL", values));
        EXPECT_EQ(values, test.m_Values);
        // Written in every pass but appended only in the first, behind "one" and "two". The values
        // added by "grow" therefore lie beyond this record, so the key's records are not adjacent
        // in the file and must be gathered through the index.
        ASSERT_TRUE(m_Store.SetString(u"After", u"a"));
        wstring other;
        EXPECT_TRUE(m_Store.GetString(u"Before", other));
        EXPECT_EQ(other, u"b");
    }
    // The empty list removed every record (and the pack dropped them from the file).
    ASSERT_TRUE(m_Store.SetAllValues(u"Bookstore URL", {}));
    EXPECT_EQ(Names(), (std::vector<wstring>{u"Before", u"After"}));
    EXPECT_EQ(m_Store.GetValueLength(u"Bookstore URL"), -1);
}

TEST_F(KrdPreferencesTest, EntriesAreFoundRemovedAndReplacedByValue) {
    for (const char16_t* pValue : {u"a", u"B", u"b", u"a"}) {
        ASSERT_TRUE(m_Store.AppendEntry(u"Multi", pValue));
    }
    // The key matches in any case but the value must match exactly: this search has to pass over
    // "a" and "B" to reach "b", and "A" is not found at all.
    EXPECT_TRUE(m_Store.FindEntry(u"multi", u"b"));
    EXPECT_FALSE(m_Store.FindEntry(u"multi", u"c"));
    EXPECT_FALSE(m_Store.FindEntry(u"multi", u"A"));
    // The values go from a, B, b, a to a, c, b, a; removing "a" then takes only the first of the
    // two, which leaves c, b, a.
    ASSERT_TRUE(m_Store.ReplaceEntryValue(u"Multi", u"B", u"c"));
    ASSERT_TRUE(m_Store.RemoveEntry(u"Multi", u"a"));
    EXPECT_FALSE(m_Store.RemoveEntry(u"Multi", u"zzz"));
    std::vector<wstring> values;
    ASSERT_TRUE(m_Store.GetAllValues(u"Multi", values));
    EXPECT_EQ(values, (std::vector<wstring>{u"c", u"b", u"a"}));
    EXPECT_EQ(Names().size(), 3u);
}

TEST_F(KrdPreferencesTest, ByteValuesAndFilesRoundTrip) {
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end. Ten bytes are the nine written plus the literal's own terminating zero.
    const std::string bytes("\x00\x01\xFF zero\x00", 10);
    ASSERT_TRUE(m_Store.SetBytes(u"Blob", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(m_Store.GetValueLength(u"blob"), 10);
    EXPECT_EQ(Raw(u"Blob"), bytes);
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    // Asking for fewer bytes than are stored is a valid partial read. The fourth byte keeps its 9,
    // which shows that nothing is written past the requested length.
    ASSERT_TRUE(m_Store.GetBytes(u"Blob", buffer, 3));
    EXPECT_EQ(buffer[2], 0xFF);
    EXPECT_EQ(buffer[3], 9);

    ASSERT_TRUE(m_Store.ExportValueToFile(u"Blob", Base("blob.bin")));
    EXPECT_EQ(ReadFileBytes(TempPath("blob.bin")), bytes);
    EXPECT_FALSE(m_Store.ExportValueToFile(u"Absent", Base("absent.bin")));
    // An empty value writes no file.
    ASSERT_TRUE(m_Store.SetBytes(u"Empty", nullptr, 0));
    EXPECT_FALSE(m_Store.ExportValueToFile(u"Empty", Base("empty.bin")));
    EXPECT_FALSE(std::filesystem::exists(TempPath("empty.bin")));

    WriteFileBytes(TempPath("in.txt"), "from a file\r\n");
    ASSERT_TRUE(m_Store.SetFromFile(u"File", Base("in.txt")));
    EXPECT_EQ(Raw(u"File"), "from a file\r\n");
    EXPECT_FALSE(m_Store.SetFromFile(u"File2", Base("missing.txt")));

    // An empty value reads as empty text and as the number 0.
    ASSERT_TRUE(m_Store.SetString(u"Empty", u""));
    wstring text = u"x";
    std::int32_t lValue = 5;
    EXPECT_TRUE(m_Store.GetString(u"Empty", text));
    EXPECT_TRUE(m_Store.GetLong(u"Empty", lValue));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(lValue, 0);
}

// Setting the value a key already holds leaves the table's files as they were.
TEST_F(KrdPreferencesTest, UnchangedValuesAreNotWrittenAgain) {
    ASSERT_TRUE(m_Store.SetString(u"Text", u"value"));
    ASSERT_TRUE(m_Store.SetLong(u"Number", 12));
    ASSERT_TRUE(m_Store.SetAllValues(u"List", {u"a", u"b"}));
    // Opening another table closes the first.
    CreatePreferencesTable(Base("other"));
    // The first table has to be closed before its files are captured, as closing may still change
    // them. Without this the comparison could report a difference that the repeated setters did
    // not cause.
    ASSERT_TRUE(m_Store.Open(Base("other")));
    const auto before = TableFiles(TempPath("preferences"));
    {
        // The inner scope closes this store before the files are compared, so anything written on
        // closing is included in the check. The key "TEXT" also shows that a different spelling
        // does not count as a change.
        KrdPreferences again;
        ASSERT_TRUE(again.Open(Base("preferences")));
        ASSERT_TRUE(again.SetString(u"TEXT", u"value"));
        ASSERT_TRUE(again.SetLong(u"Number", 12));
        ASSERT_TRUE(again.SetAllValues(u"List", {u"a", u"b"}));
    }
    EXPECT_EQ(TableFiles(TempPath("preferences")), before);
}

TEST_F(KrdPreferencesTest, ACopyHasItsOwnCursorOnTheSameTable) {
    ASSERT_TRUE(m_Store.SetString(u"Shared", u"1"));
    // Both stores stay open on the same files from here on, so the copy has to read a record that
    // the other store wrote and still has open.
    KrdPreferences copy(m_Store);
    ASSERT_TRUE(copy.IsOpen());
    EXPECT_EQ(copy.GetPath(), m_Store.GetPath());
    wstring value;
    EXPECT_TRUE(copy.GetString(u"Shared", value));
    EXPECT_EQ(value, u"1");
    KrdPreferences closed;
    KrdPreferences closedCopy(closed);
    EXPECT_FALSE(closedCopy.IsOpen());
    EXPECT_EQ(closedCopy.GetPath(), u"");
}

// A closed store answers as one never opened and opens again, on any table; after the
// thread's tables ended (a new engine context), and in another thread, it makes a table of
// its own.
TEST_F(KrdPreferencesTest, ClosedStoresOpenAgainOnAnyTableAndThread) {
    CreatePreferencesTable(Base("other"));
    ASSERT_TRUE(m_Store.SetString(u"Which", u"first"));
    {
        KrdPreferences other;
        ASSERT_TRUE(other.Open(Base("other")));
        ASSERT_TRUE(other.SetString(u"Which", u"other"));
    }
    // The result of GetString is ignored on purpose: the text alone tells the cases apart. A
    // closed store gives an empty text, because the output is cleared even then.
    const auto which = [](KrdPreferences& io_Store) {
        wstring value = u"<absent>";
        io_Store.GetString(u"Which", value);
        return value;
    };
    m_Store.Close();
    EXPECT_FALSE(m_Store.IsOpen());
    EXPECT_EQ(which(m_Store), u"");
    EXPECT_FALSE(m_Store.SetString(u"Which", u"closed"));
    ASSERT_TRUE(m_Store.Open(Base("other")));
    EXPECT_EQ(which(m_Store), u"other");
    m_Store.Close();
    ASSERT_TRUE(m_Store.Open(Base("preferences")));
    EXPECT_EQ(which(m_Store), u"first");
    // Alternates the two tables with a new store each time. A value from the wrong table would
    // show that a reopened table still carried state from its previous use.
    for (const char* pBase : {"other", "preferences", "other"}) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(Base(pBase)));
        EXPECT_EQ(which(store), pBase == std::string("other") ? u"other" : u"first") << pBase;
    }
    // The store is closed before the thread's tables end, so it has no table open at that point. A
    // table object kept from before belongs to the old engine context, and the next Open must make
    // a new one.
    m_Store.Close();
    EndThreadTables();
    ASSERT_TRUE(m_Store.Open(Base("other")));
    EXPECT_EQ(which(m_Store), u"other");
    // The new thread closes a table that the main thread opened, then opens its own. It ends its
    // own tables before it exits. A failed ASSERT in the lambda leaves only the lambda, and the
    // main thread continues after the join.
    std::thread reader([&] {
        m_Store.Close();
        ASSERT_TRUE(m_Store.Open(Base("preferences")));
        EXPECT_EQ(which(m_Store), u"first");
        m_Store.Close();
        EndThreadTables();
    });
    // The join is what keeps to the rule of one thread at a time: the main thread does not touch
    // the store until the other has finished with it.
    reader.join();
    ASSERT_TRUE(m_Store.Open(Base("preferences")));
    EXPECT_TRUE(m_Store.SetString(u"Which", u"again"));
    EXPECT_EQ(which(m_Store), u"again");
}

TEST_F(KrdPreferencesTest, OpeningAMissingTableThrows) {
    KrdPreferences store;
    EXPECT_THROW(store.Open(Base("missing")), KruException);
}

// A closed store answers false (or -1, or nothing) and touches nothing.
TEST_F(KrdPreferencesTest, AClosedStoreDoesNothing) {
    KrdPreferences closed;
    // The outputs start with recognisable values, but only the number is checked for being kept,
    // since text and list getters may clear theirs.
    wstring text = u"kept";
    std::int32_t lValue = 3;
    std::vector<wstring> list{u"kept"};
    std::vector<wstring> values;
    std::uint8_t byte = 4;
    EXPECT_FALSE(closed.SetString(u"K", u"v"));
    EXPECT_FALSE(closed.SetLong(u"K", 1));
    EXPECT_FALSE(closed.SetBytes(u"K", &byte, 1));
    EXPECT_FALSE(closed.SetFromFile(u"K", Base("x")));
    EXPECT_FALSE(closed.GetString(u"K", text));
    EXPECT_FALSE(closed.GetLong(u"K", lValue));
    EXPECT_EQ(lValue, 3);
    EXPECT_FALSE(closed.GetBytes(u"K", &byte, 1));
    EXPECT_EQ(closed.GetValueLength(u"K"), -1);
    EXPECT_FALSE(closed.ExportValueToFile(u"K", Base("x")));
    EXPECT_FALSE(closed.HasIndexedKey(u"K", 0));
    EXPECT_FALSE(closed.GetStringList(u"K", list, 2));
    EXPECT_FALSE(closed.ExportIndexedValues(u"K", Base("x"), 2));
    EXPECT_FALSE(closed.AppendEntry(u"K", u"v"));
    EXPECT_FALSE(closed.GetAllValues(u"K", list));
    // Even an empty list, which would leave nothing to write, is answered with false: being closed
    // is decided before the values are looked at.
    EXPECT_FALSE(closed.SetAllValues(u"K", {}));
    EXPECT_FALSE(closed.FindEntry(u"K", u"v"));
    EXPECT_FALSE(closed.RemoveEntry(u"K", u"v"));
    EXPECT_FALSE(closed.ReplaceEntryValue(u"K", u"v", u"w"));
    EXPECT_FALSE(closed.GetAllNames(list));
    EXPECT_FALSE(closed.GetPairs(u"K", list, values));
    EXPECT_FALSE(std::filesystem::exists(TempPath("x")));
}

}  // namespace
