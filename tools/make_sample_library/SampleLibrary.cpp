/*
 * Builds a small library on disk: program, disk and user folders, filled with tables, book
 * folders, template sets and archives. The entry point runs one writer object, which opens a
 * library on the fresh folders and asks it for the path of each kind of file, so that the layout
 * follows the product's own rules. The disk is written first and in both modes; the state with a
 * book installed follows unless a fresh library is wanted. Within the disk the order matters,
 * because the archive and the recorded sizes are made from folders that are already filled. A
 * failed step throws, and the entry point turns that into a message.
 */
#include "tools/make_sample_library/SampleLibrary.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/KruException.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryNames.h"
#include "platform/compress/CompressApi.h"
#include "platform/compress/ZipArchive.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "storage/KrdQLTable.h"
#include "storage/tables/KrdAnnotationTables.h"
#include "storage/tables/KrdAttributesTable.h"
#include "storage/tables/KrdBriefCaseTable.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdPreferencesTable.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "storage/tables/KrdSwapTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"
#include "tools/make_sample_library/SzddWriter.h"

namespace {

namespace fs = std::filesystem;
using Kind = KrdLibraryKind;

// A step that cannot be done; caught at the entry point and turned into its message.
class SampleFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A 2 x 2 grey JPEG picture, made for the sample library.
const std::uint8_t kBackgroundJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c, 0x0a, 0x10,
    0x0e, 0x0d, 0x0e, 0x12, 0x11, 0x10, 0x13, 0x18, 0x28, 0x1a, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23,
    0x25, 0x1d, 0x28, 0x3a, 0x33, 0x3d, 0x3c, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5c, 0x4e, 0x40,
    0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6d, 0x51, 0x57, 0x5f, 0x62, 0x67, 0x68, 0x67, 0x3e, 0x4d,
    0x71, 0x79, 0x70, 0x64, 0x78, 0x5c, 0x65, 0x67, 0x63, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x02,
    0x00, 0x02, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xff, 0xc4, 0x00, 0x18,
    0x10, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x13, 0x52, 0x91, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00,
    0x5c, 0x69, 0x45, 0xc3, 0xff, 0xd9};

// The data-object types of the bookcase's records.
constexpr std::uint8_t kBookType = 1;
constexpr std::uint8_t kShelfType = 3;
// The media format and location codes of a view data held in its table as HTML.
constexpr std::uint8_t kHtmlFormat = 8;
constexpr std::uint8_t kInTableLocation = 3;

// The bookcase table: a tree of bookshelves with the entries that place books on them. The
// data layer reads it through its tree source and the bookshelf and book objects; no part of
// the product creates one, so its layout is the fixture's: the tree fields, the bookshelf's
// own fields and BOOKID, with the tags the tree source and the book lookups use.
class SampleBookcaseTable : public KrdQLTable {
public:
    // The four-wide character fields take 32-bit numbers through AssignUInt32, and the one-wide
    // ones take codes through AssignByte. A field that WriteUserTables assigns must be in this
    // list.
    bool CreateTable() override {
        static const KrdFieldSpec kFields[] = {
            {"ID", 'C', 4},        {"NAME", 'C', 80},     {"NAMESORT", 'C', 80},
            {"PARENTID", 'C', 4},  {"NUMCHILD", 'C', 4},  {"CHILDNUM", 'C', 4},
            {"DOTYPE", 'C', 1},    {"BOOKID", 'C', 4},    {"SHELFTYP", 'C', 1},
            {"INTRNAME", 'C', 40}, {"DESCRIPT", 'M', 10},
        };
        return CreateTableWithFields(*this, kFields);
    }
    void DefineTags() override {
        // TREE joins two fields of fixed width, parent first, so the entries under one parent lie
        // next to each other in the index. For the sample these are Librarian and Herbs, both
        // under parent 1.
        GetTable()->AddTag("ID", "ID", nullptr, true, false, false);
        GetTable()->AddTag("TREE", "PARENTID + CHILDNUM", nullptr, true, false, false);
        GetTable()->AddTag("BOOKID", "BOOKID", nullptr, false, false, false);
        GetTable()->AddTag("NAME", "NAMESORT", nullptr, false, false, true);
    }
};

