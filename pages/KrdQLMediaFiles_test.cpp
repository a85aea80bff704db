// Media file paths, page files, exported pictures and link paths of the media object, on the
// fixture book and its distribution disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"
#include "testsupport/PageChecker.h"

namespace {

namespace fs = std::filesystem;

using quillora::testing::DiskAnswer;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

// The cases that look at paths before their conversion into URLs set no media flag: they leave
// out kMediaFlagFileUrls, which the object's default word holds.

std::string ReadBytes(const fs::path& in_Path) {
    std::ifstream in(in_Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& in_Path, const std::string& in_Bytes) {
    fs::create_directories(in_Path.parent_path());
    std::ofstream(in_Path, std::ios::binary) << in_Bytes;
}

// The files of a folder tree, relative to it ("a/b"), in order.
std::vector<std::string> FilesUnder(const fs::path& in_Folder) {
    std::vector<std::string> names;
    if (fs::exists(in_Folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(in_Folder)) {
            if (entry.is_regular_file()) {
                names.push_back(fs::relative(entry.path(), in_Folder).generic_string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A Windows-form relative path ("media\JPG\") in host form ("media/JPG/").
std::string HostForm(const wstring& in_Relative) {
    std::string text = NarrowText(in_Relative);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

class MediaFilesTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        m_PageFolder = m_Root / "pages";
        fs::create_directories(m_PageFolder);
    }

    // The page folder as the object holds it: Windows form with a backslash at its end.
    wstring PageFolder() const { return WinPath(m_PageFolder) + u"\\"; }
    // A file of the book's folder in the user's library and on the disk (drive Q:), as the
    // library names them.
    wstring BookFile(const char16_t* in_pName) const {
        return WinPath(BookFolder()) + u"\\" + in_pName;
    }
    static wstring DiskFile(const char16_t* in_pName) {
        return wstring(u"Q:\\Data\\Books\\0-00-000001-X\\") + in_pName;
    }

    // An article of the fixture book with the page folder set and the flags given.
    std::unique_ptr<KrdQLMediaDO> Media(std::uint32_t in_lID, MediaFlags in_lFlags) {
        auto pMedia = std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
        pMedia->GetExporter().SetPageFolder(WinPath(m_PageFolder));
        pMedia->EnsureTemplatePrefs();
        pMedia->SetMediaFlags(in_lFlags);
        return pMedia;
    }

    // LocateMediaFile of the object's first (or second) medium, on its view-data record, with
    // the book's media folders; the name text is the nine-digit id (+ "b" for the second).
    bool Locate(KrdQLMediaDO& io_Media, wstring& io_Path, bool in_bSecond = false) {
        int lLocation = 0;
        int lWhere = 0;
        KrdTable* pTable = io_Media.LocateViewData(io_Media.GetIDValue(), &lLocation, &lWhere);
        EXPECT_NE(nullptr, pTable);
        if (pTable == nullptr) {
            return false;
        }
        if (in_bSecond) {
            char cLocation = 0;
            EXPECT_EQ(0, pTable->GetChar("LOCATION2", cLocation));
            lLocation = static_cast<std::uint8_t>(cLocation);
            EXPECT_TRUE(io_Media.SelectSecondMedium(pTable, lLocation, false));
        }
        wstring primary;
        wstring secondary;
        io_Media.GetMediaFolderPath(primary, false, 1);
        io_Media.GetMediaFolderPath(secondary, false, 2);
        wstring name;
        io_Media.FormatObjectID(name, 0);
        const bool bFound =
            io_Media.LocateMediaFile(*pTable, lLocation, primary, secondary,
                                     in_bSecond ? name + u"b" : name, io_Path, in_bSecond);
        io_Media.CloseCachedTables();
        return bFound;
    }

    // The name that the page folder gives a copy of an object's medium (no extension).
    wstring CopyName(KrdQLMediaDO& io_Media) {
        wstring id;
        wstring book;
        io_Media.FormatObjectID(id, 0);
        return id + io_Media.GetBookIDText(book) + io_Media.GetExporter().GetPageCounterText();
    }

    // Sets the view-data field of a record of the library's view data.
    void WriteViewData(std::uint32_t in_lID, const char* in_pField, const wstring& in_Value) {
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(in_lID, kMediaFlagsNone);
        int lLocation = 0;
        int lWhere = 0;
        KrdTable* pTable = pMedia->LocateViewData(in_lID, &lLocation, &lWhere);
        ASSERT_NE(nullptr, pTable);
        ASSERT_EQ(1, lWhere);
        ASSERT_EQ(0, pTable->AssignString(in_pField, in_Value));
        ASSERT_EQ(0, pTable->Flush());
        pMedia->CloseCachedTables();
    }

    fs::path m_PageFolder;
};

// Where the media file of a record is found or put, by location and flags: used where it lies
// (in the book folder or, failing that, in the disk's), or copied below the page folder with
// the source's extension.
TEST_F(MediaFilesTest, MediaFilesAreFoundOrCopiedByTheirFlags) {
    struct Case {
        const char* m_pWhat;
        std::uint32_t m_lID;
        MediaFlags m_lFlags;
        bool m_bCopied;
        const char16_t* m_pSubfolder;  // of the page folder, for a copy
    };
    const Case cases[] = {
        {"a file of the book is used where it is", 13, kMediaFlagsNone, false, u""},
        {"a file only in the second folder is used from there", 17, kMediaFlagsNone, false, u""},
        {"an export copies the file into the page folder", 13, kMediaFlagExport, true, u""},
        {"an export copies a file of the second folder", 17, kMediaFlagExport, true, u""},
        {"the media subfolder and the format's folder", 13,
         kMediaFlagExport | kMediaFlagMediaSubfolder, true, u"media\\JPG\\"},
        {"a GIF goes into the GIF folder", 16, kMediaFlagExport | kMediaFlagMediaSubfolder, true,
         u"media\\GIF\\"},
        {"the media subfolder alone does not copy", 13, kMediaFlagMediaSubfolder, false, u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        InsertDisk();
        fs::remove_all(m_PageFolder);
        fs::create_directories(m_PageFolder);
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(test.m_lID, test.m_lFlags);
        const char16_t* pFile = test.m_lID == 13   ? u"reading.jpg"
                                : test.m_lID == 16 ? u"seal.gif"
                                                   : u"stacks.jpg";
        const bool bOnDisk = test.m_lID == 17;
        const fs::path source = (bOnDisk ? DiskBookFolder() : BookFolder()) / NarrowText(pFile);
        wstring path = u"stale";
        ASSERT_TRUE(Locate(*pMedia, path));
        if (!test.m_bCopied) {
            EXPECT_EQ(bOnDisk ? DiskFile(pFile) : BookFile(pFile), path);
            EXPECT_EQ(std::vector<std::string>{}, FilesUnder(m_PageFolder));
        } else {
            // A picture format names no extension of its own: the copy keeps the source's.
            const wstring name = pFile;
            const wstring relative =
                wstring(test.m_pSubfolder) + CopyName(*pMedia) + name.substr(name.rfind(u'.'));
            EXPECT_EQ(PageFolder() + relative, path);
            EXPECT_EQ(std::vector<std::string>{HostForm(relative)}, FilesUnder(m_PageFolder));
            EXPECT_EQ(ReadBytes(source), ReadBytes(m_PageFolder / HostForm(relative)));
        }
        EXPECT_TRUE(m_Requests.empty());
        EjectDisk();
    }
}

// A file that only the disk holds, with the disk out: the host is asked for the disk; a refusal
// fails the lookup, an inserted disk finds the file. Without may-load nobody is asked.
TEST_F(MediaFilesTest, AFileOnTheDiskAsksForTheDisk) {
    {
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(17, kMediaFlagsNone);
        wstring path;
        EXPECT_FALSE(Locate(*pMedia, path));
        ASSERT_EQ(1u, m_Requests.size());
        EXPECT_EQ(1, m_Requests[0].m_lKind);
    }
    m_Requests.clear();
    {
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(17, 0x400000);
        Answer({DiskAnswer::kInsert});
        wstring path;
        EXPECT_TRUE(Locate(*pMedia, path));
        EXPECT_EQ(DiskFile(u"stacks.jpg"), path);
        ASSERT_EQ(1u, m_Requests.size());
        EXPECT_EQ(2, m_Requests[0].m_lKind);
    }
    EjectDisk();
    m_Requests.clear();
    {
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(17, kMediaFlagsNone);
        pMedia->SetMayLoad(false);
        wstring path;
        EXPECT_FALSE(Locate(*pMedia, path));
        EXPECT_TRUE(m_Requests.empty());
    }
}

// An existing copy is refreshed from a newer book file only under 0x4000; a copy newer than
// the book's file stays.
TEST_F(MediaFilesTest, CopiesAreRefreshedUnderTheRefreshFlag) {
    struct Case {
        MediaFlags m_lFlags;
        bool m_bCopyOlder;
        bool m_bRefreshed;
    };
    const Case cases[] = {
        {kMediaFlagExport, true, false},
        {kMediaFlagExport | kMediaFlagRefreshCopies, true, true},
        {kMediaFlagExport | kMediaFlagRefreshCopies, false, false},
    };
    const fs::path source = BookFolder() / "reading.jpg";
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << test.m_lFlags << " older " << test.m_bCopyOlder);
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, test.m_lFlags);
        const fs::path copy = m_PageFolder / NarrowText(CopyName(*pMedia) + u".jpg");
        WriteBytes(copy, "an old copy");
        const auto sourceTime = fs::last_write_time(source);
        fs::last_write_time(copy, test.m_bCopyOlder ? sourceTime - std::chrono::hours(1)
                                                    : sourceTime + std::chrono::hours(1));
        wstring path;
        ASSERT_TRUE(Locate(*pMedia, path));
        EXPECT_EQ(WinPath(copy), path);
        EXPECT_EQ(test.m_bRefreshed ? ReadBytes(source) : "an old copy", ReadBytes(copy));
    }
}

// Data stored in the record is exported into the page folder; a medium on the server is its
// URL when connected, else the no-connection picture; a generated file that is missing fails.
TEST_F(MediaFilesTest, StoredGeneratedAndServerMedia) {
    // Location 3: the record's text, once; again only when asked to refresh and older.
    std::unique_ptr<KrdQLMediaDO> pStored = Media(4, kMediaFlagsNone);
    wstring path;
    ASSERT_TRUE(Locate(*pStored, path));
    const wstring copy = PageFolder() + CopyName(*pStored);
    EXPECT_EQ(copy, path);
    EXPECT_EQ("<p>Lending, as installed.</p>",
              ReadBytes(m_PageFolder / NarrowText(CopyName(*pStored))));

    // Location 4: the book-media URL while connected.
    std::unique_ptr<KrdQLMediaDO> pServer = Media(6, kMediaFlagsNone);
    ASSERT_TRUE(Locate(*pServer, path));
    wstring url;
    pServer->BuildBookMediaURL(false, u"000000006", url);
    EXPECT_EQ(url, path);
    pServer->SetConnected(false);
    ASSERT_TRUE(Locate(*pServer, path));
    EXPECT_EQ(PageFolder() + CopyName(*pServer), path);

    // Location 1 of LocateMediaFile (a file generated earlier) that is missing.
    std::unique_ptr<KrdQLMediaDO> pGenerated = Media(13, kMediaFlagsNone);
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = pGenerated->LocateViewData(13, &lLocation, &lWhere);
    ASSERT_NE(nullptr, pTable);
    EXPECT_FALSE(pGenerated->LocateMediaFile(*pTable, 1, u"", u"", u"000000013", path, false));
    EXPECT_EQ(PageFolder() + CopyName(*pGenerated), path);
    WriteBytes(m_PageFolder / NarrowText(CopyName(*pGenerated)), "made before");
    EXPECT_TRUE(pGenerated->LocateMediaFile(*pTable, 1, u"", u"", u"000000013", path, false));
    pGenerated->CloseCachedTables();

    // Under 0x20000000 nothing is looked at.
    std::unique_ptr<KrdQLMediaDO> pNoDisk = Media(17, kMediaFlagBarePage);
    path = u"untouched";
    EXPECT_TRUE(Locate(*pNoDisk, path));
    EXPECT_EQ(u"untouched", path);
    EXPECT_TRUE(m_Requests.empty());
}

// A "VIEWDATA" name that leads outside the book's folders reads, copies and deletes nothing
// there, and asks for no disk; the file placed outside survives.
TEST_F(MediaFilesTest, HostileViewDataNamesStayInTheirFolder) {
    const fs::path outside = DataFolder() / "outside.jpg";
    const fs::path outsideBooks = DataFolder() / "Books" / "outside.jpg";
    WriteBytes(outside, "outside");
    WriteBytes(outsideBooks, "outside the book");
    InsertDisk();
    const char16_t* const names[] = {
        u"..\\..\\outside.jpg", u"..\\outside.jpg", u"a\\..\\..\\outside.jpg", u"../../outside.jpg",
        u"\\outside.jpg",       u"Z:\\outside.jpg", u"Z:outside.jpg",          u"... \\outside.jpg",
    };
    for (const char16_t* pName : names) {
        SCOPED_TRACE(NarrowText(pName));
        WriteViewData(13, "VIEWDATA", pName);
        for (MediaFlags lFlags :
             {kMediaFlagsNone, kMediaFlagExport, kMediaFlagExport | kMediaFlagRefreshCopies}) {
            std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, lFlags);
            wstring path = u"untouched";
            EXPECT_FALSE(Locate(*pMedia, path));
            EXPECT_EQ(std::string::npos, NarrowText(path).find("outside"));
        }
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagsNone);
        EXPECT_TRUE(pMedia->CheckViewDataLocations());
    }
    // The fixture's own stray record names both media outside.
    for (bool bSecond : {false, true}) {
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(18, kMediaFlagExport);
        wstring path;
        EXPECT_FALSE(Locate(*pMedia, path, bSecond));
    }
    std::unique_ptr<KrdQLMediaDO> pStray = Media(18, kMediaFlagsNone);
    EXPECT_TRUE(pStray->CheckViewDataLocations());

    // An HTML medium named outside its folder is not read either.
    WriteBytes(DataFolder() / "outside.htm", "<p>outside</p>");
    WriteViewData(2, "VIEWDATA", u"..\\..\\outside.htm");
    std::unique_ptr<KrdQLMediaDO> pHtml = Media(2, kMediaFlagsNone);
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = pHtml->LocateViewData(2, &lLocation, &lWhere);
    ASSERT_NE(nullptr, pTable);
    wstring text;
    EXPECT_FALSE(pHtml->LoadViewData(*pTable, lLocation, WinPath(BookFolder()) + u"\\", text));
    EXPECT_EQ(u"", text);
    pHtml->CloseCachedTables();
    EXPECT_TRUE(pHtml->ReadIndexText(text));
    EXPECT_EQ(std::string::npos, NarrowText(text).find("outside"));

    EXPECT_EQ("outside", ReadBytes(outside));
    EXPECT_EQ("outside the book", ReadBytes(outsideBooks));
    EXPECT_EQ(std::vector<std::string>{}, FilesUnder(m_PageFolder));
    EXPECT_TRUE(m_Requests.empty());
    // A name from the article text is an id: anything else resolves nothing.
    bool bReused = true;
    wstring page;
    wstring media;
    wstring html;
    EXPECT_FALSE(pStray->ResolveMedia(u"..\\..\\outside", &bReused, page, media, html, nullptr));
    EXPECT_FALSE(bReused);
}

// The view-data files of a record are deleted from the user's book folder only: by LOCATION
// and LOCATION2 2, never for a record found on the disk.
TEST_F(MediaFilesTest, ViewDataFilesAreDeletedFromTheLibraryOnly) {
    InsertDisk();
    // Record 14: "stamp.jpg" and, as its second medium, "seal.gif".
    std::unique_ptr<KrdQLMediaDO> pStamp = Media(14, kMediaFlagsNone);
    EXPECT_TRUE(pStamp->CheckViewDataLocations());
    EXPECT_FALSE(fs::exists(BookFolder() / "stamp.jpg"));
    EXPECT_FALSE(fs::exists(BookFolder() / "seal.gif"));
    EXPECT_TRUE(fs::exists(BookFolder() / "reading.jpg"));
    // Record 8 lies only on the disk: nothing is deleted there.
    std::unique_ptr<KrdQLMediaDO> pDisk = Media(8, kMediaFlagsNone);
    EXPECT_FALSE(pDisk->CheckViewDataLocations());
    EXPECT_TRUE(fs::exists(DiskBookFolder() / "shelfmarks.htm"));
    // No record at all.
    EXPECT_FALSE(Media(77, kMediaFlagsNone)->CheckViewDataLocations());
}

// Page file names and the search for an existing page by its kind.
TEST_F(MediaFilesTest, PageFilesAreFoundByTheirKind) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagFileUrls);
    wstring book;
    pMedia->GetBookIDText(book);
    ASSERT_FALSE(book.empty());
    wstring name;
    EXPECT_EQ(u"000000013" + book, pMedia->GetPageFileName(name));
    EXPECT_EQ(u"000000001" + book + u".htm", Media(1, kMediaFlagsNone)->GetPageFileName(name));

    const std::string plain = "000000013" + NarrowText(book) + "L0007.htm";
    WriteBytes(m_PageFolder / plain, "plain page");
    wstring found = u"stale";
    EXPECT_TRUE(pMedia->FindPageFile(PageFolder(), found, nullptr));
    EXPECT_EQ(WidenText(plain), found);
    // A full-screen object looks only for "fs" pages.
    pMedia->GetExporter().SetFullScreenPage(true);
    EXPECT_FALSE(pMedia->FindPageFile(PageFolder(), found, nullptr));
    EXPECT_EQ(u"", found);
    WriteBytes(m_PageFolder / ("fs" + plain), "full-screen page");
    EXPECT_TRUE(pMedia->GenerateFullScreenPage(PageFolder(), found, nullptr));
    EXPECT_EQ(WidenText("fs" + plain), found);
    // Another id text.
    const wstring other = u"000000014";
    EXPECT_FALSE(pMedia->FindPageFile(PageFolder(), found, &other));
}

// The page path of a medium: reused, taken over, left alone or new, by the flags.
TEST_F(MediaFilesTest, PagePathsByFlags) {
    std::unique_ptr<KrdQLMediaDO> probe = Media(13, kMediaFlagsNone);
    wstring book;
    probe->GetBookIDText(book);
    const wstring existing = u"000000013" + book + u"L0007.htm";
    const wstring stale = u"C:\\stale.htm";
    struct Case {
        const char* m_pWhat;
        MediaFlags m_lFlags;
        bool m_bPageExists;
        const char16_t* m_pExtraText;
        const char16_t* m_pCounter;  // the counter text before
        bool m_bReused;
        // The page path: "existing", "stale" (left as it was), "speech", "counter" (the
        // library's next counter name), or the counter text itself.
        const char* m_pPath;
    };
    const Case cases[] = {
        {"an existing page is reused under 0x4", kMediaFlagFileUrls, true, u"", u"_9_", true,
         "existing"},
        {"0x4000000 takes the page over, not reused", kMediaFlagFileUrls | kMediaFlagNewPage, true,
         u"", u"", false, "existing"},
        {"without 0x4 the path is left alone", kMediaFlagsNone, true, u"", u"", false, "stale"},
        {"a new page keeps the counter text it has", kMediaFlagFileUrls, false, u"", u"_9_", false,
         "_9_"},
        {"an empty counter text takes the library's next name", kMediaFlagFileUrls, false, u"", u"",
         false, "counter"},
        {"0x4000000 takes the counter from the text", kMediaFlagNewPage, false, u"page_7_x", u"_9_",
         false, "_7_"},
        {"a text without its counter part", kMediaFlagNewPage, false, u"page", u"_9_", false, ""},
        {"the speech page", 0x1048000, true, u"", u"", false, "speech"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        fs::remove_all(m_PageFolder);
        fs::create_directories(m_PageFolder);
        if (test.m_bPageExists) {
            WriteBytes(m_PageFolder / NarrowText(existing), "page");
        }
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, test.m_lFlags);
        pMedia->SetExtraText(test.m_pExtraText);
        pMedia->GetExporter().SetPageCounterText(test.m_pCounter);
        bool bReused = !test.m_bReused;
        wstring html;
        wstring page = stale;
        wstring media;
        ASSERT_TRUE(
            pMedia->MakePageFilePath(u"000000013", nullptr, 2, &bReused, html, page, media));
        EXPECT_EQ(test.m_bReused, bReused);
        const std::string expected = test.m_pPath;
        if (expected == "existing") {
            EXPECT_EQ(PageFolder() + existing, page);
            EXPECT_EQ(u"L0007", pMedia->GetExporter().GetPageCounterText());
        } else if (expected == "stale") {
            EXPECT_EQ(stale, page);
        } else if (expected == "speech") {
            EXPECT_EQ(PageFolder() + u"speech.htm", page);
        } else if (expected == "counter") {
            // The fixture's library opens without file counters: its next name is empty.
            wstring next;
            m_Library.GetNextCounterName(next);
            EXPECT_EQ(next, pMedia->GetExporter().GetPageCounterText());
            EXPECT_EQ(PageFolder() + u"000000013" + book +
                          pMedia->GetExporter().GetPageCounterText() + u".htm",
                      page);
        } else {
            EXPECT_EQ(WidenText(expected), pMedia->GetExporter().GetPageCounterText());
            EXPECT_EQ(PageFolder() + u"000000013" + book + WidenText(expected) + u".htm", page);
        }
        EXPECT_EQ(u"", html);
        EXPECT_EQ(u"", media);
    }
}

// A reused full-screen page of a medium with a page of its own (the reading room, AMI): its
// medium is located again and its full-screen page built anew, by the page file path and by
// the media lookup alike; the lookup reuses the page.
TEST_F(MediaFilesTest, AReusedFullScreenPageIsBuiltAnew) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagFileUrls);
    wstring book;
    pMedia->GetBookIDText(book);
    const wstring existing = u"fs000000013" + book + u"L0007.htm";
    WriteBytes(m_PageFolder / NarrowText(existing), "full-screen page");
    pMedia->GetExporter().SetFullScreenPage(true);
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = pMedia->LocateViewData(13, &lLocation, &lWhere);
    ASSERT_NE(nullptr, pTable);
    // The page of the medium's picture, as the lookup left its format.
    wstring expected;
    pMedia->BuildFullScreenPage(expected, BookFile(u"reading.jpg"));
    ASSERT_NE(wstring::npos, expected.find(u"reading.jpg"));
    bool bReused = false;
    wstring html;
    wstring page;
    wstring media;
    ASSERT_TRUE(
        pMedia->MakePageFilePath(u"000000013", pTable, lLocation, &bReused, html, page, media));
    EXPECT_TRUE(bReused);
    EXPECT_EQ(PageFolder() + existing, page);
    EXPECT_EQ(BookFile(u"reading.jpg"), media);
    EXPECT_EQ(expected, html);
    pMedia->CloseCachedTables();

    bReused = false;
    html.clear();
    page.clear();
    media.clear();
    ASSERT_TRUE(pMedia->ResolveMedia(u"000000013", &bReused, page, media, html, nullptr));
    EXPECT_TRUE(bReused);
    EXPECT_EQ(PageFolder() + existing, page);
    EXPECT_EQ(expected, html);
    pMedia->CloseCachedTables();
}

