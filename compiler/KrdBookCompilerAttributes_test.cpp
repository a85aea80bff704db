// The book compiler's attribute table with its version entries (read back by python3 dbfread),
// an attribute source file applied to a table, and the re-attribution of the book archives of
// a source folder, each archive checked with unzip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "compiler/CompilerTestSupport.h"
#include "compiler/DbfReadTestSupport.h"
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdQLMetaData.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/FilesTestSupport.h"
#include "platform/version/VersionTestSupport.h"
#include "preferences/KrdPreferences.h"
#include "storage/compress/KrdCompress.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::RunDbfRead;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// One message of the compiler: its number and its first two texts.
using AttributeMessage = std::tuple<std::int32_t, std::string, std::string>;

// The NAME and VALUE of every record of a NAME/VALUE table, in record order, as python3
// dbfread reads them: one "name=value" line each.
std::string DumpAttributeRows(const fs::path& in_Table) {
    const char* const kScript = R"(
for r in DBF(sys.argv[1], parserclass=Raw, encoding='cp1252'):
    print(chars(r['NAME']) + '=' + text(r['VALUE']))
)";
    return RunDbfRead(kScript, {in_Table.string()});
}

// The entry names of an archive as unzip -l lists them.
std::set<std::string> ArchiveEntries(const fs::path& in_Archive) {
    const quillora::testing::CommandResult listing =
        RunCommand({"unzip", "-l", in_Archive.string()});
    EXPECT_EQ(listing.m_lExitCode, 0) << listing.m_Output;
    // Between the two rules of dashes, each line ends with the entry's name after the length,
    // the date and the time.
    std::set<std::string> names;
    bool bInside = false;
    std::size_t lStart = 0;
    while (lStart < listing.m_Output.size()) {
        std::size_t lEnd = listing.m_Output.find('\n', lStart);
        if (lEnd == std::string::npos) {
            lEnd = listing.m_Output.size();
        }
        const std::string line = listing.m_Output.substr(lStart, lEnd - lStart);
        lStart = lEnd + 1;
        if (line.rfind("---", 0) == 0 || line.rfind("  ---", 0) == 0) {
            if (bInside) {
                break;
            }
            bInside = true;
            continue;
        }
        if (bInside) {
            names.insert(line.substr(line.find_last_of(' ') + 1));
        }
    }
    return names;
}

class BookAttributesTest : public quillora::testing::ConfigTest {
protected:
    static void SetUpTestSuite() { quillora::testing::KeepCompressionLibrariesLoaded(); }

    void SetUp() override {
        ConfigTest::SetUp();
        InstallProgram("");
        fs::create_directories(Source(""));
        fs::create_directories(Compiled(""));
    }

    fs::path Source(const std::string& in_Name) const { return TempPath("src") / in_Name; }
    fs::path Compiled(const std::string& in_Name) const { return TempPath("compile") / in_Name; }

    // Writes a file, making its folders.
    static void Write(const fs::path& in_Path, const std::string& in_Bytes) {
        fs::create_directories(in_Path.parent_path());
        WriteFileBytes(in_Path, in_Bytes);
    }

    // Settings file 4 holding the lines (settings file 5 names its folder).
    void WriteCompilerSettings(const std::string& in_Lines) {
        WriteIni(DriveC("Program Files/Quillora/BC.ini"),
                 "[Directories]\nIniLocation=C:\\Shared\\Settings\n");
        WriteIni(DriveC("Shared/Settings/BCEtc.ini"), in_Lines);
    }

    // The engine file: a program file with the file version ("a,b,c,d"), or with no version
    // resource when in_FileVersion is empty.
    void SetEngineFile(const std::string& in_FileVersion) {
        const fs::path folder = TempPath("engine");
        fs::create_directories(folder);
        const fs::path library = quillora::testing::BuildLibrary(
            folder, "engine",
            in_FileVersion.empty() ? std::string("1 RCDATA\nBEGIN\n  \"no version here\"\nEND\n")
                                   : quillora::testing::VersionScript(in_FileVersion, "1,0,0,0"),
            quillora::testing::PeBits::k32);
        SetEnginePath(WinPath(library));
    }