// The media database table: one record per medium that several books share. Its layout is
// the media code's; the fixture writes the fields that code reads.
class SampleMediaTable : public KrdQLTable {
public:
    // WriteProgramData leaves NAMESORT, CPYRGHTID and PHOTOGRID blank in its one record, but they
    // belong to the layout all the same.
    bool CreateTable() override {
        static const KrdFieldSpec kFields[] = {
            {"ID", 'C', 4},     {"NAME", 'M', 10},     {"NAMESORT", 'C', 80},
            {"DOTYPE", 'C', 1}, {"CPYRGHTID", 'C', 4}, {"PHOTOGRID", 'C', 4},
            {"FORMAT", 'C', 1}, {"LOCATION", 'C', 1},  {"VIEWDATA", 'M', 10},
        };
        return CreateTableWithFields(*this, kFields);
    }
    void DefineTags() override { GetTable()->AddTag("ID", "ID", nullptr, true, false, false); }
};

// One book of the sample library.
struct SampleBook {
    // Also the name of the book's folder: BookPath gets it as in_Folder, and the library table
    // stores it in both ISBN and BOOKPATH.
    wstring m_Isbn;
    // The template set's name, stored in TEMPNAME. It names the set's folder too, in the library
    // for the installed book and inside the book's own folder for the new one.
    wstring m_Set;
    wstring m_Title;
    // Name and value rows for the attributes table, appended in this order.
    std::vector<std::pair<wstring, wstring>> m_Attributes;
};

// Written twice unless the library is fresh: on the disk and in the program data. Its default
// bookshelf is the shelf under which WriteUserTables places the book, so a change of one needs a
// change of the other.
SampleBook InstalledBook() {
    return {kInstalledBookIsbn,
            kInstalledBookSet,
            u"The Librarian's Handbook",
            {{u"Book Version #", u"1.0.0.0"},
             {u"Search Language", u"2"},
             {u"Default Bookshelf", u"Librarian"},
             {u"Hyper-Query Status", u"1"}}};
}

// Written to the disk alone, as a folder and as an archive. Its default shelf, Herbs, stands in
// the bookcase without any books.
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
    // Expects an absolute, normalised path, as MakeSampleLibrary passes it; nothing touches the
    // disk before Write.
    SampleWriter(const fs::path& in_Root) : m_Root(in_Root) {}

    // Empties the three folders whatever in_bFresh says, and leaves alone anything else under the
    // root. A folder that is not there yet counts as emptied, since remove_all reports no error
    // for it.
    void Write(bool in_bFresh) {
        for (const char* pPart : {"Program", "Disk", "User"}) {
            std::error_code error;
            fs::remove_all(m_Root / pPart, error);
            if (error) {
                throw SampleFailure("cannot empty " + (m_Root / pPart).string());
            }
        }
        // The library is opened on these folders just below, so they are made first.
        MakeFolder(m_Root / "Program" / "Data");
        MakeFolder(m_Root / "Disk" / "Data");
        MakeFolder(m_Root / "User");
        const wstring program = Windows(m_Root / "Program");
        const wstring user = Windows(m_Root / "User");
        const wstring secondary = Windows(m_Root / "Disk" / "Data") + u"\\";
        // Mode 8 creates nothing in the user folder, which stays empty. Only the library's
        // paths are used: its components (the user's preferences first) cannot open on a
        // library that is still being written, so the answer is not looked at; the folders are
        // set all the same.
        m_Library.Open(program, user, 8, nullptr, &secondary);
        // Open's answer is ignored, so an empty data folder is the sign that the paths were not
        // set. Going on would leave KindPath and BookPath without a base.
        if (m_Library.GetDataFolder().empty()) {
            throw SampleFailure("the library does not open on " + NarrowText(program));
        }

        WriteDisk();
        // A fresh library stops here, with the disk ready to install from and no tables in the
        // program data. Otherwise the user tables and the installed book are added.
        if (!in_bFresh) {
            WriteUserTables(KrdPathLocation::kDataOnly);
            WriteProgramData();
        }
        // Close every table that the thread keeps open under the folder.
        plat::fs::NotifyFileReplaced(NarrowText(Windows(m_Root)));
    }

