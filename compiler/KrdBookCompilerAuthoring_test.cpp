// The book compiler's authoring road: a native book source and an Open eBook package
// compiled into a compile folder whose tables an independent reader (python3 dbfread) reads,
// the source's tree brought in step with its side files, the view data of one item, the
// fonts, the template sets, and the book's archives as unzip lists and extracts them. Names
// taken from a source that would lead out of their folders are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "compiler/CompilerTestSupport.h"
#include "compiler/DbfReadTestSupport.h"
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdListUpdater.h"
#include "compiler/KrdMetaData.h"
#include "compiler/KrdOEBMetaData.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/Tokenizer.h"
#include "storage/KrdTable.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdQryTypeTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::RunDbfRead;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// One message of the compiler: its number and first text.
using AuthoringMessage = std::pair<std::int32_t, std::string>;

// The names in a folder (files and folders, not recursive); none when it does not exist.
std::set<std::string> NamesIn(const fs::path& in_Folder) {
    std::set<std::string> names;
    if (fs::is_directory(in_Folder)) {
        for (const auto& entry : fs::directory_iterator(in_Folder)) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

// The "libentry", "tree" and "viewdata" tables of a folder as python3 dbfread reads them: one
// line per record (a missing table gives none).
std::string DumpCompiledTables(const fs::path& in_Folder) {
    const char* const kScript = R"(
book = sys.argv[1]
def records(name):
    path = os.path.join(book, name + '.dbf')
    return DBF(path, parserclass=Raw, encoding='cp1252') if os.path.exists(path) else []
for r in records('libentry'):
    print('libentry', repr(text(r['NAME'])), repr(chars(r['TEMPNAME'])), repr(chars(r['ISBN'])),
          r['BOOKTYPE'][0])
for r in records('tree'):
    print('tree', number(r['ID']), number(r['PARENTID']), number(r['CHILDNUM']),
          number(r['NUMCHILD']), r['MOTYPE'][0], repr(text(r['NAME'])), repr(chars(r['NAMESORT'])))
for r in records('viewdata'):
    print('viewdata', number(r['ID']), r['FORMAT'][0], r['LOCATION'][0], repr(text(r['VIEWDATA'])))
)";
    return RunDbfRead(kScript, {in_Folder.string()});
}

// The rows of the query tables "MEDIA" and "AUTHOR" as python3 dbfread reads them: each
// field's value, numbers as numbers and the id list as its 32-bit keys.
std::string DumpQueryTables(const fs::path& in_Folder) {
    const char* const kScript = R"(
for name in ('MEDIA', 'AUTHOR'):
    path = os.path.join(sys.argv[1], name + '.dbf')
    if not os.path.exists(path):
        print(name, 'missing')
        continue
    table = DBF(path, parserclass=Raw, encoding='cp1252')
    print(name, ' '.join(f.name for f in table.fields))
    for r in table:
        values = []
        for f in table.fields:
            v = r[f.name]
            if f.type == 'M':
                v = memo(v)
                values.append(repr([int.from_bytes(v[i:i + 4], 'big') for i in range(0, len(v), 4)]))
            elif len(v) == 4 and f.name != 'LOCATION':
                values.append(str(int.from_bytes(v, 'big')))
            else:
                values.append(repr(v))
        print(' ', ' '.join(values))
)";
    return RunDbfRead(kScript, {in_Folder.string()});
}

// The tags of a compound index as Perl's XBase::Index lists them: each tag's name followed by
// the record numbers of its keys in key order.
std::string ListIndexTags(const fs::path& in_Index) {
    const char* const kScript = R"(
use strict;
use XBase::Index;
my $file = shift;
my $top = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
for my $tag ($top->tags) {
    my $index = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
    $index->prepare_select;
    my @records;
    while (my ($key, $record) = $index->fetch) {
        push @records, $record;
    }
    print "$tag @records\n";
}
)";
    const quillora::testing::CommandResult result =
        RunCommand({"/usr/bin/perl", "-e", kScript, in_Index.string()});
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    return result.m_Output;
}

// The compiler over the fixture library: a source folder "src", a compile folder "compile".
class BookAuthoringTest : public quillora::testing::MediaFixtureBookTest {
protected:
    static void SetUpTestSuite() { quillora::testing::KeepCompressionLibrariesLoaded(); }

    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        fs::create_directories(Source(""));
        fs::create_directories(Compiled(""));
    }

    fs::path Source(const std::string& in_Name) const { return TempPath("src") / in_Name; }
    fs::path Compiled(const std::string& in_Name) const { return TempPath("compile") / in_Name; }
    void WriteSource(const std::string& in_Name, const std::string& in_Bytes) const {
        fs::create_directories(Source(in_Name).parent_path());
        WriteFileBytes(Source(in_Name), in_Bytes);
    }

    // A compiler of the source kind with its folders and a recording message callback; with
    // in_bCreateBook its book object made over the fixture's library.
    std::unique_ptr<KrdBookCompiler> MakeCompiler(std::int32_t in_lSourceKind,
                                                  bool in_bCreateBook = true) {
        return MakeCompilerOver(in_lSourceKind, TempPath("src"), TempPath("compile"),
                                in_bCreateBook);
    }

    // The same with the source and compile folders given.
    std::unique_ptr<KrdBookCompiler> MakeCompilerOver(std::int32_t in_lSourceKind,
                                                      const fs::path& in_Source,
                                                      const fs::path& in_Compile,
                                                      bool in_bCreateBook = true) {
        auto pCompiler = std::make_unique<KrdBookCompiler>(in_lSourceKind);
        pCompiler->SetFolders(WinPath(in_Source), WinPath(in_Compile), WinPath(in_Compile), 0);
        pCompiler->SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_pText1, const wstring* in_pText2,
                                             const wstring*, KrdMessageKind in_Kind) {
            if (in_Kind == KrdMessageKind::kAsk) {
                m_Messages.emplace_back(in_lNumber,
                                        in_pText1 != nullptr ? NarrowText(*in_pText1) : "");
                m_TwoTexts.push_back({in_lNumber, m_Messages.back().second,
                                      in_pText2 != nullptr ? NarrowText(*in_pText2) : ""});
            }
            return 0;
        });
        if (in_bCreateBook) {
            EXPECT_TRUE(
                pCompiler->CreateBook(WinPath(ProgramFolder()), &m_Library, -1, false, false));
        }
        return pCompiler;
    }

    bool HasMessage(std::int32_t in_lNumber, const std::string& in_Text = "") const {
        for (const AuthoringMessage& message : m_Messages) {
            if (message.first == in_lNumber && (in_Text.empty() || message.second == in_Text)) {
                return true;
            }
        }
        return false;
    }

    // A native book source of three articles whose view data are files of the source.
    void WriteNativeSource(const std::string& in_TemplateName = "Basic") {
        WriteSource("lib.txt", in_TemplateName + " |0-12-345678-9 |Atlas of Rivers |3 |\r\n");
        WriteSource("Tree.txt",
                    "0|1|mc|text|book|html|atlas.htm|na|na||||0|0|english|1|Atlas of Rivers\r\n"
                    "1|2|mc|text|book|html|nile.htm|na|na||||0|1|english|1|Nile\r\n"
                    "1|3|mc|text|book|html|amazon.htm|na|na||||0|1|english|1|Amazon\r\n");
        WriteSource("atlas.htm", "<p>All rivers</p>");
        WriteSource("nile.htm", "<p>The Nile floods</p>");
        WriteSource("amazon.htm", "<p>The Amazon carries most water</p>");
    }

    // An Open eBook package of two documents with the identifier given.
    void WritePackage(const std::string& in_Identifier) {
        WriteSource("river.opf",
                    "<?xml version=\"1.0\"?>\n<package>\n<metadata><dc:title>River</dc:title>"
                    "<dc:identifier>" +
                        in_Identifier +
                        "</dc:identifier></metadata>\n<manifest>\n"
                        "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/>\n"
                        "<item id=\"b\" href=\"b.html\" media-type=\"text/html\"/>\n"
                        "</manifest>\n<spine>\n<itemref idref=\"a\"/>\n<itemref idref=\"b\"/>\n"
                        "</spine>\n</package>\n");
        WriteSource("a.html",
                    "<html><head><title>Source</title></head><body><p>Springs and "
                    "brooks</p></body></html>");
        WriteSource("b.html",
                    "<html><head><title>Mouth</title></head><body><p>The delta</p></body></html>");
    }

    // The query types of the fixture's template set: "MEDIA" and "AUTHOR" have tables, "TEXT"
    // has none.
    void WriteQueryTypes() {
        wstring path;
        ASSERT_TRUE(Book()->GetKindPath(path, KrdLibraryKind::kTemplateQueryTable,
                                        KrdPathLocation::kDataOrSecondary, true));
        KrdQryTypeTable types;
        types.Attach(path, 1, nullptr);
        ASSERT_TRUE(types.DefineSecondaryFields());
        KrdTable& table = *types.GetTable();
        const std::vector<std::pair<const char16_t*, std::uint8_t>> rows = {
            {u"MEDIA", 4}, {u"AUTHOR", 1}, {u"TEXT", 6}};
        for (const auto& [pName, code] : rows) {
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", pName) == 0 &&
                        table.AssignString("QRYNAME", pName) == 0 &&
                        table.AssignByte("QRYTYPE", KrdKindByte::Copied(code)) == 0 &&
                        table.Append() == 0);
        }
    }

    std::vector<AuthoringMessage> m_Messages;
    // Every message with both its texts.
    struct TwoTextMessage {
        std::int32_t m_lNumber = 0;
        std::string m_Text1;
        std::string m_Text2;
    };
    std::vector<TwoTextMessage> m_TwoTexts;
};

