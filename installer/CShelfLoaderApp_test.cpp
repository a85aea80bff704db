// The application object's start-up over small product and disk folders: the command line by
// position (in the process, and through the program's exit status), the resource library
// beside the program, the failures start-up reports, and the disk test.
#include "installer/CShelfLoaderApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/KruException.h"
#include "foundation/KruRCString.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "installer/KrdSwap.h"
#include "installer/KrgExceptionBox.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/module/Library.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdSwapTable.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::EndThreadTables;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;
using Status = ShelfLoaderExitStatus;

fs::path ProgramFolder() {
    return plat::module::ExecutableFolder().Value();
}

// Writes an ini file with CR LF line ends, as the files of a disk are, making its folders.
void WriteIni(const fs::path& in_Path, const std::string& in_Lines) {
    fs::create_directories(in_Path.parent_path());
    std::string text;
    for (char c : in_Lines) {
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    WriteFileBytes(in_Path, text);
}

class ShelfLoaderAppTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        ResetLocationsForTest();
        ResetSettingsForTest();
        m_pBoxesBefore = plat::ui::InstallMessageBoxes(m_pBoxes);
        // A product "Alpha" with an empty library, and disk 1 of its set with an empty swap
        // table.
        WriteIni(Product() / "product.ini",
                 "[ProductInformation]\nProduct=Alpha\nDisk_Name=Alpha Books\n");
        CreateTable<KrdLibraryTable>(Product() / "Data" / "library", false);
        WriteIni(Disk() / "Setup" / "Product.ini",
                 "[ProductInformation]\nProduct=Alpha\nDiskNo=1\n");
        CreateTable<KrdSwapTable>(Disk() / "Data" / "swap", true);
        // Start-up resets the thread's table state, as at the start of a process: the
        // fixture's own table state goes first.
        EndThreadTables();
    }
    void TearDown() override {
        plat::ui::InstallMessageBoxes(m_pBoxesBefore);
        ResetLocationsForTest();
        ResetSettingsForTest();
        TableTest::TearDown();
    }

    fs::path Product() const { return TempPath("product"); }
    fs::path Disk() const { return TempPath("disk1"); }

    template <class Table>
    static void CreateTable(const fs::path& in_Base, bool in_bDiskSetLayout) {
        fs::create_directories(in_Base.parent_path());
        Table table;
        table.Attach(WindowsForm(in_Base), 1, nullptr);
        if constexpr (std::is_same_v<Table, KrdSwapTable>) {
            ASSERT_TRUE(in_bDiskSetLayout ? table.CreateOldTable() : table.CreateTable());
        } else {
            ASSERT_TRUE(table.CreateTable());
        }
    }

    // Runs start-up (not the stage's flow, which the flow's own tests run) with the arguments
    // after the program's name; the tables the run opened are closed after it, as at the end
    // of a process.
    Status Run(CShelfLoaderApp& io_App, const std::vector<std::string>& in_Arguments) {
        std::vector<std::string> arguments{"ShelfLoader"};
        arguments.insert(arguments.end(), in_Arguments.begin(), in_Arguments.end());
        io_App.InitInstance(arguments);
        EndThreadTables();
        return io_App.GetExitStatus();
    }

    const std::vector<plat::ui::MessageBoxRequest>& Boxes() const { return m_pBoxes->Shown(); }

    std::ostringstream m_BoxOutput;
    std::shared_ptr<plat::ui::HeadlessMessageBoxes> m_pBoxes =
        std::make_shared<plat::ui::HeadlessMessageBoxes>(m_BoxOutput,
                                                         std::vector<plat::ui::MessageAnswer>{});
    std::shared_ptr<plat::ui::MessageBoxes> m_pBoxesBefore;
};

