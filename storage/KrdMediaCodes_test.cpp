// The media codes: names of book sources to numbers, numbers to the code words of the dumps,
// the lists that settings file 4 adds, and the default extensions.
#include "storage/KrdMediaCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "storage/KrdQLTable.h"

namespace {

using quillora::testing::ConfigTest;

// The conversions need a table object only for its lists; this one holds no table.
class CodeTable : public KrdQLTable {
public:
    // Nothing is created and the answer is false; the tests call the conversions without a table
    // having been made first.
    bool CreateTable() override { return false; }
    // Shows how many format names are held at this moment without a lookup, because a lookup on an
    // empty list can itself fill the list.
    std::size_t FormatListSize() const { return m_MediaFormatNames.size(); }
};

// A name and the code it reads as.
struct NameCase {
    const char16_t* m_pName;
    // 0 stands for a name that is not known, so the same struct serves matches and misses.
    std::uint8_t m_Code;
};

// A code and the word it is written as.
struct WordCase {
    std::uint8_t m_Code;
    // Compared exactly, trailing spaces included: "GIF  " is three letters padded to five
    // characters, while longer words such as "CHIMEPDB" are not cut.
    const char16_t* m_pWord;
};

// Gives each test an installed program without media lists; a test that needs lists writes them
// with WriteMediaSettings and then looks names up through a CodeTable of its own.
class MediaCodesTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        InstallProgram("");
    }

    // Makes settings file 4 hold the lines (BC.ini names its folder).
    void WriteMediaSettings(const std::string& in_Lines) {
        // IniLocation must name the same folder that the next call writes to: C:\Shared\Settings
        // here, Shared/Settings below. If only one of them is changed, the lines are written where
        // the lookup does not go.
        WriteIni(DriveC("Program Files/Quillora/BC.ini"),
                 "[Directories]\nIniLocation=C:\\Shared\\Settings\n");
        // A later call in the same test replaces the earlier lines, which the tests about
        // re-reading depend on.
        WriteIni(DriveC("Shared/Settings/BCEtc.ini"), in_Lines);
    }

    // A MediaFormat section with keys 0 to 30: "fmt<n>", key 25 "Scanned".
    static std::string FormatSection() {
        // Keys start at 0 because a format list without key 0 is empty.
        std::string lines = "[MediaFormat]\n";
        // The upper bound is included, so the section has 31 entries, the size that the re-reading
        // test expects.
        for (int n = 0; n <= 30; ++n) {
            // Key 25 is above the fixed formats, which end at 23, and its capital letter lets a
            // test see that lookup ignores case while the written word keeps it.
            lines +=
                std::to_string(n) + "=" + (n == 25 ? "Scanned" : "fmt" + std::to_string(n)) + "\n";
        }
        return lines;
    }

    // The text starts as "left over" so that a conversion that appends to it, or leaves it
    // untouched, fails the comparison.
    static wstring FormatWord(CodeTable& io_Table, std::uint8_t in_Code) {
        wstring text = u"left over";
        io_Table.MediaFormatText(in_Code, text);
        return text;
    }
    // The number passes through MediaTypeFromStored, so codes without an enumerator, such as 99 or
    // 255, can be asked for as well.
    static wstring CategoryWord(CodeTable& io_Table, std::uint8_t in_Code) {
        wstring text = u"left over";
        io_Table.MediaCategoryText(MediaTypeFromStored(in_Code), text);
        return text;
    }
};

