// The files of a native book source folder: the text output file, "lib.txt", "line1.txt",
// "EndLines.txt", "attributes.txt" with its side files, the metadata over all of them with
// the tree rewrite, and the library entry and attributes tables filled from that metadata.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compiler/KrdAttributesTxt.h"
#include "compiler/KrdOutputFile.h"
#include "compiler/KrdQLMetaData.h"
#include "compiler/KrdSourceRecordFiles.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdAttributesTable.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::MakeReadOnly;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// A wide text of the bytes, one character each.
wstring Wide(const std::string& in_Bytes) {
    // The step through unsigned char keeps a high byte in 0x80 to 0xFF. Where char is signed,
    // '\xE9' cast straight to char16_t would become 0xFFE9 and match nothing that was read from a
    // file.
    wstring text;
    for (char c : in_Bytes) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return text;
}

// The reader answers the current date in place of the stored compile date, so expected texts take
// the date from here and not from the fixture.
std::string Today() {
    wstring date;
    KruDate(true).FormatText(date, 0);
    return NarrowText(date);
}

// A picture's bytes: every byte value, line ends and bars included.
std::string PictureBytes() {
    // These 9 bytes and the 256 of the loop make 265. The zero byte is among them, so the picture
    // must be handled by length; a reader that stopped at a zero, split at a bar or converted line
    // ends would change the bytes.
    std::string bytes = "\xFF\xD8\xFF\xE0|\r\n\n\r";
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes;
}

// "attributes.txt" in the writer's layout, with the given compile date.
std::string AttributesInLayout(const std::string& in_CompileDate) {
    // Spacing counts here, as the result is compared byte for byte: an entry ends in an empty
    // line, and a group ends in one more. "Publisher Note" is not a key the reader knows; it
    // stands for the extras, which come after the known keys with a single line end each.
    return "Book Version #|Field|3.1\r\n\r\n"
           "Text Date|Field|01/02/1999\r\n\r\n"
           "Compile Date|Field|" +
           in_CompileDate +
           "\r\n\r\n"
           "User Name|Field|Editor\r\n\r\n"
           "Dewey Decimal|Field|551.48\r\n\r\n"
           "LOC Number|Field|GB1203\r\n\r\n"
           "Merging Level|Field|3\r\n\r\n"
           "How Often To Check|Field|30\r\n\r\n"
           "Update Next Expected|Field|12/31/2000\r\n\r\n"
           "Copyright HLink Txt|Field|\xA9 Rivers Press\r\n\r\n"
           "Default Bookshelf|Field|Geography\r\n\r\n"
           "Def Shelf Internal|Field|Geography\r\n\r\n"
           "Hyper-Query Status|Field|1\r\n\r\n"
           "Open Level|Field|4\r\n\r\n"
           "Body attributes|Field|bgcolor=\"#FFFFFF\"\r\n\r\n"
           "Overview Page #|Field|000000012\r\n\r\n"
           "\r\n"
           "Copyright|File|Copyright.txt\r\n\r\n"
           "Author|File|Author.txt\r\n\r\n"
           "Publisher|File|Publisher.txt\r\n\r\n"
           "\r\n"
           "WebSiteAttached|Field|1\r\n\r\n"
           "Web Site Name|Field|Rivers\r\n\r\n"
           "Web Site URL|Field|http://rivers.example/\r\n\r\n"
           "RealISBN|File|RealIsbn.txt\r\n\r\n"
           "Background|File|Background.jpg\r\n\r\n"
           "\r\n"
           "Search Language|Field|english\r\n\r\n"
           "\r\n"
           "Publisher Note|Field|kept as read\r\n"
           "\r\n";
}

// Already in the writer's form, a space and a bar after each of the four fields, so that reading
// and writing it back gives the same bytes.
const char* const kLibLine = "Classic |0-12-345678-9 |Atlas of Rivers |3 |";
// Seventeen fields: the 4th and 5th are the item's kind and class, the 6th the cover code, the 7th
// the cover file and the 17th the title. The tree of the fixture starts with this same line, so an
// unchanged source needs no new first line.
const char* const kLineOne =
    "1| 0| 0 |TEXT |BOOK |SWF |Cover.swf |h1| h2| h3| h4| h5| h6| h7| h8| h9 |Atlas of Rivers";
// The first line has seventeen fields, the last of them the end line name. The second is free text
// that the reader keeps as it stands. The tree of the fixture ends in these same two lines.
const char* const kEndLines =
    "900| 1| a| b| c| d| e| f| g| h| i| j| k| l| m| n |The End\r\n"
    "901|closing line|x\r\n";

// Gives each test an empty "book" folder under its temporary path. Host is the file system path
// the test itself uses to prepare and check files; Folder and PathOf give the same places in the
// form the tested classes take.
class NativeSourceTest : public quillora::testing::FileTest {
protected:
    void SetUp() override { fs::create_directories(TempPath("book")); }

    fs::path Host(const std::string& in_Name) const { return TempPath("book") / in_Name; }
    void Write(const std::string& in_Name, const std::string& in_Bytes) const {
        WriteFileBytes(Host(in_Name), in_Bytes);
    }
    std::string Read(const std::string& in_Name) const { return ReadFileBytes(Host(in_Name)); }
    wstring Folder() const { return WinPath(TempPath("book")); }
    wstring PathOf(const std::string& in_Name) const { return WinPath(Host(in_Name)); }

    // The tree file of the fixture: a first line, ten item lines (one of 2,000 characters)
    // and two closing lines.
    static std::string TreeText() {
        // The item lines have eight fields, not seventeen, so a rewrite that parsed and rebuilt
        // them would show. The long 5th line does the same for a copy through a buffer of limited
        // length.
        std::string tree = std::string(kLineOne) + "\r\n";
        for (int i = 1; i <= 10; ++i) {
            tree += std::to_string(i) + "| 1| 0 |TEXT |HTML |NA | |item " + std::to_string(i);
            if (i == 5) {
                tree += " " + std::string(2000, 'w');
            }
            tree += "\r\n";
        }
        return tree + kEndLines;
    }

