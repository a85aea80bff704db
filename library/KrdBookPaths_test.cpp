// The book's paths and files over the sample library: the picture files in the user's
// Backgrounds folder (and the ISBNs that must name none), the tree table with and without a
// suffix, the merge targets and relative links of its pages, and the removal of its folder.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/BookTestSupport.h"
#include "library/KrdBook.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::SampleBookTest;
using quillora::testing::WinPath;

class BookPathsTest : public SampleBookTest {
protected:
    fs::path Backgrounds() const { return UserFolder() / "Backgrounds"; }

    // Stores picture bytes under the keys in the book's attributes table.
    void StorePictures(const std::vector<std::pair<wstring, std::string>>& in_Pictures) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(WinPath(BookFolder() / "attributes")));
        for (const auto& [key, bytes] : in_Pictures) {
            ASSERT_TRUE(store.SetBytes(key, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       static_cast<std::uint32_t>(bytes.size())));
        }
    }

    // The exports as Attach and the reloads run them: inside the lock.
    static void Export(KrdBook& io_Book, bool& io_bBackground, bool& io_bGif) {
        io_Book.Lock();
        io_bBackground = io_Book.ExportBackground();
        io_bGif = io_Book.ExportGifFiles();
        io_Book.Unlock();
    }

    // Appends tree items (ID, parent, placement, media-database number) to the book's tree.
    void AddTreeItems(const fs::path& in_Dbf,
                      const std::vector<std::array<std::uint32_t, 4>>& in_Items) {
        std::unique_ptr<KrdTable> pTable = OpenTable(in_Dbf);
        for (const auto& item : in_Items) {
            ASSERT_EQ(0, pTable->AppendStart());
            ASSERT_EQ(0, pTable->Blank());
            ASSERT_EQ(0, pTable->AssignUInt32("ID", item[0]));
            ASSERT_EQ(0,
                      pTable->AssignString("NAME", u"Item " + WidenText(std::to_string(item[0]))));
            ASSERT_EQ(0, pTable->AssignUInt32("PARENTID", item[1]));
            ASSERT_EQ(0, pTable->AssignUInt32("CHILDNUM", 1));
            ASSERT_EQ(0, pTable->AssignByte("MOTYPE", static_cast<std::uint8_t>(item[2])));
            ASSERT_EQ(0, pTable->AssignUInt32("MEDIADBID", item[3]));
            ASSERT_EQ(0, pTable->AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)));
            ASSERT_EQ(0, pTable->Append());
        }
    }

    static void RemoveTable(const fs::path& in_Base) {
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(fs::path(in_Base.string() + pExtension));
        }
    }
};