TEST_F(BookAuthoringTest, NativeSourceCompilesIntoItsTables) {
    WriteNativeSource();
    WriteQueryTypes();
    // What an earlier import left: its media folders go, a folder beyond data0009 stays.
    fs::create_directories(Compiled("data0003"));
    WriteFileBytes(Compiled("data0003") / "old.gif", "GIF");
    fs::create_directories(Compiled("data0010"));
    WriteFileBytes(Compiled("data0010") / "kept.gif", "GIF");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    EXPECT_TRUE(pCompiler->BuildLibraryEntry());
    EXPECT_TRUE(pCompiler->BuildTreeTable());
    EXPECT_TRUE(pCompiler->BuildQueryTables());
    pCompiler.reset();
    // Three text items (media type 9) counted in "MEDIA", whose id lists the media query
    // table's build fills from the full-text collection; no item has an author.
    EXPECT_EQ(DumpQueryTables(TempPath("compile")),
              "MEDIA IDLIST LOCATION ID COUNT\n  [] b' ' 9 3\nAUTHOR NAME NAMESORT COUNT\n");

    EXPECT_FALSE(fs::exists(Compiled("data0003")));
    EXPECT_TRUE(fs::exists(Compiled("data0010") / "kept.gif"));
    EXPECT_EQ(DumpCompiledTables(TempPath("compile")),
              "libentry 'Atlas of Rivers' 'Basic' '0-12-345678-9' 3\n"
              "tree 1 0 1 2 1 'Atlas of Rivers' 'atlas of rivers'\n"
              "tree 2 1 1 0 1 'Nile' 'nile'\n"
              "tree 3 1 2 0 1 'Amazon' 'amazon'\n"
              "viewdata 1 8 3 '<p>All rivers</p>'\n"
              "viewdata 2 8 3 '<p>The Nile floods</p>'\n"
              "viewdata 3 8 3 '<p>The Amazon carries most water</p>'\n");
    // The tree's tags after the tree pass, "NAME" in the order of the sort keys (the build
    // marks no record as a first copy, so "MEDIA" and "UMDBID" hold none).
    EXPECT_EQ(ListIndexTags(Compiled("tree.cdx")),
              "ID 1 2 3\nMEDIA \nMEDIADBID 1 2 3\nNAME 3 1 2\nTREE 1 2 3\nUMDBID \n");
    EXPECT_EQ(ListIndexTags(Compiled("viewdata.cdx")), "ID 1 2 3\n");
    EXPECT_TRUE(HasMessage(16));
    EXPECT_TRUE(HasMessage(148));
    EXPECT_TRUE(HasMessage(12));
    EXPECT_TRUE(HasMessage(145));
}

TEST_F(BookAuthoringTest, ALibraryEntryBuiltAgainFollowsTheSourcesTemplateName) {
    WriteNativeSource("Basic");
    {
        std::unique_ptr<KrdBookCompiler> pFirst = MakeCompiler(KrdBookCompiler::kNativeSource);
        ASSERT_TRUE(pFirst->BuildLibraryEntry());
        ASSERT_TRUE(pFirst->CopyTemplateFolder());
    }
    ASSERT_TRUE(fs::is_directory(Compiled("Basic")));
    // The source moves to another template set: the earlier set's copy goes, and the entry
    // is written afresh (one record, not two).
    WriteSource("lib.txt", "Classic |0-12-345678-9 |Atlas of Rivers, revised |3 |\r\n");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    EXPECT_TRUE(pCompiler->BuildLibraryEntry());
    pCompiler.reset();
    EXPECT_FALSE(fs::exists(Compiled("Basic")));
    EXPECT_EQ(DumpCompiledTables(TempPath("compile")),
              "libentry 'Atlas of Rivers, revised' 'Classic' '0-12-345678-9' 3\n");
}

TEST_F(BookAuthoringTest, OpenEBookPackageCompilesIntoItsTables) {
    WritePackage("0-00-111111-1");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    EXPECT_TRUE(pCompiler->BuildLibraryEntry());
    EXPECT_TRUE(pCompiler->BuildTreeTable());
    pCompiler.reset();
    // The package's title is the first article; each document an article below it.
    EXPECT_EQ(DumpCompiledTables(TempPath("compile")),
              "libentry 'River' 'OEB' '0-00-111111-1' 1\n"
              "tree 1 0 1 2 1 'River' 'river'\n"
              "tree 2 1 1 0 2 'Source' 'source'\n"
              "tree 3 1 2 0 2 'Mouth' 'mouth'\n"
              "viewdata 1 8 3 ''\n"
              "viewdata 2 8 3 '<p>Springs and brooks</p>'\n"
              "viewdata 3 8 3 '<p>The delta</p>'\n");
}

TEST_F(BookAuthoringTest, ViewdataOfOneItemComesFromTheFileTreeTxtNames) {
    WriteNativeSource();
    MakeCompiler(KrdBookCompiler::kNativeSource)->ImportBookSource(WinPath(TempPath("src")), false);
    // "tree.txt" of another folder names each item's view-data file in its seventh token.
    fs::create_directories(TempPath("refs"));
    WriteFileBytes(TempPath("refs") / "tree.txt",
                   "x|011|c|d|e|f|eleven.htm\r\n"
                   "x|002|c|d|e|f|nile2.htm|more\r\n"
                   "x|2|c|d|e|f|second.htm\r\n"
                   "x|3|c|d|e|f|..\\secret.htm\r\n"
                   "x|4|c|d|e|f|amazon.htm\r\n");
    WriteFileBytes(TempPath("refs") / "nile2.htm", "<p>The Nile, revised</p>");
    WriteFileBytes(TempPath("secret.htm"), "<p>outside</p>");
    fs::create_symlink(TempPath("secret.htm"), TempPath("refs") / "amazon.htm");
    std::unique_ptr<KrdBookCompiler> pCompiler =
        MakeCompiler(KrdBookCompiler::kNativeSource, false);
    pCompiler->SetFolders(WinPath(TempPath("refs")), WinPath(TempPath("compile")),
                          WinPath(TempPath("compile")), 0);
    const std::vector<std::pair<std::int32_t, std::string>> names = {
        {11, "eleven.htm"}, {2, "nile2.htm"}, {3, "..\\secret.htm"}, {12, ""}};
    for (const auto& [lId, name] : names) {
        EXPECT_EQ(NarrowText(pCompiler->FindTreeTxtFileName(lId)), name) << lId;
    }
    EXPECT_TRUE(pCompiler->ImportItemViewdata(2));
    // A name that leads out of the source folder and an id without a line name no file.
    const std::int32_t lOutside = KrdBookCompiler::kOutsideSourceMessage;
    EXPECT_FALSE(pCompiler->ImportItemViewdata(3));
    EXPECT_TRUE(HasMessage(lOutside, NarrowText(WinPath(TempPath("refs"))) + "\\..\\secret.htm"));
    // A file of the source that is a link to one outside is refused alike.
    EXPECT_FALSE(pCompiler->ImportItemViewdata(4));
    EXPECT_TRUE(HasMessage(lOutside, NarrowText(WinPath(TempPath("refs"))) + "\\amazon.htm"));
    EXPECT_FALSE(pCompiler->ImportItemViewdata(12));
    pCompiler.reset();
    const std::string dump = DumpCompiledTables(TempPath("compile"));
    EXPECT_EQ(dump,
              "tree 1 0 1 2 1 'Atlas of Rivers' ''\n"
              "tree 2 1 1 0 1 'Nile' ''\n"
              "tree 3 1 2 0 1 'Amazon' ''\n"
              "viewdata 1 8 3 '<p>All rivers</p>'\n"
              "viewdata 2 8 3 '<p>The Nile, revised</p>'\n"
              "viewdata 3 8 3 '<p>The Amazon carries most water</p>'\n");

    fs::remove(TempPath("refs") / "tree.txt");
    pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource, false);
    pCompiler->SetFolders(WinPath(TempPath("refs")), u"", u"", 0);
    EXPECT_EQ(pCompiler->FindTreeTxtFileName(2), u"");
}

TEST_F(BookAuthoringTest, TreeFileTakesItsFirstAndClosingLinesFromTheSideFiles) {
    WriteSource("Tree.txt", "old first\r\nitem a\r\n\r\nitem b\r\nold end 1\r\nold end 2\r\n");
    WriteSource("line1.txt", "new first\r\n");
    WriteSource("EndLines.txt", "new end 1\r\nnew end 2\r\n");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    EXPECT_TRUE(pCompiler->UpdateTreeFromSource());
    EXPECT_TRUE(HasMessage(51));
    EXPECT_EQ(ReadFileBytes(Source("Tree.txt")),
              "new first\r\nitem a\r\nitem b\r\nnew end 1\r\nnew end 2\r\n");

    // Without side files the lines stay; an Open eBook source has no such tree file.
    fs::remove(Source("line1.txt"));
    fs::remove(Source("EndLines.txt"));
    EXPECT_TRUE(pCompiler->UpdateTreeFromSource());
    EXPECT_EQ(ReadFileBytes(Source("Tree.txt")),
              "new first\r\nitem a\r\nitem b\r\nnew end 1\r\nnew end 2\r\n");
    EXPECT_FALSE(MakeCompiler(KrdBookCompiler::kOebSource)->UpdateTreeFromSource());
    EXPECT_EQ(ReadFileBytes(Source("Tree.txt")),
              "new first\r\nitem a\r\nitem b\r\nnew end 1\r\nnew end 2\r\n");

    // Closing lines that "EndLines.txt" holds one of would take the place of two and drop an
    // item: the update is refused with the file's path, and the tree stays whole.
    // So are three, which would grow the tree by a line on every compile.
    for (const char* pEndLines : {"\r\nonly end\r\n\r\n", "end 1\r\nend 2\r\nend 3\r\n"}) {
        SCOPED_TRACE(pEndLines);
        WriteSource("EndLines.txt", pEndLines);
        m_Messages.clear();
        EXPECT_FALSE(pCompiler->UpdateTreeFromSource());
        EXPECT_TRUE(HasMessage(142, NarrowText(WinPath(Source("EndLines.txt")))));
        EXPECT_EQ(ReadFileBytes(Source("Tree.txt")),
                  "new first\r\nitem a\r\nitem b\r\nnew end 1\r\nnew end 2\r\n");
    }
    fs::remove(Source("EndLines.txt"));

    fs::remove(Source("Tree.txt"));
    m_Messages.clear();
    EXPECT_FALSE(pCompiler->UpdateTreeFromSource());
    EXPECT_TRUE(HasMessage(142));
    EXPECT_FALSE(fs::exists(Source("Tree.txt")));
}