    // A whole native source folder.
    void WriteSource() const {
        // The title in "lib.txt", "line1.txt" and the first tree line agree, and the tree ends in
        // "EndLines.txt", so closing without a change must leave the tree alone. The compile date
        // lies in the past to make its replacement by the current date visible.
        Write("lib.txt", kLibLine);
        Write("line1.txt", kLineOne);
        Write("EndLines.txt", kEndLines);
        Write("attributes.txt", AttributesInLayout("01/01/1990"));
        Write("Author.txt", "Ann Author\r\nand \xE9quipe");
        Write("Copyright.txt", "\xA9 1999");
        Write("Publisher.txt", "Rivers Press");
        Write("RealIsbn.txt", "0-12-345678-9X");
        Write("Background.jpg", PictureBytes());
        Write("Overview.txt", "An overview.");
        Write("CopyrightPage.txt", "<p>All rights reserved</p>");
        Write("Tree.txt", TreeText());
    }
};

// ---- KrdOutputFile

TEST_F(NativeSourceTest, OutputFileWritesBytesWithCrLfAndReplacesWhole) {
    KrdOutputFile output;
    ASSERT_TRUE(output.Open(PathOf("out.txt")));
    output.WriteField(u"one", false);
    output.WriteField(u"two", false);
    output.WriteField(wstring(u"thr") + char16_t(0x1E9), true);  // low 8 bits: 0xE9
    output.EndLine();
    // A delimiter of two characters is refused. The fields before it were each followed by the
    // starting bar, apart from the one written with true, which ended its line instead; EndLine
    // then added the empty line.
    EXPECT_FALSE(output.SetDelimiter(u"||"));
    EXPECT_TRUE(output.SetDelimiter(u"\t"));
    output.WriteField(u"a", false);
    // WriteText adds no delimiter, and the lone "\n" inside the text goes out as "\r\n", so "a",
    // tab, "b", line end, "c" is the whole last part.
    output.WriteText(u"b\nc", false);
    ASSERT_TRUE(output.Close());
    EXPECT_EQ(Read("out.txt"), "one|two|thr\xE9\r\n\r\na\tb\r\nc");

    // Opening an existing file empties it, even with nothing written.
    ASSERT_TRUE(output.Open(PathOf("out.txt")));
    ASSERT_TRUE(output.Close());
    EXPECT_EQ(Read("out.txt"), "");

    // A file that cannot be made is reported at Open.
    EXPECT_FALSE(output.Open(PathOf("missing\\out.txt")));
    EXPECT_FALSE(output.GetStatus().IsOk());
    // A read-only file is refused and stays as it was; so does one whose write is dropped.
    Write("locked.txt", "old");
    MakeReadOnly(Host("locked.txt"));
    EXPECT_FALSE(output.Open(PathOf("locked.txt")));
    EXPECT_EQ(output.GetStatus().Code(), plat::ErrorCode::ReadOnly);
    Write("kept.txt", "old");
    ASSERT_TRUE(output.Open(PathOf("kept.txt")));
    output.WriteText(u"new", true);
    // The old text survives both Open and WriteText, so the file on disk is replaced at Close and
    // not before. Discard ends the writing without that step.
    output.Discard();
    EXPECT_EQ(Read("kept.txt"), "old");
}

// ---- lib.txt, line1.txt, EndLines.txt

TEST_F(NativeSourceTest, RecordFilesWriteBackInTheWriterLayout) {
    // Each case puts m_Read on disk, reads it with the class for that file name and writes it back
    // at once, so m_Written shows what the reader dropped or trimmed and how the writer spaces the
    // fields.
    struct Case {
        const char* m_pFile;
        std::string m_Read;     // as found
        std::string m_Written;  // as written back
    };
    // The same seventeen fields without any spaces and with an empty 7th, the cover file. The
    // writer has to put the spaces in.
    const std::string bare17 = "1|2|3|TEXT|BOOK|NA||8|9|10|11|12|13|14|15|16|Title \xE9";
    // In "line1.txt" the writer puts "| " after fields 1, 2 and 8 to 15, and " |" after 3 to 7 and
    // 16; nothing follows the title. For "1|2" that leaves fifteen empty fields between their
    // bars. "lib.txt" loses its leading empty line, the indent and the second line, while
    // "EndLines.txt" loses only its empty lines and keeps the bar spacing of the second line.
    const Case cases[] = {
        {"lib.txt", "\r\n  Classic|0-1|A Title \xE9|2\r\nsecond line\r\n",
         "Classic |0-1 |A Title \xE9 |2 |"},
        {"lib.txt", kLibLine, kLibLine},
        {"line1.txt", bare17,
         "1| 2| 3 |TEXT |BOOK |NA | |8| 9| 10| 11| 12| 13| 14| 15| 16 |Title \xE9"},
        {"line1.txt", kLineOne, kLineOne},
        // Missing fields read as empty texts, still in their groups.
        {"line1.txt", "1|2", "1| 2|  | | | | || | | | | | | |  |"},
        {"EndLines.txt",
         "\r\n1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|End\r\n\r\nrest | of it\r\n\r\n",
         "1| 2| 3| 4| 5| 6| 7| 8| 9| 10| 11| 12| 13| 14| 15| 16 |End\r\nrest | of it\r\n"},
        {"EndLines.txt", kEndLines, kEndLines},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_Read);
        Write(test.m_pFile, test.m_Read);
        // A std::string, because == on two char pointers would compare addresses and not the
        // names.
        const std::string name = test.m_pFile;
        bool bRead = false;
        bool bWritten = false;
        if (name == "lib.txt") {
            KrdLibTxt lib;
            lib.SetFolder(Folder());
            bRead = lib.Read();
            bWritten = lib.Write();
        } else if (name == "line1.txt") {
            KrdLineOneTxt line;
            line.SetFolder(Folder());
            bRead = line.Read();
            bWritten = line.Write();
        } else {
            KrdEndLinesTxt lines;
            lines.SetFolder(Folder());
            bRead = lines.Read();
            bWritten = lines.Write();
        }
        EXPECT_TRUE(bRead);
        EXPECT_TRUE(bWritten);
        EXPECT_EQ(Read(test.m_pFile), test.m_Written);
    }

    KrdLibTxt lib;
    lib.SetFolder(Folder());
    // There is no bar after the last field here; the book type then runs to the end of the text.
    Write("lib.txt", "Classic|0-1|A Title|2");
    ASSERT_TRUE(lib.Read());
    EXPECT_EQ(lib.GetTemplateName(), u"Classic");
    EXPECT_EQ(lib.GetIsbn(), u"0-1");
    EXPECT_EQ(lib.GetTitle(), u"A Title");
    EXPECT_EQ(lib.GetBookType(), u"2");

    // "EndLines.txt" of one line fails to read, but keeps that line's fields.
    Write("EndLines.txt", "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|Alone\r\n");
    KrdEndLinesTxt lines;
    lines.SetFolder(Folder());
    EXPECT_FALSE(lines.Read());
    EXPECT_EQ(lines.GetEndLineName(), u"Alone");
    // The head is the first sixteen fields, already joined in the writer's spacing and without the
    // bar that would lead to the name.
    EXPECT_EQ(lines.GetHead(), u"1| 2| 3| 4| 5| 6| 7| 8| 9| 10| 11| 12| 13| 14| 15| 16");
    // One of three lines fails as well: a third line would grow the tree on every compile.
    Write("EndLines.txt", "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|End\r\nrest\r\nmore\r\n");
    EXPECT_FALSE(lines.Read());
    EXPECT_EQ(lines.GetEndLineName(), u"End");
    // Missing files fail to read; writing then creates them from the fields.
    fs::remove(Host("lib.txt"));
    KrdLibTxt missing;
    missing.SetFolder(Folder());
    EXPECT_FALSE(missing.Read());
    ASSERT_TRUE(missing.Write());
    // Four empty fields, each followed by a space and a bar. The failed Read before it does not
    // stop Write from making the file.
    EXPECT_EQ(Read("lib.txt"), " | | | |");
}

