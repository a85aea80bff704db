// The library's C interface: archives packed, listed and extracted (checked against Debian's
// zip, unzip and Python's zipfile as independent tools), hostile archives, buffers, and two
// loaded copies keeping apart.
#include "platform/compress/CompressApi.h"
#include "platform/ByteOrder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/compress/BufferCodec.h"
#include "platform/compress/CompressTestData.h"
#include "platform/compress/ZipArchive.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/File.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using plat::compress::testing::RandomBytes;
using plat::compress::testing::TreeOf;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

std::string CompressibleText(size_t in_lLength) {
    std::string text;
    while (text.size() < in_lLength) {
        text += "The quick brown fox jumps over the lazy dog " + std::to_string(text.size() % 97);
    }
    text.resize(in_lLength);
    return text;
}

struct Entry {
    std::string m_Name;
    uint32_t m_lSize;
    bool operator==(const Entry&) const = default;
};

class CompressApiTest : public quillora::testing::FileTest {
protected:
    void SetUp() override { ASSERT_EQ(cxInit(), CX_OK); }
    void TearDown() override { cxCleanup(); }

    // A small book folder: compressible tables, an incompressible picture in a subfolder,
    // an empty subfolder, and two "libentry" files in mixed case.
    fs::path MakeBookFolder() {
        const fs::path folder = TempPath("book");
        fs::create_directories(folder / "media");
        fs::create_directories(folder / "empty");
        WriteFileBytes(folder / "book.dbf", CompressibleText(20000));
        WriteFileBytes(folder / "LibEntry.dbf", CompressibleText(300));
        WriteFileBytes(folder / "libentry.cdx", RandomBytes(100, 7));
        WriteFileBytes(folder / "media" / "pic.gif", RandomBytes(5000, 1));
        WriteFileBytes(folder / "noext", "");
        return folder;
    }

    static int Pack(const fs::path& in_Folder, const fs::path& in_Archive) {
        if (cxOpenArchive(in_Archive.c_str(), CX_MODE_READ_WRITE) != CX_OK) {
            return -100;
        }
        int lStatus = cxAdd((in_Folder.string() + "\\*.*").c_str());
        if (lStatus == CX_OK) {
            lStatus = cxProcessArchive();
        }
        cxCloseArchive();
        return lStatus;
    }

    static int Extract(const fs::path& in_Archive, const std::string& in_Spec,
                       const fs::path& in_Folder) {
        if (cxOpenArchive(in_Archive.c_str(), CX_MODE_READ_WRITE) != CX_OK) {
            return -100;
        }
        int lStatus = cxExtract(in_Spec.c_str(), in_Folder.c_str());
        if (lStatus == CX_OK) {
            lStatus = cxProcessArchive();
        }
        cxCloseArchive();
        return lStatus;
    }

    static std::vector<Entry> List(const fs::path& in_Archive) {
        std::vector<Entry> entries;
        const int32_t lHandle = cxOpenFile(in_Archive.c_str(), CX_MODE_READ_WRITE);
        EXPECT_GT(lHandle, 0);
        if (lHandle <= 0) {
            return entries;
        }
        unsigned char record[CX_ENTRY_RECORD_SIZE] = {};
        for (int lStatus = cxFirst(record); lStatus == CX_OK; lStatus = cxNext(record)) {
            entries.push_back(
                {plat::CharsOf(record + CX_ENTRY_NAME_OFFSET, CX_ENTRY_NAME_CAPACITY).data(),
                 plat::LoadLe32(record + CX_ENTRY_SIZE_OFFSET)});
        }
        EXPECT_EQ(cxCloseFile(lHandle), CX_OK);
        return entries;
    }

    // Runs a Python snippet with the system interpreter; the snippet sees its arguments in
    // sys.argv[1:].
    static quillora::testing::CommandResult Python(const std::string& in_Script,
                                                   std::vector<std::string> in_Arguments) {
        std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                         "import sys, os, zipfile\n" + in_Script};
        argv.insert(argv.end(), in_Arguments.begin(), in_Arguments.end());
        return RunCommand(argv);
    }
};