TEST_F(BookAuthoringTest, SourceFilesLinkedOutsideAreNeitherReadNorCopied) {
    const std::int32_t lOutside = KrdBookCompiler::kOutsideSourceMessage;
    fs::create_directories(TempPath("outside"));
    auto linkOut = [this](const std::string& in_Name, const std::string& in_Text) {
        WriteFileBytes(TempPath("outside") / in_Name, in_Text);
        fs::remove(Source(in_Name));
        fs::create_symlink(TempPath("outside") / in_Name, Source(in_Name));
        return NarrowText(WinPath(Source(in_Name)));
    };

    // The tree file and the view-data list of a native source.
    WriteNativeSource();
    std::string path = linkOut("Tree.txt",
                               "0|1|mc|text|book|html|atlas.htm|na|na||||0|0|english|"
                               "1|Stolen\r\n");
    EXPECT_FALSE(MakeCompiler(KrdBookCompiler::kNativeSource)
                     ->ImportBookSource(WinPath(TempPath("src")), false));
    EXPECT_TRUE(HasMessage(lOutside, path));
    EXPECT_EQ(DumpCompiledTables(TempPath("compile")).find("Stolen"), std::string::npos);
    path = linkOut("tree.txt", "x|2|c|d|e|f|nile.htm\r\n");
    m_Messages.clear();
    EXPECT_EQ(MakeCompiler(KrdBookCompiler::kNativeSource)->FindTreeTxtFileName(2), u"");
    EXPECT_TRUE(HasMessage(lOutside, path));

    // The fonts list, and an attribute file applied to the book.
    WriteIni(ProgramFolder() / "BC.ini",
             "[Directories]\nFonts=" + NarrowText(WinPath(TempPath("store"))) + "\n");
    fs::create_directories(TempPath("store"));
    WriteFileBytes(TempPath("store") / "Arial.ttf", "arial");
    path = linkOut("fonts.txt", "Arial.ttf\r\n");
    m_Messages.clear();
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    EXPECT_FALSE(pCompiler->CopyFonts());
    EXPECT_TRUE(HasMessage(lOutside, path));
    EXPECT_FALSE(fs::exists(Compiled("Fonts") / "Arial.ttf"));
    path = linkOut("set.txt", "Author|Field|Stolen Author\r\n");
    m_Messages.clear();
    EXPECT_FALSE(
        pCompiler->ApplyAttributeFile(WinPath(Source("set.txt")), WinPath(Compiled("attributes"))));
    EXPECT_TRUE(HasMessage(lOutside, path));
    pCompiler.reset();

    // An Open eBook package file.
    fs::remove_all(TempPath("src"));
    fs::remove_all(TempPath("compile"));
    WritePackage("0-00-111111-1");
    path = linkOut("river.opf", ReadFileBytes(Source("river.opf")));
    m_Messages.clear();
    EXPECT_FALSE(MakeCompiler(KrdBookCompiler::kOebSource)
                     ->ImportBookSource(WinPath(TempPath("src")), false));
    EXPECT_TRUE(HasMessage(lOutside, path));
    EXPECT_FALSE(HasMessage(KrdBookCompiler::kFileMissingMessage));
}

TEST_F(BookAuthoringTest, ExternalFilesStayInsideThePackage) {
    // A package's folder is its external files: a file link and a folder link out of it are
    // neither copied nor entered, the package's own files are.
    WritePackage("0-00-111111-1");
    fs::create_directories(TempPath("outside") / "etc");
    WriteFileBytes(TempPath("outside") / "passwd", "root:x:0:0");
    WriteFileBytes(TempPath("outside") / "etc" / "shadow", "root:secret");
    fs::create_symlink(TempPath("outside") / "passwd", Source("notes.txt"));
    fs::create_directory_symlink(TempPath("outside") / "etc", Source("etc"));
    fs::create_directories(Source("pictures"));
    WriteFileBytes(Source("pictures") / "p.gif", "GIF89a");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
    EXPECT_TRUE(pCompiler->CopyExternalFiles());
    pCompiler.reset();
    const fs::path copied = Compiled("ExternalFiles");
    EXPECT_EQ(NamesIn(copied),
              (std::set<std::string>{"a.html", "b.html", "pictures", "river.opf"}));
    EXPECT_EQ(ReadFileBytes(copied / "pictures" / "p.gif"), "GIF89a");
    const std::string src = NarrowText(WinPath(TempPath("src")));
    EXPECT_TRUE(HasMessage(KrdBookCompiler::kOutsideSourceMessage, src + "\\etc"));
    EXPECT_TRUE(HasMessage(KrdBookCompiler::kOutsideSourceMessage, src + "\\notes.txt"));
}

// The tools and external-files folders of a development tree, and its "quillora" folder
// itself, that are links leading out of the tree copy nothing: the folder is reported with its
// path and the step fails. Folder links that stay inside the tree still copy.
TEST_F(BookAuthoringTest, DevelopmentFoldersLinkedOutOfTheTreeCopyNothing) {
    const fs::path outside = TempPath("outside");
    const std::string kSecret = "root:secret";
    for (const char* folder : {"etc", "q/articles/ExternalFiles", "q/articles/Tools"}) {
        fs::create_directories(outside / folder);
        WriteFileBytes(outside / folder / "shadow", kSecret);
    }
    fs::create_directories(outside / "q" / "articles" / "BookCompiler");
    WriteNativeSource();
    const std::string kArticles = "quillora/articles/";
    struct Case {
        const char* m_pLinked;  // below the development root
        fs::path m_Target;      // where it leads
        bool m_bToolsRefused;
        bool m_bExternalRefused;
    };
    const Case cases[] = {
        {"ExternalFiles", outside / "etc", false, true},
        {"Tools", outside / "etc", true, false},
        {"quillora", outside / "q", true, true},
        // A link that stays inside the development tree is followed as ever.
        {"ExternalFiles", fs::path("../articles/inside"), false, false},
    };
    int lCase = 0;
    for (const Case& test : cases) {
        const std::string number = std::to_string(lCase++);
        const fs::path root = TempPath("dev" + number);
        const fs::path compiled = TempPath("compile" + number);
        fs::create_directories(compiled);
        SCOPED_TRACE(std::string(test.m_pLinked) + " -> " + test.m_Target.string());
        const bool bRootLinked = std::string(test.m_pLinked) == "quillora";
        const fs::path articles = root / kArticles;
        fs::create_directories(bRootLinked ? root : articles);
        if (bRootLinked) {
            fs::create_directory_symlink(test.m_Target, root / "quillora");
        } else {
            fs::create_directories(articles / "inside");
            WriteFileBytes(articles / "inside" / "tool.txt", "tool");
            fs::create_directory_symlink(test.m_Target, articles / test.m_pLinked);
            const std::string other =
                std::string(test.m_pLinked) == "Tools" ? "ExternalFiles" : "Tools";
            fs::create_directories(articles / other);
            WriteFileBytes(articles / other / "own.txt", "own");
        }
        const fs::path book = articles / "BookCompiler" / "Book";
        fs::create_directories(book);
        fs::copy(Source(""), book, fs::copy_options::recursive);
        m_Messages.clear();
        std::unique_ptr<KrdBookCompiler> pCompiler =
            MakeCompilerOver(KrdBookCompiler::kNativeSource, book, compiled);
        EXPECT_EQ(pCompiler->CopyTools(), !test.m_bToolsRefused);
        EXPECT_EQ(pCompiler->CopyExternalFiles(), !test.m_bExternalRefused);
        pCompiler.reset();
        const std::string dev = NarrowText(WinPath(root)) + "\\quillora\\articles\\";
        EXPECT_EQ(HasMessage(KrdBookCompiler::kOutsideSourceMessage, dev + "Tools"),
                  test.m_bToolsRefused);
        EXPECT_EQ(HasMessage(KrdBookCompiler::kOutsideSourceMessage, dev + "ExternalFiles"),
                  test.m_bExternalRefused);
        // Nothing from outside anywhere the compile wrote.
        for (const auto& entry : fs::recursive_directory_iterator(TempPath(""))) {
            if (entry.is_regular_file() && entry.path().filename() == "shadow" &&
                entry.path().string().rfind(outside.string(), 0) != 0) {
                ADD_FAILURE() << "copied from outside: " << entry.path();
            }
        }
        if (!test.m_bExternalRefused && !test.m_bToolsRefused) {
            EXPECT_EQ(ReadFileBytes(compiled / "ExternalFiles" / "tool.txt"), "tool");
        }
    }
}