// Pictures copied next to the pages and their links, for each flag: the copy keeps the
// picture's name (lower case, ".gif" added), and the page folder in the link becomes "./",
// "../" or "../../" whatever the case the page folder is written in.
TEST_F(MediaFilesTest, ExportedPictureLinksByFlags) {
    const fs::path pictures = m_Root / "Pics";
    WriteBytes(pictures / "Map", "the map");
    const wstring source = WinPath(pictures / "Map");
    const wstring lower = ToLowerText(PageFolder());
    struct Case {
        MediaFlags m_lFlags;
        bool m_bLowerFolder;
        wstring m_Link;
    };
    const Case cases[] = {
        {kMediaFlagsNone, true, u"./images/map.gif"},
        {kMediaFlagRelativeLinks, true, u"../images/map.gif"},
        {kMediaFlagRelativeLinks | kMediaFlagDeepRelativeLinks, true, u"../../images/map.gif"},
        {kMediaFlagDeepRelativeLinks, true, u"./images/map.gif"},
        {kMediaFlagsNone, false, u"./images/map.gif"},
        {kMediaFlagRelativeLinks, false, u"../images/map.gif"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << test.m_lFlags << " lower " << test.m_bLowerFolder);
        fs::remove_all(m_PageFolder);
        fs::create_directories(m_PageFolder);
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, test.m_lFlags);
        pMedia->GetExporter().SetPageFolder(test.m_bLowerFolder ? lower : PageFolder());
        wstring path = source;
        ASSERT_TRUE(pMedia->ExportImage(path));
        EXPECT_EQ(test.m_Link, path);
        EXPECT_EQ(std::vector<std::string>{"images/map.gif"}, FilesUnder(m_PageFolder));
        EXPECT_EQ("the map", ReadBytes(m_PageFolder / "images" / "map.gif"));
    }
    // With 0x4 or 0x10000000 the link is the same.
    for (MediaFlags lFlags : {kMediaFlagFileUrls, kMediaFlagExport}) {
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, lFlags);
        pMedia->GetExporter().SetPageFolder(lower);
        wstring path = source;
        ASSERT_TRUE(pMedia->ExportImage(path));
        EXPECT_EQ(u"./images/map.gif", path);
    }
}