TEST_F(BookPathsTest, PicturesAreTheStoredImagesOrTheLibrarysBackground) {
    const fs::path own = Backgrounds() / "0-00-000001-X";
    {
        // No "Background" stored: the library's picture, byte for byte; no other picture.
        // Attaching exports the pictures.
        std::unique_ptr<KrdQLBook> pBook = AttachBook();
        EXPECT_EQ(ReadFileBytes(DataFolder() / "bgd.jpg"), ReadFileBytes(own));
        fs::remove(own);
        bool bBackground = false;
        bool bGif = false;
        Export(*pBook, bBackground, bGif);
        EXPECT_TRUE(bBackground);
        EXPECT_TRUE(bGif);
        EXPECT_EQ(ReadFileBytes(DataFolder() / "bgd.jpg"), ReadFileBytes(own));
        EXPECT_FALSE(fs::exists(Backgrounds() / "0-00-000001-X-line"));
        EXPECT_FALSE(fs::exists(Backgrounds() / "0-00-000001-X-1"));
        EXPECT_EQ(WinPath(own), pBook->GetBackgroundFile());
        EXPECT_EQ(WinPath(own) + u"-line", pBook->GetLineBackgroundFile());
        EXPECT_EQ(WinPath(own) + u"-", pBook->GetBackgroundPrefix());
    }
    {
        // A "Background" stored empty (as a compiled book without a picture of its own holds
        // it) is no picture: the library's picture, not an empty file.
        StorePictures({{u"Background", ""}, {u"Additional Gif File", ""}});
        std::unique_ptr<KrdQLBook> pBook = AttachBook();
        EXPECT_EQ(ReadFileBytes(DataFolder() / "bgd.jpg"), ReadFileBytes(own));
        EXPECT_FALSE(fs::exists(Backgrounds() / "0-00-000001-X-line"));
    }
    // Stored images are written as they are; the library's picture is then not read (it is
    // gone here).
    const std::string background("\xff\xd8own background\x00\x01", 19);
    const std::string line = "GIF89a line";
    const std::string first = "GIF89a first";
    const std::string last = "GIF89a twentieth";
    StorePictures({{u"Background", background},
                   {u"Additional Gif File", line},
                   {u"Gif File #1", first},
                   {u"Gif File #20", last}});
    fs::remove(DataFolder() / "bgd.jpg");
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    EXPECT_EQ(background, ReadFileBytes(own));
    EXPECT_EQ(first, ReadFileBytes(Backgrounds() / "0-00-000001-X-1"));
    fs::remove(own);
    bool bBackground = false;
    bool bGif = false;
    Export(*pBook, bBackground, bGif);
    EXPECT_TRUE(bBackground);
    EXPECT_TRUE(bGif);
    EXPECT_EQ(background, ReadFileBytes(own));
    EXPECT_EQ(line, ReadFileBytes(Backgrounds() / "0-00-000001-X-line"));
    EXPECT_EQ(first, ReadFileBytes(Backgrounds() / "0-00-000001-X-1"));
    EXPECT_EQ(last, ReadFileBytes(Backgrounds() / "0-00-000001-X-20"));
    EXPECT_FALSE(fs::exists(Backgrounds() / "0-00-000001-X-2"));

    // Outside the lock the store is closed: the numbered pictures are not written, the
    // background falls back to the library's picture, which is gone: nothing, but true (a
    // page without its background still shows).
    fs::remove(own);
    EXPECT_FALSE(pBook->ExportGifFiles());
    EXPECT_TRUE(pBook->ExportBackground());
    EXPECT_FALSE(fs::exists(own));
}

TEST_F(BookPathsTest, AnIsbnThatIsNotOnePlainNameExportsNothing) {
    StorePictures({{u"Background", "own"}, {u"Gif File #1", "first"}});
    const char16_t* const isbns[] = {u"",          u"..",        u"..\\escaped", u"a\\b",
                                     u"a/b",       u"C:escaped", u"C:\\escaped", u"\\escaped",
                                     u"sub\\..\\x"};
    for (const char16_t* pIsbn : isbns) {
        SCOPED_TRACE(std::string(pIsbn, pIsbn + std::char_traits<char16_t>::length(pIsbn)));
        SetRecordField("ISBN", pIsbn);
        std::unique_ptr<KrdQLBook> pBook = AttachBook();
        bool bBackground = true;
        bool bGif = true;
        Export(*pBook, bBackground, bGif);
        EXPECT_FALSE(bBackground);
        EXPECT_FALSE(bGif);
        EXPECT_EQ(u"", pBook->GetBackgroundFile());
        EXPECT_EQ(u"", pBook->GetLineBackgroundFile());
        EXPECT_EQ(u"", pBook->GetBackgroundPrefix());
    }
    // Nothing was written into the Backgrounds folder or beside it.
    EXPECT_TRUE(fs::is_empty(Backgrounds()));
    for (const fs::path& escaped : {UserFolder() / "escaped", UserFolder() / "x",
                                    Backgrounds() / "a", m_Root / "escaped", DriveC("escaped")}) {
        EXPECT_FALSE(fs::exists(escaped)) << escaped;
    }
}