TEST_F(ShelfLoaderAppTest, ReadsTheCommandLineByPosition) {
    const std::string src = Disk().string();
    const std::string prod = Product().string();
    struct Case {
        std::vector<std::string> m_Arguments;
        Status m_Status;
        std::int32_t m_lStage;  // after start-up; 1 while no stage was read
        std::int32_t m_lReserved;
        std::int32_t m_lOption;
        bool m_bCdless;
    };
    const Case cases[] = {
        // Too few arguments, or another stage word: refused, without a message.
        {{}, Status::kRefused, 1, 0, -1, false},
        {{"FirstStage", src}, Status::kRefused, 1, 0, -1, false},
        {{"secondstage", src, prod}, Status::kRefused, 1, 0, -1, false},
        {{"InOneStage ", src, prod}, Status::kRefused, 1, 0, -1, false},
        {{"", src, prod}, Status::kRefused, 1, 0, -1, false},
        // The stage words; three arguments are enough.
        {{"InOneStage", src, prod}, Status::kDone, 2, 0, -1, false},
        {{"FirstStage", src, prod}, Status::kDone, 2, 0, -1, false},
        {{"SecondStage", src, prod}, Status::kDone, 3, 0, -1, false},
        // Megabytes to keep free and the preselected option: whole numbers (a figure beyond
        // what the run keeps stands as the most it keeps; a negative option asks).
        {{"FirstStage", src, prod, "12"}, Status::kDone, 2, 12, -1, false},
        {{"SecondStage", src, prod, "0", "0"}, Status::kDone, 3, 0, 0, false},
        {{"SecondStage", src, prod, "250", "3"}, Status::kDone, 3, 250, 3, false},
        {{"SecondStage", src, prod, "99999999999", "-1"}, Status::kDone, 3, INT32_MAX, -1, false},
        // CD-less mode: the word in any case, exactly.
        {{"SecondStage", src, prod, "0", "1", "cdless"}, Status::kDone, 3, 0, 1, true},
        {{"SecondStage", src, prod, "0", "1", "CD-LESS"}, Status::kDone, 3, 0, 1, false},
        {{"SecondStage", src, prod, "0", "1", "CDLESS2"}, Status::kDone, 3, 0, 1, false},
        {{"SecondStage", src, prod, "5", "2", "CdLess", "more", "words"},
         Status::kDone,
         3,
         5,
         2,
         true},
    };
    for (const Case& c : cases) {
        CShelfLoaderApp app(ProgramFolder());
        EXPECT_EQ(Run(app, c.m_Arguments), c.m_Status) << &c - cases;
        EXPECT_EQ(app.GetExitStatus(), c.m_Status) << &c - cases;
        EXPECT_EQ(app.GetStage(), c.m_lStage) << &c - cases;
        EXPECT_EQ(app.GetReservedMegabytes(), c.m_lReserved) << &c - cases;
        EXPECT_EQ(app.GetPreselectedOption(), c.m_lOption) << &c - cases;
        EXPECT_EQ(app.IsCdless(), c.m_bCdless) << &c - cases;
        EXPECT_EQ(app.GetSwap() != nullptr, c.m_Status == Status::kDone) << &c - cases;
    }
    EXPECT_TRUE(Boxes().empty()) << m_BoxOutput.str();
}

// Megabytes to keep free that are not a whole number of 0 or more, and an option that is not a
// number, are refused with a message naming the argument, before anything is made.
TEST_F(ShelfLoaderAppTest, TheKeepFreeFigureAndTheOptionMustBeNumbers) {
    const std::string src = Disk().string();
    const std::string prod = Product().string();
    struct Case {
        std::vector<std::string> m_Arguments;
        const char* m_pNamed;
    };
    const Case cases[] = {
        {{"FirstStage", src, prod, "abc"}, "megabytes to keep free \"abc\""},
        {{"FirstStage", src, prod, "-5", "0"}, "megabytes to keep free \"-5\""},
        {{"FirstStage", src, prod, "250MB"}, "megabytes to keep free \"250MB\""},
        {{"FirstStage", src, prod, ""}, "megabytes to keep free \"\""},
        {{"FirstStage", src, prod, "0", "abc"}, "option \"abc\""},
        {{"FirstStage", src, prod, "0", "1.5"}, "option \"1.5\""},
    };
    for (const Case& c : cases) {
        CShelfLoaderApp app(ProgramFolder());
        EXPECT_EQ(Run(app, c.m_Arguments), Status::kRefused) << &c - cases;
        ASSERT_EQ(Boxes().size(), static_cast<std::size_t>(&c - cases + 1));
        EXPECT_NE(Boxes().back().m_Text.find(c.m_pNamed), std::string::npos)
            << Boxes().back().m_Text;
        EXPECT_EQ(app.GetSwap(), nullptr) << &c - cases;
    }
    EXPECT_FALSE(fs::exists(Product() / "Data" / "swap.dbf"));
}

