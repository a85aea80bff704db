// One book's road through the whole system: the sample disk set compiled by the book compiler,
// installed by the installer's two stages headless, its installed tables read by an
// independent reader, its collections listed by xapian-delve, searched by the demo's
// shelf_search, its pages written by the demo's shelf_pages; then the installed library opened
// through the GUI engine; two of its books read through the book tree, the topic engine and the
// reading context (each article's page generated and read by the page checker); the library
// searched through the search tab engine: a word, an accented word, a dotted word and a phrase in
// full text, and a word in the titles, each finding exactly the articles that hold it, in the books
// that hold them, an accent typed apart from its letter found as the letter; a hit added to a
// binder is there when the library is opened again; with one book's tree cut, a search finds the
// other books' hits and names the book it left out. And a table of damage, one case at a time: each
// is found as before or its book is named with the cause by the tools, which then exit non-zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreBookEngine.h"
#include "engines/KreReadingContext.h"
#include "engines/KreSearchHandlers.h"
#include "engines/KreSearchTabEngine.h"
#include "engines/KreTreeCtrlNav.h"
#include "engines/KreTreeEngine.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "installer/testsupport/SampleBookSources.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaDO.h"
#include "platform/ByteOrder.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/module/Library.h"
#include "search/KrdQryControlVerity.h"
#include "storage/TableTestSupport.h"
#include "testsupport/PageChecker.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;
using Texts = std::vector<std::string>;

// The texts of a page's headings, in order; a heading of a level HTML does not have ("<H0>",
// "<H32>") is given as "junk <Hn>".
Texts RoadHeadings(const std::string& in_Page) {
    static const std::regex kHeading("<H([0-9]+)[^>]*>(.*?)</H\\1>", std::regex::icase);
    Texts headings;
    for (std::sregex_iterator it(in_Page.begin(), in_Page.end(), kHeading), end; it != end; ++it) {
        const int lLevel = std::stoi((*it)[1].str());
        headings.push_back(lLevel >= 1 && lLevel <= 6 ? (*it)[2].str()
                                                      : "junk <H" + (*it)[1].str() + ">");
    }
    return headings;
}

fs::path RoadProgramFolder() {
    return plat::module::ExecutableFolder().Value();
}