// A tree file that cannot be written (a full disk) fails the step with the source folder and
// the cause, and leaves the old file as it was.
TEST_F(BookAuthoringTest, ATreeFileThatCannotBeWrittenFailsTheStepWithTheCause) {
    WriteSource("Tree.txt", "old first\r\nitem a\r\n");
    WriteSource("line1.txt", "new first\r\n");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    plat::fs::File::FailWritesAfterForTesting(0);
    const bool bUpdated = pCompiler->UpdateTreeFromSource();
    plat::fs::File::FailWritesAfterForTesting(-1);
    EXPECT_FALSE(bUpdated);
    EXPECT_EQ(ReadFileBytes(Source("Tree.txt")), "old first\r\nitem a\r\n");
    const auto failed =
        std::find_if(m_TwoTexts.begin(), m_TwoTexts.end(), [](const TwoTextMessage& in_Message) {
            return in_Message.m_lNumber == KrdCompiler::kTableStepFailedMessage;
        });
    ASSERT_NE(failed, m_TwoTexts.end());
    EXPECT_EQ(failed->m_Text1, NarrowText(WinPath(TempPath("src"))));
    EXPECT_NE(failed->m_Text2.find("Tree.txt"), std::string::npos) << failed->m_Text2;
    EXPECT_NE(failed->m_Text2.find("space"), std::string::npos) << failed->m_Text2;
}

TEST_F(BookAuthoringTest, ArchivesPackUnderBothNamesAndAFailedPackKeepsTheOlderOne) {
    WriteNativeSource();
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    ASSERT_TRUE(pCompiler->BuildLibraryEntry());
    fs::create_directories(TempPath("out"));
    const wstring folder = WinPath(TempPath("compile"));
    const wstring out = WinPath(TempPath("out"));
    ASSERT_TRUE(pCompiler->PackBookArchive(folder, out, false));
    ASSERT_TRUE(pCompiler->PackBookArchive(folder, out, true));
    EXPECT_EQ(NamesIn(TempPath("out")),
              (std::set<std::string>{"0-12-345678-9.qxb", "0-12-345678-9-Slim.qxb"}));
    for (const char* pName : {"0-12-345678-9.qxb", "0-12-345678-9-Slim.qxb"}) {
        const fs::path archive = TempPath("out") / pName;
        const quillora::testing::CommandResult listing =
            RunCommand({"unzip", "-l", archive.string()});
        EXPECT_EQ(listing.m_lExitCode, 0) << listing.m_Output;
        for (const char* pEntry : {"libentry.dbf", "tree.dbf", "tree.cdx", "viewdata.dbf"}) {
            EXPECT_NE(listing.m_Output.find(pEntry), std::string::npos) << pName << pEntry;
        }
        const fs::path extracted = TempPath("x") / pName;
        fs::create_directories(extracted);
        const quillora::testing::CommandResult unpacked =
            RunCommand({"unzip", "-o", "-q", archive.string(), "-d", extracted.string()});
        EXPECT_EQ(unpacked.m_lExitCode, 0) << unpacked.m_Output;
        for (const char* pFile : {"tree.dbf", "libentry.dbf", "viewdata.fpt"}) {
            EXPECT_TRUE(ReadFileBytes(extracted / pFile) == ReadFileBytes(Compiled(pFile)))
                << pName << " " << pFile;
        }
    }

    // A pack that fails (nothing to pack) leaves the older archive whole, and no stray file.
    const std::string older = ReadFileBytes(TempPath("out") / "0-12-345678-9.qxb");
    EXPECT_FALSE(pCompiler->PackArchives(WinPath(TempPath("missing")), out, false, nullptr,
                                         pCompiler->GetBook()->GetBookDO()));
    EXPECT_EQ(ReadFileBytes(TempPath("out") / "0-12-345678-9.qxb"), older);
    EXPECT_EQ(NamesIn(TempPath("out")).size(), 2u);
    // Without a book record nothing is packed.
    EXPECT_FALSE(
        pCompiler->PackArchives(folder, WinPath(TempPath("out2")), false, nullptr, nullptr));
    EXPECT_FALSE(fs::exists(TempPath("out2")));
}

TEST_F(BookAuthoringTest, AnIdentifierThatIsNoFileNameNamesNoArchive) {
    const std::string identifier = "debian-live.alioth.debian.org/manual/epub/live-manual.en.epub";
    WritePackage(identifier);
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    // The package's URI names the book through its plain form, under which it packs.
    KrdBookDO* pBookDO = pCompiler->GetBook()->GetBookDO();
    const wstring name = KrdOEBMetaData::IdentifierName(WidenText(identifier));
    ASSERT_EQ(pBookDO->GetISBN(), name);
    fs::create_directories(TempPath("out"));
    ASSERT_TRUE(
        pCompiler->PackBookArchive(WinPath(TempPath("compile")), WinPath(TempPath("out")), false));
    EXPECT_EQ(NamesIn(TempPath("out")), (std::set<std::string>{NarrowText(name) + ".qxb"}));
    fs::remove_all(TempPath("out"));
    fs::create_directories(TempPath("out"));
    // An identifier that is no file name, given to the book itself, names no archive.
    pBookDO->SetISBN(WidenText(identifier));
    m_Messages.clear();
    EXPECT_FALSE(pCompiler->PackArchives(WinPath(TempPath("compile")), WinPath(TempPath("out")),
                                         false, nullptr, pBookDO));
    EXPECT_FALSE(
        pCompiler->PackBookArchive(WinPath(TempPath("compile")), WinPath(TempPath("out")), true));
    EXPECT_EQ(m_Messages,
              (std::vector<AuthoringMessage>{{KrdBookCompiler::kRefusedNameMessage, identifier},
                                             {KrdBookCompiler::kRefusedNameMessage, identifier}}));
    EXPECT_TRUE(NamesIn(TempPath("out")).empty());
    EXPECT_FALSE(fs::exists(TempPath("out") / "debian-live.alioth.debian.org"));
}

TEST_F(BookAuthoringTest, FontsComeFromTheStoreAndNamesStayInsideBothFolders) {
    const fs::path store = TempPath("store") / "fonts";
    WriteIni(ProgramFolder() / "BC.ini",
             "[Directories]\nFonts=" + NarrowText(WinPath(store)) + "\n");
    fs::create_directories(store / "MAC FONTS");
    WriteFileBytes(store / "Arial.ttf", "arial");
    WriteFileBytes(store / "MAC FONTS" / "Arial.suit", "arial mac");
    WriteFileBytes(store / "Plain", "plain");
    WriteFileBytes(store / "MAC FONTS" / "suit", "plain mac");
    // A font of the store that links to a file outside it.
    fs::create_symlink("/etc/passwd", store / "Linked.ttf");
    // Files that the refused names would reach.
    WriteFileBytes(TempPath("store") / "x", "outside");
    fs::create_directories(DriveC(""));
    WriteFileBytes(DriveC("x"), "drive root");
    WriteSource("fonts.txt",
                "Arial.ttf\r\nPlain\r\n..\\x\r\nC:\\x\r\n\\\\server\\x\r\n../x\r\nMissing.ttf\r\n"
                "Linked.ttf\r\n");
    fs::create_directories(Compiled("Fonts"));
    WriteFileBytes(Compiled("Fonts") / "old.ttf", "old");

    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    EXPECT_TRUE(pCompiler->CopyFonts());
    EXPECT_EQ(NamesIn(Compiled("Fonts")), (std::set<std::string>{"Arial.ttf", "Plain"}));
    EXPECT_EQ(NamesIn(Compiled("MAC FONTS")), (std::set<std::string>{"Arial.suit", "suit"}));
    EXPECT_EQ(ReadFileBytes(Compiled("MAC FONTS") / "Arial.suit"), "arial mac");
    const std::int32_t lRefused = KrdBookCompiler::kRefusedNameMessage;
    EXPECT_EQ(m_Messages,
              (std::vector<AuthoringMessage>{{149, ""},
                                             {lRefused, "..\\x"},
                                             {lRefused, "C:\\x"},
                                             {lRefused, "\\\\server\\x"},
                                             {lRefused, "../x"},
                                             {158, "Missing.ttf"},
                                             {158, "Missing.suit"},
                                             {KrdBookCompiler::kOutsideSourceMessage,
                                              NarrowText(WinPath(store)) + "\\Linked.ttf"}}));
    EXPECT_EQ(NamesIn(TempPath("compile")), (std::set<std::string>{"Fonts", "MAC FONTS"}));
    EXPECT_EQ(NamesIn(TempPath("store")), (std::set<std::string>{"fonts", "x"}));

    // Without "fonts.txt" both folders are made and left empty.
    fs::remove(Source("fonts.txt"));
    EXPECT_TRUE(pCompiler->CopyFonts());
    EXPECT_TRUE(NamesIn(Compiled("Fonts")).empty());
    EXPECT_TRUE(NamesIn(Compiled("MAC FONTS")).empty());
}