TEST_F(NativeSourceTest, CoverTypeAndTitleSetTheChangedFlagOnlyOnAChange) {
    // One step sets m_pSet and then checks the stored code, the name shown for it and the changed
    // flag. The flag is never reset between steps: the third step sets the same cover again and
    // still expects true, because the second step has raised it.
    struct Step {
        const char16_t* m_pSet;
        const char* m_pCode;
        const char16_t* m_pShown;
        bool m_bChanged;
    };
    // From an "NA" line, one reader through the steps.
    const Step steps[] = {
        {u"Jpeg", "NA", u"Undefined", false},  // "NA" stays: no change
        {u"Shockwave Flash", "SWF", u"Shockwave Flash", true},
        {u"Shockwave Flash", "SWF", u"Shockwave Flash", true},
        {u"Single Frame SWF", "SWF SF", u"Single Frame SWF", true},
        {u"Gif", "NA", u"Undefined", true},
    };
    // Kind, class and code all start as "NA" and the cover file is empty. Both "Jpeg" and "Gif"
    // store "NA", so the first step finds nothing to change, while the last one does change, from
    // "SWF SF" back to "NA".
    Write("line1.txt", "1|0|0|NA|NA|NA||8|9|10|11|12|13|14|15|16|Title");
    KrdLineOneTxt line;
    line.SetFolder(Folder());
    ASSERT_TRUE(line.Read());
    for (const Step& step : steps) {
        SCOPED_TRACE(NarrowText(step.m_pSet));
        line.SetCoverType(step.m_pSet);
        EXPECT_EQ(NarrowText(line.GetCoverCode()), step.m_pCode);
        EXPECT_EQ(line.GetCoverType(), step.m_pShown);
        EXPECT_EQ(line.IsChanged(), step.m_bChanged);
    }
    // Going back to "NA" takes the whole group along: kind and class return to "NA" and the cover
    // file is emptied, so no Flash file name stays behind.
    EXPECT_EQ(line.GetItemKind(), u"NA");
    EXPECT_EQ(line.GetCoverFile(), u"");

    // A second reader is needed because the first one's flag is already up. The first was not
    // written back, so this one reads the same "NA" line and the unchanged title "Title".
    KrdLineOneTxt fresh;
    fresh.SetFolder(Folder());
    ASSERT_TRUE(fresh.Read());
    fresh.SetTitle(u"Title");
    EXPECT_FALSE(fresh.IsChanged());
    // One call fills four fields: the code, the kind "TEXT", the class "BOOK" and the fixed file
    // name "Cover.swf".
    fresh.SetCoverType(u"Shockwave Flash");
    EXPECT_EQ(fresh.GetItemKind(), u"TEXT");
    EXPECT_EQ(fresh.GetItemClass(), u"BOOK");
    EXPECT_EQ(fresh.GetCoverFile(), u"Cover.swf");
    EXPECT_TRUE(fresh.IsChanged());
    // Stored "JPG" and "GIF" are shown by name; an unknown code is shown empty.
    for (const auto& [pCode, pShown] :
         {std::pair{"JPG", u"Jpeg"}, std::pair{"GIF", u"Gif"}, std::pair{"PNG", u""}}) {
        Write("line1.txt",
              std::string("1|0|0|TEXT|BOOK|") + pCode + "||8|9|10|11|12|13|14|15|16|T");
        KrdLineOneTxt shown;
        shown.SetFolder(Folder());
        ASSERT_TRUE(shown.Read());
        EXPECT_EQ(shown.GetCoverType(), pShown) << pCode;
    }
}

// ---- attributes.txt