// The name of an object as a reader sees it, in UTF-8 (the sample's texts are code page 1252).
std::string RoadName(const KrdDO* in_pDO) {
    wstring name;
    if (in_pDO == nullptr) {
        return "null";
    }
    std::string text;
    for (char16_t c : in_pDO->GetDisplayName(name, 0)) {
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

class SampleRoadTest : public quillora::testing::FileTest {
protected:
    void SetUp() override {
        SampleLibraryCounts counts;
        std::string error;
        SampleDiskSetOptions options;
        options.m_bCompileTwice = true;
        ASSERT_TRUE(MakeSampleDiskSet(Set().string(), options, counts, error)) << error;
        krd::testing::EndThreadTables();
        // Drive D: of the test's prefix leads to the first disk, as the demo points it.
        const fs::path drives = m_Prefix.Path() / "drives";
        fs::create_directories(drives);
        std::error_code ignored;
        fs::remove(drives / "d:", ignored);
        fs::create_directory_symlink(Set() / "disk1", drives / "d:");
    }
    void TearDown() override {
        m_pSearch.reset();
        DestroyGuiEngine();
        KrdQryControlVerity::ResetForTest();
        KreResetImageTables();
    }

    fs::path Set() const { return TempPath("set"); }
    fs::path Product() const { return Set() / "product"; }
    fs::path InstalledBooks() const { return Product() / "Data" / "Books"; }

    CommandResult Install(const std::vector<std::string>& in_Arguments) {
        std::vector<std::string> argv{(RoadProgramFolder() / "ShelfLoader").string(),
                                      "--ui=headless"};
        argv.insert(argv.end(), in_Arguments.begin(), in_Arguments.end());
        return RunCommand(argv);
    }

    // The GUI engine over the installed library, its engines made.
    void OpenEngine() {
        KrdQryControlVerity::ResetForTest();
        KreResetImageTables();
        m_pEngine = CreateGuiEngine(WinPath(Product() / "Engine.dll"));
        ASSERT_NE(m_pEngine, nullptr);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(0));
        m_pEngine->CreateEngines(false);
        m_pSearch = std::make_unique<KreSearchTabEngine>();
    }
    void CloseEngine() {
        m_pSearch.reset();
        DestroyGuiEngine();
        m_pEngine = nullptr;
    }

    // Starts a search over the criteria of the names (each taken once, in the criteria's
    // order); the answer per criterion.
    Texts StartSearch(const Texts& in_Names) {
        Texts answers;
        Texts taken;
        for (KrdQryTypeDO* pCriterion = m_pSearch->FirstCriterion(); pCriterion != nullptr;
             pCriterion = m_pSearch->NextCriterion()) {
            const std::string name = RoadName(pCriterion);
            if (std::find(in_Names.begin(), in_Names.end(), name) == in_Names.end() ||
                std::find(taken.begin(), taken.end(), name) != taken.end()) {
                continue;
            }
            const bool bAnswer =
                taken.empty() ? m_pSearch->StartSearch() : m_pSearch->AddHandlerForCriterion();
            taken.push_back(name);
            answers.push_back(name + (bAnswer ? "=1" : "=0"));
        }
        return answers;
    }

    // The hits of the criterion's search of the text: "<book>: <article>, <article>" per book,
    // books in name order joined by " | ".
    std::string Find(const char16_t* in_pCriterion, const wstring& in_Text) {
        EXPECT_TRUE(m_pSearch->SelectHandler(in_pCriterion));
        EXPECT_TRUE(m_pSearch->RunSearch(in_Text, false, false));
        std::map<std::string, Texts> books;
        KrnDONav walk(*m_pSearch->GetCurrentHandler()->GetDisplayNav(), true);
        walk.SetRootVisible(false);
        KrdLibrary& library = *m_pEngine->GetLibrary();
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            KrdBook* pBook = library.GetBook(pDO->GetBookID());
            books[pBook != nullptr ? RoadName(pBook->GetBookDO()) : "?"].push_back(RoadName(pDO));
        }
        std::string out;
        for (auto& [book, articles] : books) {
            std::sort(articles.begin(), articles.end());
            out += (out.empty() ? "" : " | ") + book + ":";
            for (std::size_t i = 0; i < articles.size(); ++i) {
                out += (i == 0 ? " " : ", ") + articles[i];
            }
        }
        return out;
    }

    // One article as the reader showed it: the topic activated, the reading context's current
    // media and its book, and the page generated for that media (empty when none was).
    struct ShownArticle {
        std::string m_Topic;
        std::int32_t m_lActivation = KreActivation::kNothing;
        std::string m_Current;
        std::string m_CurrentBook;
        fs::path m_Page;
    };

    // Reads the book as a reader does: the book tree opens it, the topic engine activates each
    // item the book's topics list in the reading context, the reader
    // records the topic it shows, and the current media's page is generated into the GUI
    // engine's work folder.
    std::vector<ShownArticle> ReadBook(const std::string& in_Book) {
        KreBookTree& tree = *m_pEngine->GetBookTree();
        KrnDONav books(*tree.GetNavigator(), true);
        KrdDO* pBook = books.GoToFirst();
        while (pBook != nullptr && RoadName(pBook) != in_Book) {
            pBook = books.GoToNext();
        }
        EXPECT_NE(pBook, nullptr) << in_Book;
        if (pBook == nullptr || tree.Activate(&books) != KreActivation::kBookOpened) {
            return {};
        }
        KreTopicEngine& topic = *m_pEngine->GetTopicEngine();
        KreReadingContext& reading = *m_pEngine->GetReadingContext();
        std::vector<ShownArticle> shown;
        KrnDONav walk(*topic.GetNavigator(), true);
        for (KrdDO* pItem = walk.GoToFirst(); pItem != nullptr; pItem = walk.GoToNext()) {
            ShownArticle article;
            article.m_Topic = RoadName(pItem);
            article.m_lActivation = topic.Activate(&walk);
            reading.RecordInHistoryA();
            KrdMediaDO* pMedia = reading.GetCurrentMedia();
            article.m_Current = RoadName(pMedia);
            if (pMedia != nullptr) {
                article.m_CurrentBook = RoadName(pMedia->GetBookDO());
                wstring link;
                if (pMedia->GeneratePage(m_pEngine->GetWorkFolder(), link, 0, false, nullptr)) {
                    article.m_Page = HostPage(link);
                }
            }
            shown.push_back(article);
        }
        return shown;
    }

    // The host path of a page's "file:///X:/..." link.
    static fs::path HostPage(const wstring& in_Link) {
        constexpr std::string_view kFileScheme = "file:///";
        std::string link = NarrowText(in_Link);
        if (link.rfind(kFileScheme, 0) == 0) {
            link.erase(0, kFileScheme.size());
        }
        std::replace(link.begin(), link.end(), '/', '\\');
        return SampleHostPath(WidenText(link));
    }

    KrGuiEngine* m_pEngine = nullptr;
    std::unique_ptr<KreSearchTabEngine> m_pSearch;
};

// Every table of every installed book, read by python3-dbf: one line per table, its record
// count; a table the reader cannot read fails the run.
const char* const kReadEveryTable = R"(
import sys, os, dbf
for root, dirs, files in sorted(os.walk(sys.argv[1])):
    for name in sorted(files):
        if name.lower().endswith('.dbf'):
            t = dbf.Table(os.path.join(root, name), codepage='cp437')
            t.open(dbf.READ_ONLY)
            for record in t:
                for field in t.field_names:
                    record[field]
            print(os.path.relpath(os.path.join(root, name), sys.argv[1]), len(t))
            t.close()
)";

// Every tag of the compound index lists each record of its table once.
const char* const kEachRecordOnce = R"(
use strict;
use XBase;
use XBase::Index;
my ($table, $index) = @ARGV;
my $dbf = XBase->new($table) or die XBase->errstr;
my $count = $dbf->last_record + 1;
my $top = XBase::Index->new($index, type => 'C') or die XBase::Index->errstr;
for my $tag ($top->tags) {
    my $i = XBase::Index->new($index, tag => $tag, type => 'C') or die XBase::Index->errstr;
    $i->prepare_select;
    my %seen;
    while (my ($key, $record) = $i->fetch) {
        die "$tag lists record $record twice\n" if $seen{$record}++;
    }
    my $listed = scalar keys %seen;
    print "$tag $listed of $count\n";
}
)";