// Runs without settings file 4, so each result comes from the fixed names alone. Several names may
// share a code ("jpg", "400x300" and "thumbnail" are 2), but a code has one word, so writing does
// not give the name back: "vob" reads as 6, which is written "MPG2 ".
TEST_F(MediaCodesTest, EveryFixedFormatReadsFromItsNamesAndIsWrittenAsItsWord) {
    const NameCase names[] = {
        {u"gif", 1},       {u"GIF", 1},       {u"Gif", 1},       {u"jpg", 2},      {u"400x300", 2},
        {u"thumbnail", 2}, {u"avi", 3},       {u"quick", 4},     {u"mpg1", 5},     {u"mpg2", 6},
        {u"vob", 6},       {u"wav", 7},       {u"html", 8},      {u"HTML", 8},     {u"na", 9},
        {u"swf", 10},      {u"swa", 11},      {u"ac3", 12},      {u"midi", 13},    {u"mid", 13},
        {u"fpx", 14},      {u"ipx", 15},      {u"swf sf", 16},   {u"SWF SF", 16},  {u"wav16", 17},
        {u"atlswf", 18},   {u"chimepdb", 19}, {u"chimemol", 20}, {u"quickvr", 21}, {u"realaud", 22},
        {u"dirshock", 23},
    };
    const WordCase words[] = {
        {0, u"UNDEF"},     {1, u"GIF  "},    {2, u"JPG  "},  {3, u"AVI  "},   {4, u"QUICK"},
        {5, u"MPG1 "},     {6, u"MPG2 "},    {7, u"WAV  "},  {8, u"HTML "},   {9, u"NONE "},
        {10, u"FLASH"},    {11, u"SWA  "},   {12, u"AC3  "}, {13, u"MIDI "},  {14, u"FPIX "},
        {15, u"IPIX "},    {16, u"FLASF"},   {17, u"WAV16"}, {18, u"FLAHL"},  {19, u"CHIMEPDB"},
        {20, u"CHIMEMOL"}, {21, u"QUICKVR"}, {22, u"REALA"}, {23, u"DSHOCK"},
    };
    CodeTable table;
    for (const NameCase& test : names) {
        // The name is narrowed for the failure message only; the comparison itself uses the wide
        // text.
        EXPECT_EQ(test.m_Code, table.MediaFormatFromName(test.m_pName)) << NarrowText(test.m_pName);
    }
    for (const WordCase& test : words) {
        // The cast to int makes a failure print the code as a number; a std::uint8_t would be
        // printed as a character.
        EXPECT_EQ(wstring(test.m_pWord), FormatWord(table, test.m_Code)) << int(test.m_Code);
    }
}

// The same two-way check for categories, where the names and the words differ more: "speech" is 7
// and is written "SPECH".
TEST_F(MediaCodesTest, EveryFixedCategoryReadsFromItsNamesAndIsWrittenAsItsWord) {
    const NameCase names[] = {
        {u"animation", 1}, {u"flag", 2},   {u"map", 3},    {u"sound", 4},   {u"music", 5},
        {u"photo", 6},     {u"speech", 7}, {u"video", 8},  {u"text", 9},    {u"na", 10},
        {u"other", 10},    {u"OTHER", 10}, {u"Other", 10}, {u"bubble", 13}, {u"Bubble", 13},
    };
    // The numbers 14, 15, 17 and 99 have no fixed word and give "CORUP", although 14 is a valid
    // type (kAnnotation). 100 gives it too, because no list is present for it to be found in.
    const WordCase words[] = {
        {0, u"UNDEF"},   {1, u"ANIMA"},  {2, u"FLAG "},  {3, u"MAP  "},  {4, u"SOUND"},
        {5, u"MUSIC"},   {6, u"PHOTO"},  {7, u"SPECH"},  {8, u"VIDEO"},  {9, u"TEXT "},
        {10, u"NONE "},  {11, u"OTHER"}, {12, u"URL  "}, {13, u"BUBLE"}, {14, u"CORUP"},
        {15, u"CORUP"},  {16, u"FROZN"}, {17, u"CORUP"}, {99, u"CORUP"}, {100, u"CORUP"},
        {255, u"CORUP"},
    };
    CodeTable table;
    for (const NameCase& test : names) {
        // KindNumber turns the scoped enum into a number, which can then be compared with the byte
        // of the case.
        EXPECT_EQ(test.m_Code, KindNumber(table.MediaCategoryFromName(test.m_pName)))
            << NarrowText(test.m_pName);
    }
    for (const WordCase& test : words) {
        EXPECT_EQ(wstring(test.m_pWord), CategoryWord(table, test.m_Code)) << int(test.m_Code);
    }
    // "other" is written back as the word of "na", never as "OTHER".
    EXPECT_EQ(
        u"NONE ",
        CategoryWord(table, StoredMediaType(table.MediaCategoryFromName(u"other")).GetValue()));
}