TEST_F(NativeSourceTest, AttributesInTheWriterLayoutWriteBackByteForByte) {
    WriteSource();
    KrdAttributesTxt attributes;
    attributes.SetFolder(Folder());
    ASSERT_TRUE(attributes.Read());
    // The file says 01/01/1990; the date is replaced while reading, before anything is written.
    EXPECT_EQ(NarrowText(attributes.GetCompileDate()), Today());
    EXPECT_EQ(attributes.GetTextDate(), u"01/02/1999");
    EXPECT_EQ(attributes.GetAuthor(), Wide("Ann Author\r\nand \xE9quipe"));
    // The picture comes back as text with one character for each byte, which is why the expected
    // value goes through Wide.
    EXPECT_EQ(attributes.GetBackground(), Wide(PictureBytes()));
    EXPECT_EQ(attributes.GetCopyrightHLinkTxt(), Wide("\xA9 Rivers Press"));
    EXPECT_EQ(attributes.GetOverviewText(), u"An overview.");
    wstring key, value;
    ASSERT_TRUE(attributes.PopExtraAttribute(key, value));
    EXPECT_EQ(key, u"Publisher Note");
    EXPECT_EQ(value, u"kept as read");
    EXPECT_FALSE(attributes.PopExtraAttribute(key, value));

    // The extra was taken out by PopExtraAttribute above, yet the expected file still has its
    // line. Taking an extra only moves the reader on; it does not remove the entry from what is
    // written.
    ASSERT_TRUE(attributes.Write());
    EXPECT_EQ(Read("attributes.txt"), AttributesInLayout(Today()));
    EXPECT_EQ(Read("Background.jpg"), PictureBytes());
    EXPECT_EQ(Read("Author.txt"), "Ann Author\r\nand \xE9quipe");
    EXPECT_EQ(Read("CopyrightPage.txt"), "<p>All rights reserved</p>");
}

TEST_F(NativeSourceTest, LooseAttributesWriteBackInTheWriterLayout) {
    // The side file has a name the writer does not use. Its text is read from here, but written
    // back to "Author.txt".
    Write("Writer.txt", "From a side file");
    // Line ends are bare "\n" and the first entry is padded, so trimming is tested too. Kinds
    // match in either case, as "FILE" shows; keys do not, so "AUTHOR" is an extra and leaves the
    // author alone. Of the two shelf keys the later one wins.
    Write("attributes.txt",
          "\n  Text Date | Field | 05/06/2001  \n\n"
          "Compile Date|Field|01/01/1990\n"
          "AUTHOR|Field|capital key: an extra\n"
          "Author|FILE|Writer.txt\n"
          "Copyright|field|Writer.txt\n"
          "Publisher|File|Nowhere.txt\n"
          "RealISBN|File|Writer\n"
          "Default Bookshelf|Field|First\n"
          "Def Shelf Internal|Field|Second \xE9\n"
          "Open Level\n"
          "Odd|one|two|three\n");
    KrdAttributesTxt attributes;
    attributes.SetFolder(Folder());
    ASSERT_TRUE(attributes.Read());
    const std::vector<std::pair<std::string, wstring>> expected = {
        {"TextDate", u"05/06/2001"},
        {"Author", u"From a side file"},
        {"Copyright", u"Writer.txt"},  // kind "field": the name itself
        {"Publisher", u""},            // no such side file
        {"RealIsbn", u"Writer"},       // found only with an extension: the name stays
        {"DefaultBookshelf", Wide("Second \xE9")},
        {"OpenLevel", u""},         // a key alone empties its value
        {"WebSiteAttached", u"0"},  // default kept
    };
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        // Picks the getter by name. The last branch takes whatever is left, so a new row in the
        // table needs its own branch here, or it is checked against GetWebSiteAttached.
        const auto value = name == "TextDate"           ? attributes.GetTextDate()
                           : name == "Author"           ? attributes.GetAuthor()
                           : name == "Copyright"        ? attributes.GetCopyright()
                           : name == "Publisher"        ? attributes.GetPublisher()
                           : name == "RealIsbn"         ? attributes.GetRealIsbn()
                           : name == "DefaultBookshelf" ? attributes.GetDefaultBookshelf()
                           : name == "OpenLevel"        ? attributes.GetOpenLevel()
                                                        : attributes.GetWebSiteAttached();
        EXPECT_EQ(value, text);
    }
    ASSERT_TRUE(attributes.Write());
    const std::string written = Read("attributes.txt");
    // The shelf goes out under both of its keys with the one value that won. The extras follow the
    // last known key in the order they were read, and the "Odd" line keeps its fourth field
    // because it is written as a whole line.
    for (const char* pLine :
         {"Text Date|Field|05/06/2001\r\n\r\n", "Author|File|Author.txt\r\n\r\n",
          "Default Bookshelf|Field|Second \xE9\r\n\r\nDef Shelf Internal|Field|Second \xE9\r\n\r\n",
          "Search Language|Field|\r\n\r\n\r\nAUTHOR|Field|capital key: an extra\r\n"
          "Odd|one|two|three\r\n\r\n"}) {
        EXPECT_NE(written.find(pLine), std::string::npos) << pLine;
    }
    EXPECT_EQ(Read("Author.txt"), "From a side file");
    EXPECT_EQ(Read("Copyright.txt"), "Writer.txt");
    // Read again, the same values.
    KrdAttributesTxt again;
    again.SetFolder(Folder());
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetTextDate(), u"05/06/2001");
    EXPECT_EQ(again.GetAuthor(), u"From a side file");
    EXPECT_EQ(again.GetDefaultBookshelf(), Wide("Second \xE9"));
}

TEST_F(NativeSourceTest, AttributeWritesThatWouldBreakTheFileAreRefused) {
    KrdAttributesTxt fresh;
    fresh.SetFolder(Folder());
    // With no file to read, Read fails and the defaults stay in place, an open level of 2 among
    // them. Write then makes "attributes.txt" and also the side files, empty.
    EXPECT_FALSE(fresh.Read());
    ASSERT_TRUE(fresh.Write());
    const std::string defaults = Read("attributes.txt");
    EXPECT_NE(defaults.find("Open Level|Field|2\r\n"), std::string::npos);
    EXPECT_NE(defaults.find("WebSiteAttached|Field|0\r\n"), std::string::npos);
    EXPECT_EQ(Read("Author.txt"), "");
    EXPECT_EQ(Read("Overview.txt"), "");

    // A "Field" value with a bar or a line end: refused by key, no file changes. A "File"
    // value may hold them.
    fresh.SetAuthor(u"a|b\r\nc");
    // Either half of a line end is refused as well as the pair, since each could be taken for the
    // end of the entry when the file is read again.
    for (const char16_t* pBad : {u"1|2", u"line\r\nbreak", u"cr\ronly", u"lf\nonly"}) {
        SCOPED_TRACE(NarrowText(pBad));
        fresh.SetWebSiteName(pBad);
        EXPECT_FALSE(fresh.Write());
        EXPECT_NE(fresh.GetStatus().Message().find("Web Site Name"), std::string::npos);
        EXPECT_EQ(Read("attributes.txt"), defaults);
        // The author set before the loop is valid by itself but has not reached its file. The
        // fields are checked before the first side file is written, so a refused Write leaves no
        // half-updated source.
        EXPECT_EQ(Read("Author.txt"), "");
    }
    // The refused value is replaced in the same object, and the author still waiting from before
    // the loop is then written with it. A refusal loses no values.
    fresh.SetWebSiteName(u"fine");
    ASSERT_TRUE(fresh.Write());
    EXPECT_EQ(Read("Author.txt"), "a|b\r\nc");

    // A side file that cannot be written is reported; the others are still written.
    MakeReadOnly(Host("Publisher.txt"));
    fresh.SetPublisher(u"new publisher");
    fresh.SetCopyright(u"new copyright");
    EXPECT_FALSE(fresh.Write());
    EXPECT_NE(fresh.GetStatus().Message().find("Publisher.txt"), std::string::npos);
    // The read-only file keeps its empty text from the first Write, and the status message names
    // it.
    EXPECT_EQ(Read("Publisher.txt"), "");
    EXPECT_EQ(Read("Copyright.txt"), "new copyright");
}