private:
    // ---- paths

    // The path a conversion gave, or the failure it reported.
    static std::string PathOf(const plat::Result<std::string>& in_Path) {
        // Every path conversion of the writer passes through here, so a path that cannot be
        // converted ends the run with the converter's own message.
        if (!in_Path) {
            throw SampleFailure(in_Path.Message());
        }
        return *in_Path;
    }

    // Windows and Host are a pair because the library and its tables take Windows paths as wide
    // text, while std::filesystem needs host paths. Mixing the two up would put files in the wrong
    // place.
    static wstring Windows(const fs::path& in_Host) {
        return WidenText(PathOf(plat::fs::ToWindowsPath(in_Host.string())));
    }

    static fs::path Host(const wstring& in_Windows) {
        return fs::path(PathOf(plat::fs::ToHostPath(NarrowText(in_Windows))));
    }

    wstring KindPath(std::int32_t in_lKind, std::int32_t in_lLocation) {
        wstring path;
        // The location chooses the side: kSecondaryOnly gives the path on the disk, kDataOnly the
        // one in the program data. That is how WriteUserTables can fill both with the same code.
        if (!m_Library.GetKindPath(path, in_lKind, in_lLocation, true)) {
            throw SampleFailure("no path for kind " + std::to_string(in_lKind));
        }
        return path;
    }

    wstring BookPath(std::int32_t in_lKind, const wstring& in_Folder, std::int32_t in_lLocation) {
        wstring path;
        // The folder is mostly a book's ISBN. For kTemplateFolder it is the name of a template
        // set, and WriteNewBook passes an empty one to find where the archive goes.
        if (!m_Library.GetBookKindPath(path, in_lKind, in_Folder, in_lLocation, true)) {
            throw SampleFailure("no path for kind " + std::to_string(in_lKind) + " of " +
                                NarrowText(in_Folder));
        }
        return path;
    }

    static void MakeFolder(const fs::path& in_Folder) {
        std::error_code error;
        // A folder that exists already is no error for create_directories, so callers need not
        // check for it.
        fs::create_directories(in_Folder, error);
        if (error) {
            throw SampleFailure("cannot create " + in_Folder.string());
        }
    }

    static void WriteFile(const fs::path& in_Path, const std::vector<std::uint8_t>& in_Bytes) {
        // Makes the parents as well, which lets callers name a deep path such as a font in a
        // subfolder without preparing it.
        MakeFolder(in_Path.parent_path());
        std::ofstream out(in_Path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(in_Bytes.data()),
                  static_cast<std::streamsize>(in_Bytes.size()));
        // Flushing here brings a late error, such as a full disk, to light while it can still be
        // thrown; the stream's destructor would swallow it.
        if (!out.flush()) {
            throw SampleFailure("cannot write " + in_Path.string());
        }
    }

    static void WriteText(const fs::path& in_Path, const std::string& in_Text) {
        // The bytes go out unchanged in binary mode, which is why callers spell out the carriage
        // returns.
        WriteFile(in_Path, std::vector<std::uint8_t>(in_Text.begin(), in_Text.end()));
    }

    static std::vector<std::uint8_t> ReadFile(const fs::path& in_Path) {
        std::ifstream in(in_Path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // The iterators read the buffer directly and leave the stream's flags alone, so this
        // catches a file that could not be opened. An empty file gives an empty vector.
        if (!in.eof() && in.fail()) {
            throw SampleFailure("cannot read " + in_Path.string());
        }
        return bytes;
    }

    // ---- tables

    // Attaches the table object at the base path and creates the table, making its folder.
    void Create(KrdQLTable& io_Table, const wstring& in_Base) {
        MakeFolder(Host(in_Base).parent_path());
        io_Table.Attach(in_Base, 1, nullptr);
        // CreateTable is virtual, so the one function serves the product's tables and the two
        // sample ones, and each brings its own fields. Records can be appended through GetTable()
        // once this has returned.
        if (!io_Table.CreateTable()) {
            throw SampleFailure("cannot create the table " + NarrowText(in_Base));
        }
    }

    // in_pWhat completes the message, as in "cannot write the tree". Callers pass a chain joined
    // by &&, so the first call that does not answer 0 stops the rest and the record is not
    // appended.
    static void Check(bool in_bDone, const char* in_pWhat) {
        if (!in_bDone) {
            throw SampleFailure(std::string("cannot write ") + in_pWhat);
        }
    }

    static void AppendPairs(KrdQLTable& io_Table,
                            const std::vector<std::pair<wstring, wstring>>& in_Pairs) {
        // Works on a table that has been created and has NAME and VALUE fields; the preferences
        // and attributes tables both come here. Records throughout are written in the same order:
        // AppendStart, Blank, the assignments, and Append last.
        KrdTable& table = *io_Table.GetTable();
        for (const auto& [name, value] : in_Pairs) {
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignString("NAME", name) == 0 &&
                      table.AssignString("VALUE", value) == 0 && table.Append() == 0,
                  "a setting");
        }
    }

    void WriteNameValueTable(const wstring& in_Base,
                             const std::vector<std::pair<wstring, wstring>>& in_Pairs) {
        // Publisher preferences and the version tables of template sets take this layout too, so
        // they are written here as well.
        KrdPreferencesTable table;
        Create(table, in_Base);
        AppendPairs(table, in_Pairs);
    }

    // The named queries of a book or a template set: the four query types a book offers.
    void WriteQueryTable(const wstring& in_Base) {
        KrdQryTypeTable query;
        MakeFolder(Host(in_Base).parent_path());
        // Attached by hand instead of through Create, because this table is set up by
        // DefineSecondaryFields and not by CreateTable.
        query.Attach(in_Base, 1, nullptr);
        Check(query.DefineSecondaryFields(), "a query table");
        KrdTable& table = *query.GetTable();
        const std::pair<const char16_t*, const wstring*> queries[] = {
            {u"Keyword", &KeywordQueryTypeName},
            {u"Full Text", &TextQueryTypeName},
            {u"Title", &TitleQueryTypeName},
            {u"Subject", &SubjectQueryTypeName},
        };
        // The type code is the position in the list: Keyword 1, Full Text 2, Title 3, Subject 4.
        // Moving a row changes its code.
        std::uint8_t type = 1;
        for (const auto& [pName, pQueryName] : queries) {
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignString("NAME", pName) == 0 &&
                      table.AssignString("QRYNAME", *pQueryName) == 0 &&
                      table.AssignByte("QRYTYPE", type++) == 0 && table.Append() == 0,
                  "a query table");
        }
    }

    // The tables that the user's library and a disk's data folder both hold.
    void WriteUserTables(std::int32_t in_lLocation) {
        WriteNameValueTable(KindPath(Kind::kPreferencesTable, in_lLocation),
                            {{u"BriefcaseVersion", u"1"}, {u"HistListSize", u"20"}});
        {
            // Created without any records.
            KrdBriefCaseTable briefcase;
            Create(briefcase, KindPath(Kind::kBriefcaseTable, in_lLocation));
        }
        SampleBookcaseTable bookcase;
        Create(bookcase, KindPath(Kind::kBookcaseTable, in_lLocation));
        KrdTable& table = *bookcase.GetTable();
        struct Node {
            std::uint32_t m_lId, m_lParent, m_lChildNumber, m_lChildren;
            std::uint8_t m_Type;
            const char16_t* m_pName;
            std::uint32_t m_lBookId;
        };
        // The counts are kept by hand: a node's last number before its type must equal the rows
        // that name it as parent, and child numbers run from 1 under each parent. Bookcase has 2
        // children, Librarian as 1 and Herbs as 2. The last row is a book under Librarian, and its
        // book ID of 1 is the ID that WriteProgramData gives the book in the library table.
        const Node nodes[] = {
            {1, 0, 1, 2, kShelfType, u"Bookcase", 0},
            {2, 1, 1, 1, kShelfType, u"Librarian", 0},
            {3, 1, 2, 0, kShelfType, u"Herbs", 0},
            {4, 2, 1, 0, kBookType, u"The Librarian's Handbook", 1},
        };
        for (const Node& node : nodes) {
            // NAMESORT gets the compare key and not the name itself, since the NAME tag is built
            // on it. A shelf gets SHELFTYP 1 and its name again in INTRNAME; a book gets 0 and an
            // empty string.
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignUInt32("ID", node.m_lId) == 0 &&
                      table.AssignString("NAME", node.m_pName) == 0 &&
                      table.AssignString("NAMESORT", MakeCompareKey(node.m_pName)) == 0 &&
                      table.AssignUInt32("PARENTID", node.m_lParent) == 0 &&
                      table.AssignUInt32("CHILDNUM", node.m_lChildNumber) == 0 &&
                      table.AssignUInt32("NUMCHILD", node.m_lChildren) == 0 &&
                      table.AssignByte("DOTYPE", node.m_Type) == 0 &&
                      table.AssignUInt32("BOOKID", node.m_lBookId) == 0 &&
                      table.AssignByte("SHELFTYP", node.m_Type == kShelfType ? 1 : 0) == 0 &&
                      table.AssignString("INTRNAME",
                                         node.m_Type == kShelfType ? node.m_pName : u"") == 0 &&
                      table.Append() == 0,
                  "the bookcase");
        }
    }

    // A book folder: its library entry, attributes, tree, view data, data folders and, for
    // an installed book, its annotations.
    void WriteBookFolder(const SampleBook& in_Book, std::int32_t in_lLocation, bool in_bInstalled) {
        {
            // Each table has a block of its own, so its object is destroyed before the next table
            // is begun.
            KrdLibEntryTable entry;
            Create(entry, BookPath(Kind::kLibEntryTable, in_Book.m_Isbn, in_lLocation));
            KrdTable& table = *entry.GetTable();
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignString("NAME", in_Book.m_Title) == 0 &&
                      table.AssignString("TEMPNAME", in_Book.m_Set) == 0 &&
                      table.AssignString("ISBN", in_Book.m_Isbn) == 0 &&
                      table.AssignByte("BOOKTYPE", 1) == 0 && table.Append() == 0,
                  "a library entry");
        }
        {
            KrdAttributesTable attributes;
            Create(attributes, BookPath(Kind::kAttributesTable, in_Book.m_Isbn, in_lLocation));
            AppendPairs(attributes, in_Book.m_Attributes);
        }
        {
            KrdTreeTable tree;
            Create(tree, BookPath(Kind::kMediaTable, in_Book.m_Isbn, in_lLocation));
            KrdTable& table = *tree.GetTable();
            const std::pair<std::uint32_t, wstring> items[] = {{1, in_Book.m_Title},
                                                               {2, u"Introduction"}};
            // The conditions on lId fit exactly two items. Item 1, the book's title, gets parent 0
            // and one child; item 2, the introduction, gets parent 1 and none. Both are the first
            // child of their parent, so CHILDNUM is 1 each time. A third item would need its own
            // numbers.
            for (const auto& [lId, name] : items) {
                Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                          table.AssignUInt32("ID", lId) == 0 &&
                          table.AssignString("NAME", name) == 0 &&
                          table.AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                          table.AssignUInt32("PARENTID", lId == 1 ? 0 : 1) == 0 &&
                          table.AssignUInt32("CHILDNUM", 1) == 0 &&
                          table.AssignUInt32("NUMCHILD", lId == 1 ? 1 : 0) == 0 &&
                          table.AssignByte("DOTYPE", 4) == 0 &&
                          table.AssignString("DUPLICAT", u"0") == 0 && table.Append() == 0,
                      "the tree");
            }
        }
        {
            KrdViewdataTable viewdata;
            Create(viewdata, BookPath(Kind::kViewdataTable, in_Book.m_Isbn, in_lLocation));
            KrdTable& table = *viewdata.GetTable();
            // The same IDs as in the tree above, so that each tree item has its view data. The
            // format and location codes say that the text is HTML and lies in the record itself.
            for (std::uint32_t lId : {1u, 2u}) {
                Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                          table.AssignUInt32("ID", lId) == 0 &&
                          table.AssignString("VIEWDATA", u"<p>" + in_Book.m_Title + u"</p>") == 0 &&
                          table.AssignByte("FORMAT", kHtmlFormat) == 0 &&
                          table.AssignByte("LOCATION", kInTableLocation) == 0 &&
                          table.Append() == 0,
                      "the view data");
            }
        }
        WriteQueryTable(BookPath(Kind::kQueryTypeTable, in_Book.m_Isbn, in_lLocation));
        // The book's folder for this location; the page is put in its first data subfolder, and
        // WriteNewBook adds a second one beside it.
        const fs::path folder = Host(BookPath(Kind::kBookFolder, in_Book.m_Isbn, in_lLocation));
        WriteText(folder / (NarrowText(DataSubfolderName) + "0001") / "00000001.htm",
                  "<html><body><p>Introduction</p></body></html>\r\n");
        // True for the copy in the program data alone: the disk's copies carry neither annotations
        // nor packets. Both tables stay empty, and the packet lies in a folder as an archive.
        if (in_bInstalled) {
            {
                KrdAnnotationsTable annotations;
                Create(annotations, BookPath(Kind::kAnnotationTable, in_Book.m_Isbn, in_lLocation));
            }
            {
                KrdAnnotationPacketTable packets;
                // The packet table is given the library before it is attached and created; keep
                // this order.
                packets.SetSource(&m_Library);
                Create(packets,
                       BookPath(Kind::kAnnotationPacketsTable, in_Book.m_Isbn, in_lLocation));
            }
            WritePacketArchive(
                Host(BookPath(Kind::kAnnotationPacketsFolder, in_Book.m_Isbn, in_lLocation)) /
                "one.qxa");
        }
    }

    // Packs the folder into a new archive (a ZIP file, as the product's compression library
    // writes them). The fixture packs through the archive layer itself rather than a loaded
    // compressor: each load of the compression library makes its own file-layer caches, which
    // are never freed when it is unloaded.
    void Pack(const fs::path& in_Folder, const fs::path& in_Archive) {
        // Tables still kept open under the folder are closed first, so that the archive is made
        // from files no table is holding.
        plat::fs::NotifyFileReplaced(NarrowText(Windows(in_Folder)));
        MakeFolder(in_Archive.parent_path());
        Check(plat::compress::PackArchive(in_Archive.string(), {{in_Folder.string(), "*.*"}}) ==
                  CX_OK,
              "an archive");
    }

    // An exported annotation packet: the archive of its two export tables.
    void WritePacketArchive(const fs::path& in_Archive) {
        // A work folder that lasts for this call: it is removed once packed, so the user folder is
        // left as it was.
        const fs::path work = m_Root / "User" / "packet";
        {
            // The annotations table gets no records. Both objects end with this block, before
            // their files are packed.
            KrdAnnotationsOfPacketTable annotations;
            Create(annotations, Windows(work / NarrowText(PacketAnnotationsTableName)));
            KrdAnnotationPacketInfoTable info;
            Create(info, Windows(work / NarrowText(PacketInfoTableName)));
            KrdTable& table = *info.GetTable();
            // The ISBN ties the packet to the installed book, in whose packets folder the archive
            // is put.
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignString("NAME", u"one") == 0 &&
                      table.AssignString("ISBN", kInstalledBookIsbn) == 0 && table.Append() == 0,
                  "the packet information");
        }
        plat::fs::NotifyFileReplaced(NarrowText(Windows(work)));
        Pack(work, in_Archive);
        fs::remove_all(work);
    }

    // A template set's folder (the installed set in the library, the new one in its book).
    void WriteTemplateSet(const fs::path& in_Folder, const wstring& in_Version) {
        // The version is stored twice, in the set's own folder and in its language folder, and the
        // two must agree. The query table exists for the language alone.
        WriteNameValueTable(Windows(in_Folder / NarrowText(PreferencesTableName)),
                            {{u"version", in_Version}});
        WriteNameValueTable(Windows(in_Folder / "English" / NarrowText(PreferencesTableName)),
                            {{u"version", in_Version}});
        WriteQueryTable(Windows(in_Folder / "English" / NarrowText(QueryTableName)));
    }

    // A small 24-bit picture of 16 x 16 pixels, as the set's icons are.
    static std::vector<std::uint8_t> IconBitmap() {
        constexpr std::uint32_t kSide = 16;
        // 16 x 16 x 3 gives 768 bytes. A row takes 48 bytes, already a multiple of 4, so the
        // padding that the bitmap format asks for is not needed; another side length could need
        // it.
        constexpr std::uint32_t kPixels = kSide * kSide * 3;
        std::vector<std::uint8_t> bytes = {'B', 'M'};
        // Low byte first, as the format wants it: the file size 822 is 0x336 and goes out as 36 03
        // 00 00.
        auto put32 = [&](std::uint32_t in_lValue) {
            for (int lShift = 0; lShift < 32; lShift += 8) {
                bytes.push_back(static_cast<std::uint8_t>(in_lValue >> lShift));
            }
        };
        auto put16 = [&](std::uint16_t in_wValue) {
            bytes.push_back(static_cast<std::uint8_t>(in_wValue));
            bytes.push_back(static_cast<std::uint8_t>(in_wValue >> 8));
        };
        // The file header, 14 bytes with the two letters: the whole size, a reserved zero, and the
        // offset of the pixels, which is 14 + 40 = 54.
        put32(54 + kPixels);
        put32(0);
        put32(54);
        // The information header of 40 bytes: its own size, width, height, one plane, 24 bits a
        // pixel, no compression, the size of the pixels, the resolution in pixels per metre both
        // ways, and no palette.
        put32(40);
        put32(kSide);
        put32(kSide);
        put16(1);
        put16(24);
        put32(0);
        put32(kPixels);
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        for (std::uint32_t lPixel = 0; lPixel < kSide * kSide; ++lPixel) {
            // Column plus row divisible by 5 gives the darker green, which draws slanting stripes.
            // Pixel 5 is column 5 of row 0 and pixel 20 is column 4 of row 1; both add up to 5 and
            // are dark.
            const bool bLeaf = (lPixel % kSide + lPixel / kSide) % 5 != 0;
            bytes.insert(bytes.end(), {0x30, static_cast<std::uint8_t>(bLeaf ? 0xA0 : 0x60), 0x30});
        }
        return bytes;
    }

    void WriteNewBook() {
        const SampleBook book = NewBook();
        const std::int32_t lDisk = KrdPathLocation::kSecondaryOnly;
        // Makes the folder with what all books have; the rest of this function adds the parts that
        // the new book alone carries.
        WriteBookFolder(book, lDisk, false);
        const fs::path folder = Host(BookPath(Kind::kBookFolder, book.m_Isbn, lDisk));
        const std::string data = NarrowText(DataSubfolderName);
        WriteText(folder / (data + "0002") / "00000002.htm", "<html><body></body></html>\r\n");
        WriteText(folder / "database" / "readme.txt", "The book's own database.\r\n");

        const fs::path fonts = folder / NarrowText(BookFontsFolderName);
        const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
        // The fonts come from the system's own font folder, so the machine that makes the library
        // must have them installed. Both are read before either is written.
        const std::vector<std::uint8_t> sans = ReadFile(dejavu / "DejaVuSans.ttf");
        const std::vector<std::uint8_t> serif = ReadFile(dejavu / "DejaVuSerif.ttf");
        if (sans.empty() || serif.empty()) {
            throw SampleFailure("the DejaVu fonts of fonts-dejavu-core are missing");
        }
        WriteFile(fonts / "DejaVuSans.ttf", sans);
        // One font is stored plain and one SZDD-compressed in a subfolder, under its usual name,
        // so that the book holds both forms.
        WriteFile(fonts / "sub" / "DejaVuSerif.ttf", MakeSzdd(serif));
        // Plain text that merely begins with the two letters of a Windows executable, as bitmap
        // font files do; it cannot be loaded as a font.
        WriteText(fonts / "Herbal.fon", "MZ a bitmap font of the sample library\r\n");

        const fs::path set = folder / NarrowText(kNewBookSet);
        // The new set has version 5, the installed one version 3, and the two have different
        // folders.
        WriteTemplateSet(set, u"5");
        WriteFile(set / NarrowText(TreeIconsFolderName) / "leaf.bmp", IconBitmap());
        WriteFile(set / NarrowText(ViewerIconsFolderName) / "leaf.bmp", IconBitmap());
        WriteText(folder / "MAC QUERY" / "query.txt", "KEYWORD\r\n");
        WriteText(folder / NarrowText(MacFontsFolderName) / "fonts.txt", "DejaVu Sans\r\n");
        WriteText(
            folder / NarrowText(MacTemplateFolderName) / NarrowText(kNewBookSet) / "template.txt",
            "Herbal\r\n");

        // Packing comes last because the archive takes what the folder holds at this moment; a
        // file written after it would be missing there. The unpacked folder stays as well, and
        // WriteSwapTable measures it.
        Pack(folder,
             Host(BookPath(Kind::kBookFolder, u"", lDisk)) / (NarrowText(book.m_Isbn) + ".qxb"));
    }

    void WriteSwapTable() {
        KrdSwapTable swap;
        Create(swap, KindPath(Kind::kSwapTable, KrdPathLocation::kSecondaryOnly));
        KrdTable& table = *swap.GetTable();
        std::uint32_t lRow = 1;
        // Both book folders must be on the disk by now, as their sizes are taken from the files.
        // The rows are numbered in this order, the installed book 1 and the new one 2.
        for (const SampleBook& book : {InstalledBook(), NewBook()}) {
            const fs::path folder =
                Host(BookPath(Kind::kBookFolder, book.m_Isbn, KrdPathLocation::kSecondaryOnly));
            std::uint32_t lSize = 0;
            // Adds up the bytes of the files in all subfolders; folders themselves count nothing.
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file()) {
                    lSize += static_cast<std::uint32_t>(entry.file_size());
                }
            }
            // The compact size is not measured but taken as half the full one, rounded down: 1001
            // bytes give 500. Both books are said to be on disk 1.
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignString("NAME", book.m_Title) == 0 &&
                      table.AssignString("ISBN", book.m_Isbn) == 0 &&
                      table.AssignString("DISKNAME", u"Quillora Disk") == 0 &&
                      table.AssignByte("INSTACTION", 1) == 0 &&
                      table.AssignUInt32("FULLSIZE", lSize) == 0 &&
                      table.AssignUInt32("COMPCTSIZE", lSize / 2) == 0 &&
                      table.AssignByte("DISKNUM", 1) == 0 &&
                      table.AssignUInt32("ROWNUM", lRow++) == 0 &&
                      table.AssignByte("DOTYPE", kBookType) == 0 &&
                      table.AssignString("NAMESORT", MakeCompareKey(book.m_Title)) == 0 &&
                      table.Append() == 0,
                  "the swap table");
        }
    }

    void WriteDisk() {
        // The disk gets the same preferences, briefcase and bookcase as the installed library,
        // written by the same function with another location.
        WriteUserTables(KrdPathLocation::kSecondaryOnly);
        WriteNewBook();
        // The disk's copy of the installed book, for reinstalls and version checks.
        WriteBookFolder(InstalledBook(), KrdPathLocation::kSecondaryOnly, false);
        // Last, because it walks the two book folders written above.
        WriteSwapTable();
    }

    void WriteProgramData() {
        const std::int32_t lData = KrdPathLocation::kDataOnly;
        const SampleBook book = InstalledBook();
        {
            KrdLibraryTable library;
            Create(library, KindPath(Kind::kLibraryTable, lData));
            KrdTable& table = *library.GetTable();
            // The ID is the number that the bookcase's book entry holds in BOOKID, and BOOKPATH is
            // the name of the book's folder. A change of either has to be made on both sides.
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignUInt32("ID", 1) == 0 &&
                      table.AssignString("NAME", book.m_Title) == 0 &&
                      table.AssignByte("BOOKSTAT", 0) == 0 && table.AssignByte("NEWSTAT", 0) == 0 &&
                      table.AssignString("BOOKPATH", book.m_Isbn) == 0 &&
                      table.AssignByte("BOOKTYPE", 1) == 0 &&
                      table.AssignByte("DOTYPE", kBookType) == 0 &&
                      table.AssignString("TEMPNAME", book.m_Set) == 0 &&
                      table.AssignByte("TBLTYPE", 1) == 0 &&
                      table.AssignString("ISBN", book.m_Isbn) == 0 && table.Append() == 0,
                  "the library table");
        }
        WriteNameValueTable(KindPath(Kind::kPublisherPrefsTable, lData),
                            {{u"Publisher", u"Quillora Sample Press"}});
        {
            // One shared medium, with its text in the record as in the books' view data.
            SampleMediaTable media;
            Create(media, KindPath(Kind::kMediaDBTable, lData));
            KrdTable& table = *media.GetTable();
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignUInt32("ID", 1) == 0 &&
                      table.AssignString("NAME", u"Leaf") == 0 &&
                      table.AssignByte("DOTYPE", 10) == 0 &&
                      table.AssignByte("FORMAT", kHtmlFormat) == 0 &&
                      table.AssignByte("LOCATION", kInTableLocation) == 0 &&
                      table.AssignString("VIEWDATA", u"<p>Leaf</p>") == 0 && table.Append() == 0,
                  "the media table");
        }
        // The library names the file itself, so the path is used as it comes, whereas the icons
        // below are put into a folder it names.
        WriteFile(
            Host(KindPath(Kind::kBackgroundFile, lData)),
            std::vector<std::uint8_t>(std::begin(kBackgroundJpeg), std::end(kBackgroundJpeg)));
        WriteFile(Host(KindPath(Kind::kIconsFolder, lData)) / "leaf.bmp", IconBitmap());
        // Here the path is asked for with the set's name and not with the ISBN, since the
        // installed set lies in the library and not in its book.
        WriteTemplateSet(Host(BookPath(Kind::kTemplateFolder, kInstalledBookSet, lData)), u"3");
        // The last argument adds the annotation tables and the packet, which the disk's copy of
        // this book lacks.
        WriteBookFolder(book, lData, true);
    }

    // A host path; it passes through Windows before the library sees it.
    fs::path m_Root;
    // Names paths once Write has opened it, so KindPath and BookPath must not be called earlier.
    KrdLibrary m_Library;
};

}  // namespace