// Every record of a book folder's tree and view-data tables, one line each.
const char* const kDumpBookTables = R"(
import sys, os, dbf
for name in ('tree', 'viewdata'):
    t = dbf.Table(os.path.join(sys.argv[1], name + '.dbf'), codepage='cp437')
    t.open(dbf.READ_ONLY)
    for record in t:
        print(name, [record[field] for field in t.field_names])
    t.close()
)";

TEST_F(SampleRoadTest, TheCompiledSetIsInstalledReadAndSearched) {
    // ---- the sources as the first compile left them compile again into the same books
    int lCompiledTwice = 0;
    for (int lDisk = 1; lDisk <= kDiskSetDisks; ++lDisk) {
        const fs::path books = Set() / ("disk" + std::to_string(lDisk)) / "Data" / "Books";
        for (const auto& entry : fs::directory_iterator(books)) {
            SCOPED_TRACE(entry.path().string());
            const CommandResult first =
                RunCommand({"/usr/bin/python3", "-c", kDumpBookTables, entry.path().string()});
            const CommandResult second =
                RunCommand({"/usr/bin/python3", "-c", kDumpBookTables,
                            (Set() / "again" / entry.path().filename()).string()});
            ASSERT_EQ(first.m_lExitCode, 0) << first.m_Output;
            ASSERT_EQ(second.m_lExitCode, 0) << second.m_Output;
            EXPECT_EQ(second.m_Output, first.m_Output);
            ++lCompiledTwice;
        }
    }
    EXPECT_EQ(lCompiledTwice, 10);

    // ---- the two install stages, headless
    CommandResult result = Install({"FirstStage", "D:\\", Product().string(), "0", "0"});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    result = Install({"--disks=" + (Set() / "disk1").string() + "," + (Set() / "disk2").string() +
                          "," + (Set() / "disk3").string(),
                      "SecondStage", "D:\\", Product().string()});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    EXPECT_NE(result.m_Output.find("10 books installed"), std::string::npos) << result.m_Output;

    // ---- the installed books as independent readers see them
    const CommandResult tables =
        RunCommand({"/usr/bin/python3", "-c", kReadEveryTable, InstalledBooks().string()});
    ASSERT_EQ(tables.m_lExitCode, 0) << tables.m_Output;
    int lBooks = 0;
    for (const auto& entry : fs::directory_iterator(InstalledBooks())) {
        const fs::path book = entry.path();
        if (!fs::exists(book / "tree.dbf")) {
            continue;
        }
        ++lBooks;
        SCOPED_TRACE(book.filename().string());
        EXPECT_NE(tables.m_Output.find(book.filename().string() + "/tree.dbf"), std::string::npos);
        for (const char* pTable : {"tree", "viewdata"}) {
            const CommandResult tags =
                RunCommand({"/usr/bin/perl", "-e", kEachRecordOnce,
                            (book / (std::string(pTable) + ".dbf")).string(),
                            (book / (std::string(pTable) + ".cdx")).string()});
            EXPECT_EQ(tags.m_lExitCode, 0) << pTable << "\n" << tags.m_Output;
        }
        // The collection holds the book's articles: one document each.
        const CommandResult delve = RunCommand({"xapian-delve", (book / "query").string()});
        EXPECT_EQ(delve.m_lExitCode, 0) << delve.m_Output;
        EXPECT_NE(delve.m_Output.find("number of documents = "), std::string::npos)
            << delve.m_Output;
        EXPECT_EQ(delve.m_Output.find("number of documents = 0\n"), std::string::npos)
            << delve.m_Output;
    }
    EXPECT_EQ(lBooks, 10);

    // ---- the demo's tools over the installed library (their own processes): the shelves,
    // the book that names none on no shelf; a search
    const CommandResult shelves =
        RunCommand({(RoadProgramFolder() / "shelf_list").string(), Product().string()});
    EXPECT_EQ(shelves.m_lExitCode, 0) << shelves.m_Output;
    const std::string kUnshelved = "(on no shelf)\n  Early Lamps\nlibrary: 10 books on 3 shelves\n";
    EXPECT_TRUE(shelves.m_Output.size() > kUnshelved.size() &&
                shelves.m_Output.ends_with(kUnshelved))
        << shelves.m_Output;
    const std::string kCafeFound =
        "caf\u00E9\n"
        "  Bread at Home\n"
        "    The Village Caf\u00E9\n"
        "  Tides and Harbours\n"
        "    The Harbour Caf\u00E9\n"
        "found in 2 articles of 2 books\n";
    // The word as typed, its accent given with the letter or apart from it.
    for (const char* pWord : {"caf\u00E9", "cafe\u0301"}) {
        const CommandResult found = RunCommand(
            {(RoadProgramFolder() / "shelf_search").string(), Product().string(), pWord});
        EXPECT_EQ(found.m_lExitCode, 0) << found.m_Output;
        EXPECT_EQ(found.m_Output, kCafeFound);
    }

    // ---- the demo's page writer: an index that lists the shelves, every book and each of its
    // articles linked to its page; every page, and every picture the index and the pages name,
    // a file of the folder (no address into the drive map left, which a browser cannot open)
    const fs::path pages = TempPath("pages");
    const CommandResult written = RunCommand(
        {(RoadProgramFolder() / "shelf_pages").string(), Product().string(), pages.string()});
    ASSERT_EQ(written.m_lExitCode, 0) << written.m_Output;
    EXPECT_TRUE(
        written.m_Output.ends_with("pages: 10 of 10 books in " + pages.string() + "/index.html\n"))
        << written.m_Output;
    const std::string index = quillora::testing::ReadFileBytes(pages / "index.html");
    EXPECT_TRUE(quillora::testing::PageIsWellFormed(pages / "index.html", std::nullopt, false,
                                                    false, true));
    std::size_t lArticles = 0;
    const std::vector<SampleDiskSetBook> setBooks = SampleDiskSetBooks(SampleDiskSetOptions());
    for (std::size_t lBook = 0; lBook < setBooks.size(); ++lBook) {
        SampleBookSource source;
        FillSampleBookTexts(static_cast<int>(lBook), source);
        // The book's first topic (its overview, or an Open eBook package's title page), then
        // its articles; each listed under its book, titles in UTF-8.
        const std::string title = plat::fs::Cp1252ToUtf8(NarrowText(setBooks[lBook].m_Title));
        const std::size_t lBookAt = index.find("<li class=\"book\">" + title + "\n");
        ASSERT_NE(lBookAt, std::string::npos) << title << "\n" << index;
        std::size_t lAt = lBookAt;
        for (const SampleArticle& article : source.m_Articles) {
            lAt = index.find(">" + plat::fs::Cp1252ToUtf8(article.m_Title) + "</a>", lAt);
            EXPECT_NE(lAt, std::string::npos) << title << ": " << article.m_Title;
        }
        lArticles += 1 + source.m_Articles.size();
    }
    // The shelves as shelf_list names them, in its order, the book on no shelf last.
    std::size_t lShelfAt = 0;
    std::istringstream listing(shelves.m_Output);
    for (std::string line; std::getline(listing, line);) {
        if (!line.starts_with(" ") && !line.starts_with("library: ")) {
            lShelfAt = index.find("<h2>" + line + "</h2>", lShelfAt);
            EXPECT_NE(lShelfAt, std::string::npos) << line << "\n" << index;
        }
    }
    EXPECT_NE(index.find("<h2>(on no shelf)</h2>\n<ul>\n<li class=\"book\">Early Lamps\n"),
              std::string::npos)
        << index;
    static const std::regex kLink("<a href=\"([^\"]+)\">");
    std::size_t lLinked = 0;
    for (std::sregex_iterator it(index.begin(), index.end(), kLink), end; it != end; ++it) {
        ++lLinked;
        const fs::path page = pages / (*it)[1].str();
        SCOPED_TRACE(page.string());
        EXPECT_TRUE(quillora::testing::PageIsWellFormed(page, std::nullopt, false, false, true));
        EXPECT_EQ(quillora::testing::ReadFileBytes(page).find("file:"), std::string::npos);
    }
    EXPECT_EQ(lLinked, lArticles);
    // Each book's picture, and no background, is shown in the index beside its article.
    std::size_t lShown = 0;
    for (std::size_t lAt = index.find("<img"); lAt != std::string::npos;
         lAt = index.find("<img", lAt + 1)) {
        ++lShown;
    }
    EXPECT_EQ(lShown, 10u) << index;

    // ---- two books read through the reader's engines, a native one and the Open eBook one:
    // each topic is shown as the current media, itself an article of its own book, whose page
    // has the article's title as its one heading (of a level HTML has), the article's own
    // text, and a background and pictures that are files there; the picture of each book is
    // shown in its article's page.
    OpenEngine();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        int m_lIndex;
        const char* m_pTitle;
    } readBooks[] = {{0, "Tides and Harbours"}, {kSampleOebBook, "Mosses of the Uplands"}};
    for (const auto& read : readBooks) {
        SCOPED_TRACE(read.m_pTitle);
        SampleBookSource source;
        FillSampleBookTexts(read.m_lIndex, source);
        // The book's first topic holds its overview (an Open eBook package has none); the
        // articles follow. Titles and texts in code page 1252, as the pages hold them.
        std::vector<SampleArticle> articles = {
            {read.m_pTitle, read.m_lIndex == kSampleOebBook ? "" : source.m_Overview}};
        articles.insert(articles.end(), source.m_Articles.begin(), source.m_Articles.end());
        const std::vector<ShownArticle> shown = ReadBook(read.m_pTitle);
        ASSERT_EQ(shown.size(), articles.size());
        std::size_t lPictures = 0;
        for (std::size_t lArticle = 0; lArticle < shown.size(); ++lArticle) {
            const ShownArticle& article = shown[lArticle];
            const std::string title = plat::fs::Cp1252ToUtf8(articles[lArticle].m_Title);
            SCOPED_TRACE(title);
            EXPECT_EQ(article.m_Topic, title);
            EXPECT_EQ(article.m_lActivation, KreActivation::kOpenedInReader);
            EXPECT_EQ(article.m_Current, title);
            EXPECT_EQ(article.m_CurrentBook, read.m_pTitle);
            ASSERT_FALSE(article.m_Page.empty());
            EXPECT_TRUE(
                quillora::testing::PageIsWellFormed(article.m_Page, title, false, false, true));
            const std::string page = quillora::testing::ReadFileBytes(article.m_Page);
            EXPECT_EQ(RoadHeadings(page), Texts{articles[lArticle].m_Title}) << page;
            const std::string& text = articles[lArticle].m_Text;
            if (!text.empty()) {
                // The paragraph's text, without the paragraph's tags (the compile writes them
                // in capitals).
                const std::string words = text.substr(3, text.size() - 7);
                EXPECT_NE(page.find(words), std::string::npos) << page;
            }
            for (std::size_t lAt = page.find("<IMG"); lAt != std::string::npos;
                 lAt = page.find("<IMG", lAt + 1)) {
                ++lPictures;
            }
        }
        EXPECT_EQ(lPictures, 1u);
    }

    // ---- the search tab engine over the installed library
    EXPECT_EQ(StartSearch({"Full Text", "Title"}), (Texts{"Full Text=1", "Title=1"}));
    struct Case {
        const char16_t* m_pCriterion;
        wstring m_Text;
        const char* m_pHits;
    };
    const Case cases[] = {
        {u"Full Text", u"mosses",
         "Mosses of the Uplands: Mosses of the Uplands, Under the Canopy, Where Mosses Grow"},
        {u"Full Text", u"caf\u00E9",
         "Bread at Home: The Village Café | Tides and Harbours: The Harbour Café"},
        // One rule for every criterion, the accent kept; a letter typed with its accent apart
        // is the one letter.
        {u"Title", u"caf\u00E9",
         "Bread at Home: The Village Café | Tides and Harbours: The Harbour Café"},
        {u"Title", u"cafe\u0301",
         "Bread at Home: The Village Café | Tides and Harbours: The Harbour Café"},
        {u"Full Text", u"cafe\u0301",
         "Bread at Home: The Village Café | Tides and Harbours: The Harbour Café"},
        {u"Full Text", u"cr\u00E8me br\u00FBl\u00E9e",
         "Bread at Home: A Sunday Bake | Tides and Harbours: The Harbour Café"},
        {u"Full Text", u"node.js",
         "A Book of Knots: Drawing Knots with node.js | The Clockmaker's Notes: A Timer in "
         "node.js"},
        {u"Full Text", u"\"slow green light\"", "Mosses of the Uplands: Under the Canopy"},
        // A word of a UTF-8 document of the Open eBook package, typed in code page 1252.
        {u"Full Text", u"f\u00FCr", "Mosses of the Uplands: Collecting Samples"},
        // The titles hold words as written: "Knots" is not "knot".
        {u"Title", u"knot", "A Book of Knots: The Reef Knot"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_Text));
        EXPECT_EQ(Find(test.m_pCriterion, test.m_Text), test.m_pHits);
    }

    // ---- a hit into a binder, kept over a reopening of the library
    {
        KreBinderHandler binders;
        ASSERT_TRUE(binders.CreateBinder(u"Road finds"));
        ASSERT_TRUE(binders.SelectBinder(u"Road finds"));
        ASSERT_TRUE(m_pSearch->SelectHandler(u"Full Text"));
        ASSERT_TRUE(m_pSearch->RunSearch(u"\"slow green light\"", false, false));
        EXPECT_TRUE(m_pSearch->AddResultsToBinder(&binders));
    }
    CloseEngine();
    OpenEngine();
    ASSERT_FALSE(HasFatalFailure());
    {
        KreBinderHandler binders;
        std::unique_ptr<KreTreeCtrlNav> pNav = binders.NewBinderNav(u"Road finds");
        ASSERT_NE(pNav, nullptr);
        Texts items;
        KrnDONav walk(*pNav, false);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            if (walk.GetCurrentLevel() == 0) {
                items.push_back(RoadName(pDO));
            }
        }
        EXPECT_EQ(items, Texts{"Under the Canopy"});
    }
    // The tree table of a book without the word, as the library names it.
    fs::path knots;
    for (std::uint32_t lID = 1; lID <= 2 * static_cast<std::uint32_t>(lBooks); ++lID) {
        KrdBook* pBook = m_pEngine->GetLibrary()->GetBookOfID(lID);
        if (pBook != nullptr && RoadName(pBook->GetBookDO()) == "A Book of Knots") {
            knots = SampleHostPath(pBook->GetTreePath(KrdPathLocation::kDataOnly));
        }
    }
    CloseEngine();

    // ---- one book's tree cut: the search finds the other books' hits and names the book it
    // had to leave out
    ASSERT_FALSE(knots.empty());
    if (knots.extension() != ".dbf") {
        knots += ".dbf";
    }
    ASSERT_TRUE(fs::exists(knots)) << knots;
    fs::resize_file(knots, fs::file_size(knots) / 2);
    const CommandResult cut = RunCommand(
        {(RoadProgramFolder() / "shelf_search").string(), Product().string(), "caf\u00E9"});
    EXPECT_EQ(cut.m_lExitCode, 1) << cut.m_Output;
    EXPECT_TRUE(cut.m_Output.starts_with(kCafeFound)) << cut.m_Output;
    const std::string left = cut.m_Output.substr(std::min(cut.m_Output.size(), kCafeFound.size()));
    EXPECT_TRUE(left.starts_with("not searched: A Book of Knots: ")) << cut.m_Output;
    EXPECT_NE(left.find("tree.dbf"), std::string::npos) << cut.m_Output;
    EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << cut.m_Output;
}

}  // namespace

