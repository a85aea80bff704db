// The Open eBook import: documents converted into articles and embedded media, the content
// walk the tree table reads, the tree table's build from it, the anchor translation, hostile
// packages, and the Debian live manual's EPUB books.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compiler/DbfReadTestSupport.h"
#include "compiler/KrdAnchorTranslator.h"
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdFilesImport.h"
#include "compiler/KrdOEBBookContent.h"
#include "compiler/KrdOEBPackage.h"
#include "compiler/KrdOEBParser.h"
#include "compiler/KrdSourceText.h"
#include "foundation/KruText.h"
#include "platform/fs/CodePage.h"
#include "platform/html/HtmlTree.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/TreeTableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TreeBuildTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunDbfRead;
using quillora::testing::WriteFileBytes;

std::string Narrow(const wstring& in_Text) {
    return NarrowText(in_Text);
}

// One article as the content answers it.
struct Article {
    int m_lLevel = 0;
    std::uint32_t m_lID = 0;
    int m_lMOType = 0;
    int m_lMediaType = 0;
    int m_lFormat = 0;
    std::string m_Name;
    std::string m_Caption;
    int m_lHtmlLevel = 0;
    std::string m_View;
    int m_lLocation = 0;
    bool m_bInFile = false;

    bool operator==(const Article&) const = default;
};

std::ostream& operator<<(std::ostream& io_Stream, const Article& in_Article) {
    return io_Stream << "{level " << in_Article.m_lLevel << ", id " << in_Article.m_lID << ", mo "
                     << in_Article.m_lMOType << ", media " << in_Article.m_lMediaType << ", format "
                     << in_Article.m_lFormat << ", \"" << in_Article.m_Name << "\", caption \""
                     << in_Article.m_Caption << "\", h" << in_Article.m_lHtmlLevel << ", view \""
                     << in_Article.m_View << "\", location " << in_Article.m_lLocation << ", file "
                     << in_Article.m_bInFile << "}";
}

// Every article of a content, in order (the view of a medium relative to in_Folder).
std::vector<Article> Walk(KrdOEBBookContent& io_Content, const wstring& in_Folder = u"") {
    std::vector<Article> articles;
    io_Content.Open();
    while (io_Content.MoveNext()) {
        Article article{
            io_Content.GetLevel(),
            io_Content.GetID(),
            io_Content.GetMOType(),
            static_cast<int>(KindNumber(io_Content.GetMediaType())),
            io_Content.GetFormat(),
            Narrow(io_Content.GetName()),
            Narrow(io_Content.GetCaption()),
            io_Content.GetHtmlLevel(),
            Narrow(io_Content.IsViewInFile() ? io_Content.GetViewFile() : io_Content.GetViewText()),
            io_Content.GetLocation(),
            io_Content.IsViewInFile()};
        if (article.m_bInFile && !in_Folder.empty() &&
            io_Content.GetViewFile().compare(0, in_Folder.size(), in_Folder) == 0) {
            article.m_View = "~" + Narrow(io_Content.GetViewFile().substr(in_Folder.size()));
        }
        articles.push_back(article);
        if (articles.size() > 10000) {
            break;
        }
    }
    EXPECT_FALSE(io_Content.MoveNext());  // and it stays at the end
    return articles;
}

std::string Item(const std::string& in_Id, const std::string& in_Href, const std::string& in_Type) {
    return "<item id=\"" + in_Id + "\" href=\"" + in_Href + "\" media-type=\"" + in_Type + "\"/>\n";
}

// A package file with the metadata, manifest items and spine idrefs given.
std::string Package(const std::string& in_Metadata, const std::string& in_Items,
                    const std::vector<std::string>& in_Spine) {
    std::string text = "<?xml version=\"1.0\"?>\n<package>\n<metadata>" + in_Metadata +
                       "</metadata>\n<manifest>\n" + in_Items + "</manifest>\n<spine>\n";
    for (const std::string& idref : in_Spine) {
        text += "<itemref idref=\"" + idref + "\"/>\n";
    }
    return text + "</spine>\n</package>\n";
}

std::string Document(const std::string& in_Title, const std::string& in_Body) {
    return "<html><head><title>" + in_Title + "</title></head><body>" + in_Body + "</body></html>";
}

// The river package: two documents in different folders, images used once, twice and never,
// a spine entry that names no item, named anchors and links of every kind.
class OebImportTest : public TreeBuildTest {
protected:
    void SetUp() override {
        TreeBuildTest::SetUp();
        fs::create_directories(TempPath("work"));
    }

    void WriteSource(const std::string& in_Name, const std::string& in_Text) {
        fs::create_directories((TempPath("src") / in_Name).parent_path());
        WriteFileBytes(TempPath("src") / in_Name, in_Text);
    }

    void WriteRiver() {
        WriteSource("river.opf",
                    Package("<dc:title>River</dc:title><dc:description>About <b>rivers</b>."
                            "</dc:description>",
                            Item("ch1", "ch1.html", "text/html") +
                                Item("ch2", "text/ch2.html", "application/xhtml+xml") +
                                Item("cat", "pics/cat.gif", "image/gif") +
                                Item("dog", "pics/dog.jpg", "image/jpeg") +
                                Item("css", "style.css", "text/css") +
                                Item("notes", "notes.html", "text/html"),
                            {"ch1", "ghost", "ch2", "notes"}));
        WriteSource("ch1.html",
                    Document("Chapter One", "<p>Text</p><!-- <h1>not a heading</h1> -->"));
        WriteSource("text/ch2.html",
                    Document("Two",
                             "<p>before</p><h1>A</h1>x<img src=\"../pics/cat.gif\" width=\"10\" "
                             "alt=\"Cat\"><h2><a name=\"b\">B</a></h2>y <a name=\"here\">H</a> "
                             "<a href=\"../ch1.html\">one</a> <a href=\"#here\">h</a> "
                             "<a href=\"https://e.org/\">w</a> <a href='../style.css'>s</a>"
                             "<h2><a href=\"../notes.html\">Notes link</a></h2>still y<h2>E</h2>"
                             "z <img src='../pics/dog.jpg' height=20><img "
                             "src=\"../pics/cat.gif\"> <img src=\"../pics/none.gif\">"));
        WriteSource("notes.html",
                    "<html><body><h1>N1</h1>a<h6>N6</h6>b<h5>N5</h5>c<h3>N3</h3>d"
                    "</body></html>");
        WriteSource("pics/cat.gif", "GIF89a cat");
        WriteSource("pics/dog.jpg", "JFIF dog");
        WriteSource("style.css", "p {}");
    }