    // A compiler over the folders with a recording message callback.
    std::unique_ptr<KrdBookCompiler> MakeCompiler(const fs::path& in_Source,
                                                  const fs::path& in_Compile) {
        auto pCompiler = std::make_unique<KrdBookCompiler>(KrdBookCompiler::kNativeSource);
        pCompiler->SetFolders(WinPath(in_Source), WinPath(in_Compile), WinPath(in_Compile), 0);
        pCompiler->SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_pText1, const wstring* in_pText2,
                                             const wstring*, KrdMessageKind in_Kind) {
            if (in_Kind == KrdMessageKind::kAsk) {
                m_Messages.emplace_back(in_lNumber,
                                        in_pText1 != nullptr ? NarrowText(*in_pText1) : "",
                                        in_pText2 != nullptr ? NarrowText(*in_pText2) : "");
            }
            return 0;
        });
        return pCompiler;
    }
    std::unique_ptr<KrdBookCompiler> MakeCompiler() {
        return MakeCompiler(TempPath("src"), TempPath("compile"));
    }

    // The numbers of the messages asked, in order.
    std::vector<std::int32_t> MessageNumbers() const {
        std::vector<std::int32_t> numbers;
        for (const AttributeMessage& message : m_Messages) {
            numbers.push_back(std::get<0>(message));
        }
        return numbers;
    }

    // A book archive at in_Archive packed from a folder that holds an "attributes" table with
    // the book's default rows and the files given (relative names, "/" for subfolders).
    void MakeArchive(const fs::path& in_Archive,
                     const std::vector<std::pair<std::string, std::string>>& in_Files) {
        const fs::path folder = TempPath("made") / std::to_string(++m_lArchivesMade);
        fs::create_directories(folder);
        ASSERT_TRUE(MakeCompiler(TempPath("nosource"), folder)->BuildAttributesTable());
        for (const auto& [name, bytes] : in_Files) {
            Write(folder / name, bytes);
        }
        fs::create_directories(in_Archive.parent_path());
        KrdCompress compress;
        ASSERT_TRUE(compress.PackFile(WinPath(folder), WinPath(in_Archive)));
        m_Messages.clear();
    }

    // An archive extracted by unzip into a folder of its own; answers that folder.
    fs::path Unzip(const fs::path& in_Archive) {
        const fs::path folder = TempPath("unzipped") / in_Archive.filename();
        fs::create_directories(folder);
        const quillora::testing::CommandResult result =
            RunCommand({"unzip", "-o", "-q", in_Archive.string(), "-d", folder.string()});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        return folder;
    }

    std::vector<AttributeMessage> m_Messages;
    int m_lArchivesMade = 0;
};

// The attribute source file of the re-attribution tests and the side file it names.
constexpr const char* kNewAttributes =
    "Author|Field|Ada Writer\r\nPublisher|File|Publisher.txt\r\n";

TEST_F(BookAttributesTest, AttributeTableHoldsTheBookRowsThenTheProductAndCompilerEntries) {
    Write(Source("attributes.txt"), "Book Version #|Field|3\r\nAuthor|File|Author.txt\r\n");
    Write(Source("Author.txt"), "Ann Author");
    // Key 3 is missing, so key 4 is never read.
    WriteCompilerSettings(
        "[Product Version]\n1=Atlas Product\n2=Atlas Edition\n4=Never Read\n"
        "[Product Version Values]\n1=7.1\n4=9.9\n");
    SetEngineFile("4,0,0,1");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    EXPECT_TRUE(pCompiler->BuildAttributesTable());
    // The rows the source leaves empty are reported (45) between the start and the end.
    std::vector<std::int32_t> numbers = MessageNumbers();
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_EQ(numbers.front(), 143);
    EXPECT_EQ(numbers.back(), 144);
    numbers.erase(std::remove(numbers.begin(), numbers.end(), 45), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{143, 144}));

    std::string rows = DumpAttributeRows(Compiled("attributes.dbf"));
    EXPECT_NE(rows.find("Book Version #=3\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Author=Ann Author\n"), std::string::npos) << rows;
    const std::string entries =
        "Atlas Product=7.1\nAtlas Edition=\nBookCompiler Version=Version 4.0 (Build 1)\n";
    ASSERT_GE(rows.size(), entries.size());
    EXPECT_EQ(rows.substr(rows.size() - entries.size()), entries) << rows;
    EXPECT_EQ(rows.find("Never Read"), std::string::npos) << rows;

    // The entries are appended again, not looked up.
    pCompiler->WriteCompilerEntries();
    const std::string again = DumpAttributeRows(Compiled("attributes.dbf"));
    EXPECT_EQ(again, rows + entries);

    // A table built again starts afresh.
    pCompiler->BuildAttributesTable();
    EXPECT_EQ(DumpAttributeRows(Compiled("attributes.dbf")), rows);
}