TEST_F(BookAuthoringTest, SmallHelpers) {
    const std::vector<std::pair<const char16_t*, const char16_t*>> fonts = {
        {u"Arial.ttf", u"Arial.suit"}, {u"Plain", u"suit"}, {u"a.b.c", u"a.suit"}, {u"", u"suit"}};
    for (const auto& [pName, pMac] : fonts) {
        EXPECT_EQ(KrdBookCompiler::GetMacFontName(pName), pMac);
    }
    std::unique_ptr<KrdBookCompiler> pCompiler =
        MakeCompiler(KrdBookCompiler::kNativeSource, false);
    fs::create_directories(TempPath("empty"));
    fs::create_directories(TempPath("zero/inner"));
    WriteFileBytes(TempPath("zero/inner/none"), "");
    fs::create_directories(TempPath("full/inner"));
    WriteFileBytes(TempPath("full/inner/one"), "1");
    EXPECT_FALSE(pCompiler->FolderHasContent(WinPath(TempPath("missing"))));
    EXPECT_FALSE(pCompiler->FolderHasContent(WinPath(TempPath("empty"))));
    EXPECT_FALSE(pCompiler->FolderHasContent(WinPath(TempPath("zero"))));
    EXPECT_TRUE(pCompiler->FolderHasContent(WinPath(TempPath("full"))));

    fs::create_directories(Compiled("Sub/deeper"));
    WriteFileBytes(Compiled("Sub/deeper/f"), "f");
    wstring path;
    EXPECT_TRUE(pCompiler->MakeCompileSubfolder(path, u"Sub"));
    EXPECT_EQ(path, WinPath(Compiled("Sub")) + u"\\");
    EXPECT_TRUE(fs::is_directory(Compiled("Sub")));
    EXPECT_TRUE(NamesIn(Compiled("Sub")).empty());
}

TEST_F(BookAuthoringTest, TemplateSetsAreCopiedAndTheMacintoshVariantIsMadeFromThem) {
    WriteNativeSource("Basic");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    ASSERT_EQ(pCompiler->GetBook()->GetBookDO()->GetTempName(), u"Basic");
    EXPECT_TRUE(pCompiler->CopyTemplateFolder());
    EXPECT_FALSE(NamesIn(Compiled("Basic")).empty());

    // Neither a set that asks for a Macintosh compile nor a Macintosh template folder.
    m_Messages.clear();
    EXPECT_FALSE(pCompiler->PrepareMacTemplate());
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0].first, 218);

    WriteTemplateValues(false, {{u"CompileForMAC", u"1"},
                                {u"AMI html - 1 media(MAC)", u"mac page"},
                                {u"AMI html - 1 media", u"pc page"},
                                {u"Plain key", u"plain"}});
    EXPECT_TRUE(pCompiler->PrepareMacTemplate());
    KrdTemplatePrefs copy;
    const wstring root = WinPath(Compiled("MAC TEMPLATE") / "Basic");
    ASSERT_TRUE(copy.Init(&m_Library, u"Basic", &root, true));
    ASSERT_TRUE(copy.Open());
    wstring value;
    EXPECT_TRUE(copy.GetString(u"AMI html - 1 media", value));
    EXPECT_EQ(value, u"mac page");
    EXPECT_TRUE(copy.GetString(u"Plain key", value));
    EXPECT_EQ(value, u"plain");
    copy.Close();
}

TEST_F(BookAuthoringTest, ATemplateNameThatIsNoFolderNameCopiesNothing) {
    WriteNativeSource("..");
    fs::create_directories(Compiled("kept"));
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kNativeSource);
    EXPECT_FALSE(pCompiler->CopyTemplateFolder());
    EXPECT_FALSE(pCompiler->PrepareMacTemplate());
    EXPECT_TRUE(HasMessage(KrdBookCompiler::kRefusedNameMessage));
    EXPECT_EQ(NamesIn(TempPath("compile")), (std::set<std::string>{"kept"}));
}

}  // namespace

namespace {

// A record of a compiled book's tree with its view text and back references, as the book's
// own tables give them.
struct CompiledArticle {
    std::string m_Name;
    std::string m_Text;
    std::set<std::uint32_t> m_Referrers;
};

std::map<std::uint32_t, CompiledArticle> ReadCompiledArticles(const fs::path& in_Book) {
    std::map<std::uint32_t, CompiledArticle> articles;
    std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, WinPath(in_Book / "tree"));
    EXPECT_TRUE(pTree);
    for (int rc = pTree ? pTree->Top(nullptr) : 1; rc == 0 && !pTree->IsEof();
         rc = pTree->Skip(nullptr, 1)) {
        std::uint32_t lID = 0;
        wstring name;
        EXPECT_EQ(0, pTree->GetUInt32("ID", lID));
        EXPECT_EQ(0, pTree->GetString("NAME", name));
        CompiledArticle& article = articles[lID];
        article.m_Name = NarrowText(name);
        std::vector<std::uint8_t> list(pTree->GetFieldLength("REFLIST"));
        const std::int32_t lRead =
            list.empty()
                ? 0
                : pTree->GetBytes("REFLIST", list.data(), static_cast<std::uint32_t>(list.size()));
        for (std::int32_t i = 0; i + 4 <= lRead; i += 4) {
            // The list's ids are stored least significant byte first.
            const std::uint32_t lReferrer = (std::uint32_t{list[i + 3]} << 24) |
                                            (std::uint32_t{list[i + 2]} << 16) |
                                            (std::uint32_t{list[i + 1]} << 8) | list[i];
            if (lReferrer != 0) {
                article.m_Referrers.insert(lReferrer);
            }
        }
    }
    std::unique_ptr<KrdTable> pViewdata = OpenExistingTable(1, WinPath(in_Book / "viewdata"));
    EXPECT_TRUE(pViewdata);
    for (int rc = pViewdata ? pViewdata->Top(nullptr) : 1; rc == 0 && !pViewdata->IsEof();
         rc = pViewdata->Skip(nullptr, 1)) {
        std::uint32_t lID = 0;
        char cLocation = 0;
        char cFormat = 0;
        wstring view;
        EXPECT_EQ(0, pViewdata->GetUInt32("ID", lID));
        EXPECT_EQ(0, pViewdata->GetChar("LOCATION", cLocation));
        EXPECT_EQ(0, pViewdata->GetChar("FORMAT", cFormat));
        EXPECT_EQ(0, pViewdata->GetString("VIEWDATA", view));
        std::string text = NarrowText(view);
        if (cFormat != 8) {
            continue;
        }
        if (cLocation == 2) {
            std::replace(text.begin(), text.end(), '\\', '/');
            text = ReadFileBytes(in_Book / text);
        }
        articles[lID].m_Text = text;
    }
    return articles;
}

// UTF-8 text as a book holds it: in code page 1252, a character the code page lacks as a
// character reference.
std::string InBookCodePage(const std::string& in_Utf8) {
    std::string out;
    for (std::size_t lAt = 0; lAt < in_Utf8.size();) {
        std::size_t lLength = 1;
        const auto lead = static_cast<unsigned char>(in_Utf8[lAt]);
        if (lead >= 0xF0) {
            lLength = 4;
        } else if (lead >= 0xE0) {
            lLength = 3;
        } else if (lead >= 0xC0) {
            lLength = 2;
        }
        const std::string one = in_Utf8.substr(lAt, lLength);
        std::string byte;
        if (plat::fs::Utf8ToCp1252(one, byte)) {
            out += byte;
        } else {
            constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
            std::uint32_t lChar = lead & kLeadBits[lLength];
            for (std::size_t i = 1; i < one.size(); ++i) {
                lChar = (lChar << 6) | (static_cast<unsigned char>(one[i]) & 0x3F);
            }
            out += "&#" + std::to_string(lChar) + ";";
        }
        lAt += lLength;
    }
    return out;
}

// The text with its blanks and line breaks collapsed, as article names are.
std::string Collapsed(const std::string& in_Text) {
    std::string out;
    bool bBlank = false;
    for (const char c : in_Text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            bBlank = !out.empty();
            continue;
        }
        if (bBlank) {
            out += ' ';
            bBlank = false;
        }
        out += c;
    }
    return out;
}

// The text between the first in_Open (from the ">" that ends it, when in_Open is a tag
// without it) and the next in_Close after it; empty when either is missing.
std::string Between(const std::string& in_Text, const std::string& in_Open,
                    const std::string& in_Close) {
    std::size_t lStart = in_Text.find(in_Open);
    if (lStart == std::string::npos) {
        return std::string();
    }
    lStart += in_Open.size();
    if (in_Open.back() != '>') {
        lStart = in_Text.find('>', lStart) + 1;
    }
    const std::size_t lEnd = in_Text.find(in_Close, lStart);
    return lEnd == std::string::npos ? std::string() : in_Text.substr(lStart, lEnd - lStart);
}

// How often each word of the text stands in it: its tags (each a break between words) and
// its blanks and line breaks cut it into words.
std::map<std::string, std::size_t> CountWords(const std::string& in_Text) {
    std::map<std::string, std::size_t> words;
    std::string word;
    bool bInTag = false;
    for (const char c : in_Text + " ") {
        const bool bBreak = bInTag || c == '<' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        bInTag = (bInTag && c != '>') || c == '<';
        if (!bBreak) {
            word += c;
        } else if (!word.empty()) {
            ++words[word];
            word.clear();
        }
    }
    return words;
}

// Every value of an attribute written name="value" (after a blank) in the text.
std::vector<std::string> AttributeValues(const std::string& in_Text, const std::string& in_Name) {
    std::vector<std::string> values;
    const std::string opener = " " + in_Name + "=\"";
    for (std::size_t p = in_Text.find(opener); p != std::string::npos;
         p = in_Text.find(opener, p + 1)) {
        const std::size_t lStart = p + opener.size();
        const std::size_t lEnd = in_Text.find('"', lStart);
        if (lEnd != std::string::npos) {
            values.push_back(in_Text.substr(lStart, lEnd - lStart));
        }
    }
    return values;
}

