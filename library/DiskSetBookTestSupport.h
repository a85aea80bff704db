// The fixture of the tests that add books from the sample disk set: the set written once for
// a suite (a fresh library with three books on the disks, and a library that holds six of
// seven books already), copied into each test's folder, its library opened as the install
// engine opens it, and helpers that compare folder trees and read the library table with
// Debian's python3-dbf. The book adder's tests open the library themselves; the install
// engine's tests let the engine open it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdSeqListDS.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/FilesTestSupport.h"
#include "installer/KrdSwapDO.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "library/KrdLibrary.h"
#include "platform/compress/CompressTestSupport.h"
#include "storage/KrdCompiler.h"
#include "storage/TableTestSupport.h"

namespace quillora::testing {

namespace fs = std::filesystem;

// The fresh set's new book (on disk 2, template set "Herbal"), and the installed set's book
// that the library holds in full, and one it holds in compact form.
inline const std::string kNewIsbn = "0-00-100002-0";
inline const std::string kFullIsbn = "0-00-100002-0";
inline const std::string kCompactIsbn = "0-00-100004-7";
// The installed set's book on disk 1 that the library holds in full.
inline const std::string kFirstIsbn = "0-00-100001-2";
// The book that the installed set's library does not hold (disk 1).
inline const std::string kMissingIsbn = "0-00-100007-1";

// Every file and folder below a folder: its path relative to it, and its bytes ("<folder>"
// for a folder).
using TreeMap = std::map<std::string, std::string>;

inline TreeMap Tree(const fs::path& in_Folder, const std::set<std::string>& in_Skip = {}) {
    TreeMap files;
    if (!fs::exists(in_Folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(in_Folder)) {
        const fs::path relative = entry.path().lexically_relative(in_Folder);
        if (std::any_of(relative.begin(), relative.end(), [&](const fs::path& in_Part) {
                return in_Skip.count(in_Part.string()) != 0;
            })) {
            continue;
        }
        const std::string name = relative.string();
        files[name] = entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path());
    }
    return files;
}

// The names in which two trees differ: missing, extra, or with other bytes.
inline std::string TreeDifference(const TreeMap& in_Actual, const TreeMap& in_Expected) {
    std::string text;
    for (const auto& [name, bytes] : in_Expected) {
        auto found = in_Actual.find(name);
        if (found == in_Actual.end()) {
            text += " missing " + name + ";";
        } else if (found->second != bytes) {
            text += " changed " + name + ";";
        }
    }
    for (const auto& [name, bytes] : in_Actual) {
        if (in_Expected.count(name) == 0) {
            text += " extra " + name + ";";
        }
    }
    return text;
}

#define EXPECT_SAME_TREE(actual, expected) EXPECT_EQ(TreeDifference(actual, expected), "")

inline std::set<std::string> TopLevel(const fs::path& in_Folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(in_Folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The live rows of the library table as Debian's python3-dbf reads them: one line per row,
// "<field>=<hex of the raw bytes>" for the fields asked, separated by spaces.
inline constexpr const char* kReadLibraryRows =
    "import codecs, dbf, sys\n"
    "t = dbf.Table(sys.argv[1])\n"
    "t.open(dbf.READ_ONLY)\n"
    "t._meta.decoder = codecs.getdecoder('latin1')\n"
    "for r in t:\n"
    "    if not dbf.is_deleted(r):\n"
    "        print(' '.join('%s=%s' % (f, str(r[f.lower()]).rstrip().encode('latin1').hex())\n"
    "                       for f in sys.argv[2:]))\n"
    "t.close()\n";

inline std::string Hex(const std::string& in_Text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : in_Text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The sample disk sets, written once for the suite: a fresh library with three books on
// the disks, and a library that holds the first six of seven books already.
class SuiteDiskSets {
public:
    static void Write() {
        KeepCompressionLibrariesLoaded();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        s_pPrefix = new ScopedPrefix();
        s_pFolder = new TempFolder();
        SampleLibraryCounts counts;
        std::string error;
        SampleDiskSetOptions fresh;
        fresh.m_lBooks = 3;
        ASSERT_TRUE(MakeSampleDiskSet((s_pFolder->Path() / "fresh").string(), fresh, counts, error))
            << error;
        SampleDiskSetOptions installed;
        installed.m_lBooks = 7;
        installed.m_bPreinstalled = true;
        ASSERT_TRUE(
            MakeSampleDiskSet((s_pFolder->Path() / "installed").string(), installed, counts, error))
            << error;
    }
    static void Free() {
        delete s_pFolder;
        s_pFolder = nullptr;
        delete s_pPrefix;
        s_pPrefix = nullptr;
    }
    static fs::path Path(const std::string& in_Name) { return s_pFolder->Path() / in_Name; }

private:
    static inline ScopedPrefix* s_pPrefix = nullptr;
    static inline TempFolder* s_pFolder = nullptr;
};

class DiskSetBookTest : public ConfigTest {
protected:
    static void SetUpTestSuite() { SuiteDiskSets::Write(); }
    static void TearDownTestSuite() { SuiteDiskSets::Free(); }

    void TearDown() override {
        CloseLibrary();
        krd::testing::EndThreadTables();
        ConfigTest::TearDown();
    }

    // Copies the suite's set into the test's folder and opens its library as the install
    // engine does, with the disk's "Data" folder as the secondary data folder.
    void UseSet(const std::string& in_Set, int in_lDisk) {
        m_Root = TempPath("set");
        fs::copy(SuiteDiskSets::Path(in_Set), m_Root, fs::copy_options::recursive);
        m_lDisk = in_lDisk;
        fs::create_directories(User());
        OpenLibrary();
    }

    // Opens the set's library as the install engine does (mode 4, then the books loaded
    // unless asked not to), with the disk's "Data" folder as the secondary data folder, and
    // sets m_pLibrary.
    virtual void OpenLibrary(bool in_bLoadBooks = true) = 0;
    // Closes the library that OpenLibrary opened.
    virtual void CloseLibrary() = 0;

    // A library of the set opened as the install engine opens it (mode 4, then the books
    // loaded unless asked not to), with the disk's "Data" folder as the secondary data folder;
    // the thread's tables of an earlier library let go first. Null when it does not open.
    std::unique_ptr<KrdLibrary> OpenSetLibrary(bool in_bLoadBooks) const {
        krd::testing::EndThreadTables();
        SetAppFolderFromPath(WinPath(Product() / "ShelfLoader.exe"));
        auto pLibrary = std::make_unique<KrdLibrary>();
        const wstring secondary = WinPath(DiskData()) + u"\\";
        if (!pLibrary->Open(WinPath(Product()), WinPath(User()), 4, nullptr, &secondary) ||
            (in_bLoadBooks && !pLibrary->LoadBooks())) {
            ADD_FAILURE() << "the set's library does not open";
            return nullptr;
        }
        return pLibrary;
    }

    fs::path Product() const { return m_Root / "product"; }
    // The user folder the library is opened with.
    virtual fs::path User() const { return m_Root / "user"; }
    fs::path DiskData() const { return m_Root / ("disk" + std::to_string(m_lDisk)) / "Data"; }
    fs::path DiskBook(const std::string& in_Isbn) const { return DiskData() / "Books" / in_Isbn; }
    fs::path Books() const { return Product() / "Data" / "Books"; }
    fs::path Book(const std::string& in_Isbn) const { return Books() / in_Isbn; }
    wstring DiskSource(const std::string& in_Isbn) const {
        return WinPath(DiskBook(in_Isbn)) + u"\\";
    }

    // The swap record of the book (disk 1 holds the set's swap table) with the action.
    KrdSwapDO Record(const std::string& in_Isbn, int in_lAction) const {
        KrdSeqListDS list(0);
        const fs::path table = m_Root / "disk1" / "Data" / "swap";
        EXPECT_TRUE(list.Open(WinPath(table), 1, 0, KrdDOType::kSwap, true));
        for (auto pObject = list.First(); pObject; pObject = list.Next(pObject.get())) {
            auto* pRecord = dynamic_cast<KrdSwapDO*>(pObject.get());
            if (pRecord != nullptr && pRecord->GetISBN() == WidenText(in_Isbn)) {
                KrdSwapDO record = *pRecord;
                record.SetAction(in_lAction);
                return record;
            }
        }
        ADD_FAILURE() << "no swap record of " << in_Isbn;
        return KrdSwapDO();
    }

    // Everything under P and U, but the sizes table that Begin may create.
    TreeMap LibraryFiles() const {
        TreeMap files = Tree(Product(), {"QXBsizes.dbf", "QXBsizes.cdx"});
        for (auto& [name, bytes] : Tree(User())) {
            files["user/" + name] = bytes;
        }
        return files;
    }

    // What a full copy of the disk's book gives: every entry but the Macintosh folders.
    TreeMap ExpectedFullCopy(const std::string& in_Isbn) const {
        return Tree(DiskBook(in_Isbn), {"MAC QUERY", "MAC FONTS", "MAC TEMPLATE"});
    }

    // What an install (action 2) leaves of the disk's book, and the installed book, both
    // without the entries the later steps move or rewrite: the fonts and the template set go
    // to the library, and the attribute clean-up of a registered book rewrites its table.
    static inline const std::set<std::string> kMovedOrRewritten = {
        "Fonts", "Herbal", "attributes.dbf", "attributes.fpt", "attributes.cdx"};
    TreeMap ExpectedInstall(const std::string& in_Isbn) const {
        std::set<std::string> skip = kMovedOrRewritten;
        skip.insert({"MAC QUERY", "MAC FONTS", "MAC TEMPLATE"});
        return Tree(DiskBook(in_Isbn), skip);
    }
    TreeMap Installed(const std::string& in_Isbn, std::set<std::string> in_Skip = {}) const {
        in_Skip.insert(kMovedOrRewritten.begin(), kMovedOrRewritten.end());
        return Tree(Book(in_Isbn), in_Skip);
    }

    // The bytes of the files of a tree.
    static std::int32_t Bytes(const TreeMap& in_Tree) {
        std::int32_t lBytes = 0;
        for (const auto& [name, bytes] : in_Tree) {
            lBytes += bytes == "<folder>" ? 0 : static_cast<std::int32_t>(bytes.size());
        }
        return lBytes;
    }

    // A progress callback that answers false once half of the book's bytes are copied.
    KrdProgressCallback CancelAtHalf(const std::string& in_Isbn,
                                     std::vector<std::int32_t>* io_pCounts) const {
        const std::int32_t lHalf = Bytes(ExpectedFullCopy(in_Isbn)) / 2;
        return [io_pCounts, lHalf](std::int32_t in_lCopied, std::int32_t, std::int32_t,
                                   std::int32_t, std::int32_t) {
            io_pCounts->push_back(in_lCopied);
            return in_lCopied < lHalf;
        };
    }

    // A link in a data folder to the folder itself: a copy that follows it never ends its
    // path, and fails.
    void MakeUnreadableEntry(const std::string& in_Isbn) const {
        fs::create_directory_symlink(".", DiskBook(in_Isbn) / "data0001" / "zz");
    }

    // The user's notes in an installed book: annotation tables and packets.
    void WriteUserNotes(const std::string& in_Isbn) {
        WriteFile(Book(in_Isbn) / "annotation.dbf", "annotations of the user");
        WriteFile(Book(in_Isbn) / "annotation.cdx", "their index");
        WriteFile(Book(in_Isbn) / "anpackets.dbf", "packets of the user");
        WriteFile(Book(in_Isbn) / "AnnotationPackets" / "Trip.qxa", "a packet");
    }

    void ExpectUserNotes(const std::string& in_Isbn) {
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "annotation.dbf"), "annotations of the user");
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "annotation.cdx"), "their index");
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "anpackets.dbf"), "packets of the user");
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "AnnotationPackets" / "Trip.qxa"), "a packet");
    }

    // No staging or aside folder beside any book.
    void ExpectNoLeftovers() const {
        for (const auto& entry : fs::directory_iterator(Books())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".adding"), std::string::npos) << name;
            EXPECT_EQ(name.find(".replaced"), std::string::npos) << name;
        }
    }

    std::vector<std::string> LibraryRows() const {
        const CommandResult result = RunCommand(
            {"/usr/bin/python3", "-c", kReadLibraryRows,
             (Product() / "Data" / "library.dbf").string(), "ISBN", "ID", "NAME", "TEMPNAME",
             "BOOKPATH", "BOOKTYPE", "TBLTYPE", "BOOKSTAT", "DOTYPE", "NEWSTAT"});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        std::vector<std::string> rows;
        std::size_t lStart = 0;
        for (std::size_t lEnd; (lEnd = result.m_Output.find('\n', lStart)) != std::string::npos;
             lStart = lEnd + 1) {
            rows.push_back(result.m_Output.substr(lStart, lEnd - lStart));
        }
        return rows;
    }

    // A book folder of the set's disks other than the new book's.
    fs::path OtherDiskBook() const {
        for (const auto& disk : fs::directory_iterator(m_Root)) {
            const fs::path books = disk.path() / "Data" / "Books";
            if (disk.path().filename().string().rfind("disk", 0) != 0 || !fs::exists(books)) {
                continue;
            }
            for (const auto& book : fs::directory_iterator(books)) {
                if (book.is_directory() && book.path().filename() != kNewIsbn) {
                    return book.path();
                }
            }
        }
        ADD_FAILURE() << "no other book on the disks";
        return {};
    }

    wstring AttributesPath(const std::string& in_Isbn, int in_lLocation) {
        wstring path;
        m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kAttributesTable, WidenText(in_Isbn),
                                    in_lLocation, true);
        return path;
    }

    fs::path m_Root;
    int m_lDisk = 1;
    KrdLibrary* m_pLibrary = nullptr;
};

}  // namespace quillora::testing