TEST_F(BookPathsTest, TheTreeTableIsFoundInTheDataOrSecondaryFolderOrAtItsSuffix) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    const fs::path tree = BookFolder() / "tree";
    const fs::path diskTree = DiskData() / "Books" / "0-00-000001-X" / "tree";
    AddTreeItems(fs::path(diskTree.string() + ".dbf"), {{{3, 1, 0, 0}}});

    std::unique_ptr<KrdTable> pTable = pBook->OpenTreeTable(0);
    ASSERT_TRUE(pTable);
    EXPECT_EQ(2, pTable->GetRecordCount());
    EXPECT_EQ(WinPath(tree), pBook->GetTreePath(KrdPathLocation::kDataOrSecondary));
    pTable.reset();

    // The suffix: the data folder's path plus the suffix, whatever exists elsewhere.
    fs::copy_file(tree.string() + ".dbf", tree.string() + "new.dbf");
    fs::copy_file(tree.string() + ".cdx", tree.string() + "new.cdx");
    fs::copy_file(tree.string() + ".fpt", tree.string() + "new.fpt");
    AddTreeItems(fs::path(tree.string() + "new.dbf"), {{{3, 1, 0, 0}}, {{4, 1, 0, 0}}});
    pBook->SetTreeSuffix(u"new", true);
    pTable = pBook->OpenTreeTable(0);
    ASSERT_TRUE(pTable);
    EXPECT_EQ(4, pTable->GetRecordCount());
    pTable.reset();
    // Untested, a missing table is the table layer's error.
    pBook->SetTreeSuffix(u"missing", true);
    EXPECT_THROW(pBook->OpenTreeTable(0), KruException);
    EXPECT_FALSE(pBook->OpenMediaTable());
    pBook->SetTreeSuffix(u"", false);

    // Without the data folder's table the disk's copy is opened; without both, none.
    RemoveTable(tree);
    m_Library.ForgetPathsContaining(u"tree");
    pTable = pBook->OpenTreeTable(0);
    ASSERT_TRUE(pTable);
    EXPECT_EQ(3, pTable->GetRecordCount());
    pTable.reset();
    RemoveTable(diskTree);
    m_Library.ForgetPathsContaining(u"tree");
    EXPECT_FALSE(pBook->OpenTreeTable(0));
    EXPECT_FALSE(pBook->OpenMediaTable());
}

TEST_F(BookPathsTest, MergedPagesAndRelativeLinksFollowTheTree) {
    // 1 root, 2 under it (the sample's), then 3 under 2, 4 under 3, 5 under 4 placed with 3,
    // and a deep item with a nine-digit ID under 4.
    AddTreeItems(BookFolder() / "tree.dbf",
                 {{{3, 2, 0, 0}}, {{4, 3, 0, 0}}, {{5, 4, 3, 0}}, {{123456789, 4, 0, 0}}});
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    struct MergeCase {
        std::uint16_t m_wLevel;
        std::uint32_t m_lID;
        std::uint32_t m_lPage;
    };
    // Tree levels: 1 is at level 1, 2 at level 2, 3 at 3, 4 at 4, 5 and the deep item at 5.
    const MergeCase cases[] = {
        {2, 4, 2},
        {2, 3, 2},
        {2, 2, 0},
        {2, 1, 0},
        {2, 5, 0},
        {2, 99, 0},
        {3, 4, 3},
        {3, 3, 0},
        {3, 123456789, 3},
        {4, 123456789, 4},
        {0, 4, 0},
        {5, 123456789, 0},
        // At level 1 every article below the title is in the title's page.
        {1, 2, 1},
        {1, 4, 1},
        {1, 1, 0},
    };
    for (const MergeCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_wLevel) + " " + std::to_string(test.m_lID));
        pBook->SetCachedMergingLevel(test.m_wLevel);
        EXPECT_EQ(test.m_lPage, pBook->GetMergedPageID(test.m_lID));
    }

    struct LinkCase {
        std::uint32_t m_lID;
        bool m_bUp;
        bool m_bWithFolder;
        bool m_bOneLevel;
        const char16_t* m_pURL;
    };
    const LinkCase links[] = {
        {4, true, true, false, u"../../000000a"},
        {4, true, true, true, u"../000000a"},
        {4, true, false, false, u"../"},
        {4, true, false, true, u"../"},
        {123456789, true, true, false, u"../../123456b"},
        {1000, true, true, false, u"../../000001a"},
        {77, true, true, false, u""},  // not in the tree
        {4, false, false, false, u""},
        {4, false, true, false, u"file:///000000a"},
    };
    AddTreeItems(BookFolder() / "tree.dbf", {{{1000, 1, 0, 0}}});
    for (const LinkCase& test : links) {
        wstring url = u"old";
        pBook->GetRelativeMediaPath(test.m_lID, test.m_bUp, test.m_bWithFolder, test.m_bOneLevel,
                                    url);
        EXPECT_EQ(test.m_pURL, url)
            << test.m_lID << test.m_bUp << test.m_bWithFolder << test.m_bOneLevel;
    }
}