// The package's documents in reading order, each once (a spine entry naming a place inside
// a document names that document).
std::vector<std::string> SpineDocuments(const std::string& in_Package) {
    std::map<std::string, std::string> hrefs;
    for (std::size_t p = in_Package.find("<item "); p != std::string::npos;
         p = in_Package.find("<item ", p + 1)) {
        const std::string tag = in_Package.substr(p, in_Package.find('>', p) - p);
        const std::vector<std::string> id = AttributeValues(tag, "id");
        const std::vector<std::string> href = AttributeValues(tag, "href");
        if (!id.empty() && !href.empty()) {
            hrefs[id[0]] = href[0].substr(0, href[0].find('#'));
        }
    }
    std::vector<std::string> documents;
    for (const std::string& idref : AttributeValues(in_Package, "idref")) {
        const std::string& href = hrefs[idref];
        if (std::find(documents.begin(), documents.end(), href) == documents.end()) {
            documents.push_back(href);
        }
    }
    return documents;
}

// The live manual of the language as the set-up script installs it, its EPUB expanded through
// the archive reader into in_Root: its package folder; empty when it cannot be expanded.
fs::path ExpandLiveManual(const std::string& in_Language, const fs::path& in_Root) {
    const fs::path epub =
        fs::path("/usr/share/doc/live-manual/epub") / ("live-manual." + in_Language + ".epub");
    EXPECT_TRUE(fs::exists(epub)) << "tools/setup.sh installs live-manual-epub";
    fs::create_directories(in_Root);
    // Host paths: the compression library keeps no drive map of its own.
    KrdCompress compress;
    if (!compress.ExpandArchive(WidenText(epub.string()), WidenText(in_Root.string()))) {
        return fs::path();
    }
    return in_Root / "OEBPS";
}

// The content of the metadata's first creator, its "&lt;" and "&gt;" decoded.
std::string PackageCreator(const std::string& in_Metadata) {
    std::string creator = Between(in_Metadata, "<dc:creator", "</dc:creator>");
    for (const auto& [pEntity, pCharacter] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}}) {
        for (std::size_t p = creator.find(pEntity); p != std::string::npos;
             p = creator.find(pEntity)) {
            creator.replace(p, 4, pCharacter);
        }
    }
    return creator;
}

// Counts each heading of level 1 or 2 of the document that holds no link, by its content
// collapsed; answers how many there are.
std::size_t CountHeadings(const std::string& in_Text,
                          std::map<std::string, std::size_t>& io_Headings) {
    std::size_t lHeadings = 0;
    for (std::size_t p = in_Text.find("<h"); p != std::string::npos;
         p = in_Text.find("<h", p + 1)) {
        if (p + 3 >= in_Text.size() || (in_Text[p + 2] != '1' && in_Text[p + 2] != '2') ||
            (in_Text[p + 3] != '>' && in_Text[p + 3] != ' ')) {
            continue;
        }
        const std::size_t lStart = in_Text.find('>', p) + 1;
        const std::string content = in_Text.substr(lStart, in_Text.find("</h", lStart) - lStart);
        if (content.find("href") == std::string::npos) {
            ++lHeadings;
            ++io_Headings[Collapsed(content)];
        }
    }
    return lHeadings;
}

}  // namespace

// The Debian live manual in English and German as the set-up script installs it: each EPUB
// expanded through the archive reader, its package compiled, listed and packed. The package's
// metadata reaches the book, every heading of level 1 or 2 starts an article named by its
// text, and every link that worked in the package leads to its article (and anchor) in the
// book or is reported; the list pass fills the back references from the compiler's own links.
TEST_F(BookAuthoringTest, LiveManualPackagesCompileWithTheirMetadataAndLinks) {
    const std::pair<std::string, std::string> books[] = {{"en", "2"}, {"de", "4"}};
    for (const auto& [language, searchLanguage] : books) {
        SCOPED_TRACE(language);
        const fs::path package = ExpandLiveManual(language, TempPath("epub-" + language));
        ASSERT_FALSE(package.empty());
        const fs::path book = TempPath("book-" + language);
        fs::create_directories(book);
        // The package and its documents are UTF-8; the book holds their text in its code page.
        const std::string opf = InBookCodePage(ReadFileBytes(package / "content.opf"));
        m_Messages.clear();
        m_TwoTexts.clear();
        std::unique_ptr<KrdBookCompiler> pCompiler =
            MakeCompilerOver(KrdBookCompiler::kOebSource, package, book);
        ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(package), false));
        // The list pass over the article links.
        const std::size_t lBeforeLists = m_Messages.size();
        ASSERT_TRUE(pCompiler->UpdateLists(true, false, false, true, false, true, false));
        ASSERT_TRUE(pCompiler->BuildLibraryEntry());
        ASSERT_TRUE(pCompiler->BuildTreeTable());

        // The metadata, against the package file read here.
        const std::string metadata = Between(opf, "<opf:metadata", "</opf:metadata>");
        ASSERT_FALSE(metadata.empty());
        const std::string title = Between(metadata, "<dc:title>", "</dc:title>");
        const std::string creator = PackageCreator(metadata);
        const std::string identifier = Between(metadata, "<dc:identifier", "</dc:identifier>");
        ASSERT_FALSE(title.empty());
        ASSERT_FALSE(creator.empty());
        KrdMetaData& meta = *pCompiler->GetMetaData();
        EXPECT_EQ(NarrowText(meta.GetTitle()), title);
        EXPECT_EQ(NarrowText(meta.GetAuthor()), creator);
        EXPECT_EQ(NarrowText(meta.GetSearchLanguage()), searchLanguage);
        EXPECT_EQ(NarrowText(meta.GetTextDate()), Between(metadata, "<dc:date", "</dc:date>"));
        const std::string name = NarrowText(KrdOEBMetaData::IdentifierName(WidenText(identifier)));
        EXPECT_EQ(NarrowText(meta.GetIsbn()), name);
        EXPECT_EQ(name.size(), 20u) << name;  // "OEB-" and 16 digits: the URI is no file name
        const std::string tables = DumpCompiledTables(book);
        EXPECT_EQ(tables.substr(0, tables.find('\n')),
                  "libentry '" + title + "' 'OEB' '" + name + "' 1");

        // The book packs under its identifier's name.
        pCompiler->GetBook()->GetBookDO()->SetISBN(meta.GetIsbn());
        fs::create_directories(TempPath("out"));
        ASSERT_TRUE(pCompiler->PackBookArchive(WinPath(book), WinPath(TempPath("out")), false));
        EXPECT_TRUE(fs::is_regular_file(TempPath("out") / (name + ".qxb")));

        std::size_t lListProblems = 0;
        for (std::size_t i = lBeforeLists; i < m_Messages.size(); ++i) {
            if (m_Messages[i].first == 81 || m_Messages[i].first == 82) {
                ++lListProblems;
                ADD_FAILURE() << "list pass message " << m_Messages[i].first << " "
                              << m_TwoTexts[i].m_Text1 << " " << m_TwoTexts[i].m_Text2;
            }
        }
        pCompiler.reset();
        const std::map<std::uint32_t, CompiledArticle> articles = ReadCompiledArticles(book);

        // Every heading of level 1 or 2 that holds no link starts an article named by it.
        std::multiset<std::string> names;
        for (const auto& [lID, article] : articles) {
            names.insert(article.m_Name);
        }
        const std::vector<std::string> documents = SpineDocuments(opf);
        ASSERT_GT(documents.size(), 20u);
        std::size_t lHeadings = 0;
        std::map<std::string, std::size_t> headings;
        std::size_t lPackageLinks = 0;
        std::map<std::string, std::size_t> packageWords;
        std::set<std::string> documentSet(documents.begin(), documents.end());
        for (const std::string& document : documents) {
            const std::string text = InBookCodePage(ReadFileBytes(package / document));
            lHeadings += CountHeadings(text, headings);
            for (const auto& [word, lCount] : CountWords(Between(text, "<body", "</body>"))) {
                packageWords[word] += lCount;
            }
        }
        // The links of the package that lead to one of its documents, and those of them whose
        // anchor (an id or a name) the document they name lacks.
        std::map<std::string, std::set<std::string>> anchors;
        for (const std::string& document : documents) {
            const std::string text = InBookCodePage(ReadFileBytes(package / document));
            for (const char* pAttribute : {"id", "name"}) {
                for (std::string& value : AttributeValues(text, pAttribute)) {
                    anchors[document].insert(std::move(value));
                }
            }
        }
        std::size_t lBrokenLinks = 0;
        for (const std::string& document : documents) {
            for (const std::string& value :
                 AttributeValues(InBookCodePage(ReadFileBytes(package / document)), "href")) {
                const std::size_t lHash = value.find('#');
                const std::string file = value.substr(0, lHash);
                if (!file.empty() && documentSet.count(file) == 0) {
                    continue;
                }
                ++lPackageLinks;
                if (lHash != std::string::npos &&
                    anchors[file.empty() ? document : file].count(value.substr(lHash + 1)) == 0) {
                    ++lBrokenLinks;
                }
            }
        }
        EXPECT_GT(lHeadings, 40u);
        for (const auto& [heading, lCount] : headings) {
            EXPECT_GE(names.count(heading), lCount) << heading;
        }

        // No word of the documents is lost: each stands in the book's article names and texts
        // at least as often (the text before a document's first heading included).
        std::map<std::string, std::size_t> bookWords;
        std::size_t lArticlesWithFuer = 0;
        for (const auto& [lID, article] : articles) {
            const std::map<std::string, std::size_t> words =
                CountWords(article.m_Name + " " + article.m_Text);
            for (const auto& [word, lCount] : words) {
                bookWords[word] += lCount;
            }
            // As a search finds the word: in either case.
            const std::string kFuer =
                "f\xFC"
                "r";
            const std::string kFuerCapital =
                "F\xFC"
                "r";
            lArticlesWithFuer += words.count(kFuer) + words.count(kFuerCapital) != 0 ? 1 : 0;
        }
        // The German manual's UTF-8 words are the book's words in its code page.
        if (language == "de") {
            EXPECT_GE(lArticlesWithFuer, 2u);
        }
        std::size_t lLostWords = 0;
        for (const auto& [word, lCount] : packageWords) {
            if (bookWords[word] < lCount) {
                lLostWords += lCount - bookWords[word];
                ADD_FAILURE() << "lost: '" << word << "' " << lCount - bookWords[word] << " of "
                              << lCount;
            }
        }
        EXPECT_EQ(lLostWords, 0u);

        // Every link of the book: a web link, a file of the package, an article (and anchor)
        // of the book, or one reported as leading nowhere.
        std::multiset<std::pair<std::string, std::string>> reported;
        for (const TwoTextMessage& message : m_TwoTexts) {
            if (message.m_lNumber == KrdBookCompiler::kLinkLeadsNowhereMessage) {
                reported.insert({message.m_Text1, message.m_Text2});
            }
        }
        std::multiset<std::pair<std::string, std::string>> unresolved;
        std::size_t lArticleLinks = 0;
        std::size_t lReferences = 0;
        std::size_t lCrossLinks = 0;
        for (const auto& [lID, article] : articles) {
            for (const std::string& value : AttributeValues(article.m_Text, "href")) {
                if (value.rfind("http", 0) == 0 || value.rfind("mailto:", 0) == 0 ||
                    value.rfind("ftp://", 0) == 0) {
                    continue;
                }
                if (value.rfind("**KovetzChizoni**/", 0) == 0) {
                    EXPECT_TRUE(fs::is_regular_file(package / value.substr(18))) << value;
                    continue;
                }
                if (value.rfind("ql:", 0) != 0) {
                    unresolved.insert({NarrowText(MessageNumberText(lID)), value});
                    continue;
                }
                ++lArticleLinks;
                const std::uint32_t lTarget =
                    static_cast<std::uint32_t>(std::stoul(value.substr(3, 9)));
                ASSERT_EQ(articles.count(lTarget), 1u) << value;
                const std::size_t lTargetPart = value.find(";target=");
                if (lTargetPart != std::string::npos) {
                    EXPECT_TRUE(KrdMEListUpdater::FindAnchor(
                        WidenText(articles.at(lTarget).m_Text), WidenText(value.substr(3, 9)),
                        WidenText(value.substr(lTargetPart + 8))))
                        << value;
                }
                // An article's links into itself give it no back reference.
                if (lTarget != lID) {
                    ++lCrossLinks;
                    lReferences += articles.at(lTarget).m_Referrers.count(lID);
                }
            }
        }
        // Each link that stayed as written is reported, once for each time it stands; every
        // link of the package to its documents is in the book, an article link or reported,
        // and only the links whose anchor the package lacks are reported.
        EXPECT_EQ(unresolved, reported);
        EXPECT_EQ(lArticleLinks + reported.size(), lPackageLinks);
        EXPECT_EQ(reported.size(), lBrokenLinks);
        EXPECT_EQ(lListProblems, 0u);
        EXPECT_GT(lCrossLinks, 100u);
        EXPECT_EQ(lReferences, lCrossLinks);
        std::cout << "live manual " << language << ": " << lPackageLinks
                  << " package links to its documents (" << lBrokenLinks
                  << " to an anchor the package lacks), " << lArticleLinks
                  << " article links in the book (" << lCrossLinks << " to another article, "
                  << lReferences << " of them in its REFLIST), " << reported.size()
                  << " reported as leading nowhere, " << lHeadings << " headings of level 1-2\n";
    }
}