// These conversions are static and use no list, so they are called without a table object. Names
// match whole and in any letter case, and an unknown name gives 0.
TEST_F(MediaCodesTest, PlacementsLocationsLanguagesAndUpdateActions) {
    // The last three cases show that a match is exact: an empty name, the start of "embedded" and
    // "mc" with a trailing space each give 0.
    const NameCase placements[] = {
        {u"mc", 1}, {u"ME", 2}, {u"ami", 3}, {u"embedded", 4}, {u"Embedded", 4},
        {u"mb", 5}, {u"mg", 6}, {u"", 0},    {u"emb", 0},      {u"mc ", 0},
    };
    for (const NameCase& test : placements) {
        EXPECT_EQ(test.m_Code, KrdQLTable::MediaPlacementFromName(test.m_pName))
            << NarrowText(test.m_pName);
    }
    // Placement words have three characters, not five, so the word for a number out of range is
    // "COR" here and "CORUP" for locations.
    const WordCase placementWords[] = {{0, u"UND"}, {1, u"MC "}, {2, u"ME "},
                                       {3, u"AMI"}, {4, u"EMB"}, {5, u"MB "},
                                       {6, u"MG "}, {7, u"COR"}, {255, u"COR"}};
    for (const WordCase& test : placementWords) {
        // The text is made anew in each round, so the word of the previous case cannot hide a
        // conversion that writes nothing.
        wstring text = u"left over";
        KrdQLTable::MediaPlacementText(test.m_Code, text);
        EXPECT_EQ(wstring(test.m_pWord), text) << int(test.m_Code);
    }
    const WordCase locationWords[] = {{0, u"UNDEF"}, {1, u"MEDDB"}, {2, u"FILE "},  {3, u"TABLE"},
                                      {4, u"INTER"}, {5, u"CORUP"}, {255, u"CORUP"}};
    for (const WordCase& test : locationWords) {
        wstring text = u"left over";
        KrdQLTable::MediaLocationText(test.m_Code, text);
        EXPECT_EQ(wstring(test.m_pWord), text) << int(test.m_Code);
    }
    const NameCase languages[] = {{u"english", 1}, {u"English", 1}, {u"ENGLISH", 1},
                                  {u"french", 0},  {u"", 0},        {u"eng", 0}};
    for (const NameCase& test : languages) {
        EXPECT_EQ(test.m_Code, KrdQLTable::LanguageFromName(test.m_pName))
            << NarrowText(test.m_pName);
    }
    const WordCase languageWords[] = {{0, u"UND"}, {1, u"ENG"}, {2, u"COR"}, {255, u"COR"}};
    for (const WordCase& test : languageWords) {
        wstring text = u"left over";
        KrdQLTable::LanguageText(test.m_Code, text);
        EXPECT_EQ(wstring(test.m_pWord), text) << int(test.m_Code);
    }
    // "add " with its trailing space gives 0: names are not trimmed before they are compared.
    const NameCase actions[] = {{u"add", 1},    {u"Delete", 2}, {u"UPDATE", 3},
                                {u"remove", 0}, {u"", 0},       {u"add ", 0}};
    for (const NameCase& test : actions) {
        EXPECT_EQ(test.m_Code, KrdQLTable::UpdateActionFromName(test.m_pName))
            << NarrowText(test.m_pName);
    }
}

TEST_F(MediaCodesTest, WithoutSettingsUnknownNamesReadAsZeroAndEveryCodeHasAWord) {
    // No settings file 4 at all: the lists stay empty, nothing fails.
    CodeTable table;
    // The names cover an unlisted word, a fixed name with a space added, an empty name, letters
    // outside ASCII, and a word that other tests find through a list.
    for (const char16_t* pName : {u"jpeg", u"gif ", u"", u"\u00e9t\u00e9", u"scanned"}) {
        EXPECT_EQ(0, table.MediaFormatFromName(pName)) << NarrowText(pName);
        EXPECT_EQ(0, KindNumber(table.MediaCategoryFromName(pName))) << NarrowText(pName);
    }
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code <= 255; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const wstring format = FormatWord(table, byte);
        const wstring category = CategoryWord(table, byte);
        // From 24 up a format's word can come only from the list, which is empty here; 23 is the
        // last fixed one.
        if (code >= 24) {
            EXPECT_EQ(u"CORUP", format) << code;
        }
        // 16 is the last fixed category, so each number above it falls to "CORUP" without a list,
        // including those from 100 up.
        if (code > 16) {
            EXPECT_EQ(u"CORUP", category) << code;
        }
        EXPECT_FALSE(format.empty());
        EXPECT_FALSE(category.empty());
    }
}