    void SetFolders(KrdOEBBookContent& io_Content) {
        io_Content.SetSourceFolder(SourceFolder());
        io_Content.SetWorkingFolder(WorkFolder());
    }

    wstring WorkFolder() const { return WindowsForm(TempPath("work")); }

    // Builds the book's tables from the content, then translates its links. The build's
    // answer.
    bool Import(KrdOEBBookContent& io_Content) {
        KrdTreeTable tree;
        CreateTables(tree);
        tree.SetBookContent(&io_Content);
        const bool bBuilt = tree.Build(SourceFolder(), TargetFolder());
        EXPECT_EQ(0, tree.GetTable()->Close());
        KrdAnchorTranslator translator;
        EXPECT_TRUE(translator.InitForRewrite(WorkFolder(), TargetFolder()));
        EXPECT_TRUE(translator.RewriteLinks());
        return bBuilt;
    }

    // The tree, viewdata and anchors tables as an independent reader (python3 dbfread) reads
    // them: one line per record.
    std::string DumpTables() {
        const char* const kScript = R"(
book, work = sys.argv[1], sys.argv[2]
print('tree')
for r in DBF(os.path.join(book, 'tree.dbf'), parserclass=Raw, encoding='cp1252'):
    print(number(r['ID']), number(r['PARENTID']), number(r['CHILDNUM']), number(r['NUMCHILD']),
          r['MOTYPE'][0], r['MEDIATYP'][0], r['HTMLLEVEL'][0], repr(text(r['NAME'])))
print('viewdata')
for r in DBF(os.path.join(book, 'viewdata.dbf'), parserclass=Raw, encoding='cp1252'):
    view = text(r['VIEWDATA'])
    if r['LOCATION'][0] == 2:
        with open(os.path.join(book, view.replace('\\', '/')), encoding='cp1252') as f:
            view = view + ' = ' + f.read()
    print(number(r['ID']), r['FORMAT'][0], r['LOCATION'][0], repr(text(r['CAPTION'])), repr(view))
print('anchors')
for r in DBF(os.path.join(work, 'anchors.dbf'), encoding='cp1252'):
    print(repr(r['ANCHORNAME'].strip()), repr(r['FILENAME'].strip()), repr(r['QLNAME'].strip()))
)";
        return RunDbfRead(kScript, {TempPath("book").string(), TempPath("work").string()});
    }

    // Every file under the test's folder outside the named folders.
    std::set<std::string> FilesOutside(const std::vector<std::string>& in_Folders) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(TempPath(""))) {
            const std::string relative = fs::relative(entry.path(), TempPath("")).string();
            bool bInside = false;
            for (const std::string& folder : in_Folders) {
                bInside = bInside || relative.rfind(folder, 0) == 0;
            }
            if (!bInside) {
                files.insert(relative);
            }
        }
        return files;
    }
};

TEST_F(OebImportTest, DocumentsBecomeArticlesAndMedia) {
    WriteRiver();
    KrdOEBBookContent content;
    SetFolders(content);
    const std::string src = "~\\";
    const std::vector<Article> expected = {
        {0, 1, 1, 10, 8, "River", "", 1, "", 3, false},
        // A title and no heading: named by the title; the comment and its heading are gone.
        {1, 2, 2, 9, 8, "Chapter One", "", 1, "<p>Text</p>", 3, false},
        // Text before the first heading opens the first article; the heading names it and,
        // after words, keeps its place in the view.
        {1, 3, 2, 9, 8, "A", "", 1,
         "<p>before</p><h1>A</h1>x<!EMBEDDED=000000004 FRAME=off WIDTH=10  alt=\"Cat\">", 3, false},
        {2, 4, 3, 6, 1, "Cat", "Cat", 1, src + "pics/cat.gif", 3, true},
        // The heading's named anchor is taken out of the name; the text's gets the article's
        // ID; links relative to the document are made relative to the package; the heading
        // holding a link cuts nothing.
        {2, 8, 2, 9, 8, "B", "", 2,
         "y <a name=\"000000008;target=here\">H</a> <a href=\"ch1.html\">one</a> "
         "<a href=\"text/ch2.html#here\">h</a> <a href=\"https://e.org/\">w</a> "
         "<a href=\"style.css\">s</a><h2><a href=\"notes.html\">Notes link</a></h2>still y",
         3, false},
        // A single-quoted and an unquoted attribute; the cat again (its article was made
        // already); an image that names no manifest item is reported, and left out.
        {2, 9, 2, 9, 8, "E", "", 2,
         "z <!EMBEDDED=000000005 FRAME=off HEIGHT=20 ><!EMBEDDED=000000004 FRAME=off> ", 3, false},
        {3, 5, 3, 6, 2, "Figure 1", "Figure 1", 2, src + "pics/dog.jpg", 3, true},
        // h1, h6, h5, h3: the h6 and the h5 are both children of the h1, and so is the h3.
        {1, 7, 2, 9, 8, "N1", "", 1, "a", 3, false},
        {2, 10, 2, 9, 8, "N6", "", 6, "b", 3, false},
        {2, 11, 2, 9, 8, "N5", "", 5, "c", 3, false},
        {2, 12, 2, 9, 8, "N3", "", 3, "d", 3, false},
        {300, 999999998, 5, 9, 8, "Overview", "", 1, "About <b>rivers</b>.", 3, false},
    };
    const std::vector<Article> articles = Walk(content, SourceFolder());
    ASSERT_EQ(articles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(articles[i], expected[i]) << i;
    }
    // The only file not taken as a document or a medium, once.
    wstring file;
    ASSERT_TRUE(content.GetNextFile(file));
    EXPECT_EQ(Narrow(file), "style.css");
    EXPECT_FALSE(content.GetNextFile(file));
    EXPECT_EQ(content.GetMessages(),
              (std::vector<KrdSourceMessage>{
                  {KrdBookCompiler::kSpineEntryWithoutItemMessage, u"ghost"},
                  {KrdBookCompiler::kPictureWithoutFileMessage, u"../pics/none.gif"}}));
}