// ---- the metadata

TEST_F(NativeSourceTest, MetadataAnswersEveryValueOfTheSource) {
    WriteSource();
    KrdQLMetaData meta;
    meta.SetSourceFolder(Folder());
    ASSERT_TRUE(meta.Open());
    EXPECT_FALSE(meta.Open());  // once only
    // Pointers to the members of the base class, so that a call through one goes to the derived
    // class by virtual dispatch, the way an owner holding a KrdMetaData would reach it.
    const std::vector<std::pair<wstring (KrdMetaData::*)(), wstring>> expected = {
        {&KrdMetaData::GetTitle, u"Atlas of Rivers"},
        {&KrdMetaData::GetIsbn, u"0-12-345678-9"},
        {&KrdMetaData::GetTemplateName, u"Classic"},
        {&KrdMetaData::GetAuthor, Wide("Ann Author\r\nand \xE9quipe")},
        {&KrdMetaData::GetCopyright, Wide("\xA9 1999")},
        {&KrdMetaData::GetPublisher, u"Rivers Press"},
        {&KrdMetaData::GetDeweyDecimal, u"551.48"},
        {&KrdMetaData::GetLocNumber, u"GB1203"},
        {&KrdMetaData::GetBookVersion, u"3.1"},
        {&KrdMetaData::GetTextDate, u"01/02/1999"},
        {&KrdMetaData::GetCompileDate, Wide(Today())},
        {&KrdMetaData::GetMergingLevel, u"3"},
        {&KrdMetaData::GetOpenLevel, u"4"},
        {&KrdMetaData::GetHowOftenToCheck, u"30"},
        {&KrdMetaData::GetCopyrightHLinkTxt, Wide("\xA9 Rivers Press")},
        {&KrdMetaData::GetCopyrightPageText, u"<p>All rights reserved</p>"},
        {&KrdMetaData::GetOverviewText, u"An overview."},
        {&KrdMetaData::GetDefaultBookshelf, u"Geography"},
        {&KrdMetaData::GetHyperQueryStatus, u"1"},
        {&KrdMetaData::GetWebSiteAttached, u"1"},
        {&KrdMetaData::GetWebSiteName, u"Rivers"},
        {&KrdMetaData::GetWebSiteUrl, u"http://rivers.example/"},
        {&KrdMetaData::GetSearchLanguage, u"english"},
        {&KrdMetaData::GetUserName, u"Editor"},
        {&KrdMetaData::GetRealIsbn, u"0-12-345678-9X"},
        {&KrdMetaData::GetUpdateNextExpected, u"12/31/2000"},
        {&KrdMetaData::GetCoverType, u"Shockwave Flash"},
        {&KrdMetaData::GetEndLineName, u"The End"},
        {&KrdMetaData::GetBodyAttributes, u"bgcolor=\"#FFFFFF\""},
        {&KrdMetaData::GetBackground, Wide(PictureBytes())},
        {&KrdMetaData::GetOverviewPage, u"000000012"},
    };
    KrdMetaData& base = meta;
    // The table has no names to print, so a failure reports the row's index, counted from 0:
    // "getter 0" is the title.
    for (std::size_t l = 0; l < expected.size(); ++l) {
        EXPECT_EQ((base.*expected[l].first)(), expected[l].second) << "getter " << l;
    }
    EXPECT_EQ(meta.GetBookType(), 3);
    wstring name, value;
    ASSERT_TRUE(meta.PopExtraAttribute(name, value));
    EXPECT_EQ(name, u"Publisher Note");
    EXPECT_FALSE(meta.PopExtraAttribute(name, value));

    // File names and paths by kind.
    const std::vector<std::pair<std::uint16_t, const char16_t*>> names = {
        {0, u""}, {2, u"attributes.txt"}, {3, u""}, {4, u"lib.txt"}, {5, u"tree.txt"}, {6, u""}};
    for (const auto& [wKind, pName] : names) {
        EXPECT_EQ(meta.GetFileName(wKind, u""), pName) << wKind;
        wstring path = u"old";
        // A kind with an empty name (0, 3 and 6) must fail and also clear the "old" path. The
        // others must exist on disk: kind 5 asks for "tree.txt" while the fixture wrote
        // "Tree.txt", so the lookup has to find it regardless of case.
        EXPECT_EQ(meta.GetFilePath(path, wKind), *pName != 0) << wKind;
        EXPECT_EQ(path, *pName != 0 ? Folder() + u"\\" + pName : u"") << wKind;
    }
    wstring path;
    const wstring elsewhere = WinPath(TempPath("nowhere"));
    // Kind 4 has a name, so it is the missing folder alone that makes this fail, and the path is
    // left empty.
    EXPECT_FALSE(meta.GetFilePath(path, 4, &elsewhere));
    EXPECT_EQ(path, u"");

    // Book type: the low 8 bits of the leading number.
    for (const auto& [pType, wanted] :
         {std::pair{"257", 1}, std::pair{"x7", 0}, std::pair{"12ab", 12}}) {
        // 257 is 0x101, and its low 8 bits are 1. "x7" has no leading digits and gives 0; "12ab"
        // is read up to the letters and gives 12. Each type needs a new object, because an open
        // one does not read again.
        Write("lib.txt", std::string("T|I|N|") + pType);
        KrdQLMetaData typed;
        typed.SetSourceFolder(Folder());
        typed.Open();
        EXPECT_EQ(typed.GetBookType(), wanted) << pType;
    }
}