TEST_F(CompressApiTest, PackedArchiveIsListedAndExtractedLikeUnzipDoes) {
    const fs::path folder = MakeBookFolder();
    const fs::path archive = TempPath("book.qxb");
    ASSERT_EQ(Pack(folder, archive), CX_OK);
    ASSERT_EQ(cxIsArchive(archive.c_str()), CX_OK);

    // Our listing: every file and folder, with its expanded size at offset 42.
    std::vector<Entry> listed = List(archive);
    const std::vector<Entry> expected = {
        {"LibEntry.dbf", 300}, {"book.dbf", 20000},     {"empty/", 0}, {"libentry.cdx", 100},
        {"media/", 0},         {"media/pic.gif", 5000}, {"noext", 0}};
    EXPECT_EQ(listed, expected);

    // Debian's unzip sees the same entries, and the archive tests sound.
    const auto unzipList = RunCommand({"unzip", "-Z1", archive.string()});
    ASSERT_EQ(unzipList.m_lExitCode, 0) << unzipList.m_Output;
    std::string names;
    for (const Entry& entry : expected) {
        names += entry.m_Name + "\n";
    }
    EXPECT_EQ(unzipList.m_Output, names);
    const auto unzipTest = RunCommand({"unzip", "-t", "-q", archive.string()});
    EXPECT_EQ(unzipTest.m_lExitCode, 0) << unzipTest.m_Output;

    // Extracted by us and by unzip: the same tree, identical to the source.
    const fs::path ours = TempPath("ours");
    const fs::path theirs = TempPath("theirs");
    fs::create_directories(ours);
    ASSERT_EQ(Extract(archive, ours.string() + "\\*.*", ours), CX_OK);
    const auto unzip = RunCommand({"unzip", "-q", archive.string(), "-d", theirs.string()});
    ASSERT_EQ(unzip.m_lExitCode, 0) << unzip.m_Output;
    EXPECT_EQ(TreeOf(ours), TreeOf(folder));
    EXPECT_EQ(TreeOf(theirs), TreeOf(folder));
}

TEST_F(CompressApiTest, ArchiveMadeByZipIsListedAndExpanded) {
    const fs::path folder = MakeBookFolder();
    const fs::path archive = TempPath("zipped.qxb");
    const auto zip = Python(
        "import subprocess\nos.chdir(sys.argv[1])\n"
        "sys.exit(subprocess.call(['zip', '-q', '-r', sys.argv[2], '.']))",
        {folder.string(), archive.string()});
    ASSERT_EQ(zip.m_lExitCode, 0) << zip.m_Output;

    std::vector<Entry> listed = List(archive);
    std::sort(listed.begin(), listed.end(),
              [](const Entry& a, const Entry& b) { return a.m_Name < b.m_Name; });
    EXPECT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed[1], (Entry{"book.dbf", 20000}));

    const fs::path out = TempPath("out");
    fs::create_directories(out);
    ASSERT_EQ(Extract(archive, out.string() + "/*.*", out), CX_OK);
    EXPECT_EQ(TreeOf(out), TreeOf(folder));
}

TEST_F(CompressApiTest, NamesBeyondAsciiRoundTripAndUnzipReadsThem) {
    const fs::path folder = TempPath("caf\xc3\xa9");
    fs::create_directories(folder /
                           "m\xc3\xa9"
                           "dia");
    WriteFileBytes(folder / "Caf\xc3\xa9.dbf", "table");
    WriteFileBytes(folder /
                       "m\xc3\xa9"
                       "dia" /
                       "\xc5\x92uvre.txt",
                   "work");
    const fs::path archive = TempPath("caf\xc3\xa9.qxb");
    ASSERT_EQ(Pack(folder, archive), CX_OK);

    const fs::path ours = TempPath("ours");
    fs::create_directories(ours);
    ASSERT_EQ(Extract(archive, "*.*", ours), CX_OK);
    EXPECT_EQ(TreeOf(ours), TreeOf(folder));
    const auto names =
        Python("print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))", {archive.string()});
    EXPECT_EQ(names.m_Output,
              "['Caf\xc3\xa9.dbf', 'm\xc3\xa9"
              "dia/', 'm\xc3\xa9"
              "dia/\xc5\x92uvre.txt']\n");
}

TEST_F(CompressApiTest, ExtractingANameTakesItWithAnyExtensionOnly) {
    const fs::path archive = TempPath("book.qxb");
    ASSERT_EQ(Pack(MakeBookFolder(), archive), CX_OK);
    const fs::path out = TempPath("out");
    fs::create_directories(out);
    ASSERT_EQ(Extract(archive, archive.string() + "\\libentry.*", out), CX_OK);
    EXPECT_EQ(TreeOf(out),
              (std::map<std::string, std::string>{{"LibEntry.dbf", CompressibleText(300)},
                                                  {"libentry.cdx", RandomBytes(100, 7)}}));
    // A name no entry has extracts nothing and is no failure of the archive.
    ASSERT_EQ(Extract(archive, archive.string() + "\\missing.*", out), CX_OK);
    EXPECT_EQ(TreeOf(out).size(), 2u);
}