// Pictures of one name from different folders get copies of their own; the same picture again
// takes its copy; a copy that fails is reported and yields no link.
TEST_F(MediaFilesTest, ExportedPicturesOfOneNameKeepTheirOwnCopies) {
    WriteBytes(m_Root / "Pics" / "Map", "the first map");
    WriteBytes(m_Root / "Other" / "map", "the second map");
    WriteBytes(m_Root / "Third" / "MAP", "the third map");
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagsNone);
    pMedia->GetExporter().SetPageFolder(ToLowerText(PageFolder()));
    const auto exportOf = [&](const char* in_pFolder, const char* in_pName) {
        wstring path = WinPath(m_Root / in_pFolder / in_pName);
        EXPECT_TRUE(pMedia->ExportImage(path)) << in_pFolder;
        return path;
    };
    EXPECT_EQ(u"./images/map.gif", exportOf("Pics", "Map"));
    EXPECT_EQ(u"./images/map_2.gif", exportOf("Other", "map"));
    EXPECT_EQ(u"./images/map.gif", exportOf("Pics", "Map"));
    EXPECT_EQ(u"./images/map_3.gif", exportOf("Third", "MAP"));
    EXPECT_EQ(u"./images/map_2.gif", exportOf("Other", "map"));
    EXPECT_EQ("the first map", ReadBytes(m_PageFolder / "images" / "map.gif"));
    EXPECT_EQ("the second map", ReadBytes(m_PageFolder / "images" / "map_2.gif"));
    EXPECT_EQ("the third map", ReadBytes(m_PageFolder / "images" / "map_3.gif"));

    // A picture that is not there: false, the path stays, nothing is copied.
    const wstring missing = WinPath(m_Root / "Pics" / "Gone");
    wstring path = missing;
    EXPECT_FALSE(pMedia->ExportImage(path));
    EXPECT_EQ(missing, path);
    EXPECT_FALSE(fs::exists(m_PageFolder / "images" / "gone.gif"));
    // A path that names a folder has no picture name.
    path = WinPath(m_Root / "Pics") + u"\\";
    EXPECT_FALSE(pMedia->ExportImage(path));
    // A page folder whose "images" cannot be made.
    WriteBytes(m_Root / "blocked" / "images", "a file where the folder would go");
    pMedia->GetExporter().SetPageFolder(ToLowerText(WinPath(m_Root / "blocked")) + u"\\");
    path = WinPath(m_Root / "Pics" / "Map");
    EXPECT_FALSE(pMedia->ExportImage(path));
    EXPECT_EQ(WinPath(m_Root / "Pics" / "Map"), path);
}