// ---- damage, one case at a time

namespace damage {

constexpr std::size_t kPage = 512;
constexpr std::size_t kTagExpressionAt = 512;  // the expression pool in a tag's header
constexpr std::size_t kKeyCountAt = 2;         // in a page of the tree
constexpr std::size_t kInteriorEntriesAt = 12;
constexpr std::uint16_t kRootAttribute = 1;

std::uint8_t* At(std::string& io_Bytes, std::size_t in_lAt) {
    return reinterpret_cast<std::uint8_t*>(io_Bytes.data()) + in_lAt;
}

// The offset of the header of the index's tag whose key expression is in_Expression.
std::size_t TagHeader(const std::string& in_Bytes, const std::string& in_Expression) {
    const std::string pool = in_Expression + '\0';
    for (std::size_t lAt = 2 * kPage; lAt + 2 * kPage <= in_Bytes.size(); lAt += kPage) {
        if (in_Bytes.compare(lAt + kTagExpressionAt, pool.size(), pool) == 0) {
            return lAt;
        }
    }
    ADD_FAILURE() << "no tag of " << in_Expression;
    return 0;
}

// Changes the bytes of a file.
void Edit(const fs::path& in_File, const std::function<void(std::string&)>& in_Change) {
    std::string bytes = quillora::testing::ReadFileBytes(in_File);
    ASSERT_FALSE(bytes.empty()) << in_File;
    in_Change(bytes);
    quillora::testing::WriteFileBytes(in_File, bytes);
}

// An interior page (the root when in_Attribute says so) whose one entry, of the highest key,
// leads to the page at in_lChild.
std::string InteriorPage(std::uint16_t in_Attribute, std::uint32_t in_lChild) {
    std::string page(kPage, '\0');
    page[0] = static_cast<char>(in_Attribute);
    page[kKeyCountAt] = 1;
    plat::StoreLe32(At(page, 4), 0xFFFFFFFFu);
    plat::StoreLe32(At(page, 8), 0xFFFFFFFFu);
    // Key (4 bytes, the highest), record, child: the child sits after them.
    std::fill_n(page.begin() + kInteriorEntriesAt, 4, '\xFF');
    plat::StoreBe32(At(page, kInteriorEntriesAt + 4), 1);
    plat::StoreBe32(At(page, kInteriorEntriesAt + 8), in_lChild);
    return page;
}

// The ID tag's root page made an interior page whose one entry leads to in_lChild(root).
void RootLeadsTo(const fs::path& in_Index,
                 const std::function<std::uint32_t(std::uint32_t, std::size_t)>& in_Child) {
    Edit(in_Index, [&](std::string& io_Bytes) {
        const std::size_t lHeader = TagHeader(io_Bytes, "ID");
        const std::uint32_t lRoot = plat::LoadLe32(At(io_Bytes, lHeader));
        io_Bytes.replace(lRoot, kPage, InteriorPage(kRootAttribute, in_Child(lRoot, lHeader)));
    });
}

// The ID tag's root page and a new page at the index's end made interior pages that lead to
// each other: a loop of two nodes.
void RootAndNodeLoop(const fs::path& in_Index) {
    Edit(in_Index, [&](std::string& io_Bytes) {
        const std::size_t lHeader = TagHeader(io_Bytes, "ID");
        const std::uint32_t lRoot = plat::LoadLe32(At(io_Bytes, lHeader));
        const auto lNode =
            static_cast<std::uint32_t>((io_Bytes.size() + kPage - 1) / kPage * kPage);
        io_Bytes.resize(lNode);
        io_Bytes.replace(lRoot, kPage, InteriorPage(kRootAttribute, lNode));
        io_Bytes += InteriorPage(0, lRoot);
    });
}

// The ID tag's header's root pointer set.
void RootAt(const fs::path& in_Index,
            const std::function<std::uint32_t(std::uint32_t, std::size_t, std::size_t)>& in_Root) {
    Edit(in_Index, [&](std::string& io_Bytes) {
        const std::size_t lHeader = TagHeader(io_Bytes, "ID");
        const std::uint32_t lRoot = plat::LoadLe32(At(io_Bytes, lHeader));
        plat::StoreLe32(At(io_Bytes, lHeader), in_Root(lRoot, lHeader, io_Bytes.size()));
    });
}

// Every record's one-byte field of that name set to in_Value.
void SetByteField(const fs::path& in_Table, const std::string& in_Field, std::uint8_t in_Value) {
    Edit(in_Table, [&](std::string& io_Bytes) {
        const std::uint32_t lRecords = plat::LoadLe32(At(io_Bytes, 4));
        const std::size_t lHeaderLength =
            static_cast<std::uint8_t>(io_Bytes[8]) | static_cast<std::uint8_t>(io_Bytes[9]) << 8;
        const std::size_t lRecordLength =
            static_cast<std::uint8_t>(io_Bytes[10]) | static_cast<std::uint8_t>(io_Bytes[11]) << 8;
        std::size_t lOffset = 1;  // after the deletion mark
        bool bFound = false;
        for (std::size_t lAt = 32; lAt + 32 <= lHeaderLength && io_Bytes[lAt] != '\r'; lAt += 32) {
            if (std::string(io_Bytes.c_str() + lAt) == in_Field) {
                bFound = true;
                break;
            }
            lOffset += static_cast<std::uint8_t>(io_Bytes[lAt + 16]);
        }
        ASSERT_TRUE(bFound) << in_Field;
        for (std::uint32_t lRecord = 0; lRecord < lRecords; ++lRecord) {
            io_Bytes[lHeaderLength + lRecord * lRecordLength + lOffset] =
                static_cast<char>(in_Value);
        }
    });
}

// A file overwritten whole with bytes of no meaning (its size kept).
void Garble(const fs::path& in_File) {
    Edit(in_File,
         [](std::string& io_Bytes) { std::fill(io_Bytes.begin(), io_Bytes.end(), '\xFF'); });
}

}  // namespace damage