TEST_F(OebImportTest, TablesAndAnchorsMatchTheGoldenDump) {
    WriteRiver();
    KrdOEBBookContent content;
    SetFolders(content);
    ASSERT_TRUE(Import(content));
    const std::string dump = DumpTables();
    const std::string golden = ReadFileBytes(fs::path(OEB_GOLDEN) / "river.txt");
    EXPECT_EQ(dump, golden) << dump;
}

TEST_F(OebImportTest, LargeArticlesLiveInFilesOfTheBook) {
    // The converter's boundary: 204,800 characters stay in the record, one more does not.
    for (const std::size_t lSize : {std::size_t{204800}, std::size_t{204801}}) {
        WriteSource("book.opf", Package("", Item("d", "d.html", "text/html"), {"d"}));
        WriteSource("d.html", "<body><h1>T</h1>" + std::string(lSize, 'x') + "</body>");
        KrdOEBBookContent content;
        SetFolders(content);
        const std::vector<Article> articles = Walk(content);
        ASSERT_EQ(articles.size(), 2u);
        EXPECT_EQ(articles[1].m_View.size(), lSize);
        EXPECT_EQ(articles[1].m_lLocation, lSize == 204800 ? 3 : 2);
    }
    // A large article reaches the tree table as text, is written into a file of the book, and
    // the translation pass rewrites the links inside that file.
    WriteSource("book.opf",
                Package("", Item("d", "d.html", "text/html") + Item("e", "sub/e.html", "text/html"),
                        {"d", "e"}));
    WriteSource("d.html", "<body><h1>T</h1><a href=\"sub/e.html\">e</a>" +
                              std::string(300000, 'x') + "</body>");
    WriteSource("sub/e.html", "<body><h1>E</h1><a href=\"../d.html\">d</a></body>");
    KrdOEBBookContent content;
    SetFolders(content);
    ASSERT_TRUE(Import(content));
    const std::map<std::uint32_t, krd::testing::ViewdataRecord> records = ViewdataRecords();
    ASSERT_EQ(records.count(2), 1u);
    const krd::testing::ViewdataRecord& large = records.at(2);
    EXPECT_EQ(large.m_lLocation, 2);
    EXPECT_EQ(large.m_Viewdata, "data0001\\00000002");
    const std::string file = ReadFileBytes(TempPath("book") / "data0001" / "00000002");
    EXPECT_EQ(file.substr(0, 28), "<a href=\"ql:000000003\">e</a>");
    EXPECT_EQ(file.size(), 300000u + 28u);
    EXPECT_EQ(records.at(3).m_Viewdata, "<a href=\"ql:000000002\">d</a>");
}

TEST_F(OebImportTest, HostilePackagesFailCleanly) {
    struct Case {
        const char* m_pWhat;
        std::string m_Package;  // empty: no package file
        std::map<std::string, std::string> m_Files;
        std::vector<std::string> m_Names;  // the articles' names, title first
        std::vector<std::string> m_Messages;
    };
    const std::string kLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol9 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">]>"
        "<html><head><title>Laughs</title></head><body><p>&lol9;</p></body></html>";
    const Case cases[] = {
        {"a document outside the package folder",
         Package("<dc:title>T</dc:title>",
                 Item("x", "../../secret.html", "text/html") +
                     Item("y", "C:\\secret.html", "text/html") +
                     Item("z", "/secret.html", "text/html") + Item("ok", "ok.html", "text/html"),
                 {"x", "y", "z", "ok"}),
         {{"ok.html", Document("OK", "<p>fine <img src=\"../../../secret.gif\"></p>")}},
         {"T", "OK"},
         {"243 ../../secret.html", "243 C:\\secret.html", "243 /secret.html",
          "243 ../../../secret.gif"}},
        {"a spine entry missing from the manifest",
         Package("", Item("a", "a.html", "text/html"), {"nothing", "a"}),
         {{"a.html", Document("A", "a")}},
         {"", "A"},
         {"242 nothing"}},
        {"no package file", "", {{"a.html", Document("A", "a")}}, {""}, {}},
        {"a billion laughs",
         Package("", Item("l", "l.html", "text/html"), {"l"}),
         {{"l.html", kLaughs}},
         {"", "Laughs"},
         {}},
    };
    // A file the hostile names point at, outside the package folder.
    WriteFileBytes(TempPath("secret.html"), "<body>SECRET</body>");
    WriteFileBytes(TempPath("secret.gif"), "SECRET");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        const fs::path folder = TempPath("deep/er") / test.m_pWhat;
        fs::create_directories(folder);
        if (!test.m_Package.empty()) {
            WriteFileBytes(folder / "book.opf", test.m_Package);
        }
        for (const auto& [name, text] : test.m_Files) {
            WriteFileBytes(folder / name, text);
        }
        const std::set<std::string> before = FilesOutside({"work"});
        KrdOEBBookContent content;
        content.SetSourceFolder(WindowsForm(folder));
        content.SetWorkingFolder(WorkFolder());
        const std::vector<Article> articles = Walk(content);
        std::vector<std::string> names;
        for (const Article& article : articles) {
            names.push_back(article.m_Name);
            EXPECT_EQ(article.m_View.find("SECRET"), std::string::npos) << article;
        }
        EXPECT_EQ(names, test.m_Names);
        std::vector<std::string> messages;
        for (const KrdSourceMessage& message : content.GetMessages()) {
            messages.push_back(std::to_string(message.m_lNumber) + " " + Narrow(message.m_Text));
        }
        if (test.m_Package.empty()) {
            EXPECT_EQ(messages,
                      (std::vector<std::string>{"142 " + Narrow(WindowsForm(folder)) + "\\*.opf"}));
        } else {
            EXPECT_EQ(messages, test.m_Messages);
        }
        // Never expanded: the entity reference stays as written. The internal subset is no
        // part of HTML: its "]>" is text, as a browser shows it, and the body begins there.
        if (test.m_Names.back() == "Laughs") {
            EXPECT_EQ(articles.back().m_View, "]&gt;<title>Laughs</title><p>&lol9;</p>");
        }
        EXPECT_EQ(FilesOutside({"work"}), before);
    }
}