// A table the compiler cannot open is reported with its path and the table layer's cause
// (the host file and why), not passed over in silence.
TEST_F(BookAttributesTest, AnAttributeTableThatDoesNotOpenIsReportedWithItsPathAndCause) {
    Write(Compiled("attributes.dbf"), "not a table at all, only some text");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    pCompiler->WriteCompilerEntries();
    ASSERT_EQ(MessageNumbers(), std::vector<std::int32_t>{KrdCompiler::kTableStepFailedMessage});
    const auto& [lNumber, path, cause] = m_Messages.front();
    EXPECT_EQ(path, NarrowText(WinPath(Compiled("attributes"))));
    EXPECT_NE(cause.find(Compiled("attributes.dbf").string()), std::string::npos) << cause;
    EXPECT_GT(cause.size(), Compiled("attributes.dbf").string().size() + 2) << cause;
}

TEST_F(BookAttributesTest, VersionTextComesFromTheEngineFilesVersion) {
    struct Case {
        const char* m_pFileVersion;  // nullptr: no engine path
        const char16_t* m_pText;
    };
    const Case cases[] = {
        {"4,0,0,1", u"Version 4.0 (Build 1)"},
        {"5,2,0,37", u"Version 5.2 (Build 37)"},
        {"", u"Unknown"},  // an engine file without a version resource
        {nullptr, u"Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pFileVersion != nullptr ? c.m_pFileVersion : "no engine path");
        SetEnginePath(wstring());
        if (c.m_pFileVersion != nullptr) {
            SetEngineFile(c.m_pFileVersion);
        }
        std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
        ASSERT_TRUE(pCompiler->BuildAttributesTable());
        KrdPreferences table;
        ASSERT_TRUE(table.Open(WinPath(Compiled("attributes"))));
        std::vector<wstring> values;
        table.GetAllValues(u"BookCompiler Version", values);
        EXPECT_EQ(values, std::vector<wstring>{c.m_pText});
        // Without settings file 4 there are no product entries.
        EXPECT_EQ(table.GetValueLength(u"Atlas Product"), -1);
    }
}

TEST_F(BookAttributesTest, ATableThatCannotBeCreatedIsReportedAndGetsNoEntries) {
    SetEngineFile("4,0,0,1");
    std::unique_ptr<KrdBookCompiler> pCompiler =
        MakeCompiler(TempPath("src"), TempPath("no") / "such" / "folder");
    EXPECT_TRUE(pCompiler->BuildAttributesTable());
    const std::string path =
        NarrowText(WinPath(TempPath("no") / "such" / "folder")) + "\\attributes";
    // Message 31 carries the path and the cause, which names the table's file and why.
    const std::string cause = "cannot open " +
                              (TempPath("no") / "such" / "folder" / "attributes.dbf").string() +
                              ": No such file or directory";
    EXPECT_EQ(m_Messages, (std::vector<AttributeMessage>{{143, "", ""}, {31, path, cause}}));
    EXPECT_FALSE(fs::exists(TempPath("no")));
}

TEST_F(BookAttributesTest, AttributeFileLinesAreStoredAndNamesLeavingTheSourceAreRefused) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    ASSERT_TRUE(pCompiler->BuildAttributesTable());
    Write(Source("Author.txt"), "Ann Author\r\nand friends");
    Write(Source("notes/Publisher.txt"), "Quill House");
    Write(TempPath("secret.txt"), "not for the book");
    Write(Source("new.txt"),
          "Author|File|Author.txt\r\n"
          "Publisher|file|notes\\Publisher.txt\r\n"
          "Copyright|File|..\\secret.txt\r\n"
          "Background|File|Missing.jpg\r\n"
          "Overview Page #|Field|12\r\n"
          "|Field|orphan\r\n"
          "Empty Thing|Field|\r\n");
    m_Messages.clear();
    const wstring table = WinPath(Compiled("attributes"));
    EXPECT_TRUE(pCompiler->ApplyAttributeFile(WinPath(Source("new.txt")), table));
    const std::string src = NarrowText(WinPath(TempPath("src")));
    EXPECT_EQ(m_Messages,
              (std::vector<AttributeMessage>{{143, "", ""},
                                             {301, src + "\\..\\secret.txt", ""},
                                             {142, src + "\\Missing.jpg", "no such file"},
                                             {29, "", "orphan"},
                                             {45, "Empty Thing", ""},
                                             {144, "", ""}}));

    auto pAttributes = std::make_unique<KrdPreferences>();
    ASSERT_TRUE(pAttributes->Open(table));
    struct Stored {
        const char16_t* m_pName;
        std::vector<wstring> m_Values;
    };
    const Stored stored[] = {
        // Names the table held are replaced in place, not added again.
        {u"Author", {u"Ann Author\r\nand friends"}},
        {u"Publisher", {u"Quill House"}},
        {u"Copyright", {u""}},
        {u"Background", {u""}},
        {u"Overview Page #", {u"12"}},
        {u"", {u"orphan"}},
        {u"Empty Thing", {u""}},
    };
    for (const Stored& s : stored) {
        std::vector<wstring> values;
        pAttributes->GetAllValues(s.m_pName, values);
        EXPECT_EQ(values, s.m_Values) << NarrowText(s.m_pName);
    }
    pAttributes.reset();

    // A source file or a table that is not there, or cannot be read, is reported with its path
    // and the cause (the file and why) and changes nothing.
    fs::create_directories(Source("folder.txt"));
    struct Missing {
        fs::path m_Source;
        fs::path m_Table;
        fs::path m_Reported;
        std::string m_Cause;
    };
    const Missing missing[] = {
        {Source("none.txt"), Compiled("attributes"), Source("none.txt"),
         "cannot open " + Source("none.txt").string() + ": No such file or directory"},
        {Source("folder.txt"), Compiled("attributes"), Source("folder.txt"),
         "the folder " + Source("folder.txt").string() + " as a file"},
        {Source("new.txt"), Compiled("nothing"), Compiled("nothing"),
         "cannot open " + Compiled("nothing.dbf").string() + ": No such file or directory"},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.m_Reported.string());
        m_Messages.clear();
        const std::string before = ReadFileBytes(Compiled("attributes.fpt"));
        EXPECT_FALSE(pCompiler->ApplyAttributeFile(WinPath(m.m_Source), WinPath(m.m_Table)));
        ASSERT_EQ(m_Messages.size(), 2U);
        EXPECT_EQ(m_Messages[0], (AttributeMessage{143, "", ""}));
        EXPECT_EQ(std::get<0>(m_Messages[1]), 142);
        EXPECT_EQ(std::get<1>(m_Messages[1]), NarrowText(WinPath(m.m_Reported)));
        EXPECT_NE(std::get<2>(m_Messages[1]).find(m.m_Cause), std::string::npos)
            << std::get<2>(m_Messages[1]);
        EXPECT_EQ(ReadFileBytes(Compiled("attributes.fpt")), before);
        EXPECT_FALSE(fs::exists(Compiled("nothing.dbf")));
    }
}

