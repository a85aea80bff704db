#include "installer/testsupport/SampleDiskSet.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "installer/testsupport/SampleBookCompile.h"
#include "installer/testsupport/SampleBookSources.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryHooks.h"
#include "library/testsupport/SampleContent.h"
#include "storage/KrdTable.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdBriefCaseTable.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdSwapTable.h"

namespace {

using Kind = KrdLibraryKind;

// Titles, template sets and shelves of the books, taken in turn. The titles are not in the
// order of the ISBNs, so that the list's name order differs from the set's record order.
const char16_t* const kTitles[] = {
    u"Tides and Harbours",  u"A Book of Knots", u"Mosses of the Uplands", u"The Clockmaker's Notes",
    u"Lighthouse Keeping",  u"Bread at Home",   u"Winter Birds",          u"Garden Ponds",
    u"An Atlas of Islands", u"Early Lamps",     u"Rivers of Stone",       u"Kites and Wind",
};
const char16_t* const kSets[] = {u"Basic", u"Herbal", u"Atlas"};
// The template set an Open eBook book is compiled with, and the folder of the set's book
// sources.
constexpr char16_t kOebSet[] = u"OEB";
constexpr char16_t kSourcesFolder[] = u"sources";
// The folder of the books' second compiles (SampleDiskSetOptions::m_bCompileTwice).
constexpr char16_t kSecondCompileFolder[] = u"again";
const char16_t* const kShelves[] = {u"Sea and Shore", u"Crafts and Skills", u"Field and Garden"};

// The version every book of the set has on the disks.
constexpr std::uint16_t kDiskVersion = 2;

// How a book of the set is installed in the library, for statuses 1 to 6: its "Update
// Version #", its "Original Version #" and whether it is installed in full.
struct InstalledForm {
    std::uint16_t m_wUpdate;
    std::uint16_t m_wOriginal;
    bool m_bFull;
};
const InstalledForm kInstalledForms[] = {
    {2, 1, true},   // 1: up to date (updated once since its first install)
    {3, 3, true},   // 2: the disk's version is older than the one first installed
    {1, 1, true},   // 3: the disk holds a newer version
    {2, 1, false},  // 4 to 6: the same in compact form
    {3, 3, false}, {1, 1, false},
};
constexpr int kPreinstalledBooks = 6;
// The book (its index) that names no shelf.
constexpr int kShelflessBook = 9;

// The book of an earlier set: installed in full, on no disk of this set.
constexpr char16_t kEarlierSetTitle[] = u"Old Maps of the Coast";

// The bytes of one page file of the pages added for a scale.
constexpr std::uint64_t kScalePageBytes = 8ull << 20;
constexpr std::uint64_t kMiB = 1ull << 20;

// An ISBN-10 of the sample publisher, "0-00-1nnnnn-c", with its check digit.
wstring IsbnOf(int in_lSerial) {
    std::string digits = "0001" + std::string(5 - std::to_string(in_lSerial).size(), '0') +
                         std::to_string(in_lSerial);
    int lSum = 0;
    for (std::size_t lIndex = 0; lIndex < digits.size(); ++lIndex) {
        lSum += (digits[lIndex] - '0') * static_cast<int>(10 - lIndex);
    }
    const int lCheck = (11 - lSum % 11) % 11;
    const std::string isbn = digits.substr(0, 1) + "-" + digits.substr(1, 2) + "-" +
                             digits.substr(3, 6) + "-" +
                             (lCheck == 10 ? std::string("X") : std::to_string(lCheck));
    return WidenText(isbn);
}

wstring TitleOf(int in_lIndex) {
    constexpr int kCount = static_cast<int>(std::size(kTitles));
    wstring title = kTitles[in_lIndex % kCount];
    if (in_lIndex >= kCount) {
        title += u", Volume " + WidenText(std::to_string(in_lIndex / kCount + 1));
    }
    return title;
}

wstring DiskNameOf(int in_lDisk) {
    return u"Quillora Sample Disk " + WidenText(std::to_string(in_lDisk));
}

wstring NumberText(std::uint32_t in_lValue) {
    return WidenText(std::to_string(in_lValue));
}

// A number of the command line: decimal digits only, within the range.
bool ReadNumber(const std::string& in_Text, std::uint32_t in_lMin, std::uint32_t in_lMax,
                std::uint32_t& io_lValue) {
    std::uint32_t lValue = 0;
    const char* pEnd = in_Text.data() + in_Text.size();
    const auto [pStop, error] = std::from_chars(in_Text.data(), pEnd, lValue);
    if (in_Text.empty() || error != std::errc() || pStop != pEnd || lValue < in_lMin ||
        lValue > in_lMax) {
        return false;
    }
    io_lValue = lValue;
    return true;
}

// A few paragraphs of a page of the book, our own words.
std::string PageText(const wstring& in_Title, std::uint32_t in_lPage) {
    const std::string title = NarrowText(in_Title);
    std::string text = "<html><head><title>" + title + "</title></head><body>\r\n<h1>" + title +
                       ", page " + std::to_string(in_lPage) + "</h1>\r\n";
    static const char* const kSentences[] = {
        "The morning light came slowly over the roofs of the harbour town.",
        "Each chapter of this sample book is written for the installer's tests.",
        "A careful reader will find the same words again on the next page.",
        "Nothing here is taken from any other book; the generator wrote it.",
    };
    for (std::uint32_t lParagraph = 0; lParagraph < 4; ++lParagraph) {
        text += "<p>";
        for (std::uint32_t lSentence = 0; lSentence < 4; ++lSentence) {
            text += kSentences[(lParagraph + lSentence + in_lPage) % 4];
            text += ' ';
        }
        text += "</p>\r\n";
    }
    return text + "</body></html>\r\n";
}

// The picture of the choice dialog: a bookcase of coloured spines on a wooden back.
std::string DialogPicture() {
    return DrawSampleBitmap(160, 120, [](std::uint32_t in_lX, std::uint32_t in_lY) {
        const std::uint32_t lShelfRow = in_lY / 40;
        const std::uint32_t lInRow = in_lY % 40;
        if (in_lX < 8 || in_lX >= 152 || lInRow >= 34) {
            return SampleColour{0x6B, 0x42, 0x26};  // the frame and the boards
        }
        const std::uint32_t lSpine = (in_lX - 8) / 12;
        const std::uint32_t lHeight = 18 + (lSpine * 7 + lShelfRow * 5) % 14;
        if (lInRow < 34 - lHeight || (in_lX - 8) % 12 == 11) {
            return SampleColour{0x3A, 0x24, 0x14};  // the back of the case
        }
        static const SampleColour kSpines[] = {
            {0xA0, 0x20, 0x20}, {0x20, 0x60, 0xA0}, {0x30, 0x80, 0x40},
            {0xC0, 0x90, 0x20}, {0x60, 0x30, 0x80},
        };
        return kSpines[(lSpine + lShelfRow * 2) % std::size(kSpines)];
    });
}

// Writes the disk set.
class DiskSetWriter {
public:
    DiskSetWriter(const wstring& in_Root, const SampleDiskSetOptions& in_Options)
        : m_Root(in_Root), m_Options(in_Options), m_Books(SampleDiskSetBooks(in_Options)) {}