// The words a browser shows of HTML in the book's code page: every text outside scripts,
// styles and titles, each element a break between words.
std::vector<std::string> ShownWords(const std::string& in_Html) {
    const plat::Result<plat::html::Tree> tree = plat::html::Parse(plat::fs::Cp1252ToUtf8(in_Html));
    EXPECT_TRUE(tree) << tree.Message();
    if (!tree) {
        return {};
    }
    const std::vector<plat::html::Node>& nodes = tree->m_Nodes;
    std::string text;
    // Nodes are numbered in the document's order; a node's parent precedes it.
    std::vector<bool> hidden(nodes.size(), false);
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        const plat::html::Node& node = nodes[i];
        const bool bHides = node.m_Kind == plat::html::NodeKind::Element &&
                            (node.m_Name == "script" || node.m_Name == "style" ||
                             node.m_Name == "title" || node.m_Name == "template");
        for (std::uint32_t c = node.m_lFirstChild; c != plat::html::kNoNode;
             c = nodes[c].m_lNextSibling) {
            hidden[c] = hidden[i] || bHides;
        }
        text += ' ';
        if (node.m_Kind == plat::html::NodeKind::Text && !hidden[i]) {
            text += NarrowText(BytesToBookText(node.m_Text));
        }
    }
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

std::vector<std::string> SplitAt(const std::string& in_Text, char in_Separator) {
    std::vector<std::string> parts;
    std::size_t lStart = 0;
    for (std::size_t lEnd = in_Text.find(in_Separator); lEnd != std::string::npos;
         lEnd = in_Text.find(in_Separator, lStart)) {
        parts.push_back(in_Text.substr(lStart, lEnd - lStart));
        lStart = lEnd + 1;
    }
    parts.push_back(in_Text.substr(lStart));
    return parts;
}

// One document of each shape that a text search through the document misreads, in one package:
// the words the book shows of each document are those a browser shows (the fixture's
// expected.txt, written once by html5lib), its headings name its articles and its title
// names it when it has none. Comments where HTML has none (in an attribute value, a script,
// a CDATA section, a processing instruction) hide nothing; "--!>" and "<!-->" end comments;
// text before "<body>" and after "</html>" is the body's; a document without tags loses
// nothing; headings in capitals cut; a heading or "</body>" in a script string or an
// attribute value cuts nothing; names and words beyond code page 1252 keep their characters;
// the package's escaped and folded addresses find their documents; and documents whose file
// names lie beyond the code page, which no path of the system can hold, are read like the others.
TEST_F(OebImportTest, DocumentsReadAsABrowserShowsThem) {
    const fs::path fixture = fs::path(OEB_GOLDEN) / "browser";
    struct Expected {
        std::string m_File;
        std::string m_Title;
        std::vector<std::string> m_Headings;
        std::vector<std::string> m_Words;
    };
    std::vector<Expected> documents;
    for (const std::string& line : SplitAt(ReadFileBytes(fixture / "expected.txt"), '\n')) {
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> fields = SplitAt(line, '|');
        ASSERT_EQ(fields.size(), 4u) << line;
        Expected& expected = documents.emplace_back();
        expected.m_File = fields[0];
        expected.m_Title = fields[1];
        if (!fields[2].empty()) {
            expected.m_Headings = SplitAt(fields[2], '/');
        }
        expected.m_Words = SplitAt(fields[3], ' ');
    }
    ASSERT_EQ(documents.size(), 17u);
    // Two documents have names beyond the code page, which the fixture writes as book text; the
    // package names one of them as written (UTF-8) and the other escaped.
    const std::map<std::string, std::string> hostNames = {
        {"&#1075;&#1083;&#1072;&#1074;&#1072;.html",
         "\xD0\xB3\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0.html"},
        {"&#31456;.html", "\xE7\xAB\xA0.html"}};
    // The package names these documents by addresses that are no file names as written.
    const std::map<std::string, std::string> addresses = {{"sp ace.html", "sp%20ace.html"},
                                                          {"docs/b.html", "sub/../docs/b.html"},
                                                          {"&#31456;.html", "%E7%AB%A0.html"}};
    std::string items;
    std::vector<std::string> spine;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const auto hostName = hostNames.find(documents[i].m_File);
        const std::string& file =
            hostName == hostNames.end() ? documents[i].m_File : hostName->second;
        WriteSource(file, ReadFileBytes(fixture / file));
        const auto address = addresses.find(documents[i].m_File);
        items += Item("d" + std::to_string(i), address == addresses.end() ? file : address->second,
                      "text/html");
        spine.push_back("d" + std::to_string(i));
    }
    WriteSource("book.opf", Package("<dc:title>Shapes</dc:title>", items, spine));
    KrdOEBBookContent content;
    SetFolders(content);
    const std::vector<Article> articles = Walk(content);
    EXPECT_TRUE(content.GetMessages().empty()) << Narrow(content.GetMessages().front().m_Text);

    // The articles of each document: its first one has the document's ID (index + 2).
    std::size_t lArticle = 1;  // after the book's title article
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const Expected& expected = documents[i];
        SCOPED_TRACE(expected.m_File);
        ASSERT_LT(lArticle, articles.size());
        ASSERT_EQ(articles[lArticle].m_lID, i + 2);
        std::vector<std::string> names;
        std::vector<std::string> words;
        for (; lArticle < articles.size() && (articles[lArticle].m_lID == i + 2 ||
                                              articles[lArticle].m_lID > documents.size() + 1);
             ++lArticle) {
            const Article& article = articles[lArticle];
            ASSERT_EQ(article.m_lMOType, 2) << article;
            if (article.m_lID != i + 2 || !expected.m_Headings.empty()) {
                names.push_back(article.m_Name);
                for (std::string& word : ShownWords(article.m_Name)) {
                    words.push_back(std::move(word));
                }
            } else {
                EXPECT_EQ(article.m_Name, expected.m_Title);
            }
            for (std::string& word : ShownWords(article.m_View)) {
                words.push_back(std::move(word));
            }
        }
        EXPECT_EQ(names, expected.m_Headings);
        EXPECT_EQ(words, expected.m_Words);
    }
    EXPECT_EQ(lArticle, articles.size());
}