// Hostile sources: a file the source names (a "File" record, read from "attributes.txt" or from
// an attribute file applied to a table, or a side file) whose name climbs out of the source
// folder, is absolute, or is a symbolic link leading outside (to a file, or through a folder),
// is not read: its value stays empty and message 301 names its path.
TEST_F(BookAttributesTest, FilesTheSourceNamesOutsideItAreRefusedWithAMessage) {
    const fs::path secret = TempPath("outside/secret.txt");
    Write(secret, "not for the book");
    struct Case {
        const char* m_pWhat;
        std::string m_Name;  // the name the source gives
        std::string m_Link;  // a symbolic link made in the source folder (empty: none)
        fs::path m_Target;   // where it leads
        bool m_bSideFile;    // the name is "Overview.txt", a side file without a record
    };
    const Case cases[] = {
        {"../ in a File record", "..\\outside\\secret.txt", "", {}, false},
        {"../ with slashes", "../outside/secret.txt", "", {}, false},
        {"an absolute Windows path", NarrowText(WinPath(secret)), "", {}, false},
        {"an absolute host path", secret.string(), "", {}, false},
        {"a link to a file outside", "Author.txt", "Author.txt", secret, false},
        {"a link to /etc/passwd", "Author.txt", "Author.txt", "/etc/passwd", false},
        {"a folder linked outside", "door\\secret.txt", "door", TempPath("outside"), false},
        {"a side file linked outside", "Overview.txt", "Overview.txt", secret, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        fs::remove_all(Source(""));
        fs::remove_all(Compiled(""));
        fs::create_directories(Source(""));
        fs::create_directories(Compiled(""));
        const std::string record = test.m_bSideFile ? "" : "Author|File|" + test.m_Name + "\r\n";
        Write(Source("attributes.txt"), record);
        Write(Source("new.txt"), record);
        if (!test.m_Link.empty()) {
            fs::create_symlink(test.m_Target, Source(test.m_Link));
        }
        const AttributeMessage refused{
            301, NarrowText(WinPath(TempPath("src"))) + "\\" + test.m_Name, ""};

        m_Messages.clear();
        std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
        ASSERT_TRUE(pCompiler->BuildAttributesTable());
        EXPECT_EQ(std::count(m_Messages.begin(), m_Messages.end(), refused), 1)
            << std::get<1>(refused);
        const std::string rows = DumpAttributeRows(Compiled("attributes.dbf"));
        EXPECT_NE(rows.find("Author=\n"), std::string::npos) << rows;
        EXPECT_EQ(rows.find("not for the book"), std::string::npos) << rows;
        EXPECT_EQ(rows.find("root:"), std::string::npos) << rows;

        KrdQLMetaData meta;
        meta.SetSourceFolder(WinPath(Source("")));
        meta.Open();
        EXPECT_EQ(meta.GetAuthor(), u"");
        EXPECT_EQ(meta.GetOverviewText(), u"");
        EXPECT_EQ(meta.GetRefusedFiles(), (std::vector<wstring>{WidenText(std::get<1>(refused))}));

        if (!test.m_bSideFile) {
            m_Messages.clear();
            EXPECT_TRUE(pCompiler->ApplyAttributeFile(WinPath(Source("new.txt")),
                                                      WinPath(Compiled("attributes"))));
            EXPECT_EQ(std::count(m_Messages.begin(), m_Messages.end(), refused), 1);
            const std::string applied = DumpAttributeRows(Compiled("attributes.dbf"));
            EXPECT_EQ(applied.find("not for the book"), std::string::npos) << applied;
            EXPECT_EQ(applied.find("root:"), std::string::npos) << applied;
        }
    }
}

TEST_F(BookAttributesTest, EachArchiveIsReattributedFromItsOwnFilesOnly) {
    MakeArchive(Source("atlas.qxb"), {{"one.htm", "<p>one</p>"}, {"pics/p1.jpg", "jpeg one"}});
    MakeArchive(Source("more/rivers.qxb"), {{"two.htm", "<p>two</p>"}, {"maps/m.txt", "map"}});
    Write(Source("Publisher.txt"), "Quill House");
    Write(TempPath("new.txt"), kNewAttributes);
    // The compile folder's "Temp" holds files of others; they stay.
    Write(Compiled("Temp/library.dbf"), "kept");
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    std::vector<std::int32_t> steps;
    pCompiler->SetStepCallback([&steps](std::int32_t in_lValue) {
        steps.push_back(in_lValue);
        return 0;
    });
    EXPECT_TRUE(pCompiler->PackBook(WinPath(TempPath("new.txt"))));

    const std::string atlas = NarrowText(WinPath(Source("atlas.qxb")));
    const std::string rivers = NarrowText(WinPath(Source("more/rivers.qxb")));
    EXPECT_EQ(m_Messages, (std::vector<AttributeMessage>{{215, atlas, ""},
                                                         {143, "", ""},
                                                         {144, "", ""},
                                                         {216, atlas, ""},
                                                         {215, rivers, ""},
                                                         {143, "", ""},
                                                         {144, "", ""},
                                                         {216, rivers, ""}}));
    const std::set<std::string> table = {"attributes.cdx", "attributes.dbf", "attributes.fpt"};
    std::set<std::string> atlasEntries = table;
    atlasEntries.insert({"one.htm", "pics/", "pics/p1.jpg"});
    std::set<std::string> riversEntries = table;
    riversEntries.insert({"two.htm", "maps/", "maps/m.txt"});
    EXPECT_EQ(ArchiveEntries(Compiled("atlas.qxb")), atlasEntries);
    EXPECT_EQ(ArchiveEntries(Compiled("rivers.qxb")), riversEntries);
    for (const char* pName : {"atlas.qxb", "rivers.qxb"}) {
        const std::string rows = DumpAttributeRows(Unzip(Compiled(pName)) / "attributes.dbf");
        EXPECT_NE(rows.find("Author=Ada Writer\n"), std::string::npos) << pName << rows;
        EXPECT_NE(rows.find("Publisher=Quill House\n"), std::string::npos) << pName << rows;
        EXPECT_EQ(rows.find("Author=\n"), std::string::npos) << pName << rows;
    }
    // The source archives are as they were; the work folders are gone.
    EXPECT_EQ(ArchiveEntries(Source("atlas.qxb")), atlasEntries);
    EXPECT_EQ(fs::directory_iterator(Compiled("Temp"))->path().filename(), "library.dbf");
    EXPECT_EQ(std::distance(fs::directory_iterator(Compiled("Temp")), fs::directory_iterator()), 1);
    // Per archive: its expanded size, then the size of its files once re-attributed.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_GT(steps[0], 0);
    EXPECT_GT(steps[2], 0);
}

TEST_F(BookAttributesTest, AnArchiveThatFailsKeepsTheOlderOneAndTheOthersGoOn) {
    MakeArchive(Source("atlas.qxb"), {{"one.htm", "<p>one</p>"}});
    MakeArchive(Source("rivers.qxb"), {{"two.htm", "<p>two</p>"}});
    Write(Source("damaged.qxb"), "no archive at all");
    Write(Source("Publisher.txt"), "Quill House");
    Write(TempPath("new.txt"), kNewAttributes);
    // An older "atlas.qxb" in the compile folder, and its pack blocked: a folder takes the
    // name of the partial file.
    MakeArchive(Compiled("atlas.qxb"), {{"old.htm", "<p>old</p>"}});
    const std::string older = ReadFileBytes(Compiled("atlas.qxb"));
    fs::create_directories(Compiled("atlas.qxb.part"));
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    EXPECT_FALSE(pCompiler->PackBook(WinPath(TempPath("new.txt"))));

    EXPECT_EQ(ReadFileBytes(Compiled("atlas.qxb")), older);
    EXPECT_FALSE(fs::exists(Compiled("damaged.qxb")));
    EXPECT_TRUE(fs::exists(Compiled("rivers.qxb")));
    std::vector<std::string> failed;
    for (const AttributeMessage& message : m_Messages) {
        if (std::get<0>(message) == KrdBookCompiler::kArchiveNotRepackedMessage) {
            failed.push_back(std::get<1>(message));
        }
    }
    std::vector<std::string> expected = {NarrowText(WinPath(Source("atlas.qxb"))),
                                         NarrowText(WinPath(Source("damaged.qxb")))};
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, expected);
    // The work folder the run made is gone again.
    EXPECT_FALSE(fs::exists(Compiled("Temp")));
}