    void Write() {
        // One memo compressor for the whole run, as a library holds one for its tables; without
        // it each table would load the compression library anew.
        m_CompressHold.Ensure();
        for (int lDisk = 1; lDisk <= kDiskSetDisks; ++lDisk) {
            RemoveSampleFolder(DiskFolder(lDisk));
        }
        RemoveSampleFolder(ProductFolder());
        RemoveSampleFolder(JoinSamplePath(m_Root, kSourcesFolder));
        RemoveSampleFolder(JoinSamplePath(m_Root, kSecondCompileFolder));
        MakeSampleFolder(JoinSamplePath(ProductFolder(), u"Data"));
        WriteProductData();
        for (int lDisk = 1; lDisk <= SampleDiskSetDisks(m_Options); ++lDisk) {
            WriteDisk(lDisk);
        }
        WriteSetSwapTable();
        WriteProduct();
        // Close every table that the thread keeps open under the folder.
        ReleaseSampleFiles(m_Root);
    }

private:
    wstring DiskFolder(int in_lDisk) const {
        return JoinSamplePath(m_Root, u"disk" + WidenText(std::to_string(in_lDisk)));
    }
    wstring ProductFolder() const { return JoinSamplePath(m_Root, u"product"); }
    wstring BooksFolder(int in_lDisk) const {
        return JoinSamplePath(JoinSamplePath(DiskFolder(in_lDisk), u"Data"), BooksFolderName);
    }