// Every picture that a template names after "**shvil**" is exported and linked.
TEST_F(MediaFilesTest, TemplatePicturesAreExportedInTurn) {
    const fs::path icons = m_Root / "Icons" / "ami";
    WriteBytes(icons / "play.gif", "play");
    WriteBytes(icons / "stop.gif", "stop");
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagsNone);
    pMedia->GetExporter().SetPageFolder(ToLowerText(PageFolder()));
    wstring text =
        u"<IMG SRC=\"**shvil**play.gif\"><IMG SRC=\"**shvil**stop.gif\" ALT=x>"
        u"<IMG SRC=\"**shvil**gone.gif\">";
    pMedia->ExportPathImages(text, WinPath(icons) + u"\\");
    EXPECT_EQ(
        u"<IMG SRC=\"./images/play.gif.gif\"><IMG SRC=\"./images/stop.gif.gif\" ALT=x>"
        u"<IMG SRC=\"" +
            WinPath(icons) + u"\\gone.gif\">",
        text);
    EXPECT_EQ((std::vector<std::string>{"images/play.gif.gif", "images/stop.gif.gif"}),
              FilesUnder(m_PageFolder));
}

// Link and server paths, and the GIF tokens of a page.
TEST_F(MediaFilesTest, LinkAspAndGifPaths) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagFileUrls);
    const wstring picture = PageFolder() + u"images\\a b.gif";
    wstring link;
    wstring reference;
    pMedia->MakeFileReference(reference, picture, true);
    EXPECT_EQ(reference, pMedia->MakeLinkPath(link, picture, true));
    pMedia->SetMediaFlags(kMediaFlagExport);
    EXPECT_EQ(picture, pMedia->MakeLinkPath(link, picture, true));

    wstring asp = Book()->GetAspPrefix() + u"images\\a b.gif";
    ReplaceAll(asp, u"\\", u"/", false);
    EXPECT_EQ(asp, pMedia->MakeAspPath(picture));
    EXPECT_EQ(u"D:/x/y.gif", pMedia->MakeAspPath(u"D:\\x\\y.gif"));

    pMedia->SetMediaFlags(kMediaFlagsNone);
    EXPECT_EQ(u"..\\images\\a b.gif", pMedia->MakeRelativeImagePath(picture));
    pMedia->SetMediaFlags(kMediaFlagDeepRelativeLinks);
    EXPECT_EQ(u"..\\..\\images\\a b.gif", pMedia->MakeRelativeImagePath(picture));

    pMedia->SetMediaFlags(kMediaFlagsNone);
    // A page names the files as a browser here opens them: drive Z: is the host's root.
    const auto hostUrl = [](wstring in_Path) {
        EXPECT_TRUE(in_Path.starts_with(u"Z:\\")) << NarrowText(in_Path);
        in_Path.erase(0, 2);
        std::replace(in_Path.begin(), in_Path.end(), u'\\', u'/');
        return u"file://" + in_Path;
    };
    const wstring line = hostUrl(Book()->GetLineBackgroundFile());
    const wstring prefix = hostUrl(Book()->GetBackgroundPrefix());
    wstring text =
        u"<A HREF=**gif2**><IMG SRC=\"**ExtraGif#3**\"><IMG SRC=\"**ExtraGif#4**\">"
        u"**gif2**<IMG SRC=\"**ExtraGif#\">";
    EXPECT_TRUE(pMedia->ReplaceGifTokens(text));
    EXPECT_EQ(u"<A HREF=\"" + line + u"\"><IMG SRC=\"" + prefix + u"3\"><IMG SRC=\"" + prefix +
                  u"4\">**gif2**<IMG SRC=\"" + prefix + u"\">",
              text);

    // The book's line page ("-line" after the background) and the program folder as a link:
    // the host's URL of the folder, with or without 0x4; under 0x10000000 the plain path.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(Book()->GetBackgroundFile() + u"-line", pMedia->GetLinePageFileName(link));
    const wstring program = WinPath(ProgramFolder()) + u"\\";
    EXPECT_EQ(NarrowText(hostUrl(program)), NarrowText(pMedia->GetLibraryFolderLink(link)));
    pMedia->SetMediaFlags(kMediaFlagFileUrls);
    EXPECT_EQ(NarrowText(hostUrl(program)), NarrowText(pMedia->GetLibraryFolderLink(link)));
    pMedia->SetMediaFlags(kMediaFlagExport);
    EXPECT_EQ(NarrowText(program), NarrowText(pMedia->GetLibraryFolderLink(link)));
    // Without a book there is neither.
    KrdQLMediaDO loose;
    EXPECT_EQ(u"", loose.GetLinePageFileName(link));
    EXPECT_EQ(u"", loose.GetLibraryFolderLink(link));
}