// Follows a name to its key and back with a list of keys 0 to 30. A format's code is its key
// itself, with no offset, so "Scanned" at key 25 is code 25.
TEST_F(MediaCodesTest, TheFormatListExtendsTheFixedFormats) {
    WriteMediaSettings(FormatSection());
    CodeTable table;
    // Not a fixed name: read through the list, in any case.
    EXPECT_EQ(25, table.MediaFormatFromName(u"scanned"));
    // Lookup ignores letter case on the listed side too: the file holds "Scanned".
    EXPECT_EQ(25, table.MediaFormatFromName(u"SCANNED"));
    EXPECT_EQ(30, table.MediaFormatFromName(u"fmt30"));
    // A listed name below 24 reads as its position; fixed names win over the list.
    EXPECT_EQ(3, table.MediaFormatFromName(u"fmt3"));
    EXPECT_EQ(1, table.MediaFormatFromName(u"gif"));
    // Neither name is fixed or listed, so a filled list still leaves them at 0; this table does
    // not take "jpeg" for "jpg".
    EXPECT_EQ(0, table.MediaFormatFromName(u"gif "));
    EXPECT_EQ(0, table.MediaFormatFromName(u"jpeg"));
    // Codes above the fixed ones are written as the list holds them.
    EXPECT_EQ(u"Scanned", FormatWord(table, 25));
    EXPECT_EQ(u"fmt24", FormatWord(table, 24));
    EXPECT_EQ(u"fmt30", FormatWord(table, 30));
    // 31 is one past the last entry, since keys 0 to 30 fill positions 0 to 30.
    EXPECT_EQ(u"CORUP", FormatWord(table, 31));
    // Below 24 the fixed word is written even though the list holds "fmt1" at key 1. A listed name
    // there therefore reads but is not written back: "fmt3" gives 3, which is written "AVI  ".
    EXPECT_EQ(u"GIF  ", FormatWord(table, 1));
}

// A category's code is 100 plus its position: "Hologram" is at position 1, so its code is 101, and
// 101 - 100 leads back to position 1.
TEST_F(MediaCodesTest, TheCategoryListStartsAtCode100) {
    WriteMediaSettings("[MediaType]\n100=Diagram\n101=Hologram\n");
    CodeTable table;
    EXPECT_EQ(101, KindNumber(table.MediaCategoryFromName(u"hologram")));
    EXPECT_EQ(100, KindNumber(table.MediaCategoryFromName(u"DIAGRAM")));
    EXPECT_EQ(0, KindNumber(table.MediaCategoryFromName(u"chart")));
    EXPECT_EQ(u"Diagram", CategoryWord(table, 100));
    EXPECT_EQ(u"Hologram", CategoryWord(table, 101));
    // 102 would be position 2, one past this list of two entries.
    EXPECT_EQ(u"CORUP", CategoryWord(table, 102));
    // Codes below 100 never reach the list.
    EXPECT_EQ(u"CORUP", CategoryWord(table, 14));
    EXPECT_EQ(u"CORUP", CategoryWord(table, 15));
    // As a position, 99 is 99 - 100 = -1, which becomes 255 in a byte; this lies beyond the two
    // entries, as do 170 for 14 and 171 for 15.
    EXPECT_EQ(u"CORUP", CategoryWord(table, 99));
}

TEST_F(MediaCodesTest, AListStopsAtTheFirstMissingKey) {
    // No key 0: the format list is empty; a gap after key 101 ends the category list.
    WriteMediaSettings(
        "[MediaFormat]\n1=fmt1\n2=fmt2\n[MediaType]\n100=Diagram\n101=Hologram\n103=Lost\n");
    CodeTable table;
    EXPECT_EQ(0, table.MediaFormatFromName(u"fmt1"));
    EXPECT_EQ(u"CORUP", FormatWord(table, 24));
    // Key 102 is missing, so the list ends with "Hologram" and the entry at key 103 is not found
    // by name or by number.
    EXPECT_EQ(0, KindNumber(table.MediaCategoryFromName(u"lost")));
    EXPECT_EQ(u"CORUP", CategoryWord(table, 103));

    // The old entry must be gone afterwards: the reader replaces the contents of the list and does
    // not add to them.
    std::vector<wstring> list{u"old"};
    // The last argument is the key to start at; key 100 becomes position 0 of the list.
    EXPECT_TRUE(ReadNumberedSettingList(kMediaCategorySection, list, 100));
    EXPECT_EQ((std::vector<wstring>{u"Diagram", u"Hologram"}), list);
    // A section without its first key counts as a successful read with no entries: the answer is
    // true and the two names from the previous call are cleared.
    EXPECT_TRUE(ReadNumberedSettingList(kMediaFormatSection, list, 0));
    EXPECT_TRUE(list.empty());
}