TEST_F(BookPathsTest, DeletingTheBookFolderRemovesItAndForgetsItsPaths) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    wstring path;
    ASSERT_TRUE(
        pBook->GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOnly, false));
    ASSERT_TRUE(pBook->GetKindPath(path, KrdLibraryKind::kAttributesTable,
                                   KrdPathLocation::kDataOnly, false));
    EXPECT_TRUE(pBook->DeleteBookFolder());
    EXPECT_FALSE(fs::exists(BookFolder()));
    EXPECT_TRUE(fs::is_directory(DataFolder() / "Books"));
    // The cache asks the disk again.
    EXPECT_FALSE(
        pBook->GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOnly, false));
    EXPECT_FALSE(pBook->GetKindPath(path, KrdLibraryKind::kAttributesTable,
                                    KrdPathLocation::kDataOnly, false));
    EXPECT_EQ(1, pBook->GetLastHyperQueryStatus());
    // A folder already gone: true.
    EXPECT_TRUE(pBook->DeleteBookFolder());
}

TEST_F(BookPathsTest, AFolderGoneBehindTheCacheIsForgottenAllTheSame) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    wstring path;
    ASSERT_TRUE(
        pBook->GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOnly, false));
    fs::remove_all(BookFolder());
    EXPECT_TRUE(pBook->GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOnly,
                                   false));  // the cache still answers
    EXPECT_TRUE(pBook->DeleteBookFolder());
    EXPECT_FALSE(
        pBook->GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOnly, false));
}

TEST_F(BookPathsTest, OnlyABookFolderIsEverRemoved) {
    // A rooted copy of the book's folder holds its library entry; a rooted folder of another
    // book's entry, or of none, is not a folder of this book. (BOOKPATH is 30 characters
    // wide: the rooted folders lie on drive C.)
    const fs::path copy = DriveC("Elsewhere") / "Handbook";
    fs::create_directories(copy.parent_path());
    fs::copy(BookFolder(), copy, fs::copy_options::recursive);
    const fs::path stranger = DriveC("Stranger");
    fs::copy(DiskData() / "Books" / "0-00-000002-7", stranger, fs::copy_options::recursive);
    const fs::path plain = DriveC("Plain");
    fs::create_directories(plain / "sub");
    quillora::testing::WriteFileBytes(plain / "sub" / "keep.txt", "keep");

    struct DeleteCase {
        wstring m_BookPath;
        fs::path m_Kept;     // must stay
        fs::path m_Removed;  // must go (empty: none)
    };
    const DeleteCase cases[] = {
        {u"", BookFolder(), {}},
        {u"..", DataFolder() / "Books", {}},
        {u"..\\Books", DataFolder() / "Books", {}},
        {u"0-00-000001-X\\..", BookFolder(), {}},
        {u"C:\\Plain", plain / "sub" / "keep.txt", {}},
        {u"C:\\Stranger", stranger / "libentry.dbf", {}},
        {u"C:\\", DriveC("Plain"), {}},
        {u"C:\\Elsewhere\\Handbook", BookFolder(), copy},
        {u"0-00-000001-X", DataFolder() / "Books", BookFolder()},
    };
    for (const DeleteCase& test : cases) {
        SCOPED_TRACE(std::string(test.m_BookPath.begin(), test.m_BookPath.end()));
        SetRecordField("BOOKPATH", test.m_BookPath);
        std::unique_ptr<KrdQLBook> pBook = AttachBook();
        EXPECT_TRUE(pBook->DeleteBookFolder());
        EXPECT_TRUE(fs::exists(test.m_Kept)) << test.m_Kept;
        EXPECT_TRUE(fs::exists(DataFolder() / "Books"));
        if (!test.m_Removed.empty()) {
            EXPECT_FALSE(fs::exists(test.m_Removed)) << test.m_Removed;
        }
    }
}

}  // namespace