TEST_F(ShelfLoaderAppTest, KeepsTheFoldersAndTheProductsNames) {
    CShelfLoaderApp app(ProgramFolder());
    ASSERT_EQ(Run(app, {"FirstStage", Disk().string(), Product().string()}), Status::kDone);
    EXPECT_EQ(CShelfLoaderApp::GetCurrent(), &app);
    EXPECT_EQ(app.GetSourceFolder(), WindowsForm(Disk()));
    EXPECT_EQ(app.GetProductFolder(), WindowsForm(Product()));
    EXPECT_EQ(app.GetSwap()->GetSourceFolder(), WindowsForm(Disk()));
    EXPECT_EQ(app.GetSwap()->GetProductFolder(), WindowsForm(Product()));
    EXPECT_EQ(app.GetProductIniPath(), NarrowText(WindowsForm(Product())) + "\\product.ini");
    EXPECT_EQ(app.GetDialogBitmapPath(), NarrowText(WindowsForm(Product())) + "\\dialog.bmp");
    EXPECT_EQ(app.GetProductName(), u"Alpha");
    EXPECT_EQ(app.GetDiskSetName(), u"Alpha Books");
    EXPECT_EQ(app.GetExpectedDisk(), 1);
    wstring productRoot;
    ASSERT_TRUE(GetProductRoot(productRoot));
    EXPECT_EQ(productRoot, WindowsForm(Disk()) + u"\\");
    // The choice stage built the product's swap table; the resource library is the current one.
    EXPECT_TRUE(fs::exists(Product() / "Data" / "swap.dbf"));
    EXPECT_NE(KrgResourceLibrary::GetCurrent(), nullptr);
    EXPECT_NE(std::string(KruRCString::Get(27)), "");

    // A folder already in the system's form is kept as it is. (A product of its own: the first
    // run holds its product's install lock while it lives.)
    const fs::path other = Product().parent_path() / "other-product";
    fs::copy(Product(), other, fs::copy_options::recursive);
    CShelfLoaderApp windowsForm(ProgramFolder());
    const std::string product = NarrowText(WindowsForm(other));
    ASSERT_EQ(Run(windowsForm, {"SecondStage", "C:\\Disk", product}), Status::kDone);
    EXPECT_EQ(windowsForm.GetSourceFolder(), u"C:\\Disk");
    EXPECT_EQ(CShelfLoaderApp::GetCurrent(), &app);
}

TEST_F(ShelfLoaderAppTest, AProductFolderWithoutProductIniHasNoNameAndTheDefaultDiskSetName) {
    fs::remove(Product() / "product.ini");
    CShelfLoaderApp app(ProgramFolder());
    ASSERT_EQ(Run(app, {"SecondStage", Disk().string(), Product().string()}), Status::kDone);
    EXPECT_EQ(app.GetProductName(), u"");
    EXPECT_EQ(app.GetDiskSetName(), u"Quillora Disk");
    // Only a disk whose "Product" is empty would be this product's: "Alpha" is not.
    EXPECT_FALSE(app.IsRightDisk(kDriveKindAny));
}

TEST_F(ShelfLoaderAppTest, AFolderThatCannotBeAPathOfTheSystemIsRefusedNamingIt) {
    const std::string tooLong = TempPath(std::string(300, 'a')).string();
    struct Case {
        std::vector<std::string> m_Arguments;
        const char* m_pNamed;
    };
    const Case cases[] = {
        {{"SecondStage", tooLong, Product().string()}, "source folder"},
        {{"SecondStage", Disk().string(), "D:\\Books\\\xC4\x81"}, "product folder"},
        {{"SecondStage", Disk().string(), "D:\\a|b"}, "product folder"},
    };
    for (const Case& c : cases) {
        CShelfLoaderApp app(ProgramFolder());
        EXPECT_EQ(Run(app, c.m_Arguments), Status::kRefused) << &c - cases;
        ASSERT_EQ(Boxes().size(), static_cast<std::size_t>(&c - cases + 1));
        EXPECT_NE(Boxes().back().m_Text.find(c.m_pNamed), std::string::npos)
            << Boxes().back().m_Text;
        EXPECT_EQ(app.GetSwap(), nullptr);
    }
}