TEST_F(CompressApiTest, HostileEntryNamesFailTheArchiveAndWriteNothing) {
    const fs::path outside = TempPath("outside");
    fs::create_directories(outside);
    struct Case {
        std::string m_Name;  // the hostile entry, after a harmless one
        bool m_bLink;
    };
    const Case cases[] = {
        {"../evil.txt", false},
        {"sub/../../evil.txt", false},
        {"..\\evil.txt", false},
        {(outside / "evil.txt").string(), false},
        {"C:/evil.txt", false},
        {"c:evil.txt", false},
        {"link", true},  // a link entry pointing outside
        // Names the file layer could neither list nor remove again.
        {"a|b.txt", false},
        {"q?.txt", false},
        {"st*r.txt", false},
        {"<x>.txt", false},
        {"quo\"te.txt", false},
        {"dot.", false},
        {"sub./x.txt", false},
        {"blank ", false},
        {"ctl\x01.txt", false},
        {"\xe4\xb8\xad.txt", false},  // a letter with no code page 1252 form
    };
    int lCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const fs::path archive = TempPath("hostile" + std::to_string(lCase) + ".qxb");
        const fs::path dest = TempPath("dest" + std::to_string(lCase++));
        fs::create_directories(dest);
        const auto made = Python(
            "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
            "z.writestr('good.txt', 'fine')\n"
            "if sys.argv[3] == '1':\n"
            "    info = zipfile.ZipInfo(sys.argv[2])\n"
            "    info.create_system = 3\n"
            "    info.external_attr = 0o120777 << 16\n"
            "    z.writestr(info, sys.argv[4])\n"
            "    z.writestr(sys.argv[2] + '/evil.txt', 'evil')\n"
            "else:\n"
            "    z.writestr(sys.argv[2], 'evil')\n"
            "z.close()",
            {archive.string(), c.m_Name, c.m_bLink ? "1" : "0", outside.string()});
        ASSERT_EQ(made.m_lExitCode, 0) << made.m_Output;

        EXPECT_EQ(Extract(archive, dest.string() + "\\*.*", dest), CX_ERR_UNSAFE_NAME);
        EXPECT_TRUE(fs::is_empty(dest));
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(TempPath("evil.txt")));
        EXPECT_FALSE(fs::exists(m_Temp.Path().parent_path() / "evil.txt"));
    }
}

TEST_F(CompressApiTest, LinksAlreadyInTheDestinationAreNotFollowed) {
    const fs::path archive = TempPath("book.qxb");
    ASSERT_EQ(Pack(MakeBookFolder(), archive), CX_OK);
    const fs::path outside = TempPath("outside");
    fs::create_directories(outside);
    WriteFileBytes(outside / "target", "keep");
    const fs::path dest = TempPath("dest");
    fs::create_directories(dest);

    // A file name that is a link to a file outside: the link is replaced, the target kept.
    fs::create_symlink(outside / "target", dest / "book.dbf");
    ASSERT_EQ(Extract(archive, dest.string() + "\\book.*", dest), CX_OK);
    EXPECT_FALSE(fs::is_symlink(dest / "book.dbf"));
    EXPECT_EQ(ReadFileBytes(dest / "book.dbf"), CompressibleText(20000));
    EXPECT_EQ(ReadFileBytes(outside / "target"), "keep");

    // A folder name that is a link to a folder outside: the entry below it fails.
    fs::create_directory_symlink(outside, dest / "media");
    EXPECT_EQ(Extract(archive, dest.string() + "\\*.*", dest), CX_ERR_WRITE);
    EXPECT_EQ(TreeOf(outside), (std::map<std::string, std::string>{{"target", "keep"}}));
}

