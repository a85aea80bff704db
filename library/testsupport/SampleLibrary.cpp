/*
 * Builds a sample library below one root: a disk to install from and, unless a fresh library is
 * asked for, the data of a library with one book installed. MakeSampleLibrary clears the counts,
 * runs a SampleWriter inside RunSampleStep and then counts what lies on disk. The writer opens its
 * library object before writing tables, since their paths come from its kinds. The disk's swap
 * table is written after both book folders because it records their sizes. At the end the table
 * caches are told to release the files.
 */
#include "library/testsupport/SampleLibrary.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SzddWriter.h"
#include "platform/compress/CompressApi.h"
#include "platform/compress/ZipArchive.h"
#include "storage/KrdTable.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdAnnotationTables.h"
#include "storage/tables/KrdBriefCaseTable.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdSwapTable.h"

namespace {

using Kind = KrdLibraryKind;

// The fields are filled by position, in the order of SampleBook. The shelf named in Default
// Bookshelf is one of those that WriteUserTables puts into the bookcase.
SampleBook InstalledBook() {
    return {kInstalledBookIsbn,
            kInstalledBookSet,
            u"The Librarian's Handbook",
            {{u"Book Version #", u"1.0.0.0"},
             {u"Search Language", u"2"},
             {u"Default Bookshelf", u"Librarian"},
             {u"Hyper-Query Status", u"1"}}};
}

// This book is written to the disk only: it gets no record in the library table and no entry in
// the bookcase, though its default shelf, Herbs, is there and empty.
SampleBook NewBook() {
    return {kNewBookIsbn,
            kNewBookSet,
            u"A Small Herbal",
            {{u"Body attributes", u"bgcolor=\"#FFFFF0\""},
             {u"Before <H1>", u"<table width=\"90%\"><tr><td>"},
             {u"Hyper-Query Status", u"0"},
             {u"Default Bookshelf", u"Herbs"}}};
}

// Writes the sample library, keeping the library object whose kinds name every path.
class SampleWriter {
public:
    explicit SampleWriter(const wstring& in_Root) : m_Root(in_Root) {}

    void Write(bool in_bFresh) {
        // Clears only the three folders that the writer fills, so nothing of an earlier run is
        // mixed in. Anything else below the root stays and is counted by MakeSampleLibrary.
        for (const char16_t* pPart : {u"Program", u"Disk", u"User"}) {
            RemoveSampleFolder(JoinSamplePath(m_Root, pPart));
        }
        const wstring program = JoinSamplePath(m_Root, u"Program");
        const wstring user = JoinSamplePath(m_Root, u"User");
        // The closing backslash belongs to the path given to Open; SampleParentPath takes it off
        // again below, so the folder made is Disk\Data.
        const wstring secondary = JoinSamplePath(JoinSamplePath(m_Root, u"Disk"), u"Data") + u"\\";
        MakeSampleFolder(JoinSamplePath(program, u"Data"));
        MakeSampleFolder(SampleParentPath(secondary));
        MakeSampleFolder(user);
        // Mode 8 creates nothing in the user folder, which stays empty. Only the library's
        // paths are used: its components (the user's preferences first) cannot open on a
        // library that is still being written, so the answer is not looked at; the folders are
        // set all the same. Open makes the library's compressor the memo compressor of every
        // table written afterwards, so the compression library is loaded once for the run.
        m_Library.Open(program, user, 8, nullptr, &secondary);
        // With the answer of Open ignored, the data folder is what shows that the library's
        // folders were set; the kinds' paths depend on them.
        if (m_Library.GetDataFolder().empty()) {
            throw SampleFailure("the library does not open on " + NarrowText(program));
        }

        WriteDisk();
        // A fresh library stops after the disk and gets no tables in its own data folder.
        if (!in_bFresh) {
            WriteUserTables(KrdPathLocation::kDataOnly);
            WriteProgramData();
        }
        // Close every table that the thread keeps open under the folder.
        ReleaseSampleFiles(m_Root);
    }

private:
    wstring KindPath(std::int32_t in_lKind, std::int32_t in_lLocation) {
        return SampleKindPath(m_Library, in_lKind, in_lLocation);
    }

    wstring BookPath(std::int32_t in_lKind, const wstring& in_Folder, std::int32_t in_lLocation) {
        return SampleBookPath(m_Library, in_lKind, in_Folder, in_lLocation);
    }