// A host folder with a name that the system's paths cannot hold: the message says which name
// and what to do.
TEST_F(ShelfLoaderAppTest, AFolderNameWithoutACodePageFormIsNamedWithWhatToDo) {
    const fs::path product = TempPath("\xE6\x9B\xB8\xE5\xBA\xAB") / "product";
    fs::create_directories(product);
    CShelfLoaderApp app(ProgramFolder());
    EXPECT_EQ(Run(app, {"SecondStage", Disk().string(), product.string()}), Status::kRefused);
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& text = Boxes().back().m_Text;
    EXPECT_NE(text.find("the name \"\xE6\x9B\xB8\xE5\xBA\xAB\" in " + product.string() +
                        " has no code page 1252 form"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rename that folder, or map a drive letter to the folder"),
              std::string::npos)
        << text;
}

TEST_F(ShelfLoaderAppTest, IsRightDiskComparesTheProductAndTheDiskNumber) {
    struct Case {
        const char* m_pSetupFolder;  // null: the disk has no such file
        const char* m_pIniName;
        const char* m_pIni;
        std::int16_t m_sExpected;
        bool m_bRight;
    };
    const Case cases[] = {
        {"Setup", "Product.ini", "Product=Alpha\nDiskNo=1\n", 1, true},
        {"Setup", "Product.ini", "Product=Alpha\nDiskNo=2\n", 1, false},
        {"Setup", "Product.ini", "Product=Alpha\nDiskNo=2\n", 2, true},
        {"Setup", "Product.ini", "Product=Beta\nDiskNo=1\n", 1, false},
        {"Setup", "Product.ini", "Product=alpha\nDiskNo=1\n", 1, false},  // names match exactly
        {"Setup", "Product.ini", "DiskNo=1\n", 1, false},                 // "1.0" is no "Alpha"
        {nullptr, nullptr, nullptr, 1, false},
        {"SetUp", "product.ini", "Product=Alpha\nDiskNo=1\n", 1, true},
        {"SETUP", "PRODUCT.INI", "Product=Alpha\nDiskNo=1\n", 1, true},
        {"setup", "Product.ini", "Product=Alpha\nDiskNo=3\n", 3, true},
        // Without "DiskNo" only disk 0, which is never expected, would match.
        {"Setup", "Product.ini", "Product=Alpha\n", 1, false},
        {"Setup", "Product.ini", "Product=Alpha\n", 0, true},
        // The low 16 bits of the number count.
        {"Setup", "Product.ini", "Product=Alpha\nDiskNo=65537\n", 1, true},
    };
    int lDisk = 0;
    for (const Case& c : cases) {
        const fs::path disk = TempPath("disk-" + std::to_string(++lDisk));
        fs::create_directories(disk);
        if (c.m_pSetupFolder != nullptr) {
            WriteIni(disk / c.m_pSetupFolder / c.m_pIniName,
                     std::string("[ProductInformation]\n") + c.m_pIni);
        }
        CShelfLoaderApp app(ProgramFolder());
        ASSERT_EQ(Run(app, {"SecondStage", disk.string(), Product().string()}), Status::kDone);
        app.SetExpectedDisk(c.m_sExpected);
        EXPECT_EQ(app.IsRightDisk(kDriveKindAny), c.m_bRight) << &c - cases;
        ResetLocationsForTest();
        ResetSettingsForTest();
    }
}

TEST_F(ShelfLoaderAppTest, WithoutAUsableResourceLibraryStartUpFailsNamingTheFile) {
    const fs::path empty = TempPath("program");
    fs::create_directories(empty);
    struct Case {
        fs::path m_ProgramFolder;
        const char* m_pReason;
    };
    const Case cases[] = {
        {empty, "not found"},
        {ProgramFolder() / "slres-wrong-arguments", "string 26 declares the arguments \"i\""},
    };
    for (const Case& c : cases) {
        CShelfLoaderApp app(c.m_ProgramFolder);
        EXPECT_EQ(Run(app, {"SecondStage", Disk().string(), Product().string()}), Status::kFailed);
        ASSERT_EQ(Boxes().size(), static_cast<std::size_t>(&c - cases + 1));
        const plat::ui::MessageBoxRequest& box = Boxes().back();
        EXPECT_EQ(box.m_Icon, plat::ui::MessageIcon::Error);
        EXPECT_NE(box.m_Text.find((c.m_ProgramFolder / "libSLRes.so").string()), std::string::npos)
            << box.m_Text;
        EXPECT_NE(box.m_Text.find(c.m_pReason), std::string::npos) << box.m_Text;
        // Start-up stopped before the settings: no swap-table object, no texts.
        EXPECT_EQ(app.GetSwap(), nullptr);
        EXPECT_STREQ(KruRCString::Get(26), "");
    }
}

TEST_F(ShelfLoaderAppTest, ATableThatCannotBeOpenedIsReportedWithItsPath) {
    fs::remove_all(Disk() / "Data");
    CShelfLoaderApp app(ProgramFolder());
    EXPECT_EQ(Run(app, {"InOneStage", Disk().string(), Product().string()}), Status::kFailed);
    ASSERT_EQ(Boxes().size(), 1u) << m_BoxOutput.str();
    const KrgStringTable& strings = KrgResourceLibrary::GetCurrent()->Strings();
    EXPECT_EQ(Boxes()[0].m_Caption, strings.Format(27, {}));
    const std::string swapPath = (Disk() / "Data" / "swap").string();
    EXPECT_EQ(Boxes()[0].m_Text.rfind(strings.Format(26, {swapPath}).substr(0, 10), 0), 0u)
        << Boxes()[0].m_Text;
    EXPECT_NE(Boxes()[0].m_Text.find(swapPath), std::string::npos) << Boxes()[0].m_Text;
    // What the headless run printed is the same box.
    EXPECT_NE(m_BoxOutput.str().find(swapPath), std::string::npos) << m_BoxOutput.str();
}

TEST_F(ShelfLoaderAppTest, TheExceptionBoxTakesItsTextsByTheExceptionsCode) {
    plat::Result<KrgResourceLibrary> library = KrgResourceLibrary::LoadFrom(ProgramFolder());
    ASSERT_TRUE(library) << library.Message();
    KrgResourceLibrary::SetCurrent(&*library);
    const KrgStringTable& strings = library->Strings();
    const fs::path table = TempPath("Data") / "library";
    ShowExceptionBox(KruException(KruExceptionCode::kTableOpenFailed, WindowsForm(table)));
    ShowExceptionBox(KruException(KruExceptionCode::kLibraryOpenFailed));
    KrgResourceLibrary::SetCurrent(nullptr);
    ShowExceptionBox(KruException(KruExceptionCode::kNoDataFolder, u"no data"));

    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].m_Text, strings.Format(26, {table.string()}));
    EXPECT_EQ(Boxes()[0].m_Caption, strings.Format(27, {}));
    EXPECT_EQ(Boxes()[1].m_Text, strings.Format(28, {}));
    EXPECT_EQ(Boxes()[1].m_Caption, strings.Format(29, {}));
    // Without texts the exception itself is shown.
    EXPECT_EQ(Boxes()[2].m_Text, "Error 6: no data");

    // A table's cause after its path: the path in the text, the cause on a line of its own,
    // before what the failure means for the run.
    KrgResourceLibrary::SetCurrent(&*library);
    const std::string cause = "cannot open " + table.string() + ".dbf: the file is in use";
    ShowExceptionBox(KruException(KruExceptionCode::kTableOpenFailed,
                                  WindowsForm(table) + u": " + WidenText(cause)));
    KrgResourceLibrary::SetCurrent(nullptr);
    ASSERT_EQ(Boxes().size(), 4u);
    EXPECT_EQ(Boxes()[3].m_Text, "The table " + table.string() + " cannot be opened.\n" + cause +
                                     "\nThe installation cannot go on.");
    EXPECT_EQ(Boxes()[3].m_Caption, strings.Format(27, {}));
}