// An entry that cannot be written whole never costs the file it would replace: a damaged
// entry, a full disk and a read-only file each leave the old file as it was, with no
// temporary file beside it; a new name that fails leaves nothing.
TEST_F(CompressApiTest, AFailedEntryKeepsTheFileItWouldReplace) {
    const fs::path archive = TempPath("data.qxb");
    const std::string bigValue = RandomBytes(300000, 3);
    WriteFileBytes(TempPath("value"), bigValue);
    const auto made = Python(
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED)\n"
        "z.writestr('data.txt', open(sys.argv[2], 'rb').read())\n"
        "z.close()",
        {archive.string(), TempPath("value").string()});
    ASSERT_EQ(made.m_lExitCode, 0) << made.m_Output;
    // The same archive with one byte of the stored data changed: its CRC no longer matches.
    std::string damagedBytes = ReadFileBytes(archive);
    damagedBytes[damagedBytes.find(bigValue.substr(1000, 64)) + 10] ^= 0x55;
    const fs::path damaged = TempPath("damaged.qxb");
    WriteFileBytes(damaged, damagedBytes);

    const auto run = [&](const std::string& in_Case, const fs::path& in_Archive, bool in_bOld,
                         int in_lExpected, const std::function<void(const fs::path&)>& in_Setup) {
        SCOPED_TRACE(in_Case);
        const fs::path dest = TempPath("dest-" + in_Case);
        fs::create_directories(dest);
        if (in_bOld) {
            WriteFileBytes(dest / "data.txt", "old content");
        }
        in_Setup(dest);
        EXPECT_EQ(Extract(in_Archive, dest.string() + "\\*.*", dest), in_lExpected);
        plat::fs::File::FailWritesAfterForTesting(-1);
        std::map<std::string, std::string> expected;
        if (in_bOld) {
            expected["data.txt"] = "old content";
        }
        EXPECT_EQ(TreeOf(dest), expected);
    };
    const auto nothing = [](const fs::path&) {};
    run("crc-old", damaged, true, CX_ERR_CORRUPT, nothing);
    run("crc-new", damaged, false, CX_ERR_CORRUPT, nothing);
    run("full-old", archive, true, CX_ERR_WRITE,
        [](const fs::path&) { plat::fs::File::FailWritesAfterForTesting(70000); });
    run("full-new", archive, false, CX_ERR_WRITE,
        [](const fs::path&) { plat::fs::File::FailWritesAfterForTesting(70000); });
    run("read-only", archive, true, CX_ERR_WRITE, [](const fs::path& in_Dest) {
        fs::permissions(in_Dest / "data.txt", fs::perms::owner_read);
    });

    // A real full disk: a small file system of its own (mounting needs root).
    const fs::path small = TempPath("small");
    fs::create_directories(small);
    if (RunCommand({"/usr/bin/mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", small.string()})
            .m_lExitCode == 0) {
        struct Unmount {
            fs::path m_Path;
            ~Unmount() { RunCommand({"/usr/bin/umount", m_Path.string()}); }
        } unmount{small};
        WriteFileBytes(small / "data.txt", "old content");
        EXPECT_EQ(Extract(archive, small.string() + "\\*.*", small), CX_ERR_WRITE);
        EXPECT_EQ(TreeOf(small), (std::map<std::string, std::string>{{"data.txt", "old content"}}));
    }

    // And a whole entry does replace the file, keeping its permissions.
    const fs::path dest = TempPath("dest-whole");
    fs::create_directories(dest);
    WriteFileBytes(dest / "DATA.TXT", "old content");
    fs::permissions(dest / "DATA.TXT", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Extract(archive, dest.string() + "\\*.*", dest), CX_OK);
    EXPECT_EQ(TreeOf(dest), (std::map<std::string, std::string>{{"DATA.TXT", bigValue}}));
    EXPECT_EQ(fs::status(dest / "DATA.TXT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CompressApiTest, PackingReplacesAnArchiveOnlyOnceTheNewOneIsComplete) {
    const fs::path archive = TempPath("book.qxb");
    const fs::path first = TempPath("first");
    fs::create_directories(first);
    WriteFileBytes(first / "old.txt", "old");
    ASSERT_EQ(Pack(first, archive), CX_OK);
    const std::string oldBytes = ReadFileBytes(archive);

    // A pack that fails leaves the old archive as it was.
    EXPECT_EQ(Pack(TempPath("no-such-folder"), archive), CX_PACK_READ_FAILED);
    EXPECT_EQ(ReadFileBytes(archive), oldBytes);
    EXPECT_EQ(Pack(first, TempPath("no-such-folder") / "x.qxb"), CX_PACK_WRITE_FAILED);

    // A pack that succeeds replaces it whole: the old entries are gone.
    ASSERT_EQ(Pack(MakeBookFolder(), archive), CX_OK);
    const std::vector<Entry> listed = List(archive);
    EXPECT_EQ(listed.size(), 7u);
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                             [](const Entry& e) { return e.m_Name == "old.txt"; }));

    // A file at the path that is not an archive is replaced too.
    const fs::path notArchive = TempPath("plain.qxb");
    WriteFileBytes(notArchive, "not a zip");
    ASSERT_EQ(Pack(first, notArchive), CX_OK);
    EXPECT_EQ(List(notArchive), (std::vector<Entry>{{"old.txt", 3}}));
}

TEST_F(CompressApiTest, ArchiveInsideThePackedFolderIsNotPackedIntoItself) {
    const fs::path folder = MakeBookFolder();
    const fs::path archive = folder / "self.qxb";
    ASSERT_EQ(Pack(folder, archive), CX_OK);
    ASSERT_EQ(Pack(folder, archive), CX_OK);
    for (const Entry& entry : List(archive)) {
        EXPECT_NE(entry.m_Name, "self.qxb");
    }
}

TEST_F(CompressApiTest, EmptyFolderPacksToAnArchiveWithoutEntries) {
    const fs::path folder = TempPath("empty");
    fs::create_directories(folder);
    const fs::path archive = TempPath("empty.qxb");
    ASSERT_EQ(Pack(folder, archive), CX_OK);
    EXPECT_EQ(cxIsArchive(archive.c_str()), CX_OK);
    EXPECT_TRUE(List(archive).empty());
    const auto count =
        Python("print(len(zipfile.ZipFile(sys.argv[1]).namelist()))", {archive.string()});
    EXPECT_EQ(count.m_Output, "0\n");
    const fs::path out = TempPath("out");
    fs::create_directories(out);
    EXPECT_EQ(Extract(archive, "*.*", out), CX_OK);
}