TEST_F(SampleRoadTest, EveryDamageOfABookIsFoundRightOrNamedWithItsCause) {
    CommandResult result = Install({"FirstStage", "D:\\", Product().string(), "0", "0"});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    result = Install({"--disks=" + (Set() / "disk1").string() + "," + (Set() / "disk2").string() +
                          "," + (Set() / "disk3").string(),
                      "SecondStage", "D:\\", Product().string()});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;

    // The book folders, as the library names them.
    OpenEngine();
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, fs::path> folders;
    for (std::uint32_t lID = 1; lID <= 20; ++lID) {
        KrdBook* pBook = m_pEngine->GetLibrary()->GetBookOfID(lID);
        if (pBook != nullptr) {
            folders[RoadName(pBook->GetBookDO())] =
                fs::path(SampleHostPath(pBook->GetTreePath(KrdPathLocation::kDataOnly)))
                    .parent_path();
        }
    }
    CloseEngine();
    const std::string kTides = "Tides and Harbours";
    const std::string kBread = "Bread at Home";
    ASSERT_EQ(folders.count(kTides), 1u);
    ASSERT_EQ(folders.count(kBread), 1u);
    const fs::path tides = folders[kTides];

    const auto search = [&](const char* in_pWord) {
        return RunCommand(
            {(RoadProgramFolder() / "shelf_search").string(), Product().string(), in_pWord});
    };
    const auto writePages = [&]() {
        const fs::path pages = TempPath("damage-pages");
        fs::remove_all(pages);
        return RunCommand(
            {(RoadProgramFolder() / "shelf_pages").string(), Product().string(), pages.string()});
    };
    const std::string kCafe = "caf\u00E9";
    const CommandResult intact = search(kCafe.c_str());
    ASSERT_EQ(intact.m_lExitCode, 0) << intact.m_Output;
    const std::string kBreadOnly =
        "caf\u00E9\n  Bread at Home\n    The Village Caf\u00E9\nfound in 1 article of 1 book\n";

    // What a case leaves out: nothing (found as before), or the book, named with a cause that
    // names the file.
    enum Left { kNothing, kLeftOut };
    struct Case {
        const char* m_pName;
        std::function<void()> m_Damage;
        Left m_Search;
        Left m_Pages;
        const char* m_pCause;  // a word of the cause
    };
    const fs::path query = tides / "query";
    const Case cases[] = {
        {"tree.cdx missing", [&] { fs::remove(tides / "tree.cdx"); }, kLeftOut, kLeftOut,
         "tree.cdx"},
        {"tree.cdx ID root points at itself",
         [&] {
             damage::RootLeadsTo(tides / "tree.cdx",
                                 [](std::uint32_t in_lRoot, std::size_t) { return in_lRoot; });
         },
         kLeftOut, kLeftOut, "tree.cdx"},
        {"tree.cdx ID root and a node lead to each other",
         [&] { damage::RootAndNodeLoop(tides / "tree.cdx"); }, kLeftOut, kLeftOut, "tree.cdx"},
        {"tree.fpt missing", [&] { fs::remove(tides / "tree.fpt"); }, kLeftOut, kLeftOut,
         "tree.fpt"},
        {"collection garbled docdata", [&] { damage::Garble(query / "docdata.glass"); }, kLeftOut,
         kNothing, "query"},
        {"collection's postlist cut",
         [&] { fs::resize_file(query / "postlist.glass", 8192 + 100); }, kLeftOut, kNothing,
         "query"},
        {"collection of another book",
         [&] {
             fs::remove_all(query);
             fs::copy(folders[kBread] / "query", query, fs::copy_options::recursive);
         },
         kLeftOut, kNothing, "query"},
        {"viewdata.cdx root loops to itself",
         [&] {
             damage::RootLeadsTo(tides / "viewdata.cdx",
                                 [](std::uint32_t in_lRoot, std::size_t) { return in_lRoot; });
         },
         kNothing, kLeftOut, "viewdata.cdx"},
        {"viewdata.cdx root at its tag header",
         [&] {
             damage::RootAt(tides / "viewdata.cdx",
                            [](std::uint32_t, std::size_t in_lHeader, std::size_t) {
                                return static_cast<std::uint32_t>(in_lHeader);
                            });
         },
         kNothing, kLeftOut, "viewdata.cdx"},
        {"viewdata.cdx root's key count 0xFFFF",
         [&] {
             damage::Edit(tides / "viewdata.cdx", [](std::string& io_Bytes) {
                 const std::size_t lHeader = damage::TagHeader(io_Bytes, "ID");
                 const std::uint32_t lRoot = plat::LoadLe32(damage::At(io_Bytes, lHeader));
                 io_Bytes[lRoot + damage::kKeyCountAt] = '\xFF';
                 io_Bytes[lRoot + damage::kKeyCountAt + 1] = '\xFF';
             });
         },
         kNothing, kLeftOut, "viewdata.cdx"},
        {"viewdata.cdx root past the end",
         [&] {
             damage::RootAt(tides / "viewdata.cdx",
                            [](std::uint32_t, std::size_t, std::size_t in_lSize) {
                                return static_cast<std::uint32_t>(in_lSize + 8 * damage::kPage);
                            });
         },
         kNothing, kLeftOut, "viewdata.cdx"},
        {"viewdata LOCATION out of range",
         [&] { damage::SetByteField(tides / "viewdata.dbf", "LOCATION", 0xFF); }, kNothing,
         kLeftOut, "viewdata"},
        {"viewdata FORMAT out of range",
         [&] { damage::SetByteField(tides / "viewdata.dbf", "FORMAT", 0xFF); }, kNothing, kLeftOut,
         "viewdata"},
    };
    const fs::path kept = TempPath("intact-tides");
    fs::copy(tides, kept, fs::copy_options::recursive);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        test.m_Damage();
        if (HasFatalFailure()) {
            return;
        }
        const CommandResult found = search(kCafe.c_str());
        if (test.m_Search == kNothing) {
            EXPECT_EQ(found.m_lExitCode, 0) << found.m_Output;
            EXPECT_EQ(found.m_Output, intact.m_Output);
        } else {
            EXPECT_NE(found.m_lExitCode, 0) << found.m_Output;
            EXPECT_TRUE(found.m_Output.starts_with(kBreadOnly)) << found.m_Output;
            const std::string left =
                found.m_Output.substr(std::min(found.m_Output.size(), kBreadOnly.size()));
            EXPECT_TRUE(left.starts_with("not searched: " + kTides + ": ")) << found.m_Output;
            EXPECT_NE(left.find(test.m_pCause), std::string::npos) << found.m_Output;
            EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << found.m_Output;
        }
        const CommandResult written = writePages();
        const std::string kNotWritten = "not written: " + kTides + ": ";
        const std::size_t lNoted = written.m_Output.find(kNotWritten);
        if (test.m_Pages == kNothing) {
            EXPECT_EQ(written.m_lExitCode, 0) << written.m_Output;
            EXPECT_EQ(lNoted, std::string::npos) << written.m_Output;
        } else {
            EXPECT_NE(written.m_lExitCode, 0) << written.m_Output;
            ASSERT_NE(lNoted, std::string::npos) << written.m_Output;
            const std::string note =
                written.m_Output.substr(lNoted, written.m_Output.find('\n', lNoted) - lNoted);
            EXPECT_NE(note.find(test.m_pCause), std::string::npos) << note;
            // Every other book is written as before.
            EXPECT_NE(written.m_Output.find(kBread + ": "), std::string::npos) << written.m_Output;
            EXPECT_EQ(written.m_Output.find("not written: " + kBread), std::string::npos);
        }
        fs::remove_all(tides);
        fs::copy(kept, tides, fs::copy_options::recursive);
    }
}