// The program itself: exit statuses, the options before the stage word, and its resource
// library looked for only beside it.
TEST_F(ShelfLoaderAppTest, TheProgramEndsWithTheStatusOfItsStartUp) {
    const std::string program = (ProgramFolder() / "ShelfLoader").string();
    const std::string src = Disk().string();
    const std::string prod = Product().string();
    const std::string answers = TempPath("answers.txt").string();
    WriteFileBytes(answers, "ok\n");
    struct Case {
        std::vector<std::string> m_Arguments;
        int m_lExitCode;
        std::string m_Output;  // what the output holds; "" for a silent run
    };
    const Case cases[] = {
        {{"--ui=headless"}, 2, ""},
        {{"--ui=headless", "FirstStage", src}, 2, ""},
        {{"--ui=headless", "secondstage", src, prod}, 2, ""},
        // The install stage runs: this product's library is no library it can open.
        {{"--ui=headless", "SecondStage", src, prod}, 1, "message box (error)"},
        // A choice recorded is said (a disk set of no books: none to install).
        {{"--ui=headless", "--answers=" + answers, "InOneStage", src, prod, "0", "2"},
         0,
         "--- message box: Choice recorded ---\nYour choice was recorded. Books to install in "
         "full: 0; in compact form: 0; to remove: 0; left as they are: 0.\n"},
        {{"--ui=text", "SecondStage", src, prod}, 2, "--ui"},
        {{"--ui=headless", "--answers=" + answers + ".none", "SecondStage", src, prod},
         2,
         "answers.txt.none"},
        // A choice stage without disk 1 says what it needs and what it found.
        {{"--ui=headless", "InOneStage", TempPath("no-disk").string(), prod},
         1,
         "but the folder " + TempPath("no-disk").string() +
             " holds no disk. Insert disk 1 and start the installation again.\nThe "
             "installation cannot go on.\n"},
        // The usage, asked for before the stage word.
        {{"--help"},
         0,
         "usage: ShelfLoader [--ui=windowed|headless] [--answers=FILE] "
         "[--disks=FOLDER,...] STAGE SOURCE PRODUCT [MB [OPTION [CDLESS]]]\n"},
        {{"--ui=headless", "--help", "FirstStage"}, 0, "usage: ShelfLoader"},
        // A refused argument is named as the user typed it, outside code page 1252 as well.
        {{"--ui=headless", "FirstStage", src, TempPath("\xe6\xbc\xa2\xe5\xad\x97 dir").string()},
         2,
         "The product folder \"" + TempPath("\xe6\xbc\xa2\xe5\xad\x97 dir").string() +
             "\" cannot be used"},
        {{"--ui=headless", "FirstStage", src, prod, "-5"}, 2, "megabytes to keep free \"-5\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.m_Arguments.begin(), c.m_Arguments.end());
        const CommandResult result = RunCommand(argv);
        EXPECT_EQ(result.m_lExitCode, c.m_lExitCode) << &c - cases << ": " << result.m_Output;
        if (c.m_Output.empty()) {
            EXPECT_EQ(result.m_Output, "") << &c - cases;
        } else {
            EXPECT_NE(result.m_Output.find(c.m_Output), std::string::npos)
                << &c - cases << ": " << result.m_Output;
        }
    }

    // Too few arguments write nothing: not even the prefix folder is made.
    const fs::path freshPrefix = TempPath("fresh-prefix");
    const CommandResult bare = RunCommand(
        {"/usr/bin/env", "QUILLORA_PREFIX=" + freshPrefix.string(), program, "--ui=headless"});
    EXPECT_EQ(bare.m_lExitCode, 2) << bare.m_Output;
    EXPECT_FALSE(fs::exists(freshPrefix));

    // A copy of the program in a folder without its resource library: the plain message
    // naming the file it looked for, and failure, whatever library the loader could find
    // elsewhere.
    const fs::path alone = TempPath("alone");
    fs::create_directories(alone);
    fs::copy_file(program, alone / "ShelfLoader");
    const CommandResult result =
        RunCommand({"/usr/bin/env", "LD_LIBRARY_PATH=" + ProgramFolder().string(),
                    (alone / "ShelfLoader").string(), "--ui=headless", "SecondStage", src, prod});
    EXPECT_EQ(result.m_lExitCode, 1) << result.m_Output;
    EXPECT_NE(result.m_Output.find((alone / "libSLRes.so").string()), std::string::npos)
        << result.m_Output;
}

}  // namespace