// Documents whose file names lie beyond the code page, which no path of the system can hold:
// one named in other letter case is found as any name is; those that give no article are
// reported naming them as written, in host form (UTF-8): a missing one and a folder by their
// host paths, a link out of the package by its name.
TEST_F(OebImportTest, DocumentsNamedBeyondTheCodePageAreFoundOrNamedAsWritten) {
    const std::string missing = "\xD0\xB3.html";                                 // "г.html"
    const std::string folder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0.html";  // "папка.html"
    const std::string link = "\xD1\x81\xD0\xB2\xD1\x8F\xD0\xB7\xD1\x8C.html";  // "связь.html"
    WriteSource(
        "book.opf",
        Package("<dc:title>T</dc:title>",
                Item("m", missing, "text/html") + Item("f", folder, "text/html") +
                    Item("l", link, "text/html") + Item("c", "Docs/\xE7\xAB\xA0.HTML", "text/html"),
                {"m", "f", "l", "c"}));
    WriteSource("docs/\xE7\xAB\xA0.html", Document("Chapter", "<p>found whole</p>"));
    fs::create_directories(TempPath("src") / folder);
    WriteFileBytes(TempPath("secret.html"), "<body>SECRET</body>");
    fs::create_symlink(TempPath("secret.html"), TempPath("src") / link);
    KrdOEBBookContent content;
    SetFolders(content);
    std::vector<std::string> names;
    for (const Article& article : Walk(content)) {
        names.push_back(article.m_Name);
        EXPECT_EQ(article.m_View.find("SECRET"), std::string::npos) << article;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"T", "Chapter"}));
    const auto hostPath = [this](const std::string& in_Name) {
        return WidenText((TempPath("src") / in_Name).string());
    };
    EXPECT_EQ(content.GetMessages(),
              (std::vector<KrdSourceMessage>{
                  {KrdBookCompiler::kFileMissingMessage, hostPath(missing)},
                  {KrdBookCompiler::kDocumentRefusedMessage, hostPath(folder)},
                  {KrdBookCompiler::kDocumentRefusedMessage, WidenText(link)}}));
}

// A document or a picture of a package that is a symbolic link to a file outside the package
// folder is not read, and is reported as refused; the package's other documents are read.
TEST_F(OebImportTest, LinksInThePackageToFilesOutsideAreNotRead) {
    WriteFileBytes(TempPath("secret.html"), "<body>SECRET</body>");
    WriteFileBytes(TempPath("secret.gif"), "SECRET");
    WriteSource("book.opf", Package("<dc:title>T</dc:title>",
                                    Item("link", "link.html", "text/html") +
                                        Item("ok", "ok.html", "text/html") +
                                        Item("pic", "pic.gif", "image/gif"),
                                    {"link", "ok"}));
    WriteSource("ok.html", Document("OK", "<p>fine <img src=\"pic.gif\" alt=\"Pic\"></p>"));
    fs::create_symlink(TempPath("secret.html"), TempPath("src") / "link.html");
    fs::create_symlink(TempPath("secret.gif"), TempPath("src") / "pic.gif");
    KrdOEBBookContent content;
    SetFolders(content);
    std::vector<std::string> names;
    for (const Article& article : Walk(content)) {
        names.push_back(article.m_Name);
        EXPECT_EQ(article.m_View.find("SECRET"), std::string::npos) << article;
        EXPECT_EQ(article.m_View.find("secret"), std::string::npos) << article;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"T", "OK"}));
    EXPECT_EQ(content.GetMessages(), (std::vector<KrdSourceMessage>{
                                         {KrdBookCompiler::kDocumentRefusedMessage, u"link.html"},
                                         {KrdBookCompiler::kDocumentRefusedMessage, u"pic.gif"}}));
}