    // A library object whose secondary data folder is the disk's "Data" folder and whose
    // data folder is the product's: the kinds then name the disk's and the product's paths.
    std::unique_ptr<KrdLibrary> OpenLibrary(int in_lDisk) const {
        auto pLibrary = std::make_unique<KrdLibrary>();
        const wstring secondary = JoinSamplePath(DiskFolder(in_lDisk), u"Data") + u"\\";
        // Mode 8 creates nothing in the user folder. Only the library's paths are used: its
        // components cannot open on a product folder that is still being written, so the
        // answer is not looked at; the folders are set all the same.
        pLibrary->Open(ProductFolder(), ProductFolder(), 8, nullptr, &secondary);
        if (pLibrary->GetDataFolder().empty()) {
            throw SampleFailure("the library does not open on " + NarrowText(ProductFolder()));
        }
        return pLibrary;
    }

    // The book as the disk carries it, or as the library holds it (in_pForm).
    static SampleBook BookOf(const SampleDiskSetBook& in_Book, int in_lIndex,
                             const InstalledForm* in_pForm) {
        const wstring shelf = kShelves[in_lIndex % std::size(kShelves)];
        SamplePairs attributes = {
            {u"Update Version #", NumberText(in_pForm ? in_pForm->m_wUpdate : in_Book.m_wVersion)},
        };
        if (in_Book.m_bNamesShelf) {
            attributes.push_back({u"Default Bookshelf", shelf});
        } else if (in_pForm == nullptr) {
            // The compiler gives a book without a shelf its default one; the disk's book names
            // none, in either of the shelf's attributes.
            attributes.push_back({u"Default Bookshelf", u""});
            attributes.push_back({u"Def Shelf Internal", u""});
        }
        attributes.push_back({u"Search Language", u"2"});
        attributes.push_back({u"Hyper-Query Status", u"0"});
        if (in_pForm != nullptr) {
            attributes.push_back({u"Original Version #", NumberText(in_pForm->m_wOriginal)});
        }
        return {in_Book.m_Isbn, kSets[in_lIndex % std::size(kSets)], in_Book.m_Title,
                std::move(attributes)};
    }

    static void WriteProductIni(const wstring& in_Path, const std::string& in_Lines) {
        WriteSampleFile(in_Path, "[ProductInformation]\r\nProduct=" + std::string(kDiskSetProduct) +
                                     "\r\n" + in_Lines);
    }

    // What the product's data folder holds besides the library the install makes:
    // - the full-text engine's locale folders and the configuration table, which the library's
    //   search needs (the library looks for the table before it opens its full-text control)
    //   and the book compiler, opening its library over the product's program folder, indexes
    //   with;
    // - the library's standard background picture, which each book's pages show when the book
    //   gives none of its own.
    void WriteProductData() const {
        std::unique_ptr<KrdLibrary> pLibrary = OpenLibrary(1);
        const wstring configuration =
            SampleKindPath(*pLibrary, Kind::kQryConfigTable, KrdPathLocation::kDataOnly);
        CheckSample(KrdLibraryHooks::CreateLocaleFolders(configuration),
                    "the full-text configuration");
        WriteSampleNameValueTable(configuration, {});
        WriteSampleFile(
            SampleKindPath(*pLibrary, Kind::kBackgroundFile, KrdPathLocation::kDataOnly),
            SampleBackgroundJpeg());
    }

    void WriteDisk(int in_lDisk) {
        const wstring disk = DiskFolder(in_lDisk);
        MakeSampleFolder(BooksFolder(in_lDisk));
        WriteProductIni(JoinSamplePath(JoinSamplePath(disk, u"Setup"), u"Product.ini"),
                        "Disk_Name=" + NarrowText(DiskNameOf(in_lDisk)) +
                            "\r\nDiskNo=" + std::to_string(in_lDisk) + "\r\nNo_of_disks =" +
                            std::to_string(SampleDiskSetDisks(m_Options)) + "\r\n");
        for (std::size_t lIndex = 0; lIndex < m_Books.size(); ++lIndex) {
            if (m_Books[lIndex].m_lDisk == in_lDisk) {
                WriteDiskBook(m_Books[lIndex], static_cast<int>(lIndex));
            }
        }
    }