TEST_F(MediaCodesTest, AListIsReadWhenEmptyAndKeptOnceFilled) {
    CodeTable table;
    // This lookup meets an empty list and no settings, gives 0 and must leave the list empty, so
    // that the next lookup tries again.
    EXPECT_EQ(0, table.MediaFormatFromName(u"scanned"));
    EXPECT_EQ(0u, table.FormatListSize());
    // An empty list is read again at the next lookup.
    WriteMediaSettings(FormatSection());
    EXPECT_EQ(25, table.MediaFormatFromName(u"scanned"));
    // The lookup just above filled the whole list, not only the entry it was asked for.
    EXPECT_EQ(31u, table.FormatListSize());
    // A filled list is not read again.
    WriteMediaSettings("[MediaFormat]\n0=other\n");
    // Had the file been read again, "other" would be the only entry and this would give 0.
    EXPECT_EQ(25, table.MediaFormatFromName(u"scanned"));
    EXPECT_EQ(u"Scanned", FormatWord(table, 25));
}

// Checks the two limits of a list: 99 characters for an entry, and 255 as the last key, the
// highest code that fits in a byte.
TEST_F(MediaCodesTest, LongListEntriesAreCutAndTheListEndsAtKey255) {
    std::string lines = "[MediaFormat]\n";
    // Keys run on to 260 so that the list must end through the limit and not through a missing
    // key.
    for (int n = 0; n <= 260; ++n) {
        // Key 40 gets 150 characters, well above what an entry keeps; the keys after it show that
        // a long entry does not disturb those that follow.
        lines += std::to_string(n) + "=" +
                 (n == 40 ? std::string(150, 'x') : "f" + std::to_string(n)) + "\n";
    }
    WriteMediaSettings(lines);
    std::vector<wstring> list;
    ReadNumberedSettingList(kMediaFormatSection, list, 0);
    // A fatal check, because the lines below index the list up to 255 and would read past the end
    // of a shorter one.
    ASSERT_EQ(256u, list.size());
    EXPECT_EQ(wstring(99, u'x'), list[40]);
    EXPECT_EQ(u"f255", list[255]);
    CodeTable table;
    // The last key is reachable through a table as well, by name and, on the next line, by code.
    EXPECT_EQ(255, table.MediaFormatFromName(u"f255"));
    EXPECT_EQ(u"f255", FormatWord(table, 255));
}

// Extensions that are fixed win over the file: code 4 gives "mov" although the file says "qt".
// Codes 8 and 1 come from the file, and a code in neither place, such as 2, gives an empty text.
// The keys are looked up singly, so gaps and their order do not matter.
TEST_F(MediaCodesTest, DefaultExtensions) {
    WriteMediaSettings("[MediaExtension]\n8=htm\n1=gif\n4=qt\n");
    const WordCase cases[] = {{4, u"mov"}, {21, u"mov"}, {6, u"vob"}, {19, u"pdb"}, {20, u"mol"},
                              {8, u"htm"}, {1, u"gif"},  {2, u""},    {200, u""}};
    for (const WordCase& test : cases) {
        EXPECT_EQ(wstring(test.m_pWord), KrdQLTable::DefaultMediaExtension(test.m_Code))
            << int(test.m_Code);
    }
}

// ---- the program-wide conversions of the page and media code