TEST_F(NativeSourceTest, FoldersDerivedFromTheDevelopmentRoot) {
    KrdQLMetaData meta;
    const wstring source = u"C:\\work\\quillora\\articles\\BookCompiler\\Atlas";
    // Setting the folder only works on the text of the path, so this one need not exist. The
    // marker and all that follows it are cut off, which leaves "C:\work" as the root of both
    // authoring folders.
    meta.SetSourceFolder(source);
    EXPECT_EQ(meta.GetSourceFolder(), source);
    EXPECT_EQ(meta.GetExternalFilesFolder(), u"C:\\work\\quillora\\articles\\ExternalFiles");
    EXPECT_EQ(meta.GetToolsFolder(), u"C:\\work\\quillora\\articles\\Tools");

    // Without the marker the folder is its own root: setting it again keeps the object open.
    WriteSource();
    meta.SetSourceFolder(Folder());
    EXPECT_EQ(meta.GetExternalFilesFolder(), Folder() + u"\\quillora\\articles\\ExternalFiles");
    ASSERT_TRUE(meta.Open());
    // The folder equals the stored development root, so the call returns before it changes
    // anything; the values read by Open are still there.
    meta.SetSourceFolder(Folder());
    EXPECT_TRUE(meta.IsOpen());
    EXPECT_EQ(meta.GetTitle(), u"Atlas of Rivers");
    // A different folder closes the object and drops the old source's values. A new Open is needed
    // before the getters answer for the new folder.
    meta.SetSourceFolder(source);
    EXPECT_FALSE(meta.IsOpen());
    EXPECT_EQ(meta.GetTitle(), u"");
}

TEST_F(NativeSourceTest, CloseWritesEveryFileAndRewritesTheTree) {
    WriteSource();
    {
        // Nothing changed: every file keeps its bytes, the compile date apart.
        KrdQLMetaData meta;
        // The inner blocks give each part its own object, so the second part starts from what the
        // first one left on disk.
        meta.SetSourceFolder(Folder());
        ASSERT_TRUE(meta.Open());
        ASSERT_TRUE(meta.Close());
        EXPECT_EQ(Read("attributes.txt"), AttributesInLayout(Today()));
        EXPECT_EQ(Read("lib.txt"), kLibLine);
        EXPECT_EQ(Read("line1.txt"), kLineOne);
        EXPECT_EQ(Read("EndLines.txt"), kEndLines);
        EXPECT_EQ(Read("Tree.txt"), TreeText());
        // The tree is rewritten by way of "TreeTmp.txt"; none may be left behind in the source
        // folder.
        EXPECT_FALSE(fs::exists(Host("TreeTmp.txt")));
    }
    {
        KrdQLMetaData meta;
        meta.SetSourceFolder(Folder());
        ASSERT_TRUE(meta.Open());
        meta.SetAuthor(u"New Author");
        // The fixture has a Flash cover, so "Jpeg" sets kind, class and code to "NA" and empties
        // the cover file. That changes "line1.txt", and with it the first line of the tree.
        meta.SetCoverType(u"Jpeg");
        meta.SetEndLineName(u"Finis");
        ASSERT_TRUE(meta.Close());
        EXPECT_EQ(Read("Author.txt"), "New Author");
        std::string tree = TreeText();
        const std::string newFirst =
            "1| 0| 0 |NA |NA |NA | |h1| h2| h3| h4| h5| h6| h7| h8| h9 |Atlas of Rivers\r\n";
        // The length reaches past the first line end, since newFirst brings its own.
        tree.replace(0, tree.find("\r\n") + 2, newFirst);
        // No item line contains "900|", as they count only from 1 to 10, so this finds the first
        // closing line and replaces both through to the end of the tree.
        tree.replace(tree.find("900|"), std::string::npos,
                     "900| 1| a| b| c| d| e| f| g| h| i| j| k| l| m| n |Finis\r\n"
                     "901|closing line|x\r\n");
        EXPECT_EQ(Read("Tree.txt"), tree);
    }
}

TEST_F(NativeSourceTest, TreeRewriteThatCannotWriteLeavesTheTreeAsItWas) {
    WriteSource();
    Write("TreeTmp.txt", "stale");
    // A read-only file already in the place of the temporary one stops the rewrite before the tree
    // is touched. The changed end line name is what makes Close attempt the rewrite.
    MakeReadOnly(Host("TreeTmp.txt"));
    KrdQLMetaData meta;
    meta.SetSourceFolder(Folder());
    ASSERT_TRUE(meta.Open());
    meta.SetEndLineName(u"Finis");
    EXPECT_FALSE(meta.Close());
    EXPECT_FALSE(meta.GetStatus().IsOk());
    EXPECT_EQ(Read("Tree.txt"), TreeText());
    EXPECT_EQ(Read("TreeTmp.txt"), "stale");

    // A renaming that cannot write its tree or "lib.txt" answers false as well.
    // Every step is still taken.
    EXPECT_FALSE(meta.RenameBook(Folder(), u"Renamed"));
    EXPECT_EQ(Read("Tree.txt"), TreeText());
    const std::string renamed = "Classic |0-12-345678-9 |Renamed |3 |";
    EXPECT_EQ(Read("lib.txt"), renamed);
    // Now the other way round: the temporary file can be written again and "lib.txt" cannot. The
    // tree gets the new title although the record file keeps the previous one, so the result is
    // false but neither step waits for the other.
    fs::permissions(Host("TreeTmp.txt"), fs::perms::owner_write, fs::perm_options::add);
    MakeReadOnly(Host("lib.txt"));
    EXPECT_FALSE(meta.RenameBook(Folder(), u"Renamed again"));
    EXPECT_EQ(Read("lib.txt"), renamed);
    EXPECT_NE(Read("Tree.txt").find("|Renamed again\r\n"), std::string::npos);
}