// The page shown for a medium on the server while there is no connection.
TEST_F(MediaFilesTest, NotConnectedPageIsWrittenIntoThePageFolder) {
    WriteTemplateValues(false, {{u"Not Connected HTML",
                                 u"<HTML><BODY><P>No connection for **aidee**.</P>"
                                 u"<P>**aidee**</P></BODY></HTML>"}});
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(6, kMediaFlagsNone);
    wstring html;
    wstring page;
    ASSERT_TRUE(pMedia->WriteNotConnectedPage(html, page, u"000000006"));
    const wstring expected =
        u"<HTML><BODY><P>No connection for 000000006.</P><P>**aidee**</P></BODY></HTML>";
    EXPECT_EQ(expected, html);
    EXPECT_EQ(PageFolder() + u"NoConnection" + pMedia->GetExporter().GetPageCounterText() + u".htm",
              page);
    EXPECT_EQ(NarrowText(expected),
              ReadBytes(m_PageFolder /
                        ("NoConnection" + NarrowText(pMedia->GetExporter().GetPageCounterText()) +
                         ".htm")));
    // A template that names the object once gives a whole page, read by the page checker.
    WriteTemplateValues(false, {{u"Not Connected HTML",
                                 u"<HTML><HEAD><TITLE>Offline</TITLE></HEAD><BODY>"
                                 u"<P>No connection for <B>**aidee**</B>.</P></BODY></HTML>"}});
    std::unique_ptr<KrdQLMediaDO> pOther = Media(6, kMediaFlagsNone);
    ASSERT_TRUE(pOther->WriteNotConnectedPage(html, page, u"000000006"));
    EXPECT_TRUE(quillora::testing::PageIsWellFormed(
        m_PageFolder /
        ("NoConnection" + NarrowText(pOther->GetExporter().GetPageCounterText()) + ".htm")));
    // A page folder that does not exist.
    pMedia->GetExporter().SetPageFolder(WinPath(m_Root / "nowhere") + u"\\");
    EXPECT_FALSE(pMedia->WriteNotConnectedPage(html, page, u"000000006"));
}

