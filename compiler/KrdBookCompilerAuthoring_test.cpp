// The book compiler's authoring road: a native book source and an Open eBook package
// compiled into a compile folder whose tables an independent reader (python3 dbfread) reads,
// the source's tree brought in step with its side files, the view data of one item, the
// fonts, the template sets, and the book's archives as unzip lists and extracts them. Names
// taken from a source that would lead out of their folders are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "compiler/CompilerTestSupport.h"
#include "compiler/DbfReadTestSupport.h"
#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"
#include "library/KrdQLBook.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "tools/testsupport/MediaFixtureBook.h"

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
        auto pCompiler = std::make_unique<KrdBookCompiler>(in_lSourceKind);
        pCompiler->SetFolders(WinPath(TempPath("src")), WinPath(TempPath("compile")),
                              WinPath(TempPath("compile")), 0);
        pCompiler->SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_pText1, const wstring*,
                                             const wstring*, KrdMessageKind in_Kind) {
            if (in_Kind == KrdMessageKind::kAsk) {
                m_Messages.emplace_back(in_lNumber,
                                        in_pText1 != nullptr ? NarrowText(*in_pText1) : "");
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
                        table.AssignByte("QRYTYPE", code) == 0 && table.Append() == 0);
        }
    }

    std::vector<AuthoringMessage> m_Messages;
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

    fs::remove(Source("Tree.txt"));
    m_Messages.clear();
    EXPECT_FALSE(pCompiler->UpdateTreeFromSource());
    EXPECT_TRUE(HasMessage(142));
    EXPECT_FALSE(fs::exists(Source("Tree.txt")));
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
    KrdBookDO* pBookDO = pCompiler->GetBook()->GetBookDO();
    ASSERT_EQ(NarrowText(pBookDO->GetISBN()), identifier);
    fs::create_directories(TempPath("out"));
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