TEST_F(NativeSourceTest, ChangedEndLinesOfOneLineLeaveTheTreeWhole) {
    // The reader keeps the one line it read; written back, it is still one line, which would
    // take the place of the tree's two closing lines.
    WriteSource();
    Write("EndLines.txt", "900| 1| a| b| c| d| e| f| g| h| i| j| k| l| m| n |The End\r\n");
    KrdQLMetaData meta;
    meta.SetSourceFolder(Folder());
    // Open fails on the single line but keeps its fields, so the setter below works on real values
    // and marks the end lines as changed. It is Close that must stop them from reaching the tree.
    EXPECT_FALSE(meta.Open());
    meta.SetEndLineName(u"Finis");
    EXPECT_FALSE(meta.Close());
    EXPECT_NE(meta.GetStatus().Message().find("EndLines.txt"), std::string::npos)
        << meta.GetStatus().Message();
    EXPECT_EQ(Read("Tree.txt"), TreeText());
}

TEST_F(NativeSourceTest, RecordFilesLinkedOutsideTheSourceAreNotRead) {
    // Each file a link to a file outside the folder whose text differs from the source's own:
    // none of it may reach the metadata, and the file is listed as refused.
    struct Case {
        // The name is used both for the link in the source folder and for the file outside it; the
        // getter reads a value that could come only from that file.
        const char* m_pName;
        std::string m_Outside;
        wstring (KrdQLMetaData::*m_pGetter)();
    };
    const Case cases[] = {
        {"lib.txt", "Stolen |9-9 |Stolen Title |1 |", &KrdQLMetaData::GetTitle},
        {"attributes.txt", "Author|Field|Stolen Author\r\n", &KrdQLMetaData::GetAuthor},
        {"line1.txt", "1| 0| 0 |TEXT |BOOK |GIF |c.gif |h1| h2| h3| h4| h5| h6| h7| h8| h9 |X",
         &KrdQLMetaData::GetCoverType},
        {"EndLines.txt", "9| 1| a| b| c| d| e| f| g| h| i| j| k| l| m| n |Stolen\r\n9|x\r\n",
         &KrdQLMetaData::GetEndLineName},
    };
    fs::create_directories(TempPath("outside"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        // Restores the source in full, so that in each round only one file leads outside and the
        // list of refused files has one entry.
        WriteSource();
        const fs::path outside = TempPath("outside") / test.m_pName;
        WriteFileBytes(outside, test.m_Outside);
        // The real file has to go first, as create_symlink throws when something already has that
        // name.
        fs::remove(Host(test.m_pName));
        fs::create_symlink(outside, Host(test.m_pName));
        KrdQLMetaData meta;
        meta.SetSourceFolder(Folder());
        EXPECT_FALSE(meta.Open());
        EXPECT_EQ((meta.*test.m_pGetter)(), u"");
        EXPECT_EQ(meta.GetRefusedFiles(), std::vector<wstring>{PathOf(test.m_pName)});
        // Takes the link itself away, not its target. Left in place, it would make the next
        // WriteSource write through it into the file outside.
        fs::remove(Host(test.m_pName));
    }

    // A tree file that links outside is neither read nor replaced by the rewrite.
    WriteSource();
    WriteFileBytes(TempPath("outside") / "Tree.txt", "stolen first\r\nstolen end\r\n");
    fs::remove(Host("Tree.txt"));
    fs::create_symlink(TempPath("outside") / "Tree.txt", Host("Tree.txt"));
    KrdQLMetaData meta;
    meta.SetSourceFolder(Folder());
    // Open succeeds because the tree plays no part in it. The link is met only when Close comes to
    // the tree, and it fails there even though no value was changed.
    ASSERT_TRUE(meta.Open());
    EXPECT_FALSE(meta.Close());
    EXPECT_NE(meta.GetStatus().Message().find("Tree.txt"), std::string::npos);
    // A rewrite that renamed a new file over the old one would leave a regular file here, and one
    // that wrote through the link would change the outside text checked below.
    EXPECT_TRUE(fs::is_symlink(Host("Tree.txt")));
    EXPECT_EQ(ReadFileBytes(TempPath("outside") / "Tree.txt"), "stolen first\r\nstolen end\r\n");
}

TEST_F(NativeSourceTest, RenameBookReplacesTheTreesFirstLineOnly) {
    WriteSource();
    // No folder is set and Open is not called: RenameBook works on the folder passed to it.
    KrdQLMetaData meta;
    ASSERT_TRUE(meta.RenameBook(Folder(), u"Atlas of Rivers"));
    EXPECT_EQ(Read("Tree.txt"), TreeText());  // same title: the first line stays

    ASSERT_TRUE(meta.RenameBook(Folder(), u"Rivers of the World"));
    std::string tree = TreeText();
    // 15 is the length of "Atlas of Rivers". The title stands only in the first line of the tree,
    // so the rest of the expected text stays as it was.
    tree.replace(tree.find("Atlas of Rivers"), 15, "Rivers of the World");
    EXPECT_EQ(Read("Tree.txt"), tree);
    EXPECT_EQ(Read("lib.txt"), "Classic |0-12-345678-9 |Rivers of the World |3 |");
    EXPECT_NE(Read("line1.txt").find("|Rivers of the World"), std::string::npos);
    // The 2,000-character line came through whole.
    EXPECT_NE(Read("Tree.txt").find(std::string(2000, 'w') + "\r\n"), std::string::npos);

    // A tree of one line with a changed first line: that line and two empty line ends.
    Write("Tree.txt", "only line\r\n");
    // The old first line is not parsed or compared by field. The new one is built from
    // "line1.txt", which still has the cover and headings of the fixture, and simply takes its
    // place.
    ASSERT_TRUE(meta.RenameBook(Folder(), u"Short"));
    EXPECT_EQ(Read("Tree.txt"),
              "1| 0| 0 |TEXT |BOOK |SWF |Cover.swf |h1| h2| h3| h4| h5| h6| h7| h8| h9 |Short"
              "\r\n\r\n\r\n");
}

TEST_F(NativeSourceTest, ReadingAnotherFoldersTitleKeepsThisSource) {
    WriteSource();
    fs::create_directories(TempPath("other"));
    // This folder has no other file of a source, so reading a title or template name from it may
    // depend on "lib.txt" alone.
    WriteFileBytes(TempPath("other") / "lib.txt", "Modern|9-9|Other Book|1");
    KrdQLMetaData meta;
    meta.SetSourceFolder(Folder());
    ASSERT_TRUE(meta.Open());
    // A change not yet written. Looking into other folders must neither overwrite it nor make
    // Close write to the wrong place, which the last two checks confirm.
    meta.SetTitle(u"Changed Title");
    EXPECT_EQ(meta.ReadTitleOf(WinPath(TempPath("other"))), u"Other Book");
    EXPECT_EQ(meta.ReadTemplateNameOf(WinPath(TempPath("other"))), u"Modern");
    EXPECT_EQ(meta.ReadTitleOf(WinPath(TempPath("nowhere"))), u"");
    EXPECT_EQ(meta.GetTitle(), u"Changed Title");
    ASSERT_TRUE(meta.Close());
    EXPECT_EQ(ReadFileBytes(TempPath("other") / "lib.txt"), "Modern|9-9|Other Book|1");
    EXPECT_EQ(Read("lib.txt"), "Classic |0-12-345678-9 |Changed Title |3 |");
}

TEST_F(NativeSourceTest, OpenReportsMissingFilesButReadsTheOthers) {
    WriteSource();
    fs::remove(Host("EndLines.txt"));
    KrdQLMetaData meta;
    EXPECT_FALSE(meta.Open());  // no folder
    meta.SetSourceFolder(Folder());
    // False here means that one file could not be read, not that the object stayed closed: it is
    // open and has the values of the other files, with the end line name empty.
    EXPECT_FALSE(meta.Open());
    EXPECT_TRUE(meta.IsOpen());
    EXPECT_EQ(meta.GetTitle(), u"Atlas of Rivers");
    EXPECT_EQ(meta.GetEndLineName(), u"");
}

// ---- the tables filled from the metadata

class NativeSourceTablesTest : public krd::testing::TableTest {};

TEST_F(NativeSourceTablesTest, LibraryEntryAndAttributesFillFromTheMetadata) {
    const fs::path book = TempPath("book");
    fs::create_directories(book);
    // The last letter of the title is the single byte 0xE9, to follow a character beyond ASCII
    // from the text file through the table to the script's output.
    WriteFileBytes(book / "lib.txt", "Classic|0-12-345678-9|Atlas of Rivers \xE9|3");
    WriteFileBytes(book / "line1.txt", kLineOne);
    WriteFileBytes(book / "EndLines.txt", kEndLines);
    // Only three entries, so that the remaining rows of the table have to come from the reader's
    // defaults.
    WriteFileBytes(book / "attributes.txt",
                   "Author|File|Author.txt\nSearch Language|Field|english\nExtra Key|Field|x\n");
    WriteFileBytes(book / "Author.txt", "Ann Author");
    KrdQLMetaData meta;
    // Open is not called in this test. The values still have to reach the tables, so the imports
    // must bring about the reading of the source.
    meta.SetSourceFolder(WinPath(book));

    KrdLibEntryTable entry;
    entry.Attach(Base("libentry"), 1, nullptr);
    ASSERT_TRUE(entry.CreateTable());
    entry.SetSource(&meta);
    ASSERT_TRUE(entry.ImportText());
    KrdAttributesTable attributes;
    attributes.Attach(Base("attributes"), 1, nullptr);
    ASSERT_TRUE(attributes.CreateTable());
    attributes.SetMessageCallback(0, [](std::uint32_t, std::int32_t, const wstring*, const wstring*,
                                        const wstring*, KrdMessageKind) { return 1; });
    attributes.SetSource(&meta);
    ASSERT_TRUE(attributes.ImportText());
    // Both tables are closed before the script starts, as another process can count only on what
    // has been written to the files.
    ASSERT_EQ(0, entry.GetTable()->Close());
    ASSERT_EQ(0, attributes.GetTable()->Close());

    // Prints one line for each record, its fields as NAME=value joined by bars. The tables are
    // decoded as cp1252 and printed as UTF-8, which turns the title's byte 0xE9 into the two bytes
    // C3 A9 that are looked for below.
    const char* const kScript = R"(
import sys
from dbfread import DBF
sys.stdout.reconfigure(encoding='utf-8')
for path in sys.argv[1:]:
    for r in DBF(path, encoding='cp1252', char_decode_errors='replace'):
        # A memo value is stored after a 4-byte header.
        print('|'.join('%s=%s' % (k, (v[4:] if k in ('NAME', 'VALUE') and v.startswith('\0' * 4)
                                      else v).strip()) for k, v in r.items()))
)";
    // The arguments after the script text are what it sees as sys.argv[1:], so it goes through the
    // two tables in this order.
    const quillora::testing::CommandResult result =
        RunCommand({"/usr/bin/python3", "-c", kScript, TempPath("libentry.dbf").string(),
                    TempPath("attributes.dbf").string()});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    const std::string& out = result.m_Output;
    // The book type is stored as one byte of value 3, not as the digit "3", hence the escape at
    // the end of the expected text.
    EXPECT_NE(out.find("NAME=Atlas of Rivers \xC3\xA9|TEMPNAME=Classic|ISBN=0-12-345678-9|"
                       "BOOKTYPE=\x03"),
              std::string::npos)
        << out;
    // The rows are looked for one by one, so their order does not matter. "Open Level" is not in
    // the text file and shows the default 2; "Extra Key" shows that extras become rows like the
    // known keys.
    for (const char* pRow : {"NAME=Author|VALUE=Ann Author", "NAME=Search Language|VALUE=english",
                             "NAME=Open Level|VALUE=2", "NAME=Extra Key|VALUE=x"}) {
        EXPECT_NE(out.find(pRow), std::string::npos) << pRow << "\n" << out;
    }
}

}  // namespace