    // The tables that the user's library and a disk's data folder both hold.
    void WriteUserTables(std::int32_t in_lLocation) {
        WriteSampleNameValueTable(KindPath(Kind::kPreferencesTable, in_lLocation),
                                  {{u"BriefcaseVersion", u"1"}, {u"HistListSize", u"20"}});
        {
            KrdBriefCaseTable briefcase;
            CreateSampleTable(briefcase, KindPath(Kind::kBriefcaseTable, in_lLocation));
        }
        // Each row gives ID, parent, child number, child count, type, name and book ID. Node 1 has
        // the two children 2 and 3, node 2 has the one child 4, and node 4 is a book whose ID 1 is
        // that of the record WriteProgramData adds to the library table. Moving a node means
        // changing the counts too.
        WriteSampleBookcase(KindPath(Kind::kBookcaseTable, in_lLocation),
                            {
                                {1, 0, 1, 2, KrdDOType::kBookShelf, u"Bookcase", 0},
                                {2, 1, 1, 1, KrdDOType::kBookShelf, u"Librarian", 0},
                                {3, 1, 2, 0, KrdDOType::kBookShelf, u"Herbs", 0},
                                {4, 2, 1, 0, KrdDOType::kBook, u"The Librarian's Handbook", 1},
                            });
    }

    // A book folder: its tables, data folder and, for an installed book, its annotations.
    void WriteBookFolder(const SampleBook& in_Book, std::int32_t in_lLocation, bool in_bInstalled) {
        WriteSampleBookTables(m_Library, in_Book, in_lLocation, true);
        // Only the copy in the library's own data gets annotations; both calls for the disk pass
        // false.
        if (in_bInstalled) {
            {
                KrdAnnotationsTable annotations;
                CreateSampleTable(annotations,
                                  BookPath(Kind::kAnnotationTable, in_Book.m_Isbn, in_lLocation));
            }
            {
                KrdAnnotationPacketTable packets;
                packets.SetSource(&m_Library);
                CreateSampleTable(
                    packets, BookPath(Kind::kAnnotationPacketsTable, in_Book.m_Isbn, in_lLocation));
            }
            WritePacketArchive(JoinSamplePath(
                BookPath(Kind::kAnnotationPacketsFolder, in_Book.m_Isbn, in_lLocation),
                u"one.qxa"));
        }
    }

    // Packs the folder into a new archive (a ZIP file, as the product's compression library
    // writes them). The fixture packs through the archive layer itself rather than a loaded
    // compressor: each load of the compression library makes its own file-layer caches, which
    // are never freed when it is unloaded.
    void Pack(const wstring& in_Folder, const wstring& in_Archive) {
        // Files still held open by a table cache have to be released before the archive layer
        // reads them.
        ReleaseSampleFiles(in_Folder);
        MakeSampleFolder(SampleParentPath(in_Archive));
        const std::string archive = SampleHostPath(in_Archive);
        CheckSample(plat::compress::PackArchive({archive, archive},
                                                {{SampleHostPath(in_Folder), "*.*"}}) == CX_OK,
                    "an archive");
    }

    // An exported annotation packet: the archive of its two export tables.
    void WritePacketArchive(const wstring& in_Archive) {
        // A work folder below User, removed again after packing so that User ends up empty. A
        // failure in between leaves it there until the next run clears User.
        const wstring work = JoinSamplePath(JoinSamplePath(m_Root, u"User"), u"packet");
        {
            // The block ends before the packing, so both table objects are gone when the folder is
            // read.
            KrdAnnotationsOfPacketTable annotations;
            CreateSampleTable(annotations, JoinSamplePath(work, PacketAnnotationsTableName));
            KrdAnnotationPacketInfoTable info;
            CreateSampleTable(info, JoinSamplePath(work, PacketInfoTableName));
            KrdTable& table = *info.GetTable();
            // NAME matches the archive's file name, one.qxa, and the ISBN is that of the installed
            // book, whose folder receives the packet.
            CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                            table.AssignString("NAME", u"one") == 0 &&
                            table.AssignString("ISBN", kInstalledBookIsbn) == 0 &&
                            table.Append() == 0,
                        "the packet information", &table);
        }
        ReleaseSampleFiles(work);
        Pack(work, in_Archive);
        RemoveSampleFolder(work);
    }