// The media file of an object in a folder of the caller's choice.
TEST_F(MediaFilesTest, MediaFilePathInAFolderOfTheCaller) {
    const fs::path folder = m_Root / "export";
    fs::create_directories(folder);
    std::unique_ptr<KrdQLMediaDO> pStored = Media(4, kMediaFlagsNone);
    wstring book;
    pStored->GetBookIDText(book);
    wstring path;
    std::int16_t sFormat = -1;
    ASSERT_TRUE(pStored->GetMediaFilePath(WinPath(folder), path, &sFormat));
    EXPECT_EQ(8, sFormat);
    EXPECT_EQ(WinPath(folder) + u"\\0000000004" + book, path);
    EXPECT_EQ("<p>Lending, as installed.</p>",
              ReadBytes(folder / NarrowText(u"0000000004" + book)));

    std::unique_ptr<KrdQLMediaDO> pFile = Media(13, kMediaFlagsNone);
    ASSERT_TRUE(pFile->GetMediaFilePath(WinPath(folder), path, &sFormat));
    EXPECT_EQ(2, sFormat);
    EXPECT_EQ(BookFile(u"reading.jpg"), path);
    EXPECT_FALSE(KrdQLMediaDO().GetMediaFilePath(WinPath(folder), path, &sFormat));
}