TEST_F(CompressApiTest, MissingAndForeignFilesAreToldApart) {
    const fs::path plain = TempPath("plain.qxb");
    WriteFileBytes(plain, "PK but not really an archive at all");
    const fs::path out = TempPath("out");
    fs::create_directories(out);

    EXPECT_EQ(cxIsArchive(TempPath("missing.qxb").c_str()), CX_NO_ARCHIVE);
    EXPECT_EQ(cxIsArchive(plain.c_str()), CX_ERR_NOT_ARCHIVE);
    EXPECT_EQ(cxIsArchive(out.c_str()), CX_ERR_NOT_ARCHIVE);
    EXPECT_LT(cxOpenFile(TempPath("missing.qxb").c_str(), CX_MODE_READ_WRITE), 0);
    EXPECT_LT(cxOpenFile(plain.c_str(), CX_MODE_READ_WRITE), 0);
    EXPECT_EQ(Extract(TempPath("missing.qxb"), "*.*", out), CX_ERR_OPEN);
    EXPECT_EQ(Extract(plain, "*.*", out), CX_ERR_NOT_ARCHIVE);
    EXPECT_EQ(Extract(plain, "*.*", TempPath("no-such-folder")), CX_ERR_OPEN);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(CompressApiTest, WindowsFormPathsMapThroughTheDriveMapWithoutRegardToCase) {
    ASSERT_TRUE(plat::fs::DriveMapFolder());
    const fs::path driveC = m_Prefix.Path() / "drive_c";
    fs::create_directories(driveC / "Books" / "Book1");
    WriteFileBytes(driveC / "Books" / "Book1" / "book.dbf", "new table");
    fs::create_directories(driveC / "Books" / "Dest" / "Media");
    WriteFileBytes(driveC / "Books" / "Dest" / "BOOK.DBF", "old table");

    ASSERT_EQ(Pack("C:\\BOOKS\\book1", "c:\\books\\Out.qxb"), CX_OK);
    EXPECT_TRUE(fs::exists(driveC / "Books" / "Out.qxb"));
    EXPECT_EQ(cxIsArchive("C:\\Books\\OUT.QXB"), CX_OK);

    // An entry replaces the file it names in another letter case, keeping the file's name.
    ASSERT_EQ(Extract("C:\\Books\\out.qxb", "*.*", "C:\\books\\dest"), CX_OK);
    EXPECT_EQ(TreeOf(driveC / "Books" / "Dest"),
              (std::map<std::string, std::string>{{"BOOK.DBF", "new table"}, {"Media/", ""}}));

    // A drive that is not mapped names nothing.
    EXPECT_EQ(cxIsArchive("Q:\\out.qxb"), CX_NO_ARCHIVE);
    EXPECT_EQ(Extract("C:\\Books\\out.qxb", "*.*", "Q:\\dest"), CX_ERR_OPEN);
}

// Archives and the files packed into them are opened through the file layer: a file that
// another open of ours holds exclusively is in use, a read-only archive is never replaced,
// and a failure to open an archive names the path as the caller gave it.
TEST_F(CompressApiTest, ArchivesAreOpenedThroughTheFileLayer) {
    using plat::compress::ArchiveListing;
    using plat::compress::CxStatusOf;
    const fs::path folder = MakeBookFolder();
    const fs::path archive = TempPath("book.qxb");
    ASSERT_EQ(Pack(folder, archive), CX_OK);
    const std::string packed = ReadFileBytes(archive);
    const fs::path out = TempPath("out");
    fs::create_directories(out);

    {
        plat::Result<plat::fs::File> holder = plat::fs::File::OpenHost(
            archive.string(), plat::fs::Access::Read, plat::fs::Disposition::OpenExisting,
            plat::fs::Share::Exclusive);
        ASSERT_TRUE(holder);
        EXPECT_LT(cxOpenFile(archive.c_str(), CX_MODE_READ_WRITE), 0);
        EXPECT_EQ(Extract(archive, "*.*", out), CX_ERR_OPEN);
        EXPECT_TRUE(fs::is_empty(out));
        auto listing = ArchiveListing::Open({archive.string(), "D:\\Books\\Book.qxb"});
        EXPECT_EQ(listing.Code(), plat::ErrorCode::InUse);
        EXPECT_EQ(CxStatusOf(listing.GetStatus()), CX_ERR_OPEN);
        EXPECT_NE(listing.Message().find("D:\\Books\\Book.qxb"), std::string::npos)
            << listing.Message();
        EXPECT_NE(listing.Message().find("in use"), std::string::npos) << listing.Message();

        // A file to pack that another open holds is not read: the pack fails, the old
        // archive stays.
        plat::Result<plat::fs::File> heldSource = plat::fs::File::OpenHost(
            (folder / "book.dbf").string(), plat::fs::Access::Read,
            plat::fs::Disposition::OpenExisting, plat::fs::Share::Exclusive);
        ASSERT_TRUE(heldSource);
        EXPECT_EQ(Pack(folder, TempPath("other.qxb")), CX_PACK_READ_FAILED);
        EXPECT_FALSE(fs::exists(TempPath("other.qxb")));
    }
    EXPECT_EQ(List(archive).size(), 7u);

    struct Case {
        fs::path m_Host;
        const char* m_pGiven;
        plat::ErrorCode m_Code;
        int m_lCx;
    } cases[] = {
        {TempPath("missing.qxb"), "C:\\Books\\Missing.qxb", plat::ErrorCode::NotFound, CX_ERR_OPEN},
        {folder / "book.dbf", "C:\\Books\\book.dbf", plat::ErrorCode::Corrupt, CX_ERR_NOT_ARCHIVE},
        {folder, "C:\\Books\\Book", plat::ErrorCode::IsFolder, CX_ERR_NOT_ARCHIVE},
    };
    for (const Case& c : cases) {
        auto listing = ArchiveListing::Open({c.m_Host.string(), c.m_pGiven});
        EXPECT_EQ(listing.Code(), c.m_Code) << c.m_pGiven << ": " << listing.Message();
        EXPECT_EQ(CxStatusOf(listing.GetStatus()), c.m_lCx) << c.m_pGiven;
        EXPECT_NE(listing.Message().find(c.m_pGiven), std::string::npos) << listing.Message();
    }

    // A read-only archive is not replaced by a new pack.
    ASSERT_TRUE(plat::fs::SetHostReadOnly(archive.string(), true));
    EXPECT_EQ(Pack(TempPath("book") / "media", archive), CX_PACK_WRITE_FAILED);
    EXPECT_EQ(ReadFileBytes(archive), packed);
    ASSERT_TRUE(plat::fs::SetHostReadOnly(archive.string(), false));
}

TEST_F(CompressApiTest, CallsOutOfOrderAreRefused) {
    unsigned char record[CX_ENTRY_RECORD_SIZE] = {};
    char buffer[16] = {};
    EXPECT_EQ(cxAdd("x\\*.*"), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxExtract("*.*", "."), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxProcessArchive(), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxCloseArchive(), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxFirst(record), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxNext(record), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxCloseFile(1), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxBuf2BufCompress("abc", buffer, 3), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxBuf2BufClose(), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxOpenArchive("x.qxb", 2), CX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(cxOpenArchive(nullptr, CX_MODE_READ_WRITE), CX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(cxRegisterFunction(7, 1), CX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(cxRegisterFunction(CX_REGISTER_PROGRESS, 5), CX_OK);
    EXPECT_EQ(cxSetPassword("secret"), CX_ERR_UNSUPPORTED);

    // A listing handle other than the open one closes nothing.
    const fs::path archive = TempPath("book.qxb");
    ASSERT_EQ(Pack(MakeBookFolder(), archive), CX_OK);
    const int32_t lHandle = cxOpenFile(archive.c_str(), CX_MODE_READ_WRITE);
    ASSERT_GT(lHandle, 0);
    EXPECT_EQ(cxCloseFile(lHandle + 1), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxFirst(record), CX_OK);
    EXPECT_EQ(cxCloseFile(lHandle), CX_OK);
}

class CompressBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(cxBuf2BufInit(), CX_OK); }
    void TearDown() override { cxBuf2BufClose(); }

    static std::string Compress(const std::string& in_Input) {
        std::string output(in_Input.size(), '\0');
        const int32_t lLength = cxBuf2BufCompress(in_Input.data(), output.data(),
                                                  static_cast<int32_t>(in_Input.size()));
        output.resize(lLength > 0 ? static_cast<size_t>(lLength) : 0);
        return output;
    }
};

TEST_F(CompressBufferTest, CompressibleBuffersRoundTripAndShrink) {
    for (size_t lLength : {200u, 1000u, 70000u, 1u << 20}) {
        SCOPED_TRACE(lLength);
        const std::string input = CompressibleText(lLength);
        const std::string compressed = Compress(input);
        ASSERT_FALSE(compressed.empty());
        EXPECT_LT(compressed.size(), input.size());
        std::string output(lLength, '\0');
        EXPECT_EQ(cxBuf2BufExpand(compressed.data(), output.data(), static_cast<int32_t>(lLength),
                                  static_cast<int32_t>(compressed.size())),
                  static_cast<int32_t>(lLength));
        EXPECT_EQ(output, input);
    }
}

TEST_F(CompressBufferTest, BuffersThatDoNotShrinkAnswerDoesNotFit) {
    for (const std::string& input : {RandomBytes(1000, 3), RandomBytes(100000, 4), std::string("a"),
                                     std::string("abcdefgh"), std::string()}) {
        std::string output(input.size(), '\0');
        EXPECT_EQ(
            cxBuf2BufCompress(input.data(), output.data(), static_cast<int32_t>(input.size())),
            CX_DOES_NOT_FIT)
            << input.size();
    }
}

// A short value is answered without compressing it when no frame could be shorter than the
// room given: every answer with room for the input alone must be the one that ample room
// gives, for short values that compress well and ones that do not.
TEST(BufferCodecTest, ShortValuesAnswerAsWithAmpleRoom) {
    plat::compress::BufferCodec codec;
    ASSERT_TRUE(codec.IsReady());
    constexpr size_t kAmpleRoom = 256;
    std::vector<std::string> inputs;
    for (size_t lLength = 0; lLength <= 64; ++lLength) {
        inputs.push_back(std::string(lLength, 'a'));
        std::string pairs;
        for (size_t i = 0; i < lLength; ++i) {
            pairs.push_back("ab"[i % 2]);
        }
        inputs.push_back(pairs);
        inputs.push_back(RandomBytes(lLength, static_cast<unsigned>(lLength)));
    }
    bool bAnyShrank = false;
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        std::string ample(kAmpleRoom, '\0');
        const size_t lAmple =
            codec.Compress(input.data(), input.size(), ample.data(), ample.size());
        ASSERT_GT(lAmple, 0u);
        std::string tight(input.size(), '\0');
        const size_t lTight =
            codec.Compress(input.data(), input.size(), tight.data(), tight.size());
        if (lTight > 0) {
            // The compressor may need more working room than the frame it writes, so a value
            // that shrinks with ample room need not shrink with less; one that shrinks with
            // less comes out the same.
            bAnyShrank = true;
            EXPECT_EQ(tight.substr(0, lTight), ample.substr(0, lAmple));
        }
        if (lAmple >= input.size()) {
            EXPECT_EQ(lTight, 0u);
        }
    }
    // The lengths reach past the shortest value that shrinks.
    EXPECT_TRUE(bAnyShrank);
}

// A short value is answered without compressing it when the shortest frame it could have is
// no shorter than the room given: that length must never be longer than the frame the
// compressor writes, for values that repeat (runs, pairs), ones from a few letters that a
// Huffman code would shorten, and text and noise that do not shrink.
TEST(BufferCodecTest, NoFrameIsShorterThanTheShortestFrameAnswered) {
    plat::compress::BufferCodec codec;
    ASSERT_TRUE(codec.IsReady());
    constexpr size_t kAmpleRoom = 256;
    std::mt19937 random(7);
    std::vector<std::string> inputs;
    for (size_t lLength = 0; lLength <= 80; ++lLength) {
        inputs.push_back(std::string(lLength, 'a'));
        for (const std::string alphabet : {"ab", "abc", "abcd", "etaoin shrdlu", "0123456789"}) {
            std::string text;
            for (size_t i = 0; i < lLength; ++i) {
                text.push_back(alphabet[random() % alphabet.size()]);
            }
            inputs.push_back(text);
            // The same letters in turn: a repeat from the first round on.
            for (size_t i = 0; i < lLength; ++i) {
                text[i] = alphabet[i % alphabet.size()];
            }
            inputs.push_back(text);
        }
        inputs.push_back(RandomBytes(lLength, static_cast<unsigned>(lLength) + 100));
    }
    for (std::uint32_t lId : {1u, 7u, 4242u, 99999u, 123456u}) {
        inputs.push_back("Item " + std::to_string(lId) + " of the book");
        inputs.push_back("Caption of item " + std::to_string(lId));
    }
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        std::string ample(kAmpleRoom, '\0');
        const size_t lAmple =
            codec.Compress(input.data(), input.size(), ample.data(), ample.size());
        ASSERT_GT(lAmple, 0u);
        EXPECT_LE(plat::compress::BufferCodec::ShortestFrame(input.data(), input.size()), lAmple);
    }
    // A name with no repeat is seen not to shrink without the compressor.
    const std::string name = "Item 123456 of the book";
    EXPECT_GE(plat::compress::BufferCodec::ShortestFrame(name.data(), name.size()), name.size());
}