    // A book folder of a disk, compiled from its source (written under "sources").
    // No library object is open meanwhile: the compiler's library holds the second of the two
    // compressors a process may load (the tables' is the first).
    void WriteDiskBook(const SampleDiskSetBook& in_Book, int in_lIndex) {
        const SampleBook book = BookOf(in_Book, in_lIndex, nullptr);
        SampleBookSource source;
        source.m_Isbn = book.m_Isbn;
        source.m_Title = book.m_Title;
        source.m_Set = book.m_Set;
        source.m_Attributes = book.m_Attributes;
        source.m_bOpenEBook = in_lIndex == kSampleOebBook;
        FillSampleBookTexts(in_lIndex, source);
        const wstring sourceFolder =
            JoinSamplePath(JoinSamplePath(m_Root, kSourcesFolder), book.m_Isbn);
        WriteSampleBookSource(sourceFolder, source);
        const wstring folder = JoinSamplePath(BooksFolder(in_Book.m_lDisk), book.m_Isbn);
        CompileSampleBook(ProductFolder(), sourceFolder, folder, source);
        if (m_Options.m_bCompileTwice) {
            // The source as the first compile left it, compiled once more beside the set.
            CompileSampleBook(
                ProductFolder(), sourceFolder,
                JoinSamplePath(JoinSamplePath(m_Root, kSecondCompileFolder), book.m_Isbn), source);
        }
        WriteScalePages(folder, book.m_Title, in_lIndex);

        const wstring set = JoinSamplePath(folder, source.m_bOpenEBook ? kOebSet : book.m_Set);
        WriteSampleFile(JoinSamplePath(JoinSamplePath(set, TreeIconsFolderName), u"leaf.bmp"),
                        SampleIconBitmap());
        WriteSampleFile(JoinSamplePath(folder, u"ExternalFiles\\notes.txt"),
                        "Notes that a compact install leaves on the disk.\r\n");
        WriteSampleFile(JoinSamplePath(folder, u"MAC QUERY\\query.txt"), "KEYWORD\r\n");
        WriteSampleFile(JoinSamplePath(JoinSamplePath(folder, MacFontsFolderName), u"fonts.txt"),
                        "DejaVu Sans\r\n");
        WriteSampleFile(JoinSamplePath(JoinSamplePath(JoinSamplePath(folder, MacTemplateFolderName),
                                                      book.m_Set),
                                       u"template.txt"),
                        NarrowText(book.m_Set) + "\r\n");
    }

    // The book's share of the scale, as page files in data folders from "data0002" on.
    void WriteScalePages(const wstring& in_Folder, const wstring& in_Title, int in_lIndex) {
        const std::uint64_t lTotal = std::uint64_t{m_Options.m_lScaleMB} * kMiB;
        const std::uint64_t lBooks = m_Books.size();
        std::uint64_t lBytes =
            lTotal / lBooks + (static_cast<std::uint64_t>(in_lIndex) < lTotal % lBooks ? 1 : 0);
        std::string block;
        for (std::uint32_t lPage = 1; block.size() < std::min(lBytes, kScalePageBytes); ++lPage) {
            block += PageText(in_Title, lPage);
        }
        for (std::uint32_t lFile = 0; lBytes > 0; ++lFile) {
            const std::uint64_t lSize = std::min(lBytes, kScalePageBytes);
            char folderName[16];
            std::snprintf(folderName, sizeof folderName, "%04X", lFile / 16 + 2);
            char fileName[16];
            std::snprintf(fileName, sizeof fileName, "%08u.htm", lFile + 100);
            WriteSampleFile(
                JoinSamplePath(JoinSamplePath(in_Folder, DataSubfolderName + WidenText(folderName)),
                               WidenText(fileName)),
                std::string_view(block).substr(0, lSize));
            lBytes -= lSize;
        }
    }