// ---- a full disk through the compile

class SampleFullDiskTest : public quillora::testing::FileTest {};

// The disk runs full after more and more bytes of the writing of a one-book set (the files'
// full-disk hook): through the sample writer's tables and sources, then through the compile, more
// densely towards its end, where its last steps write the fewest bytes. Every failure names the
// cause; enough room writes the whole set.
TEST_F(SampleFullDiskTest, EveryFailureOfAFullDiskNamesItsCause) {
    SampleDiskSetOptions options;
    options.m_lBooks = 1;
    const fs::path set = TempPath("set");
    std::vector<std::string> causes;
    // Whether the set was written with the disk running full after that many bytes.
    const auto write = [&](std::int64_t in_lBytes) {
        SCOPED_TRACE(std::to_string(in_lBytes) + " bytes");
        SampleLibraryCounts counts;
        std::string error;
        plat::fs::File::FailWritesAfterForTesting(in_lBytes);
        const bool bWritten = MakeSampleDiskSet(set.string(), options, counts, error);
        plat::fs::File::FailWritesAfterForTesting(-1);
        krd::testing::EndThreadTables();
        KrdQryControlVerity::ResetForTest();
        if (!bWritten) {
            causes.push_back(error);
            EXPECT_NE(error.find("No space left"), std::string::npos) << error;
        }
        std::error_code ignored;
        fs::remove_all(set, ignored);
        return bWritten;
    };
    const auto inCompile = [&] {
        return causes.back().find("the compile of") != std::string::npos;
    };
    // The last budget that ran full before the compile began, and the first after it.
    std::int64_t lBeforeCompile = 0;
    std::int64_t lAfterCompile = 0;
    bool bCompiling = false;
    for (std::int64_t lBytes = 0; lAfterCompile == 0; lBytes = lBytes * 2 + 97) {
        if (write(lBytes) || (bCompiling && !inCompile())) {
            lAfterCompile = lBytes;
        } else if (inCompile()) {
            bCompiling = true;
        } else {
            lBeforeCompile = lBytes;
        }
    }
    // The compile's end: the least budget that gets past it.
    std::int64_t lInside = lBeforeCompile;
    while (lInside + 1 < lAfterCompile) {
        const std::int64_t lMiddle = lInside + (lAfterCompile - lInside) / 2;
        const bool bPast = write(lMiddle) || !inCompile();
        (bPast ? lAfterCompile : lInside) = lMiddle;
    }
    // Back from there, each step twice as far: its last steps densely, its first ones too.
    for (std::int64_t lLess = 1; lAfterCompile - lLess > lBeforeCompile; lLess = lLess * 2 + 1) {
        EXPECT_FALSE(write(lAfterCompile - lLess));
    }
    // The collection's engine writes its own files: the hook reaches them too.
    for (const char* pStep : {"the import", "the sorted tree", "the collection "}) {
        EXPECT_TRUE(std::any_of(causes.begin(), causes.end(), [pStep](const std::string& in_Cause) {
            return in_Cause.find(pStep) != std::string::npos;
        })) << pStep;
    }
}