TEST_F(CompressBufferTest, CorruptBuffersAreRefusedWithoutHarm) {
    const std::string input = CompressibleText(3000);
    const std::string good = Compress(input);
    ASSERT_FALSE(good.empty());
    const auto lLength = static_cast<int32_t>(input.size());
    auto expand = [&](const std::string& in_Stored, int32_t in_lOutputLength) {
        // The output is exactly as long as claimed, so an overrun shows under the sanitizers.
        std::vector<char> output(static_cast<size_t>(in_lOutputLength));
        return cxBuf2BufExpand(in_Stored.data(), output.data(), in_lOutputLength,
                               static_cast<int32_t>(in_Stored.size()));
    };
    // The expected length must be exactly the stored one.
    EXPECT_EQ(expand(good, lLength - 1), CX_ERR_CORRUPT);
    EXPECT_EQ(expand(good, lLength + 1), CX_ERR_CORRUPT);
    EXPECT_EQ(expand(good, 0), CX_ERR_CORRUPT);
    // Every cut and every flipped byte is caught.
    for (size_t lCut = 0; lCut < good.size(); ++lCut) {
        EXPECT_EQ(expand(good.substr(0, lCut), lLength), CX_ERR_CORRUPT) << "cut " << lCut;
    }
    for (size_t lByte = 0; lByte < good.size(); ++lByte) {
        std::string damaged = good;
        damaged[lByte] = static_cast<char>(damaged[lByte] ^ 0x5A);
        EXPECT_EQ(expand(damaged, lLength), CX_ERR_CORRUPT) << "byte " << lByte;
    }
    EXPECT_EQ(expand(good + "x", lLength), CX_ERR_CORRUPT);
    EXPECT_EQ(expand(RandomBytes(200, 9), lLength), CX_ERR_CORRUPT);
    EXPECT_EQ(expand(good, lLength), lLength);
}