    // A record filled by the swap object's authoring step from the book's folder.
    static KrdSwapDO FilledRecord(KrdSwap& io_Swap, const wstring& in_BooksFolder,
                                  const wstring& in_Isbn) {
        KrdSwapDO record;
        if (!io_Swap.FillRecordFromBook(in_BooksFolder, in_Isbn, record)) {
            throw SampleFailure("the swap record of " + NarrowText(in_Isbn) +
                                " cannot be filled from its book folder");
        }
        return record;
    }

    static void AppendSwapRecord(KrdSwapTable& io_Table, KrdSwapDO& io_Record) {
        KrdTable& table = *io_Table.GetTable();
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        io_Record.WriteRecord(table) && table.Append() == 0,
                    "a swap record", &table);
    }

    // Disk 1's swap table: one record per book of the set, in ISBN order.
    void WriteSetSwapTable() {
        wstring base = DiskFolder(1);
        KrdSwap::GetSwapTablePath(base);
        MakeSampleFolder(SampleParentPath(base));
        KrdSwapTable table;
        table.Attach(base, 1, nullptr);
        CheckSample(table.CreateOldTable(), "the set's swap table", table.GetTable());
        KrdSwap swap;
        for (const SampleDiskSetBook& book : m_Books) {
            KrdSwapDO record = FilledRecord(swap, BooksFolder(book.m_lDisk), book.m_Isbn);
            wstring diskName;
            if (!KrdSwap::ReadDiskName(DiskFolder(book.m_lDisk), diskName)) {
                throw SampleFailure("disk " + std::to_string(book.m_lDisk) + " has no name");
            }
            record.SetDiskName(diskName);
            record.SetDiskNumber(static_cast<std::uint8_t>(book.m_lDisk));
            AppendSwapRecord(table, record);
        }
    }

    void WriteProduct() {
        const wstring product = ProductFolder();
        WriteProductIni(JoinSamplePath(product, u"product.ini"),
                        "Disk_Name=Quillora Sample Disk\r\n");
        WriteSampleFile(JoinSamplePath(product, u"dialog.bmp"), DialogPicture());

        std::unique_ptr<KrdLibrary> pLibrary = OpenLibrary(1);
        KrdLibrary& library = *pLibrary;
        const std::int32_t lData = KrdPathLocation::kDataOnly;
        WriteSampleNameValueTable(SampleKindPath(library, Kind::kPreferencesTable, lData),
                                  {{u"BriefcaseVersion", u"1"}, {u"HistListSize", u"20"}});
        {
            // A new briefcase holds its root binder.
            KrdBriefCaseTable briefcase;
            CreateSampleTable(briefcase, SampleKindPath(library, Kind::kBriefcaseTable, lData));
        }
        {
            SampleMediaTable media;
            CreateSampleTable(media, SampleKindPath(library, Kind::kMediaDBTable, lData));
        }
        WriteSampleNameValueTable(SampleKindPath(library, Kind::kPublisherPrefsTable, lData),
                                  {{u"Publisher", u"Quillora Sample Press"}});

        std::vector<SampleBookcaseNode> bookcase = {
            {1, 0, 1, 0, KrdDOType::kBookShelf, u"Bookcase", 0}};
        KrdLibraryTable table;
        CreateSampleTable(table, SampleKindPath(library, Kind::kLibraryTable, lData));
        if (m_Options.m_bPreinstalled) {
            WriteInstalledBooks(library, *table.GetTable(), bookcase);
        }
        WriteSampleBookcase(SampleKindPath(library, Kind::kBookcaseTable, lData), bookcase);
    }