// The program-wide lists outlive a test: each test reads them anew from its own settings.
class ProgramMediaCodesTest : public MediaCodesTest {
protected:
    // The reload follows the base set-up so that it reads this test's own state, which has no
    // lists yet, and empties what an earlier test left.
    void SetUp() override {
        MediaCodesTest::SetUp();
        ReloadLists();
    }
    // The reload comes after the base tear-down, so that the lists of this test are not carried
    // into the next one.
    void TearDown() override {
        MediaCodesTest::TearDown();
        ReloadLists();
    }
    // Both loads must answer true even when there is no settings file, as in SetUp: an absent list
    // is empty and not an error.
    static void ReloadLists() {
        EXPECT_TRUE(LoadExtraMediaFormats());
        EXPECT_TRUE(LoadExtraMediaTypes());
    }
    // The program-wide conversions take the text first and the code second, the reverse of the
    // table's conversions.
    static wstring FormatName(MediaFormat in_Code) {
        wstring text = u"left over";
        MediaFormatName(text, in_Code);
        return text;
    }
    // A type by its number: the cases name numbers that no name has.
    static wstring TypeName(std::uint32_t in_lType) {
        wstring text = u"left over";
        MediaTypeName(text, static_cast<MediaType>(in_lType));
        return text;
    }
    static wstring PlacementName(MediaPlacement in_Code) {
        wstring text = u"left over";
        MediaPlacementName(text, in_Code);
        return text;
    }
};

// The three letter cases of a word: as given, upper case, and every other letter upper.
std::vector<wstring> LetterCases(wstring_view in_Word) {
    // Both copies start as the word itself, so digits, spaces and letters that are already upper
    // case stay as they are.
    wstring upper(in_Word);
    wstring mixed(in_Word);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] >= u'a' && upper[i] <= u'z') {
            upper[i] = static_cast<char16_t>(upper[i] - u'a' + u'A');
            // Even positions, counted from 0, are raised in the mixed form: "gif" gives "gif",
            // "GIF" and "GiF". An empty word gives three empty texts.
            if (i % 2 == 0) {
                mixed[i] = upper[i];
            }
        }
    }
    return {wstring(in_Word), upper, mixed};
}

// Repeats the name checks for the program-wide functions, with three spellings of each name. These
// know one format name more than the table does: "jpeg" is 2 here.
TEST_F(ProgramMediaCodesTest, EveryWordInAnyLetterCaseGivesItsCode) {
    const NameCase formats[] = {
        {u"gif", 1},      {u"jpg", 2},      {u"400x300", 2},   {u"thumbnail", 2}, {u"jpeg", 2},
        {u"avi", 3},      {u"quick", 4},    {u"mpg1", 5},      {u"mpg2", 6},      {u"vob", 6},
        {u"wav", 7},      {u"html", 8},     {u"na", 9},        {u"swf", 10},      {u"swa", 11},
        {u"ac3", 12},     {u"midi", 13},    {u"mid", 13},      {u"fpx", 14},      {u"ipx", 15},
        {u"swf sf", 16},  {u"wav16", 17},   {u"atlswf", 18},   {u"chimepdb", 19}, {u"chimemol", 20},
        {u"quickvr", 21}, {u"realaud", 22}, {u"dirshock", 23}, {u"swfsf", 0},     {u"gif ", 0},
        {u"", 0},         {u"jpe", 0},
    };
    // "url" and "frozen" give 0: the types 12 and 16 have words for writing but no name to be read
    // from.
    const NameCase types[] = {
        {u"animation", 1}, {u"flag", 2},    {u"map", 3},   {u"sound", 4},  {u"music", 5},
        {u"photo", 6},     {u"speech", 7},  {u"video", 8}, {u"text", 9},   {u"na", 10},
        {u"other", 10},    {u"bubble", 13}, {u"url", 0},   {u"frozen", 0}, {u"", 0},
    };
    // "emb" and "und" resemble the words that are written for 4 and 0, yet they are not accepted
    // as names.
    const NameCase placements[] = {
        {u"mc", 1}, {u"me", 2},  {u"ami", 3}, {u"embedded", 4}, {u"mb", 5},
        {u"mg", 6}, {u"emb", 0}, {u"", 0},    {u"und", 0},
    };
    for (const NameCase& test : formats) {
        for (const wstring& word : LetterCases(test.m_pName)) {
            EXPECT_EQ(test.m_Code, MediaFormatFromName(word)) << NarrowText(word);
        }
    }
    for (const NameCase& test : types) {
        for (const wstring& word : LetterCases(test.m_pName)) {
            EXPECT_EQ(test.m_Code, KindNumber(MediaTypeFromName(word))) << NarrowText(word);
        }
    }
    for (const NameCase& test : placements) {
        for (const wstring& word : LetterCases(test.m_pName)) {
            EXPECT_EQ(test.m_Code, MediaPlacementFromName(word)) << NarrowText(word);
        }
    }
    // The table conversions of the text dumps do not know "jpeg".
    CodeTable table;
    EXPECT_EQ(0, table.MediaFormatFromName(u"jpeg"));
}