// A folder and a file of the package swapped for links out and back, again and again, while the
// package is read and its files copied: the kernel refuses every open that a link would take
// outside, whenever the swap comes, so no byte from outside reaches an article or a copy, and
// what was refused is reported with its name.
TEST_F(OebImportTest, LinksSwappedInWhileTheImportRunsNeverBringInOutsideBytes) {
    constexpr int kCompiles = 200;
    fs::create_directories(TempPath("outside/docs"));
    WriteFileBytes(TempPath("outside/docs/a.html"), Document("SECRET", "<p>SECRET</p>"));
    WriteFileBytes(TempPath("outside/map.gif"), "SECRET");
    WriteSource("book.opf", Package("<dc:title>T</dc:title>",
                                    Item("a", "docs/a.html", "text/html") +
                                        Item("map", "pics/map.gif", "image/gif"),
                                    {"a"}));
    WriteSource("docs/a.html",
                Document("Inside", "<p>inside <img src=\"../pics/map.gif\" alt=\"Map\"></p>"));
    WriteSource("pics/map.gif", "GIF89a inside");
    // The links wait beside the entries they are exchanged with.
    const fs::path src = TempPath("src");
    fs::create_directory_symlink(TempPath("outside/docs"), src / "docs-out");
    fs::create_symlink(TempPath("outside/map.gif"), src / "pics" / "map-out");
    std::atomic<bool> bStop{false};
    std::atomic<int> lSwaps{0};
    std::thread swapper([&] {
        const std::string docs = (src / "docs").string(), docsOut = (src / "docs-out").string();
        const std::string map = (src / "pics/map.gif").string();
        const std::string mapOut = (src / "pics/map-out").string();
        while (!bStop.load()) {
            ASSERT_EQ(renameat2(AT_FDCWD, docs.c_str(), AT_FDCWD, docsOut.c_str(), RENAME_EXCHANGE),
                      0);
            ASSERT_EQ(renameat2(AT_FDCWD, map.c_str(), AT_FDCWD, mapOut.c_str(), RENAME_EXCHANGE),
                      0);
            ++lSwaps;
        }
    });
    const fs::path copy = TempPath("compile") / "ExternalFiles" / "pics" / "map.gif";
    int lRefusedDocuments = 0;
    int lRefusedFiles = 0;
    for (int i = 0; i < kCompiles; ++i) {
        KrdOEBBookContent content;
        SetFolders(content);
        for (const Article& article : Walk(content)) {
            EXPECT_EQ(article.m_View.find("SECRET"), std::string::npos) << article;
            EXPECT_EQ(article.m_Name.find("SECRET"), std::string::npos) << article;
        }
        for (const KrdSourceMessage& message : content.GetMessages()) {
            EXPECT_EQ(message.m_lNumber, KrdBookCompiler::kDocumentRefusedMessage);
            // The document by its name or path, or the picture by its name or as written.
            const std::string text = Narrow(message.m_Text);
            auto endsWith = [&text](const std::string& in_End) {
                return text.size() >= in_End.size() &&
                       text.compare(text.size() - in_End.size(), in_End.size(), in_End) == 0;
            };
            const bool bDocument = endsWith("docs/a.html");
            EXPECT_TRUE(bDocument || endsWith("pics/map.gif")) << text;
            lRefusedDocuments += bDocument ? 1 : 0;
        }
        KrdFilesImport files;
        files.Init(&content, SourceFolder(), WindowsForm(TempPath("compile")));
        files.Import();
        if (fs::exists(copy)) {
            EXPECT_NE(ReadFileBytes(copy), "SECRET") << "compile " << i;
        }
        for (const wstring& refused : files.GetRefusedFiles()) {
            EXPECT_EQ(Narrow(refused), Narrow(SourceFolder()) + "\\pics/map.gif");
            ++lRefusedFiles;
        }
    }
    bStop = true;
    swapper.join();
    EXPECT_GT(lSwaps.load(), 0);
    // Refusals are the swaps the kernel caught; their count depends on the machine.
    RecordProperty("refused_documents", lRefusedDocuments);
    RecordProperty("refused_files", lRefusedFiles);
}

// UTF-16 text with a byte-order mark, from text whose characters are all below U+0100.
std::string Utf16(const std::string& in_Latin1, bool in_bLittleEndian) {
    std::string bytes = in_bLittleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : in_Latin1) {
        const char low = c;
        bytes += in_bLittleEndian ? std::string{low, '\0'} : std::string{'\0', low};
    }
    return bytes;
}