    // The books that the library holds already: their library records, installed folders,
    // template sets, shelves and product swap rows.
    void WriteInstalledBooks(KrdLibrary& io_Library, KrdTable& io_LibraryTable,
                             std::vector<SampleBookcaseNode>& io_Bookcase) {
        const std::int32_t lData = KrdPathLocation::kDataOnly;
        wstring swapBase = ProductFolder();
        KrdSwap::GetSwapTablePath(swapBase);
        KrdSwapTable swapTable;
        CreateSampleTable(swapTable, swapBase);
        KrdSwap swap;

        struct Installed {
            SampleBook m_Book;
            int m_lDisk;  // 0 for the earlier set's book
            bool m_bFull;
        };
        std::vector<Installed> installed;
        const int lCount = std::min<int>(kPreinstalledBooks, static_cast<int>(m_Books.size()));
        for (int lIndex = 0; lIndex < lCount; ++lIndex) {
            installed.push_back({BookOf(m_Books[lIndex], lIndex, &kInstalledForms[lIndex]),
                                 m_Books[lIndex].m_lDisk, kInstalledForms[lIndex].m_bFull});
        }
        SampleDiskSetBook earlier{kEarlierSetIsbn, kEarlierSetTitle, 0, 1, 1};
        const InstalledForm earlierForm{1, 1, true};
        installed.push_back({BookOf(earlier, 0, &earlierForm), 0, true});

        std::map<wstring, std::uint32_t> shelves;  // shelf name -> bookcase ID
        std::uint32_t lId = 1;
        for (const Installed& entry : installed) {
            const SampleBook& book = entry.m_Book;
            AppendSampleLibraryRecord(io_LibraryTable, lId, book);
            WriteSampleBookTables(io_Library, book, lData, entry.m_bFull);
            WriteSampleTemplateSet(
                SampleBookPath(io_Library, Kind::kTemplateFolder, book.m_Set, lData), u"1");
            PlaceOnShelf(book, lId, shelves, io_Bookcase);

            // The row an earlier build and install left: the status the install gave, nothing
            // left to do; the earlier set's book is on no disk of this set.
            const wstring booksFolder =
                entry.m_lDisk == 0 ? SampleBookPath(io_Library, Kind::kBookFolder, u"", lData)
                                   : BooksFolder(entry.m_lDisk);
            KrdSwapDO record = FilledRecord(swap, booksFolder, book.m_Isbn);
            record.SetDiskNumber(static_cast<std::uint8_t>(entry.m_lDisk));
            record.SetDiskName(entry.m_lDisk == 0 ? wstring(u"Quillora Disk")
                                                  : DiskNameOf(entry.m_lDisk));
            record.SetStatus(entry.m_bFull ? KrdSwapDO::kStatusFull : KrdSwapDO::kStatusCompact);
            record.SetAction(KrdSwapDO::kActionNone);
            record.SetRowNumber(entry.m_lDisk == 0 ? 0 : lId);
            AppendSwapRecord(swapTable, record);
            ++lId;
        }
    }

    // Puts the book on its default shelf, making the shelf under the root when it is new; a
    // book that names no shelf stays on none.
    static void PlaceOnShelf(const SampleBook& in_Book, std::uint32_t in_lBookId,
                             std::map<wstring, std::uint32_t>& io_Shelves,
                             std::vector<SampleBookcaseNode>& io_Bookcase) {
        wstring shelf;
        for (const auto& [name, value] : in_Book.m_Attributes) {
            if (name == u"Default Bookshelf") {
                shelf = value;
            }
        }
        if (shelf.empty()) {
            return;
        }
        auto found = io_Shelves.find(shelf);
        if (found == io_Shelves.end()) {
            SampleBookcaseNode& root = io_Bookcase.front();
            const std::uint32_t lShelfId = static_cast<std::uint32_t>(io_Bookcase.size()) + 1;
            io_Bookcase.push_back(
                {lShelfId, root.m_lId, ++root.m_lChildren, 0, KrdDOType::kBookShelf, shelf, 0});
            found = io_Shelves.emplace(shelf, lShelfId).first;
        }
        SampleBookcaseNode& shelfNode = io_Bookcase[found->second - 1];
        const std::uint32_t lNodeId = static_cast<std::uint32_t>(io_Bookcase.size()) + 1;
        io_Bookcase.push_back({lNodeId, shelfNode.m_lId, ++shelfNode.m_lChildren, 0,
                               KrdDOType::kBook, in_Book.m_Title, in_lBookId});
    }

    KrdTablesCompressHold m_CompressHold;
    wstring m_Root;
    SampleDiskSetOptions m_Options;
    std::vector<SampleDiskSetBook> m_Books;
};