// Callers open and close the codec around every value, and the library keeps the closed
// codec for the next open: what a reopened codec answers must not depend on what it did
// before (a value cut short, a value that did not fit), and a closed codec takes no call.
TEST_F(CompressBufferTest, AReopenedCodecAnswersAsAFreshOne) {
    const std::string input = CompressibleText(5000);
    const std::string first = Compress(input);
    ASSERT_FALSE(first.empty());
    const std::string noise = RandomBytes(4000, 11);
    std::string scratch(noise.size(), '\0');
    for (int lRound = 0; lRound < 3; ++lRound) {
        SCOPED_TRACE(lRound);
        // Left in the middle of nothing: a value that does not fit, and one cut short.
        EXPECT_EQ(
            cxBuf2BufCompress(noise.data(), scratch.data(), static_cast<int32_t>(noise.size())),
            CX_DOES_NOT_FIT);
        EXPECT_EQ(cxBuf2BufExpand(first.data(), scratch.data(), static_cast<int32_t>(input.size()),
                                  static_cast<int32_t>(first.size() / 2)),
                  CX_ERR_CORRUPT);
        ASSERT_EQ(cxBuf2BufClose(), CX_OK);
        EXPECT_EQ(
            cxBuf2BufCompress(input.data(), scratch.data(), static_cast<int32_t>(input.size())),
            CX_ERR_NOT_OPEN);
        EXPECT_EQ(cxBuf2BufClose(), CX_ERR_NOT_OPEN);
        ASSERT_EQ(cxBuf2BufInit(), CX_OK);
        EXPECT_EQ(Compress(input), first);
        std::string output(input.size(), '\0');
        EXPECT_EQ(cxBuf2BufExpand(first.data(), output.data(), static_cast<int32_t>(input.size()),
                                  static_cast<int32_t>(first.size())),
                  static_cast<int32_t>(input.size()));
        EXPECT_EQ(output, input);
    }
}