// Each document is read in its own character set and reaches the book in code page 1252: the
// words of a UTF-8, UTF-16 or Latin-1 document are the book's words.
TEST_F(OebImportTest, DocumentsAreDecodedIntoTheBooksCodePage) {
    const std::string kXmlUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case {
        const char* m_pWhat;
        std::string m_PackageDeclaration;  // the package file's XML declaration
        std::string m_Document;
        std::string m_View;  // the document's article, in code page 1252
        std::vector<std::string> m_Messages;
    };
    const Case cases[] = {
        {"UTF-8 declared by the package",
         kXmlUtf8,
         Document("T", "<p>Moos f\xC3\xBCr 5 \xE2\x82\xAC</p>"),
         "<p>Moos f\xFCr 5 \x80</p>",
         {}},
        {"UTF-8 declared by the document",
         "<?xml version=\"1.0\"?>",
         kXmlUtf8 + Document("T", "<p>f\xC3\xBCr</p>"),
         "<p>f\xFCr</p>",
         {}},
        {"UTF-8 declared by nothing",
         "<?xml version=\"1.0\"?>",
         Document("T", "<p>f\xC3\xBCr</p>"),
         "<p>f\xFCr</p>",
         {}},
        {"a character the code page lacks stays visible",
         kXmlUtf8,
         Document("T", "<p>\xD1\x8F \xE6\x97\xA5</p>"),
         "<p>&#1103; &#26085;</p>",
         {}},
        {"UTF-16 little-endian",
         "<?xml version=\"1.0\"?>",
         Utf16(Document("T",
                        "<p>Stra\xDF"
                        "e f\xFCr</p>"),
               true),
         "<p>Stra\xDF"
         "e f\xFCr</p>",
         {}},
        {"UTF-16 big-endian",
         kXmlUtf8,
         Utf16(Document("T", "<p>caf\xE9</p>"), false),
         "<p>caf\xE9</p>",
         {}},
        {"Latin-1 declared by a meta element",
         kXmlUtf8,
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=iso-8859-1\"><title>T</title></head><body><p>f\xFCr</p></body></html>",
         "<p>f\xFCr</p>",
         {}},
        {"Latin-1 declared by nothing",
         "<?xml version=\"1.0\"?>",
         Document("T", "<p>f\xFCr</p>"),
         "<p>f\xFCr</p>",
         {}},
        {"Latin-1 in a package that declares UTF-8",
         kXmlUtf8,
         Document("T", "<p>f\xFCr</p>"),
         "<p>f\xFCr</p>",
         {"251 ~d.html"}},
        {"Shift_JIS",
         "<?xml version=\"1.0\"?>",
         "<html><head><meta charset=\"shift_jis\"><title>T</title></head><body><p>\x93\xFA"
         "\x96\x7B</p></body></html>",
         "<p>&#26085;&#26412;</p>",
         {}},
        {"a character set not known",
         "<?xml version=\"1.0\"?>",
         "<html><head><meta charset=\"x-unheard-of\"><title>T</title></head><body>x</body></html>",
         "",
         {"250 ~d.html"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        fs::remove_all(TempPath("src"));
        std::string package =
            Package("<dc:title>Book</dc:title>", Item("d", "d.html", "text/html"), {"d"});
        package.replace(0, package.find("?>") + 2, test.m_PackageDeclaration);
        WriteSource("book.opf", package);
        WriteSource("d.html", test.m_Document);
        KrdOEBBookContent content;
        SetFolders(content);
        const std::vector<Article> articles = Walk(content);
        std::vector<std::string> views;
        for (const Article& article : articles) {
            if (article.m_lID != 1) {
                views.push_back(article.m_View);
            }
        }
        EXPECT_EQ(views, test.m_View.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{test.m_View});
        std::vector<std::string> messages;
        for (const KrdSourceMessage& message : content.GetMessages()) {
            std::string text = Narrow(message.m_Text);
            const std::string folder = Narrow(SourceFolder()) + "\\";
            if (text.starts_with(folder)) {
                text = "~" + text.substr(folder.size());
            }
            messages.push_back(std::to_string(message.m_lNumber) + " " + text);
            EXPECT_FALSE(message.m_Text2.empty()) << messages.back();
        }
        EXPECT_EQ(messages, test.m_Messages);
    }
}

// An empty document gives no article, an empty picture and a picture that is no file of the
// package no medium and no marker: each is reported with its file instead.
TEST_F(OebImportTest, EmptyAndMissingFilesAreReportedNotImported) {
    WriteFileBytes(TempPath("secret.gif"), "SECRET");
    WriteSource(
        "book.opf",
        Package("<dc:title>T</dc:title>",
                Item("empty", "empty.html", "text/html") + Item("ok", "ok.html", "text/html") +
                    Item("blank", "blank.gif", "image/gif") + Item("pic", "pic.gif", "image/gif"),
                {"empty", "ok"}));
    WriteSource("empty.html", "");
    WriteSource("blank.gif", "");
    WriteSource("pic.gif", "GIF89a");
    WriteSource("ok.html",
                Document("OK",
                         "<p>a <img src=\"blank.gif\" alt=\"Blank\"> b <img src=\"gone.gif\"> "
                         "c <img src=\"../secret.gif\" alt=\"Out\"> d <img src=\"pic.gif\" "
                         "alt=\"Pic\"> e <img src=\"blank.gif\"></p>"));
    KrdOEBBookContent content;
    SetFolders(content);
    std::vector<std::string> got;
    for (const Article& article : Walk(content, SourceFolder() + u"\\")) {
        got.push_back(article.m_Name + " | " + article.m_View);
    }
    EXPECT_EQ(
        got,
        (std::vector<std::string>{
            "T | ", "OK | <p>a Blank b  c Out d <!EMBEDDED=000000005 FRAME=off alt=\"Pic\"> e </p>",
            "Pic | ~pic.gif"}));
    const wstring folder = SourceFolder() + u"\\";
    EXPECT_EQ(content.GetMessages(),
              (std::vector<KrdSourceMessage>{
                  {KrdBookCompiler::kEmptyDocumentMessage, folder + u"empty.html"},
                  {KrdBookCompiler::kEmptyPictureMessage, folder + u"blank.gif"},
                  {KrdBookCompiler::kPictureWithoutFileMessage, u"gone.gif"},
                  {KrdBookCompiler::kDocumentRefusedMessage, u"../secret.gif"}}));
}

TEST_F(OebImportTest, HeadingRulesAndAttributeReading) {
    struct Case {
        const char* m_pWhat;
        std::string m_Document;
        // Name, level and view of each text article, and the marker of each image.
        std::vector<std::string> m_Articles;
    };
    const Case cases[] = {
        {"no title and no heading", "<html><body>t</body></html>", {"NO TITLE 1 t"}},
        // A browser takes a title written after the head into the head.
        {"title after the head", "<head></head><title>X</title><body>t</body>", {"X 1 t"}},
        {"no body: the text after the title is the body", "<title>T</title>rest", {"T 1 rest"}},
        {"words before the first heading open the first article, the heading after them",
         "<body class=\"c\">\n<p>lead <a href=\"#a\">to A</a></p><img src=\"p.gif\">"
         "<h1 id=\"a\">A</h1>x<h2>B</h2>y</body>",
         {"A 1 \n<p>lead <a href=\"d.html#a\">to A</a></p><!EMBEDDED=000000003 FRAME=off>"
          "<h1 id=\"a\">A</h1>x",
          "Figure 1 2 ~p.gif", "B 2 y"}},
        {"a link alone before the first heading keeps the heading after it",
         "<body><a href=\"#a\"></a><h1 id=\"a\">A</h1>x</body>",
         {"A 1 <a href=\"d.html#a\"></a><h1 id=\"a\">A</h1>x"}},
        {"tags alone before the first heading open the first article without the heading",
         "<body>\n<div class=\"c\"><img src=\"p.gif\">\n<h1 id=\"a\">A</h1>x</div></body>",
         {"A 1 \n<div class=\"c\"><!EMBEDDED=000000003 FRAME=off>\nx</div>", "Figure 1 2 ~p.gif"}},
        {"headings with attributes or in capitals are headings",
         "<body><h1 class=\"a\">A</h1>x<H2>B</H2>y<hr><h3>C</h3>z</body>",
         {"A 1 x", "B 2 y<hr>", "C 3 z"}},
        {"names collapse their blanks and line breaks",
         "<title>\n  T  -\n\t</title><body><h1 id=\"a\" class=\"n\">\n  One\n\n  two </h1>x"
         "<h2\nclass=\"b\">B</h2>y</body>",
         {"One two 1 x", "B 2 y"}},
        {"a title names a document without headings, collapsed",
         "<title>\n  T  -\n\t</title><body>x</body>",
         {"T - 1 x"}},
        {"a jump down and back",
         "<body><h1>A</h1>a<h3>B</h3>b<h1>C</h1>c<h2>D</h2>d</body>",
         {"A 1 a", "B 2 b", "C 1 c", "D 2 d"}},
        {"a first heading below h1 opens level 1",
         "<body><h3>A</h3>a<h4>B</h4>b</body>",
         {"A 1 a", "B 2 b"}},
        {"an unclosed heading", "<body><h1>A", {"A 1 "}},
        {"attributes past the tag's end are not read or removed",
         "<body><img alt=\"A\">width=\"5\" src=\"x.gif\"</body>",
         {"NO TITLE 1 <img alt=\"A\">width=\"5\" src=\"x.gif\""}},
        // A "/" directly after an unquoted value is part of it, as a browser reads it.
        {"an unquoted value ends at a blank or the tag's end",
         "<body><img src=p.gif width=7 height=8/></body>",
         {"NO TITLE 1 <!EMBEDDED=000000003 FRAME=off WIDTH=7 HEIGHT=8/  >", "Figure 1 2 ~p.gif"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        fs::remove_all(TempPath("src"));
        WriteSource(
            "book.opf",
            Package("", Item("d", "d.html", "text/html") + Item("p", "p.gif", "image/png"), {"d"}));
        WriteSource("d.html", test.m_Document);
        WriteSource("p.gif", "GIF");
        KrdOEBBookContent content;
        SetFolders(content);
        std::vector<std::string> got;
        for (const Article& article : Walk(content, SourceFolder() + u"\\")) {
            if (article.m_lID != 1) {
                got.push_back(article.m_Name + " " + std::to_string(article.m_lLevel) + " " +
                              article.m_View);
            }
        }
        EXPECT_EQ(got, test.m_Articles);
    }
}

}  // namespace

namespace {

TEST_F(OebImportTest, LinkTranslation) {
    {
        KrdAnchorTranslator collector;
        ASSERT_TRUE(collector.InitForCollect(WorkFolder()));
        collector.Register(u"a.html", u"", u"ql:000000002");
        collector.Register(u"x", u"a.html", u"ql:000000005;target=x");
        collector.Register(u"h", u"a.html", u"ql:000000006");
    }
    KrdAnchorTranslator translator;
    ASSERT_TRUE(translator.InitForRewrite(WorkFolder(), TargetFolder()));
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a.html", u"ql:000000002"},
        {u"./a.html", u"ql:000000002"},
        {u"a.html#x", u"ql:000000005;target=x"},
        {u"a.html#h", u"ql:000000006"},
        {u"a.html#nowhere", u"a.html#nowhere"},
        {u"#x", u"#x"},
        {u"b.html#x", u"b.html#x"},
        {u"./pics/map.gif", u"**KovetzChizoni**/pics/map.gif"},
        {u"http://e.org/a.html", u"http://e.org/a.html"},
        {u"https://e.org/", u"https://e.org/"},
        {u"mailto:a@e.org", u"mailto:a@e.org"},
        {u"ftp://e.org/f", u"ftp://e.org/f"},
        {u"HTTP://e.org/", u"**KovetzChizoni**/HTTP://e.org/"},
        {u"javascript:x()", u"**KovetzChizoni**/javascript:x()"},
    };
    for (const auto& [pLink, pExpected] : cases) {
        EXPECT_EQ(Narrow(translator.TranslateLink(pLink)), Narrow(pExpected)) << Narrow(pLink);
    }
    // Only the values change; an empty value and a name that only contains "href" stay.
    wstring text = u"<a href=\"a.html\">1</a><a class=\"href\" href=''>2</a><a href=a.html#x>3</a>";
    EXPECT_TRUE(translator.RewriteText(text));
    EXPECT_EQ(Narrow(text),
              "<a href=\"ql:000000002\">1</a><a class=\"href\" href=''>2</a>"
              "<a href=ql:000000005;target=x>3</a>");
    wstring plain = u"<p>no links</p>";
    EXPECT_FALSE(translator.RewriteText(plain));
    // Without an anchors table there is nothing to translate with.
    KrdAnchorTranslator missing;
    EXPECT_FALSE(missing.InitForRewrite(WindowsForm(TempPath("none")), TargetFolder()));
}

}  // namespace