// The reason the options cannot be used, or empty.
std::string CheckOptions(const SampleDiskSetOptions& in_Options) {
    if (in_Options.m_lBooks < 1 || in_Options.m_lBooks > kMaxDiskSetBooks) {
        return "the number of books must be 1 to " + std::to_string(kMaxDiskSetBooks);
    }
    if (in_Options.m_lScaleMB / static_cast<std::uint32_t>(in_Options.m_lBooks) >=
        kMaxDiskSetBookMB) {
        return "the scale gives a book " + std::to_string(kMaxDiskSetBookMB) +
               " MB or more, more than a swap record can hold";
    }
    return {};
}

}  // namespace

int SampleDiskSetDisks(const SampleDiskSetOptions& in_Options) {
    return std::clamp(in_Options.m_lBooks, 1, kDiskSetDisks);
}

std::vector<SampleDiskSetBook> SampleDiskSetBooks(const SampleDiskSetOptions& in_Options) {
    std::vector<SampleDiskSetBook> books;
    for (int lIndex = 0; lIndex < in_Options.m_lBooks; ++lIndex) {
        SampleDiskSetBook book;
        book.m_Isbn = IsbnOf(lIndex + 1);
        book.m_Title = TitleOf(lIndex);
        book.m_lDisk = lIndex % SampleDiskSetDisks(in_Options) + 1;
        book.m_wVersion = kDiskVersion;
        book.m_lStatus = in_Options.m_bPreinstalled && lIndex < kPreinstalledBooks ? lIndex + 1 : 7;
        book.m_bNamesShelf = lIndex != kShelflessBook;
        books.push_back(book);
    }
    return books;
}

bool ParseSampleDiskSetArguments(const std::vector<std::string>& in_Arguments,
                                 std::string& io_Folder, SampleDiskSetOptions& io_Options,
                                 std::string& io_Error) {
    io_Folder.clear();
    io_Options = SampleDiskSetOptions();
    for (std::size_t lIndex = 0; lIndex < in_Arguments.size(); ++lIndex) {
        const std::string& argument = in_Arguments[lIndex];
        if (argument == "--preinstalled") {
            io_Options.m_bPreinstalled = true;
        } else if (argument == "--books" || argument == "--scale") {
            if (lIndex + 1 == in_Arguments.size()) {
                io_Error = argument + " needs a number";
                return false;
            }
            const std::string& value = in_Arguments[++lIndex];
            std::uint32_t lValue = 0;
            const bool bBooks = argument == "--books";
            if (!ReadNumber(value, bBooks ? 1 : 0,
                            bBooks ? kMaxDiskSetBooks : kMaxDiskSetBookMB * kMaxDiskSetBooks,
                            lValue)) {
                io_Error = argument + " takes a number " + (bBooks ? "from 1 to " : "up to ") +
                           std::to_string(bBooks ? kMaxDiskSetBooks
                                                 : kMaxDiskSetBookMB * kMaxDiskSetBooks) +
                           ", not \"" + value + "\"";
                return false;
            }
            if (bBooks) {
                io_Options.m_lBooks = static_cast<int>(lValue);
            } else {
                io_Options.m_lScaleMB = lValue;
            }
        } else if (argument.starts_with("-") || !io_Folder.empty() || argument.empty()) {
            io_Error = "unknown argument \"" + argument + "\"";
            return false;
        } else {
            io_Folder = argument;
        }
    }
    if (io_Folder.empty()) {
        io_Error = "no output folder";
        return false;
    }
    io_Error = CheckOptions(io_Options);
    return io_Error.empty();
}

bool MakeSampleDiskSet(const std::string& in_Folder, const SampleDiskSetOptions& in_Options,
                       SampleLibraryCounts& io_Counts, std::string& io_Error) {
    io_Counts = SampleLibraryCounts();
    io_Error = CheckOptions(in_Options);
    if (!io_Error.empty()) {
        return false;
    }
    return RunSampleStep(
        [&] {
            const wstring root = SampleWindowsPath(in_Folder);
            MakeSampleFolder(root);
            DiskSetWriter(root, in_Options).Write();
            CountSampleTree(SampleHostPath(root), io_Counts);
        },
        io_Error);
}