// The built libraries, as callers load them: each exports every entry point, and two loaded
// at once keep their state apart.
TEST(CompressLibrariesTest, TwoLoadedCopiesShareNoState) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    void* pFirst = dlopen((bin / "libDaRuvor.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    void* pSecond = dlopen((bin / "libDaRuvor2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pFirst, nullptr) << dlerror();
    ASSERT_NE(pSecond, nullptr) << dlerror();
    for (const char* pName : {"cxInit",
                              "cxCleanup",
                              "cxRegisterFunction",
                              "cxIsArchive",
                              "cxOpenArchive",
                              "cxProcessArchive",
                              "cxCloseArchive",
                              "cxExtract",
                              "cxOpenFile",
                              "cxFirst",
                              "cxNext",
                              "cxCloseFile",
                              "cxBuf2BufInit",
                              "cxBuf2BufCompress",
                              "cxBuf2BufExpand",
                              "cxBuf2BufClose",
                              "cxAdd",
                              "cxSetPassword",
                              "cxCopyFile",
                              "cxWriteHeader",
                              "cxReadHeader"}) {
        EXPECT_NE(dlsym(pFirst, pName), nullptr) << pName;
        EXPECT_NE(dlsym(pSecond, pName), nullptr) << pName;
    }
    // Nothing else leaves a library: no symbol of one copy can stand in for the other's.
    const auto symbols = RunCommand(
        {"nm", "-D", "--defined-only", "--format=just-symbols", (bin / "libDaRuvor.so").string()});
    ASSERT_EQ(symbols.m_lExitCode, 0) << symbols.m_Output;
    EXPECT_EQ(std::count(symbols.m_Output.begin(), symbols.m_Output.end(), '\n'), 21)
        << symbols.m_Output;

    auto open1 = reinterpret_cast<plat::compress::CxOpenArchiveFn>(dlsym(pFirst, "cxOpenArchive"));
    auto add1 = reinterpret_cast<plat::compress::CxAddFn>(dlsym(pFirst, "cxAdd"));
    auto add2 = reinterpret_cast<plat::compress::CxAddFn>(dlsym(pSecond, "cxAdd"));
    auto close1 =
        reinterpret_cast<plat::compress::CxCloseArchiveFn>(dlsym(pFirst, "cxCloseArchive"));
    ASSERT_EQ(open1("/nonexistent/a.qxb", CX_MODE_READ_WRITE), CX_OK);
    EXPECT_EQ(add1("/nonexistent\\*.*"), CX_OK);
    EXPECT_EQ(add2("/nonexistent\\*.*"), CX_ERR_NOT_OPEN);
    EXPECT_EQ(cxAdd("/nonexistent\\*.*"), CX_ERR_NOT_OPEN);  // nor with this program's copy
    EXPECT_EQ(close1(), CX_OK);
    dlclose(pSecond);
    dlclose(pFirst);
}

}  // namespace
