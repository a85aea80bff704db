// One book's road through the whole system: the sample disk set compiled by the book compiler,
// installed by the installer's two stages headless, its installed tables read by an
// independent reader, its collections listed by xapian-delve, then the installed library opened
// through the GUI engine and searched through the search tab engine: a word, an accented word,
// a dotted word and a phrase in full text, and a word in the titles, each finding exactly the
// articles that hold it, in the books that hold them; a hit added to a binder is there when the
// library is opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdQryCriteria.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreSearchHandlers.h"
#include "engines/KreSearchTabEngine.h"
#include "engines/KreTreeCtrlNav.h"
#include "engines/KreTreeEngine.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "platform/module/Library.h"
#include "search/KrdQryControlVerity.h"
#include "storage/TableTestSupport.h"
#include "tools/make_sample_library/SampleDiskSet.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;
using Texts = std::vector<std::string>;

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
        ASSERT_TRUE(MakeSampleDiskSet(Set().string(), SampleDiskSetOptions(), counts, error))
            << error;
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

TEST_F(SampleRoadTest, TheCompiledSetIsInstalledReadAndSearched) {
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

    // ---- the search tab engine over the installed library
    OpenEngine();
    ASSERT_FALSE(HasFatalFailure());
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
        {u"Full Text", u"cr\u00E8me br\u00FBl\u00E9e",
         "Bread at Home: A Sunday Bake | Tides and Harbours: The Harbour Café"},
        {u"Full Text", u"node.js",
         "A Book of Knots: Drawing Knots with node.js | The Clockmaker's Notes: A Timer in "
         "node.js"},
        {u"Full Text", u"\"slow green light\"", "Mosses of the Uplands: Under the Canopy"},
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

}  // namespace