// The extension of a copied medium: by format code, or by the set's own list.
TEST_F(MediaFilesTest, CopiedMediaExtensions) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, kMediaFlagsNone);
    const std::pair<std::uint16_t, const char16_t*> fixed[] = {
        {1, u""}, {2, u""}, {4, u"mov"}, {21, u"mov"}, {19, u"pdb"}, {20, u"mol"}, {10, u""},
    };
    wstring extension;
    for (const auto& [wFormat, pExtension] : fixed) {
        EXPECT_EQ(pExtension, pMedia->GetExporter().GetMediaFileExtension(extension, wFormat))
            << wFormat;
    }
    WriteTemplateValues(false, {{u"FlexibleFormats", u"1"},
                                {u"Max Media Format", u"30"},
                                {u"NeedExtension #4", u"1"},
                                {u"FormatExtension #4", u"qt,mov"},
                                {u"NeedExtension #25", u"1"},
                                {u"FormatExtension #25", u"svg"},
                                {u"FormatExtension #20", u"mol"}});
    // A format that needs no extension has none, whatever its list says.
    const std::pair<std::uint16_t, const char16_t*> flexible[] = {
        {4, u"qt"}, {25, u"svg"}, {20, u""}, {19, u""}, {2, u""}, {31, u""},
    };
    for (const auto& [wFormat, pExtension] : flexible) {
        EXPECT_EQ(pExtension, pMedia->GetExporter().GetMediaFileExtension(extension, wFormat))
            << wFormat;
    }
}

}  // namespace