bool MakeSampleLibrary(const std::string& in_Folder, bool in_bFresh, SampleLibraryCounts& io_Counts,
                       std::string& io_Error) {
    // Cleared first, so that counts from an earlier call do not survive a failure. io_Error is set
    // on failure and left alone on success; files already written stay where they are.
    io_Counts = SampleLibraryCounts();
    try {
        // Makes the path independent of the current folder and folds dots by its text alone:
        // "a/../b" becomes "b" under the current folder.
        const fs::path root = fs::absolute(in_Folder).lexically_normal();
        // The writer is a temporary, so it and its library object are gone before the files are
        // counted.
        SampleWriter(root).Write(in_bFresh);
        // Counts all that lies below the root, also what was there before; the root itself is not
        // counted.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_directory()) {
                ++io_Counts.m_lFolders;
            } else if (entry.is_regular_file()) {
                ++io_Counts.m_lFiles;
                // A table's .dbf file counts twice, once as a file and once as a table. Its
                // companion files count as files alone.
                if (entry.path().extension() == ".dbf") {
                    ++io_Counts.m_lTables;
                }
            }
        }
        return true;
    } catch (const std::exception& error) {
        io_Error = error.what();
    } catch (const KruException& error) {
        // The library's own exceptions carry a code and wide text, and both go into the message:
        // code 5 would give "table error 5: " and then the text.
        io_Error = "table error " + std::to_string(error.GetCode()) + ": " +
                   NarrowText(error.GetMessage());
    }
    return false;
}