// The index's terms of a text in the book's code page, each at its position.
std::vector<std::pair<std::uint32_t, std::string>> IndexTerms(const std::string& in_Text) {
    std::vector<std::pair<std::uint32_t, std::string>> terms;
    plat::fulltext::Tokenizer tokenizer(in_Text);
    plat::fulltext::Word word;
    while (tokenizer.Next(word)) {
        terms.emplace_back(word.m_lPosition,
                           plat::fulltext::WordTerm("", tokenizer.WordText(word)));
    }
    return terms;
}

// Whether the terms hold the phrase: its terms at consecutive positions.
bool HoldsPhrase(const std::vector<std::pair<std::uint32_t, std::string>>& in_Terms,
                 const std::vector<std::pair<std::uint32_t, std::string>>& in_Phrase) {
    for (std::size_t i = 0; i + in_Phrase.size() <= in_Terms.size(); ++i) {
        bool bAll = true;
        for (std::size_t j = 0; j < in_Phrase.size() && bAll; ++j) {
            bAll = in_Terms[i + j].second == in_Phrase[j].second &&
                   in_Terms[i + j].first == in_Terms[i].first + j;
        }
        if (bAll) {
            return true;
        }
    }
    return false;
}

// The Japanese and the Polish live manual: each heading of level 1 or 2 names its article as
// the package writes it (the book holding a character beyond its code page as a reference),
// the author keeps such characters as the title does, and the articles give the index words of
// their own script: "podręcznik" one term, "マニュアル" the phrase of its five characters.
TEST_F(BookAuthoringTest, JapaneseAndPolishLiveManualsKeepTheirScripts) {
    const std::pair<std::string, std::string> books[] = {
        {"pl",
         "podr\xC4\x99"
         "cznik"},
        {"ja", "\xE3\x83\x9E\xE3\x83\x8B\xE3\x83\xA5\xE3\x82\xA2\xE3\x83\xAB"}};
    for (const auto& [language, word] : books) {
        SCOPED_TRACE(language);
        const fs::path package = ExpandLiveManual(language, TempPath("epub-" + language));
        ASSERT_FALSE(package.empty());
        const fs::path book = TempPath("book-" + language);
        fs::create_directories(book);
        const std::string opf = InBookCodePage(ReadFileBytes(package / "content.opf"));
        std::unique_ptr<KrdBookCompiler> pCompiler =
            MakeCompilerOver(KrdBookCompiler::kOebSource, package, book);
        ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(package), false));
        EXPECT_EQ(NarrowText(pCompiler->GetMetaData()->GetAuthor()), PackageCreator(opf));
        pCompiler.reset();
        const std::map<std::uint32_t, CompiledArticle> articles = ReadCompiledArticles(book);

        std::multiset<std::string> names;
        for (const auto& [lID, article] : articles) {
            names.insert(article.m_Name);
        }
        std::size_t lHeadings = 0;
        std::map<std::string, std::size_t> headings;
        for (const std::string& document : SpineDocuments(opf)) {
            lHeadings += CountHeadings(InBookCodePage(ReadFileBytes(package / document)), headings);
        }
        for (const auto& [heading, lCount] : headings) {
            EXPECT_GE(names.count(heading), lCount) << heading;
        }
        EXPECT_GT(lHeadings, 40u);

        // The word as a person types it, read by the index's rules, stands in articles.
        const std::vector<std::pair<std::uint32_t, std::string>> phrase =
            IndexTerms(InBookCodePage(word));
        ASSERT_FALSE(phrase.empty());
        EXPECT_EQ(phrase.size(), language == "ja" ? 5u : 1u);
        std::size_t lArticlesWithWord = 0;
        for (const auto& [lID, article] : articles) {
            lArticlesWithWord +=
                HoldsPhrase(IndexTerms(article.m_Name + " " + article.m_Text), phrase) ? 1 : 0;
        }
        EXPECT_GE(lArticlesWithWord, 3u);
    }
}

// Documents whose file names lie beyond the code page, which no path of the system can hold,
// compile as any other: named by the package as written or escaped, their headings name their
// articles and their words are the book's, found by a word of their own script; a missing one is
// reported by its host path as written.
TEST_F(BookAuthoringTest, DocumentsNamedBeyondTheCodePageCompileIntoTheBook) {
    const std::string chapter = "\xD0\xB3\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0.html";  // "глава.html"
    const std::string kanji = "\xE7\xAB\xA0.html";                                // "章.html"
    const std::string missing = "\xD0\xBD\xD0\xB5\xD1\x82.html";                  // "нет.html"
    const std::string flows = "\xD1\x82\xD0\xB5\xD1\x87\xD1\x91\xD1\x82";         // "течёт"
    const std::string manual =
        "\xE3\x83\x9E\xE3\x83\x8B\xE3\x83\xA5\xE3\x82\xA2\xE3\x83\xAB";  // "マニュアル"
    const auto item = [](const std::string& in_Id, const std::string& in_Href) {
        return "<item id=\"" + in_Id + "\" href=\"" + in_Href + "\" media-type=\"text/html\"/>";
    };
    WriteSource("book.opf",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><metadata>"
                "<dc:title>T</dc:title></metadata><manifest>" +
                    item("a", chapter) + item("b", "%E7%AB%A0.html") + item("c", missing) +
                    "</manifest><spine><itemref idref=\"a\"/><itemref idref=\"b\"/>"
                    "<itemref idref=\"c\"/></spine></package>");
    WriteSource(chapter,
                "<html><head><meta charset=\"utf-8\"></head><body><h1>\xD0\x93"
                "\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0</h1><p>River " +
                    flows + "</p></body></html>");
    WriteSource(kanji,
                "<html><head><meta charset=\"utf-8\"><title>\xE7\xAB\xA0</title></head>"
                "<body><p>" +
                    manual + "</p></body></html>");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
    m_Messages.clear();
    EXPECT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    pCompiler.reset();
    std::vector<AuthoringMessage> documents;
    for (const AuthoringMessage& message : m_Messages) {
        if (message.first == KrdBookCompiler::kFileMissingMessage ||
            message.first == KrdBookCompiler::kDocumentRefusedMessage) {
            documents.push_back(message);
        }
    }
    EXPECT_EQ(documents, (std::vector<AuthoringMessage>{
                             {KrdBookCompiler::kFileMissingMessage, Source(missing).string()}}));
    const std::map<std::uint32_t, CompiledArticle> articles =
        ReadCompiledArticles(TempPath("compile"));
    std::vector<std::string> names;
    for (const auto& [lID, article] : articles) {
        names.push_back(article.m_Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"T",
                                               InBookCodePage("\xD0\x93\xD0\xBB\xD0\xB0"
                                                              "\xD0\xB2\xD0\xB0"),
                                               InBookCodePage("\xE7\xAB\xA0")}));
    for (const std::string& word : {flows, manual}) {
        SCOPED_TRACE(word);
        const std::vector<std::pair<std::uint32_t, std::string>> phrase =
            IndexTerms(InBookCodePage(word));
        ASSERT_FALSE(phrase.empty());
        std::size_t lArticlesWithWord = 0;
        for (const auto& [lID, article] : articles) {
            lArticlesWithWord += HoldsPhrase(IndexTerms(article.m_Text), phrase) ? 1 : 0;
        }
        EXPECT_EQ(lArticlesWithWord, 1u);
    }
}