TEST_F(ProgramMediaCodesTest, EveryCodeHasItsNameAndMissingEntriesAreCorrupt) {
    const WordCase formats[] = {
        {0, u"UNDEF"},     {1, u"GIF  "},    {2, u"JPG  "},  {3, u"AVI  "},   {4, u"QUICK"},
        {5, u"MPG1 "},     {6, u"MPG2 "},    {7, u"WAV  "},  {8, u"HTML "},   {9, u"NONE "},
        {10, u"FLASH"},    {11, u"SWA  "},   {12, u"AC3  "}, {13, u"MIDI "},  {14, u"FPIX "},
        {15, u"IPIX "},    {16, u"FLASF"},   {17, u"WAV16"}, {18, u"FLAHL"},  {19, u"CHIMEPDB"},
        {20, u"CHIMEMOL"}, {21, u"QUICKVR"}, {22, u"REALA"}, {23, u"DSHOCK"}, {24, u"CORUP"},
        {255, u"CORUP"},
    };
    for (const WordCase& test : formats) {
        EXPECT_EQ(wstring(test.m_pWord), FormatName(test.m_Code)) << int(test.m_Code);
    }
    // A type is a 32-bit number, so WordCase with its byte could not hold the last two cases.
    struct TypeCase {
        std::uint32_t m_lType;
        const char16_t* m_pName;
    };
    // The name depends on the low byte alone: 0x106 is 262, whose low byte 6 is "PHOTO", and
    // 0xFFFF0010 ends in 0x10, which is 16, "FROZN".
    const TypeCase types[] = {
        {0, u"UNDEF"},   {1, u"ANIMA"},     {2, u"FLAG "},          {3, u"MAP  "},  {4, u"SOUND"},
        {5, u"MUSIC"},   {6, u"PHOTO"},     {7, u"SPECH"},          {8, u"VIDEO"},  {9, u"TEXT "},
        {10, u"NONE "},  {11, u"OTHER"},    {12, u"URL  "},         {13, u"BUBLE"}, {14, u"CORUP"},
        {15, u"CORUP"},  {16, u"FROZN"},    {17, u"CORUP"},         {99, u"CORUP"}, {100, u"CORUP"},
        {255, u"CORUP"}, {0x106, u"PHOTO"}, {0xFFFF0010, u"FROZN"},
    };
    for (const TypeCase& test : types) {
        EXPECT_EQ(wstring(test.m_pName), TypeName(test.m_lType)) << test.m_lType;
    }
    const WordCase placements[] = {{0, u"UND"}, {1, u"MC "},  {2, u"ME "}, {3, u"AMI"},
                                   {4, u"EMB"}, {5, u"MB "},  {6, u"MG "}, {7, u"COR"},
                                   {9, u"COR"}, {255, u"COR"}};
    for (const WordCase& test : placements) {
        EXPECT_EQ(wstring(test.m_pWord), PlacementName(test.m_Code)) << int(test.m_Code);
    }
    EXPECT_EQ(4, MediaPlacementFromName(u"Embedded"));
}

TEST_F(ProgramMediaCodesTest, TheExtraListsComeFromTheSettingsFile) {
    std::string lines = "[MediaFormat]\n";
    // 24 is the first code after the fixed formats, so this is the shortest list that can give a
    // format a new word.
    for (int n = 0; n <= 24; ++n) {
        lines += std::to_string(n) + "=" + (n == 24 ? "Scanned" : "fmt" + std::to_string(n)) + "\n";
    }
    lines += "[MediaType]\n100=Diagram\n101=Hologram\n102=Chart\n";
    WriteMediaSettings(lines);
    // The explicit load makes the checks below start from filled lists, whatever the lookups would
    // read by themselves.
    ReloadLists();
    EXPECT_EQ(24, MediaFormatFromName(u"SCANNED"));
    // The list functions use the same codes as the general ones; as the format list starts at key
    // 0, code and position are equal.
    EXPECT_EQ(24, FindExtraMediaFormat(u"scanned"));
    EXPECT_EQ(u"Scanned", FormatName(24));
    EXPECT_EQ(u"Scanned", ExtraMediaFormatName(24));
    EXPECT_EQ(u"CORUP", FormatName(25));
    // Fixed words win; a listed word below 24 reads as its position.
    EXPECT_EQ(2, MediaFormatFromName(u"jpeg"));
    EXPECT_EQ(5, MediaFormatFromName(u"fmt5"));
    // Reading and writing differ below 24: "fmt5" reads as 5, but 5 is written with its fixed
    // word.
    EXPECT_EQ(u"MPG1 ", FormatName(5));

    EXPECT_EQ(102, KindNumber(MediaTypeFromName(u"chart")));
    EXPECT_EQ(100, KindNumber(MediaTypeFromName(u"DIAGRAM")));
    EXPECT_EQ(u"Hologram", TypeName(101));
    EXPECT_EQ(u"Chart", TypeName(0x1266));  // low byte 102
    EXPECT_EQ(u"CORUP", TypeName(103));
    EXPECT_EQ(u"CORUP", TypeName(14));
    EXPECT_EQ(0, KindNumber(MediaTypeFromName(u"table")));
}