    void WriteNewBook() {
        const SampleBook book = NewBook();
        const std::int32_t lDisk = KrdPathLocation::kSecondaryOnly;
        // The tables come first and the archive last, as Pack takes the folder as it stands: a
        // file added after that call would be missing from the archive.
        WriteBookFolder(book, lDisk, false);
        const wstring folder = BookPath(Kind::kBookFolder, book.m_Isbn, lDisk);
        // The name holds a backslash, so WriteSampleFile makes a second data folder for this page.
        WriteSampleFile(JoinSamplePath(folder, DataSubfolderName + u"0002\\00000002.htm"),
                        "<html><body></body></html>\r\n");
        WriteSampleFile(JoinSamplePath(folder, u"database\\readme.txt"),
                        "The book's own database.\r\n");

        const wstring fonts = JoinSamplePath(folder, BookFontsFolderName);
        const wstring dejavu = SampleWindowsPath("/usr/share/fonts/truetype/dejavu");
        constexpr std::size_t kFontLimit = 16 << 20;
        std::string sans;
        std::string serif;
        // Whichever read fails, the caller gets this one text, which names the package that
        // supplies the fonts. The strings are declared outside because they are written out after
        // the block.
        try {
            sans = ReadSampleFile(JoinSamplePath(dejavu, u"DejaVuSans.ttf"), kFontLimit);
            serif = ReadSampleFile(JoinSamplePath(dejavu, u"DejaVuSerif.ttf"), kFontLimit);
        } catch (const SampleFailure&) {
            throw SampleFailure("the DejaVu fonts of fonts-dejavu-core are missing");
        }
        WriteSampleFile(JoinSamplePath(fonts, u"DejaVuSans.ttf"), sans);
        // This font goes out in SZDD form but keeps its .ttf name and lies one folder lower, so a
        // reader has to tell by the content and look into subfolders. DejaVuSans.ttf above is
        // stored plain.
        const std::vector<std::uint8_t> packed =
            MakeSzdd(std::vector<std::uint8_t>(serif.begin(), serif.end()));
        WriteSampleFile(JoinSamplePath(fonts, u"sub\\DejaVuSerif.ttf"),
                        std::string(packed.begin(), packed.end()));
        WriteSampleFile(JoinSamplePath(fonts, u"Herbal.fon"),
                        "MZ a bitmap font of the sample library\r\n");

        const wstring set = JoinSamplePath(folder, kNewBookSet);
        WriteSampleTemplateSet(set, u"5");
        WriteSampleFile(JoinSamplePath(JoinSamplePath(set, TreeIconsFolderName), u"leaf.bmp"),
                        SampleIconBitmap());
        WriteSampleFile(JoinSamplePath(JoinSamplePath(set, ViewerIconsFolderName), u"leaf.bmp"),
                        SampleIconBitmap());
        WriteSampleFile(JoinSamplePath(folder, u"MAC QUERY\\query.txt"), "KEYWORD\r\n");
        WriteSampleFile(JoinSamplePath(JoinSamplePath(folder, MacFontsFolderName), u"fonts.txt"),
                        "DejaVu Sans\r\n");
        WriteSampleFile(JoinSamplePath(JoinSamplePath(JoinSamplePath(folder, MacTemplateFolderName),
                                                      kNewBookSet),
                                       u"template.txt"),
                        "Herbal\r\n");

        Pack(folder,
             JoinSamplePath(BookPath(Kind::kBookFolder, u"", lDisk), book.m_Isbn + u".qxb"));
    }