// What a package lacks, or an import that follows another, is said through the compiler's
// numbered messages; an import that takes nothing answers false.
TEST_F(BookAuthoringTest, HostilePackagesAreReportedThroughNumberedMessages) {
    const std::string kDocument =
        "<html><head><title>A</title></head><body><h1 id=\"top\">A</h1>"
        "<p><a href=\"#top\">up</a> <a href=\"b.html#nowhere\">b</a></p></body></html>";
    const auto package = [](const std::string& in_Items, const std::string& in_Spine) {
        return "<package><metadata><dc:title>T</dc:title></metadata><manifest>" + in_Items +
               "</manifest><spine>" + in_Spine + "</spine></package>";
    };
    const std::string itemA = "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/>";
    const std::string itemB = "<item id=\"b\" href=\"b.html\" media-type=\"text/html\"/>";
    const std::string refA = "<itemref idref=\"a\"/>";
    const std::string refB = "<itemref idref=\"b\"/>";
    struct Case {
        const char* m_pWhat;
        std::string m_Package;  // empty: none
        bool m_bDocumentB;      // b.html exists
        bool m_bImported;
        std::vector<AuthoringMessage> m_Expected;  // the messages between 16 and 148
        std::vector<std::string> m_Names;          // the tree's names, by ID
    };
    const std::string src = NarrowText(WinPath(TempPath("src")));
    const Case cases[] = {
        {"a folder without a package file",
         "",
         true,
         false,
         {{KrdBookCompiler::kFileMissingMessage, src + "\\*.opf"},
          {KrdBookCompiler::kNothingImportedMessage, src}},
         {""}},
        {"a spine entry missing from the manifest",
         package(itemA, "<itemref idref=\"x\"/>" + refA),
         true,
         true,
         {{KrdBookCompiler::kSpineEntryWithoutItemMessage, "x"},
          {KrdBookCompiler::kLinkLeadsNowhereMessage, "0000000002"}},
         {"T", "A"}},
        {"a spine item whose file is missing",
         package(itemA + itemB, refA + refB),
         false,
         true,
         {{KrdBookCompiler::kFileMissingMessage, src + "\\b.html"},
          {KrdBookCompiler::kLinkLeadsNowhereMessage, "0000000002"}},
         {"T", "A"}},
        {"a duplicated spine item",
         package(itemA + itemB, refA + refB + refA),
         true,
         true,
         {{KrdBookCompiler::kDocumentTwiceMessage, "a"},
          {KrdBookCompiler::kLinkLeadsNowhereMessage, "0000000002"}},
         {"T", "A", "B"}},
        {"nothing readable",
         package(itemB, "<itemref idref=\"x\"/>" + refB),
         false,
         false,
         {{KrdBookCompiler::kSpineEntryWithoutItemMessage, "x"},
          {KrdBookCompiler::kFileMissingMessage, src + "\\b.html"},
          {KrdBookCompiler::kNothingImportedMessage, src}},
         {"T"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        fs::remove_all(Source(""));
        fs::create_directories(Source(""));
        if (!test.m_Package.empty()) {
            WriteSource("book.opf", test.m_Package);
        }
        WriteSource("a.html", kDocument);
        if (test.m_bDocumentB) {
            WriteSource("b.html", "<html><body><h1 id=\"b\">B</h1>text</body></html>");
        }
        m_Messages.clear();
        std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
        m_Messages.clear();
        EXPECT_EQ(pCompiler->ImportBookSource(WidenText(src), false), test.m_bImported);
        std::vector<AuthoringMessage> said;
        for (const AuthoringMessage& message : m_Messages) {
            if (message.first != 16 && message.first != 148) {
                said.push_back(message);
            }
        }
        EXPECT_EQ(said, test.m_Expected);
        std::vector<std::string> names;
        for (const auto& [lID, article] : ReadCompiledArticles(TempPath("compile"))) {
            names.push_back(article.m_Name);
        }
        EXPECT_EQ(names, test.m_Names);
    }
}

// The text before a document's first heading is its first article's, with its links: words
// there keep the heading in its place after them (its id an anchor of the text), tags alone
// do not. Every link then leads to its article and anchor, and the list pass finds no fault.
TEST_F(BookAuthoringTest, TextBeforeTheFirstHeadingKeepsItsWordsAndLinks) {
    WriteSource("book.opf",
                "<package><metadata><dc:title>T</dc:title></metadata><manifest>"
                "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/>"
                "<item id=\"b\" href=\"b.html\" media-type=\"text/html\"/></manifest><spine>"
                "<itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>");
    WriteSource("a.html",
                "<html><body><p>Title page <a href=\"#top\">4</a></p><h1 id=\"top\">A</h1>"
                "x <a href=\"b.html#b1\">B</a></body></html>");
    WriteSource("b.html",
                "<html><body><div class=\"c\"><h1 id=\"b1\">B</h1>y <a href=\"a.html#top\">A</a>"
                "</div></body></html>");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
    m_Messages.clear();
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    ASSERT_TRUE(pCompiler->UpdateLists(true, false, false, true, false, true, false));
    for (const std::int32_t lFault :
         {KrdListUpdater::kBadLinkMessage, KrdListUpdater::kMissingAnchorMessage,
          KrdBookCompiler::kLinkLeadsNowhereMessage}) {
        EXPECT_FALSE(HasMessage(lFault)) << lFault;
    }
    const std::map<std::uint32_t, CompiledArticle> articles =
        ReadCompiledArticles(TempPath("compile"));
    ASSERT_EQ(articles.count(2), 1u);
    ASSERT_EQ(articles.count(3), 1u);
    EXPECT_EQ(articles.at(2).m_Name, "A");
    EXPECT_EQ(articles.at(2).m_Text,
              "<p>Title page <a href=\"ql:000000002;target=top\">4</a></p><h1 id=\"top\">A</h1>"
              "x <a href=\"ql:000000003\">B</a>");
    EXPECT_EQ(articles.at(3).m_Name, "B");
    EXPECT_EQ(articles.at(3).m_Text,
              "<div class=\"c\">y <a href=\"ql:000000002;target=top\">A</a></div>");
    EXPECT_EQ(articles.at(2).m_Referrers, (std::set<std::uint32_t>{2, 3}));
    EXPECT_EQ(articles.at(3).m_Referrers, (std::set<std::uint32_t>{2}));
}

// An import after another starts from an empty anchors table: a link of the second book to an
// anchor only the first book had leads nowhere and is reported.
TEST_F(BookAuthoringTest, AnImportAfterAnotherUsesOnlyItsOwnAnchors) {
    WriteSource("book.opf",
                "<package><metadata><dc:title>First</dc:title></metadata><manifest>"
                "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/>"
                "<item id=\"b\" href=\"b.html\" media-type=\"text/html\"/></manifest><spine>"
                "<itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>");
    WriteSource("a.html", "<body><h1>A</h1><a href=\"b.html#far\">far</a></body>");
    WriteSource("b.html", "<body><h1>B</h1><p id=\"far\">far</p></body>");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler(KrdBookCompiler::kOebSource);
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    // The list pass reads the converter's own links: the target's back references name A.
    ASSERT_TRUE(pCompiler->UpdateLists(true, false, false, true, false, true, false));
    EXPECT_EQ(ReadCompiledArticles(TempPath("compile")).at(3).m_Referrers,
              (std::set<std::uint32_t>{2}));
    EXPECT_NE(
        ReadCompiledArticles(TempPath("compile")).at(2).m_Text.find("ql:000000003;target=far"),
        std::string::npos);

    // The second book keeps a.html but names no b.html: its link leads nowhere.
    WriteSource("book.opf",
                "<package><metadata><dc:title>Second</dc:title></metadata><manifest>"
                "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/></manifest><spine>"
                "<itemref idref=\"a\"/></spine></package>");
    m_Messages.clear();
    ASSERT_TRUE(pCompiler->ImportBookSource(WinPath(TempPath("src")), false));
    EXPECT_EQ(ReadCompiledArticles(TempPath("compile")).at(2).m_Text,
              "<a href=\"b.html#far\">far</a>");
    EXPECT_TRUE(HasMessage(KrdBookCompiler::kLinkLeadsNowhereMessage, "0000000002"));
}