TEST_F(ProgramMediaCodesTest, AGapInTheKeysEndsAList) {
    // Key 23 is missing: format 24 has no name; the type list ends after key 100.
    std::string lines = "[MediaFormat]\n";
    for (int n = 0; n <= 24; ++n) {
        // Leaving out one key just before 24 shows that the entry after a gap is lost even though
        // the file defines it.
        if (n != 23) {
            lines += std::to_string(n) + "=fmt" + std::to_string(n) + "\n";
        }
    }
    // Key 101 is present but has no value, and this ends the list just as a missing key does.
    lines += "[MediaType]\n100=Diagram\n101=\n102=Chart\n";
    WriteMediaSettings(lines);
    ReloadLists();
    EXPECT_EQ(u"CORUP", FormatName(24));
    EXPECT_EQ(0, MediaFormatFromName(u"fmt24"));
    // Key 22 is the last one before the gap, so the entries in front of it remain usable.
    EXPECT_EQ(22, MediaFormatFromName(u"fmt22"));
    EXPECT_EQ(0, KindNumber(MediaTypeFromName(u"chart")));
    EXPECT_EQ(u"CORUP", TypeName(102));
    EXPECT_EQ(u"Diagram", TypeName(100));
}

TEST_F(ProgramMediaCodesTest, AnEmptyListIsReadAgainAndAFilledOneIsKept) {
    // A failed lookup on an empty list must not mark the list as read; otherwise the name written
    // next would not be found.
    EXPECT_EQ(0, KindNumber(MediaTypeFromName(u"diagram")));
    WriteMediaSettings("[MediaType]\n100=Diagram\n");
    EXPECT_EQ(100, KindNumber(MediaTypeFromName(u"diagram")));
    WriteMediaSettings("[MediaType]\n100=Other one\n");
    // A type's name comes from the list filled by the lookup above, so the changed file has no
    // effect yet.
    EXPECT_EQ(u"Diagram", TypeName(100));
    // Only an explicit load reads the file again.
    ReloadLists();
    EXPECT_EQ(u"Other one", TypeName(100));
}

TEST_F(ProgramMediaCodesTest, ATypeListDefiningKey255Ends) {
    // Keys 0, 1 and 100 to 256: a one-byte key counter would wrap from 255 to 0 and go on
    // through keys 0 and 1 and round again, never meeting a missing key.
    std::string lines = "[MediaType]\n0=k0\n1=k1\n";
    // Key 256 is defined too, so that the reader has to stop at its own limit after 255.
    for (int n = 100; n <= 256; ++n) {
        lines += std::to_string(n) + "=k" + std::to_string(n) + "\n";
    }
    WriteMediaSettings(lines);
    ReloadLists();
    EXPECT_EQ(255, KindNumber(MediaTypeFromName(u"k255")));
    EXPECT_EQ(u"k255", TypeName(255));
    // Keys 0 and 1 lie below the starting key 100 and must stay unread.
    EXPECT_EQ(0, KindNumber(MediaTypeFromName(u"k1")));
    EXPECT_EQ(0, KindNumber(MediaTypeFromName(u"k256")));
    std::vector<wstring> list;
    ReadNumberedSettingList(kMediaCategorySection, list, KindNumber(KrdMediaType::kFirstListed));
    // Keys 100 to 255, both included, are 255 - 100 + 1 = 156 entries.
    EXPECT_EQ(156u, list.size());
}

}  // namespace