    void WriteSwapTable() {
        KrdSwapTable swap;
        CreateSampleTable(swap, KindPath(Kind::kSwapTable, KrdPathLocation::kSecondaryOnly));
        KrdTable& table = *swap.GetTable();
        std::uint32_t lRow = 1;
        for (const SampleBook& book : {InstalledBook(), NewBook()}) {
            // Made anew for each book because CountSampleTree adds to what it is given; otherwise
            // the second size would include the first book's bytes.
            SampleLibraryCounts counts;
            CountSampleTree(SampleHostPath(BookPath(Kind::kBookFolder, book.m_Isbn,
                                                    KrdPathLocation::kSecondaryOnly)),
                            counts);
            // The column takes 32 bits, so a book folder must stay below 4 GiB. The compact size
            // is not measured but set to half of the full one, rounded down: 1001 gives 500.
            const std::uint32_t lSize = static_cast<std::uint32_t>(counts.m_lBytes);
            // ROWNUM counts from 1 in list order; a failed step ends the run, so no number is
            // skipped.
            CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                            table.AssignString("NAME", book.m_Title) == 0 &&
                            table.AssignString("ISBN", book.m_Isbn) == 0 &&
                            table.AssignString("DISKNAME", u"Quillora Disk") == 0 &&
                            table.AssignByte("INSTACTION", 1) == 0 &&
                            table.AssignUInt32("FULLSIZE", lSize) == 0 &&
                            table.AssignUInt32("COMPCTSIZE", lSize / 2) == 0 &&
                            table.AssignByte("DISKNUM", 1) == 0 &&
                            table.AssignUInt32("ROWNUM", lRow++) == 0 &&
                            table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kBook)) == 0 &&
                            table.AssignString("NAMESORT", MakeCompareKey(book.m_Title)) == 0 &&
                            table.Append() == 0,
                        "the swap table", &table);
        }
    }

    void WriteDisk() {
        WriteUserTables(KrdPathLocation::kSecondaryOnly);
        WriteNewBook();
        // The disk's copy of the installed book, for reinstalls and version checks.
        WriteBookFolder(InstalledBook(), KrdPathLocation::kSecondaryOnly, false);
        WriteSwapTable();
    }

    void WriteProgramData() {
        const std::int32_t lData = KrdPathLocation::kDataOnly;
        const SampleBook book = InstalledBook();
        {
            KrdLibraryTable library;
            CreateSampleTable(library, KindPath(Kind::kLibraryTable, lData));
            // ID 1 must agree with the book ID of node 4 in the bookcase, which refers to this
            // record.
            AppendSampleLibraryRecord(*library.GetTable(), 1, book);
        }
        WriteSampleNameValueTable(KindPath(Kind::kPublisherPrefsTable, lData),
                                  {{u"Publisher", u"Quillora Sample Press"}});
        {
            SampleMediaTable media;
            CreateSampleTable(media, KindPath(Kind::kMediaDBTable, lData));
            KrdTable& table = *media.GetTable();
            // NAMESORT, CPYRGHTID and PHOTOGRID are not assigned and stay as Blank left them. The
            // format and location codes say that the HTML is held in the table itself.
            CheckSample(
                table.AppendStart() == 0 && table.Blank() == 0 &&
                    table.AssignUInt32("ID", 1) == 0 && table.AssignString("NAME", u"Leaf") == 0 &&
                    table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kMediaDB)) == 0 &&
                    table.AssignByte("FORMAT", kSampleHtmlFormat) == 0 &&
                    table.AssignByte("LOCATION", kSampleInTableLocation) == 0 &&
                    table.AssignString("VIEWDATA", u"<p>Leaf</p>") == 0 && table.Append() == 0,
                "the media table", &table);
        }
        WriteSampleFile(KindPath(Kind::kBackgroundFile, lData), SampleBackgroundJpeg());
        WriteSampleFile(JoinSamplePath(KindPath(Kind::kIconsFolder, lData), u"leaf.bmp"),
                        SampleIconBitmap());
        // The set's name takes the place of the ISBN here, as the folder that belongs to the
        // template kind.
        WriteSampleTemplateSet(BookPath(Kind::kTemplateFolder, kInstalledBookSet, lData), u"3");
        WriteBookFolder(book, lData, true);
    }

    wstring m_Root;
    KrdLibrary m_Library;
};

}  // namespace

bool MakeSampleLibrary(const std::string& in_Folder, bool in_bFresh, SampleLibraryCounts& io_Counts,
                       std::string& io_Error) {
    // Cleared before the work, so a run that fails while writing reports zeros; a failure during
    // the count leaves the part already added.
    io_Counts = SampleLibraryCounts();
    return RunSampleStep(
        [&] {
            // The conversion is inside the guarded step so that a folder that cannot be mapped
            // ends up in io_Error too.
            const wstring root = SampleWindowsPath(in_Folder);
            // The writer is a temporary and is destroyed at the end of this statement, so its
            // library object is gone before the counting starts.
            SampleWriter(root).Write(in_bFresh);
            CountSampleTree(SampleHostPath(root), io_Counts);
        },
        io_Error);
}