TEST_F(BookAttributesTest, AnEntryNameLeavingTheFolderIsRefusedAndWritesNothingOutside) {
    const quillora::testing::CommandResult made =
        RunCommand({"/usr/bin/python3", "-c",
                    "import sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                    "z.writestr('attributes.txt', 'inside')\n"
                    "z.writestr('../escaped.txt', 'outside')\n"
                    "z.writestr('../../escaped.txt', 'outside')\n"
                    "z.close()",
                    Source("hostile.qxb").string()});
    ASSERT_EQ(made.m_lExitCode, 0) << made.m_Output;
    Write(TempPath("new.txt"), kNewAttributes);
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeCompiler();
    EXPECT_FALSE(pCompiler->PackBook(WinPath(TempPath("new.txt"))));
    EXPECT_FALSE(fs::exists(Compiled("hostile.qxb")));
    EXPECT_FALSE(fs::exists(Compiled("escaped.txt")));
    EXPECT_FALSE(fs::exists(TempPath("escaped.txt")));
    EXPECT_FALSE(fs::exists(Compiled("Temp")));
    EXPECT_EQ(std::get<0>(m_Messages.back()), KrdBookCompiler::kArchiveNotRepackedMessage);
}

TEST_F(BookAttributesTest, NoArchiveOrNoWorkFolderPacksNothing) {
    Write(TempPath("new.txt"), kNewAttributes);
    Write(Source("book.qxa"), "not an archive of a book");
    // Nothing to re-attribute: message 214, and no work folder is left behind.
    EXPECT_FALSE(MakeCompiler()->PackBook(WinPath(TempPath("new.txt"))));
    EXPECT_EQ(MessageNumbers(), std::vector<std::int32_t>{214});
    EXPECT_FALSE(fs::exists(Compiled("Temp")));
    // No compile folder to work in: message 213.
    m_Messages.clear();
    MakeArchive(Source("atlas.qxb"), {{"one.htm", "<p>one</p>"}});
    EXPECT_FALSE(
        MakeCompiler(TempPath("src"), TempPath("missing"))->PackBook(WinPath(TempPath("new.txt"))));
    EXPECT_EQ(MessageNumbers(), std::vector<std::int32_t>{213});
    EXPECT_FALSE(fs::exists(TempPath("missing")));
}

}  // namespace