namespace {

// The media of an object embedded in an article: found for the page, with a second medium
// where the record has one; a medium whose name leads outside its folder is not resolved.
TEST_F(MediaFilesTest, EmbeddedMediaAreResolvedToTheirFiles) {
    struct Case {
        std::uint32_t m_lID;
        bool m_bResolved;
        const char16_t* m_pFirst;
        const char16_t* m_pSecond;
    };
    const Case cases[] = {
        {13, true, u"reading.jpg", u""},
        {14, true, u"stamp.jpg", u"seal.gif"},
        {16, true, u"seal.gif", u""},
        {18, false, u"", u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lID);
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(test.m_lID, kMediaFlagsNone);
        pMedia->SetEmbedded(true);
        wstring name;
        pMedia->FormatObjectID(name, 0);
        bool bReused = true;
        wstring page = u"untouched";
        wstring media;
        wstring html;
        wstring second;
        EXPECT_EQ(test.m_bResolved,
                  pMedia->ResolveMedia(name, &bReused, page, media, html, &second));
        EXPECT_FALSE(bReused);
        // An embedded object has no page of its own.
        EXPECT_EQ(u"untouched", page);
        if (test.m_bResolved) {
            EXPECT_EQ(BookFile(test.m_pFirst), media);
            EXPECT_EQ(*test.m_pSecond != u'\0' ? BookFile(test.m_pSecond) : wstring(), second);
        }
        pMedia->CloseCachedTables();
    }
    EXPECT_TRUE(m_Requests.empty());
}

}  // namespace
