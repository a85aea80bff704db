/*
 * Builds the content of one book in a sample library, spread over a data folder and a mapped disk,
 * and sets up and ends the test cases that read it. Constant lists describe the articles, view
 * data, media records and files; the writers turn them into tables, and the accessors hand out the
 * same lists. SetUp has the book written in the first case, keeps a copy of the folder through
 * FixtureStore and gives later cases a fresh copy of that. The disk must be mapped while the book
 * is written, and it is out again when the case's own library opens. From then on HostCallback
 * records the library's requests and answers them from the case's queue.
 */
#include "library/testsupport/MediaFixtureBook.h"

#include <iterator>
#include <memory>
#include <system_error>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOType.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "library/KrdOpenTable.h"
#include "library/testsupport/SampleContent.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdBriefCaseTable.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdSwapTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace quillora::testing {

namespace {

using Kind = KrdLibraryKind;

// The writers below take one of these two locations: the first leads to the data folder, the
// second to the secondary folder, which SetUp places on the mapped disk.
constexpr std::int32_t kLibraryLocation = KrdPathLocation::kDataOnly;
constexpr std::int32_t kDiskLocation = KrdPathLocation::kSecondaryOnly;
// These go unchanged into FORMAT and FORMAT2 of the view data and FORMAT of the media records, so
// a changed number changes the tables themselves.
constexpr std::uint8_t kHtml = 8;
constexpr std::uint8_t kJpg = 2;
constexpr std::uint8_t kGif = 1;
// Placements.
constexpr std::uint8_t kMC = 1;
constexpr std::uint8_t kME = 2;
constexpr std::uint8_t kAMI = 3;
constexpr std::uint8_t kEMB = 4;
constexpr std::uint8_t kMB = 5;
constexpr std::uint8_t kMG = 6;

// The tree table of the fixture's book: the product's tree layout, and the credit texts that
// an article passes on to the articles below it.
class FixtureTreeTable : public KrdTreeTable {
public:
    // WriteTree assigns its fields by these names, and one failed assignment fails the whole step,
    // so a field dropped or renamed here must change there too.
    bool CreateTable() override {
        static const KrdFieldSpec kFields[] = {
            {"ID", 'C', 4},        {"NAMESORT", 'C', 80},  {"NAME", 'M', 10},
            {"PARENTID", 'C', 4},  {"CHILDNUM", 'C', 4},   {"NUMCHILD", 'C', 4},
            {"MOTYPE", 'C', 1},    {"MEDIATYP", 'C', 1},   {"DOTYPE", 'C', 1},
            {"USERNOTE", 'M', 10}, {"PARAGRPHNO", 'C', 1}, {"HTMLLEVEL", 'C', 1},
            {"LANG", 'C', 1},      {"VERSION", 'C', 2},    {"EMBEDLIST", 'M', 10},
            {"REFLIST", 'M', 10},  {"MEDIADBID", 'C', 4},  {"DUPLICAT", 'C', 1},
            {"AUTHOR", 'M', 10},   {"COPYDATE", 'C', 10},  {"COPYOWNR", 'M', 10},
        };
        return CreateTableWithFields(*this, kFields);
    }
};

}  // namespace

// Makes just enough of a JPEG for its size to be read; there is no picture data. Sizes are stored
// high byte first and the height comes before the width: 800 by 600 gives 02 58 for the height,
// then 03 20 for the width. The frame header's length of 17 counts its own two bytes, six bytes of
// precision, size and component count, and three bytes for each of three components.
std::string MakeFixtureJpeg(std::uint16_t in_wWidth, std::uint16_t in_wHeight) {
    const auto high = [](std::uint16_t in_wValue) { return static_cast<char>(in_wValue >> 8); };
    const auto low = [](std::uint16_t in_wValue) { return static_cast<char>(in_wValue & 0xFF); };
    std::string bytes = {'\xFF', '\xD8',
                         // an application segment that the size reader passes over
                         '\xFF', '\xE0', 0, 6, 'J', 'F', 'I', 'F',
                         // the frame header: precision, height, width, three components
                         '\xFF', '\xC0', 0, 17, 8, high(in_wHeight), low(in_wHeight),
                         high(in_wWidth), low(in_wWidth), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1,
                         // the start of the scan ends the walk; then the end of the image
                         '\xFF', '\xDA', 0, 2, '\xFF', '\xD9'};
    return bytes;
}

// Makes a GIF with a header and no image. Unlike in the JPEG, the width comes first and each size
// is stored low byte first: 406 by 306 gives 96 01, then 32 01.
std::string MakeFixtureGif(std::uint16_t in_wWidth, std::uint16_t in_wHeight) {
    std::string bytes = "GIF89a";
    for (std::uint16_t wValue : {in_wWidth, in_wHeight}) {
        bytes += static_cast<char>(wValue & 0xFF);
        bytes += static_cast<char>(wValue >> 8);
    }
    // The length is passed because the text starts with a zero byte: without it the string would
    // end at once and nothing would be added. The three zeros end the screen descriptor (no colour
    // table follows) and the last byte is the GIF trailer.
    bytes += std::string("\x00\x00\x00\x3B", 4);
    return bytes;
}

namespace {

const std::vector<MediaFixtureArticle> kArticles = {
    {1, 0, 1, 3, kMC, 9, 1, 0, u"The Librarian's Handbook", u"Ada Archer", u"1999",
     u"Quillora Sample Press"},
    {2, 1, 1, 3, kMC, 9, 2, 0, u"Cataloguing"},
    {3, 1, 2, 2, kME, 1, 2, 0, u"Shelving", u"Ben Binder"},
    {4, 1, 3, 10, kMG, 2, 2, 0, u"Lending"},
    {5, 2, 1, 0, kAMI, 101, 3, 501, u"Card catalogue picture"},
    {6, 2, 2, 0, kEMB, 102, 3, 0, u"Index card"},
    {7, 2, 3, 0, kAMI, 101, 3, 502, u"Catalogue drawer photo"},
    {8, 3, 1, 0, kMC, 9, 3, 0, u"Shelf marks"},
    {9, 3, 2, 0, kMB, 3, 3, 0, u"Shelf plan"},
    {10, 4, 1, 0, kME, 4, 3, 0, u"Loan slip"},
    {11, 4, 2, 0, kAMI, 101, 3, 503, u"Return desk photo"},
    {12, 4, 3, 0, kMG, 5, 3, 0, u"Overdue notice"},
    {13, 4, 4, 0, kAMI, 101, 3, 0, u"Reading room"},
    {14, 4, 5, 0, kAMI, 101, 3, 0, u"Book stamp"},
    {15, 4, 6, 0, kAMI, 101, 3, 0, u"Torn picture"},
    {16, 4, 7, 0, kAMI, 101, 3, 0, u"Library seal"},
    {17, 4, 8, 0, kAMI, 101, 3, 0, u"Reserve stacks"},
    {18, 4, 9, 0, kAMI, 101, 3, 0, u"Stray picture"},
    {19, 4, 10, 0, kAMI, 101, 3, 0, u"<script>alert(1)</script> & \"x\"", u"", u"", u"",
     u"alert(1) & \"x\""},
};

// Articles 8 to 12 have no record here, though the disk's list has one for each. In these rows
// location 2 goes with a file name, 3 with the text itself and 4 with a web address. Some rows are
// odd on purpose of their data: the file of article 15 has height 0, the one of 17 is in the
// disk's files alone, and the names of 18 lead out of the book's folder.
const std::vector<MediaFixtureViewData> kLibraryViewData = {
    {1, kHtml, 3, u"<p>The handbook, as installed.</p>", u"Handbook"},
    {2, kHtml, 2, u"cataloguing.htm", u"Cataloguing"},
    {3, 0, 0},
    {4, kHtml, 3, u"<p>Lending, as installed.</p>", u"Lending"},
    {5, kJpg, 1, u"", u"Card catalogue"},
    {6, kJpg, 4, u"http://media.example/card.jpg", u"Index card"},
    {7, kJpg, 1, u"", u"Drawer"},
    {13, kJpg, 2, u"reading.jpg", u"The reading room"},
    {14, kJpg, 2, u"stamp.jpg", u"A book stamp", kGif, 2, u"seal.gif"},
    {15, kJpg, 2, u"torn.jpg", u"A picture with no height"},
    {16, kGif, 2, u"seal.gif", u"The library's seal"},
    {17, kJpg, 2, u"stacks.jpg", u"The reserve stacks"},
    {18, kJpg, 2, u"..\\..\\outside.jpg", u"Outside", kJpg, 2, u"..\\outside.jpg"},
    {19, kJpg, 2, u"reading.jpg", u"The reading room, titled oddly"},
};

// Article 1 has a different text here, in the library's view data and in the disk's, so the text
// that a reader gets tells which of the three tables it came from.
const std::vector<MediaFixtureViewData> kUpdateViewData = {
    {1, kHtml, 3, u"<p>The handbook, updated.</p>", u"Handbook"},
};

// Covers articles 1 to 12 and stops there, so 13 to 19 have view data in the library alone.
// Articles 1 and 4 carry other texts than in the library. The second entry of article 10 names 99,
// which is the ID of no article and no media record in these lists.
const std::vector<MediaFixtureViewData> kDiskViewData = {
    {1, kHtml, 3, u"<p>The handbook, from the disk.</p>", u"Handbook"},
    {2, kHtml, 2, u"cataloguing.htm", u"Cataloguing"},
    {3, 0, 0},
    {4, kHtml, 3, u"<p>Lending, from the disk.</p>", u"Lending"},
    {5, kJpg, 1, u"", u"Card catalogue"},
    {6, kJpg, 4, u"http://media.example/card.jpg", u"Index card"},
    {7, kJpg, 1, u"", u"Drawer"},
    {8, kHtml, 2, u"shelfmarks.htm", u"Shelf marks"},
    {9, kHtml, 3, u"<p>Shelf plan</p>", u"Shelf plan", kJpg, 1, u"5"},
    {10, kJpg, 4, u"http://media.example/slip.jpg", u"Loan slip", kGif, 1, u"99"},
    {11, kJpg, 1, u"", u"Return desk"},
    {12, 0, 0},
};

// Holds 501 alone, while the disk's list adds 502: article 5 finds its media record in both
// places, article 7 on the disk only.
const std::vector<MediaFixtureMedia> kLibraryMedia = {
    {501, kJpg, 2, u"Card catalogue", u"card.jpg"},
};

const std::vector<MediaFixtureMedia> kDiskMedia = {
    {501, kJpg, 2, u"Card catalogue", u"card.jpg"},
    {502, kGif, 2, u"Catalogue drawer", u"drawer.gif"},
};

// The sizes differ from file to file, so a size that was read points to its picture. A height of 0
// in torn.jpg gives a file that exists but has no usable size.
const std::vector<std::pair<wstring, std::string>> kLibraryFiles = {
    {u"cataloguing.htm", "<p>Cataloguing, as installed.</p>"},
    {u"reading.jpg", MakeFixtureJpeg(800, 600)},
    {u"stamp.jpg", MakeFixtureJpeg(600, 580)},
    {u"torn.jpg", MakeFixtureJpeg(640, 0)},
    {u"seal.gif", MakeFixtureGif(406, 306)},
};

// The page cataloguing.htm is also among the library's files but with another text, which shows
// the place it was read from; the other two names exist only here.
const std::vector<std::pair<wstring, std::string>> kDiskFiles = {
    {u"cataloguing.htm", "<p>Cataloguing, from the disk.</p>"},
    {u"shelfmarks.htm", "<p>Shelf marks, from the disk.</p>"},
    {u"stacks.jpg", MakeFixtureJpeg(580, 600)},
};

// The briefcase entries below the root: (entry id, book id, article id, name).
struct BriefcaseEntry {
    std::uint32_t m_lID;
    std::uint32_t m_lBookID;
    std::uint32_t m_lArticleID;
    const char16_t* m_pName;
};
// The IDs start at 2 because 1 is the root, under which WriteBriefcase puts these entries. The
// last one names a book ID set apart for a book that is missing, so its article cannot be found
// through it.
const BriefcaseEntry kBriefcase[] = {
    {2, kFixtureBookID, 3, u"Shelving"},
    {3, kFixtureBookID, 8, u"Shelf marks"},
    {4, kFixtureMissingBookID, 2, u"A book that left"},
};

// Writes the same articles to the tree table of the given location. WriteMediaFixtureBook calls it
// for both, so the two trees agree and differences between library and disk come from the other
// tables and the files.
void WriteTree(KrdLibrary& io_Library, std::int32_t in_lLocation) {
    FixtureTreeTable tree;
    CreateSampleTable(
        tree, SampleBookPath(io_Library, Kind::kMediaTable, kInstalledBookIsbn, in_lLocation));
    KrdTable& table = *tree.GetTable();
    for (const MediaFixtureArticle& article : kArticles) {
        // A table call answers 0 when it succeeds. The chain stops at the first one that does not,
        // so Append is not reached and a half-filled record is not added; CheckSample then gets
        // false with the name of the step. The other writers work the same way.
        CheckSample(
            table.AppendStart() == 0 && table.Blank() == 0 &&
                table.AssignUInt32("ID", article.m_lID) == 0 &&
                table.AssignString("NAME", article.m_pName) == 0 &&
                table.AssignString("NAMESORT", MakeCompareKey(article.m_pName)) == 0 &&
                table.AssignUInt32("PARENTID", article.m_lParent) == 0 &&
                table.AssignUInt32("CHILDNUM", article.m_lChildNumber) == 0 &&
                table.AssignUInt32("NUMCHILD", article.m_lChildren) == 0 &&
                table.AssignByte("MOTYPE", article.m_Placement) == 0 &&
                table.AssignByte("MEDIATYP", KrdKindByte::Copied(article.m_MediaType)) == 0 &&
                table.AssignByte("HTMLLEVEL", article.m_HtmlLevel) == 0 &&
                table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                table.AssignUInt32("MEDIADBID", article.m_lMediaDBID) == 0 &&
                table.AssignString("DUPLICAT", u"0") == 0 &&
                table.AssignString("AUTHOR", article.m_pAuthor) == 0 &&
                table.AssignString("COPYDATE", article.m_pCopyDate) == 0 &&
                table.AssignString("COPYOWNR", article.m_pCopyOwner) == 0 && table.Append() == 0,
            "the fixture's tree");
    }
}

// Takes the table's path rather than a location, since the same layout serves three tables: the
// library's, its update's and the disk's. The second format, location and text are written for
// every record, also where the list leaves them out.
void WriteViewData(const wstring& in_Base, const std::vector<MediaFixtureViewData>& in_Records) {
    KrdViewdataTable viewdata;
    CreateSampleTable(viewdata, in_Base);
    KrdTable& table = *viewdata.GetTable();
    for (const MediaFixtureViewData& record : in_Records) {
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignUInt32("ID", record.m_lID) == 0 &&
                        table.AssignByte("FORMAT", record.m_Format) == 0 &&
                        table.AssignByte("LOCATION", record.m_Location) == 0 &&
                        table.AssignString("VIEWDATA", record.m_pViewData) == 0 &&
                        table.AssignString("CAPTION", record.m_pCaption) == 0 &&
                        table.AssignByte("FORMAT2", record.m_Format2) == 0 &&
                        table.AssignByte("LOCATION2", record.m_Location2) == 0 &&
                        table.AssignString("VIEWDATA2", record.m_pViewData2) == 0 &&
                        table.Append() == 0,
                    "the fixture's view data");
    }
}

// Writes the records that the articles' MEDIADBID values refer to. NAMESORT is derived from the
// name by MakeCompareKey, as in the other tables, so the two cannot drift apart.
void WriteMedia(const wstring& in_Base, const std::vector<MediaFixtureMedia>& in_Records) {
    SampleMediaTable media;
    CreateSampleTable(media, in_Base);
    KrdTable& table = *media.GetTable();
    for (const MediaFixtureMedia& record : in_Records) {
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignUInt32("ID", record.m_lID) == 0 &&
                        table.AssignString("NAME", record.m_pName) == 0 &&
                        table.AssignString("NAMESORT", MakeCompareKey(record.m_pName)) == 0 &&
                        table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kMediaDB)) == 0 &&
                        table.AssignByte("FORMAT", record.m_Format) == 0 &&
                        table.AssignByte("LOCATION", record.m_Location) == 0 &&
                        table.AssignString("VIEWDATA", record.m_pViewData) == 0 &&
                        table.Append() == 0,
                    "the fixture's media records");
    }
}

// Adds the entries below the root and then corrects the root's count, so that CHILDNUM and
// NUMCHILD describe the same children.
void WriteBriefcase(KrdLibrary& io_Library) {
    KrdBriefCaseTable briefcase;
    CreateSampleTable(briefcase,
                      SampleKindPath(io_Library, Kind::kBriefcaseTable, kLibraryLocation));
    KrdTable& table = *briefcase.GetTable();
    // Numbers the children in list order from 1: the entries with IDs 2, 3 and 4 get child numbers
    // 1, 2 and 3.
    std::uint32_t lChild = 1;
    for (const BriefcaseEntry& entry : kBriefcase) {
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignUInt32("ID", entry.m_lID) == 0 &&
                        table.AssignString("NAME", entry.m_pName) == 0 &&
                        table.AssignString("NAMESORT", MakeCompareKey(entry.m_pName)) == 0 &&
                        table.AssignUInt32("PARENTID", 1) == 0 &&
                        table.AssignUInt32("CHILDNUM", lChild++) == 0 &&
                        table.AssignUInt32("NUMCHILD", 0) == 0 &&
                        table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                        table.AssignUInt32("BOOKID", entry.m_lBookID) == 0 &&
                        table.AssignUInt32("MOID", entry.m_lArticleID) == 0 && table.Append() == 0,
                    "the fixture's briefcase");
    }
    // Nothing here appends record 1, so it must already be there once the table has been created;
    // if the seek does not find it, the step fails. The count comes from the list, now 3, and
    // follows when entries are added. This edits an existing record, so it ends with Flush and not
    // with Append.
    CheckSample(table.SeekUInt32(1, "ID", true) == 0 &&
                    table.AssignUInt32("NUMCHILD",
                                       static_cast<std::uint32_t>(std::size(kBriefcase))) == 0 &&
                    table.Flush() == 0,
                "the fixture's briefcase root");
}

// Writes a single row that ties the book's ISBN to the disk's name. The title is taken from the
// first article, so the book's root article must stay first in kArticles.
void WriteSwap(KrdLibrary& io_Library) {
    KrdSwapTable swap;
    CreateSampleTable(swap, SampleKindPath(io_Library, Kind::kSwapTable, kLibraryLocation));
    KrdTable& table = *swap.GetTable();
    const wstring title = kArticles.front().m_pName;
    CheckSample(
        table.AppendStart() == 0 && table.Blank() == 0 && table.AssignString("NAME", title) == 0 &&
            table.AssignString("ISBN", kInstalledBookIsbn) == 0 &&
            table.AssignString("DISKNAME", kFixtureDiskName) == 0 &&
            table.AssignByte("INSTACTION", 1) == 0 && table.AssignByte("INSTSTATUS", 4) == 0 &&
            table.AssignByte("DISKNUM", 1) == 0 && table.AssignUInt32("ROWNUM", 1) == 0 &&
            table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kBook)) == 0 &&
            table.AssignString("NAMESORT", MakeCompareKey(title)) == 0 && table.Append() == 0,
        "the fixture's swap table");
}

// Puts the files straight into the book's folder at the given location, where the plain file names
// in the view data can be matched with them.
void WriteFiles(KrdLibrary& io_Library, std::int32_t in_lLocation,
                const std::vector<std::pair<wstring, std::string>>& in_Files) {
    const wstring folder =
        SampleBookPath(io_Library, Kind::kBookFolder, kInstalledBookIsbn, in_lLocation);
    for (const auto& [name, bytes] : in_Files) {
        WriteSampleFile(JoinSamplePath(folder, name), bytes);
    }
}

}  // namespace

// This and the accessors below return references to lists that live as long as the process, so
// callers may keep them. The lists are filled while this source file's static objects are
// initialised, so the static initialisers of other source files must not rely on them.
const std::vector<MediaFixtureArticle>& MediaFixtureArticles() {
    return kArticles;
}
const std::vector<MediaFixtureViewData>& MediaFixtureLibraryViewData() {
    return kLibraryViewData;
}
const std::vector<MediaFixtureViewData>& MediaFixtureUpdateViewData() {
    return kUpdateViewData;
}
const std::vector<MediaFixtureViewData>& MediaFixtureDiskViewData() {
    return kDiskViewData;
}
const std::vector<MediaFixtureMedia>& MediaFixtureLibraryMedia() {
    return kLibraryMedia;
}
const std::vector<MediaFixtureMedia>& MediaFixtureDiskMedia() {
    return kDiskMedia;
}
const std::vector<std::pair<wstring, std::string>>& MediaFixtureLibraryFiles() {
    return kLibraryFiles;
}
const std::vector<std::pair<wstring, std::string>>& MediaFixtureDiskFiles() {
    return kDiskFiles;
}

// Needs an open library whose secondary folder can be written to, as half of the tables and files
// go there. It writes each table from new, and a failing step ends in a false answer with its text
// in io_Error.
bool WriteMediaFixtureBook(KrdLibrary& io_Library, std::string& io_Error) {
    return RunSampleStep(
        [&] {
            for (std::int32_t lLocation : {kLibraryLocation, kDiskLocation}) {
                WriteTree(io_Library, lLocation);
            }
            // Resolves the book's path for a table kind and a location; the kind is a parameter
            // because the update's view data has a kind of its own beside the ordinary one.
            const auto viewData = [&](std::int32_t in_lKind, std::int32_t in_lLocation) {
                return SampleBookPath(io_Library, in_lKind, kInstalledBookIsbn, in_lLocation);
            };
            WriteViewData(viewData(Kind::kViewdataTable, kLibraryLocation), kLibraryViewData);
            WriteViewData(viewData(Kind::kUpdateViewdataTable, kLibraryLocation), kUpdateViewData);
            WriteViewData(viewData(Kind::kViewdataTable, kDiskLocation), kDiskViewData);
            WriteMedia(SampleKindPath(io_Library, Kind::kMediaDBTable, kLibraryLocation),
                       kLibraryMedia);
            WriteMedia(SampleKindPath(io_Library, Kind::kMediaDBTable, kDiskLocation), kDiskMedia);
            WriteFiles(io_Library, kLibraryLocation, kLibraryFiles);
            WriteFiles(io_Library, kDiskLocation, kDiskFiles);
            WriteBriefcase(io_Library);
            WriteSwap(io_Library);
            WriteFixtureTemplateSet(io_Library);
            // Comes after the last write and is done for both data folders, as both have received
            // files.
            ReleaseSampleFiles(io_Library.GetDataFolder());
            ReleaseSampleFiles(io_Library.GetSecondaryDataFolder());
        },
        io_Error);
}

// ---- the test fixture

namespace {

// The fixture book of this process. Building it through the product's classes costs far more
// than copying its files, so the first case builds it and keeps a copy (the template); every
// later case starts from a fresh copy of the template. Each case works in the same folder, the
// one the book was built in, so that every path the tables, settings or the library hold
// names the case's own copy; a case's folder is replaced by the next case's.
class FixtureStore {
public:
    // The two folders lie side by side in one temporary folder, so neither is inside the other and
    // clearing the work folder leaves the template whole.
    std::filesystem::path WorkFolder() const { return m_Folder / "fixture"; }
    std::filesystem::path TemplateFolder() const { return m_Folder / "template"; }
    bool IsBuilt() const { return m_bBuilt; }

    // Keeps the work folder, as built, as the template.
    bool KeepTemplate(std::string& io_Error) {
        // An error of this removal is not reported by itself. If old files stay behind, copy_file
        // refuses to overwrite them and CopyTree reports that.
        std::error_code ec;
        std::filesystem::remove_all(TemplateFolder(), ec);
        // The flag follows the result of the copy: after a failed one it stays false, and the next
        // case builds the book again instead of starting from half a template.
        m_bBuilt = CopyTree(WorkFolder(), TemplateFolder(), io_Error);
        return m_bBuilt;
    }

    // Replaces the work folder (the previous case's, if any) with a copy of the template.
    bool RestoreWorkFolder(std::string& io_Error) const {
        // The old folder has to be gone first: CopyTree does not overwrite files, and files that
        // the previous case added would otherwise remain among the new ones.
        if (!RemoveTree(WorkFolder(), io_Error)) {
            return false;
        }
        return CopyTree(TemplateFolder(), WorkFolder(), io_Error);
    }

    // Removes what a previous case left in the work folder.
    bool ClearWorkFolder(std::string& io_Error) const { return RemoveTree(WorkFolder(), io_Error); }

    // GoogleTest makes a new fixture object for each case, so the template and the built flag are
    // kept in one static object that lasts from its first use to the end of the process.
    static FixtureStore& Get() {
        static FixtureStore s_Store;
        return s_Store;
    }

private:
    // Also succeeds when the folder does not exist: the walk then ends at once, and remove_all
    // does not treat a missing path as an error. SetUp needs this in the very first case.
    static bool RemoveTree(const std::filesystem::path& in_Folder, std::string& io_Error) {
        std::error_code ec;
        // Files a case made read-only must not keep the folder alive.
        for (auto it = std::filesystem::recursive_directory_iterator(in_Folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // A separate error code, so that one entry whose permissions cannot be changed does
            // not end the walk. Links are not followed, which leaves the files they point to as
            // they are. A folder gets its permissions before the iterator steps into it.
            std::error_code ignored;
            std::filesystem::permissions(
                it->path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                ignored);
        }
        // An error of the walk is dropped here, because only the removal decides whether the
        // folder is gone.
        ec.clear();
        std::filesystem::remove_all(in_Folder, ec);
        if (ec) {
            io_Error = "cannot remove " + in_Folder.string() + ": " + ec.message();
            return false;
        }
        return true;
    }

    // Copies a folder with its files, links and permissions, and the files' and folders'
    // modification times: code that compares file times (a copy against its source) must see
    // the same order as in the folder as built.
    static bool CopyTree(const std::filesystem::path& in_From, const std::filesystem::path& in_To,
                         std::string& io_Error) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Collects each folder with its source's time as the walk goes, for the pass after it.
        std::vector<std::pair<fs::path, fs::file_time_type>> folderTimes;
        // Reads ec by reference, so it must be called before another call overwrites the error. It
        // answers false so that callers can return its result directly.
        const auto fail = [&](const fs::path& in_Path) {
            io_Error = "cannot copy " + in_Path.string() + ": " + ec.message();
            return false;
        };
        // Makes one level only, so the parent of in_To must exist; a folder that is already there
        // is no error.
        fs::create_directory(in_To, ec);
        if (ec) {
            return fail(in_To);
        }
        folderTimes.emplace_back(in_To, fs::last_write_time(in_From, ec));
        for (auto it = fs::recursive_directory_iterator(in_From, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path target = in_To / fs::relative(it->path(), in_From);
            // Looks at the entry itself and not at what a link points to. With status() a link to
            // a folder would count as a folder and be made as a real one.
            const fs::file_status status = it->symlink_status(ec);
            if (ec) {
                return fail(it->path());
            }
            if (fs::is_symlink(status)) {
                fs::copy_symlink(it->path(), target, ec);
            } else if (fs::is_directory(status)) {
                // Passing the source folder makes the new one take over its attributes, which on
                // POSIX systems are its permissions.
                fs::create_directory(target, it->path(), ec);
                if (!ec) {
                    folderTimes.emplace_back(target, fs::last_write_time(it->path(), ec));
                }
            } else {
                fs::copy_file(it->path(), target, ec);
                if (!ec) {
                    // copy_file leaves the copy with a new modification time, so the source's time
                    // is put back at once. Nothing written later changes it, unlike a folder's.
                    fs::last_write_time(target, fs::last_write_time(it->path(), ec), ec);
                }
            }
            if (ec) {
                return fail(it->path());
            }
        }
        // The loop also ends when the iterator fails. Without this check a walk cut short would
        // pass for a complete copy.
        if (ec) {
            return fail(in_From);
        }
        // A folder's time changes as entries are made in it: set them once all are in.
        for (const auto& [folder, time] : folderTimes) {
            fs::last_write_time(folder, time, ec);
            if (ec) {
                return fail(folder);
            }
        }
        return true;
    }

    TempFolder m_Folder;
    bool m_bBuilt = false;
};

}  // namespace

void MediaFixtureBookTest::SetUp() {
    ConfigTest::SetUp();
    FixtureStore& store = FixtureStore::Get();
    m_Root = store.WorkFolder();
    // Read once at the start, as KeepTemplate changes it later. Steps under !bBuilt run only while
    // there is no template; later cases get their results with the copied folder.
    const bool bBuilt = store.IsBuilt();
    // The tables of a previous case may still be kept open by the process (a closed table's
    // files are kept for its next open, by path): they are closed before their files are
    // replaced, or this case would read the previous case's files through them.
    NotifyFileReplaced(WinPath(m_Root) + u"\\");
    // The disk's tables are opened by paths on the mapped drive, not by paths under m_Root, so the
    // drive's root has to be named as well.
    NotifyFileReplaced(wstring(1, static_cast<char16_t>(kFixtureDiskDrive)) + u":\\");
    std::string error;
    if (bBuilt) {
        ASSERT_TRUE(store.RestoreWorkFolder(error)) << error;
    } else {
        // The folder can hold leftovers even without a template: if an earlier case failed while
        // building, the flag is still false and its files are still there.
        ASSERT_TRUE(store.ClearWorkFolder(error)) << error;
        SampleLibraryCounts counts;
        ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), false, counts, error)) << error;
    }
    // The process outlives the case, so what the previous one left in the locations and settings
    // is reset before this case names its own program folder.
    ResetLocationsForTest();
    ResetSettingsForTest();
    if (!bBuilt) {
        WriteIni(ProgramFolder() / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
    }
    SetAppFolderFromPath(WinPath(ProgramFolder() / "ShelfLoader.exe"));
    const wstring program = WinPath(ProgramFolder());
    const wstring user = WinPath(m_Root / "User");
    const wstring secondary = wstring(1, static_cast<char16_t>(kFixtureDiskDrive)) + u":\\Data\\";
    // The secondary folder is on the mapped drive, so the disk must be in before the writer opens
    // and writes the disk's half of the book.
    InsertDisk();
    {
        // Mode 5 opens no component: the writer only needs the library's paths. A copied
        // book is opened so all the same, so that the places the library finds and keeps for
        // the process (found with the disk in) are those of a freshly built book.
        KrdLibrary writer;
        ASSERT_TRUE(writer.Open(program, user, 5, nullptr, &secondary));
        if (!bBuilt) {
            ASSERT_TRUE(WriteMediaFixtureBook(writer, error)) << error;
        }
    }
    // The writer's scope has ended here, so the disk leaves and the template is copied with no
    // library of this case open.
    EjectDisk();
    if (!bBuilt) {
        // Comes before m_Library opens, so the template holds the book as built and nothing that a
        // case has done to it.
        ASSERT_TRUE(store.KeepTemplate(error)) << error;
    }
    // Runs after the template is kept, so changes made to the work folder stay with this case, and
    // before the library opens, so that it already finds them.
    BeforeLibraryOpens();
    ASSERT_TRUE(m_Library.Open(program, user, 8, nullptr, &secondary));
    ASSERT_NE(nullptr, Book());
    // Set before the callback is registered, because HostCallback is static and finds the case
    // through this pointer. Requests made while the library opens are not recorded, as the
    // callback is registered only afterwards.
    s_pCurrent = this;
    m_Library.SetMessageCallback(&HostCallback, 0);
}

// Takes the callback away before clearing the pointer it uses. GoogleTest also calls this after a
// SetUp that failed, so it may meet a library that never opened.
void MediaFixtureBookTest::TearDown() {
    m_Library.SetMessageCallback(nullptr, 0);
    s_pCurrent = nullptr;
    EjectDisk();
    ConfigTest::TearDown();
}

void MediaFixtureBookTest::InsertDisk() {
    ASSERT_TRUE(plat::fs::MapDrive(kFixtureDiskDrive, DiskFolder().string()));
}

// Also called with the disk already out, as in TearDown after a case that never inserted it, so it
// relies on UnmapDrive succeeding then. The test of GetBooks covers calls made before the library
// has books, such as the one in SetUp.
void MediaFixtureBookTest::EjectDisk() {
    ASSERT_TRUE(plat::fs::UnmapDrive(kFixtureDiskDrive));
    // The host tells the book that its disk may have changed, as a reader's host does when a
    // disk leaves its drive: the book compares itself with the disk again.
    if (KrdBook* pBook = m_Library.GetBooks() != nullptr ? Book() : nullptr) {
        pBook->SetDiskVersionChecked(false);
    }
}

// Sets a key of a NAME/VALUE store to the value alone (an empty value: no entry): the store keeps
// every entry of a key, so the old ones go first.
static void SetOnlyValue(KrdPreferences& io_Store, const wstring& in_Key, const wstring& in_Value) {
    // The values are collected first because RemoveEntry needs the value as well as the key. A key
    // with entries A and B that is set to C ends with C alone.
    std::vector<wstring> values;
    io_Store.GetAllValues(in_Key, values);
    for (const wstring& value : values) {
        ASSERT_TRUE(io_Store.RemoveEntry(in_Key, value));
    }
    if (!in_Value.empty()) {
        ASSERT_TRUE(io_Store.SetString(in_Key, in_Value));
    }
}

// Opens the attribute store of the disk's or the library's copy of the book for this one change; a
// store that some other object holds is not told of it.
void MediaFixtureBookTest::WriteBookAttribute(bool in_bDisk, const wstring& in_Key,
                                              const wstring& in_Value) {
    KrdPreferences store;
    ASSERT_TRUE(store.Open(WinPath((in_bDisk ? DiskBookFolder() : BookFolder()) / "attributes")));
    SetOnlyValue(store, in_Key, in_Value);
}

// Needs the library open and the book with a template set. It changes the set's stored values and
// then has the book's own object read them again.
void MediaFixtureBookTest::WriteTemplateValues(
    bool in_bLanguage, const std::vector<std::pair<const char16_t*, const char16_t*>>& in_Values) {
    KrdTemplatePrefs* pSet = Book()->GetTemplatePrefs();
    ASSERT_NE(nullptr, pSet);
    wstring path;
    ASSERT_TRUE(m_Library.GetBookKindPath(
        path, in_bLanguage ? Kind::kTemplateLanguagePreferences : Kind::kTemplatePreferences,
        pSet->GetName(), KrdPathLocation::kDataOrSecondary, false));
    {
        // The block ends the store's life before Reload below, so the set is not read again while
        // this store still has it open.
        KrdPreferences store;
        ASSERT_TRUE(store.Open(path));
        for (const auto& [pKey, pValue] : in_Values) {
            SetOnlyValue(store, pKey, pValue);
        }
    }
    ASSERT_TRUE(pSet->Reload());
}

// Writes both states out, so false replaces an earlier 1 with 0 and does not merely leave the
// value missing.
void MediaFixtureBookTest::SetCdless(bool in_bCdless) {
    SetRegistryText(plat::registry::Root::LocalMachine, kAlphaProductKey, "cdless",
                    in_bCdless ? "1" : "0");
}

// Stands in for the host: it records the request, takes the next answer from the queue and returns
// 1 for yes or 0 for no.
std::uint8_t MediaFixtureBookTest::HostCallback(std::int32_t, const wstring& in_Text,
                                                std::int32_t in_lNumber, std::int32_t in_lValue,
                                                bool in_bFlag, void* in_pObject) {
    // A lookup that asks without end is a fault of the code under test: after this many
    // requests every further one is refused, so that the test ends and shows them.
    constexpr std::size_t kRequestLimit = 32;
    MediaFixtureBookTest* pTest = s_pCurrent;
    if (pTest == nullptr) {
        return 0;
    }
    // Recorded before the answer is chosen, so refused requests are listed too, with the library's
    // state byte as it was at that moment.
    pTest->m_Requests.push_back(
        {in_Text, in_lNumber, in_lValue, in_bFlag, in_pObject, pTest->m_Library.GetStateByte()});
    // An empty queue means no. The request is already counted here, so number 32 can still get an
    // answer from the queue and number 33 is refused.
    if (pTest->m_Answers.empty() || pTest->m_Requests.size() > kRequestLimit) {
        return 0;
    }
    // Copied and not held by reference, as pop_front destroys the element.
    const DiskAnswer answer = pTest->m_Answers.front();
    pTest->m_Answers.pop_front();
    switch (answer) {
        case DiskAnswer::kInsert:
            // The disk is mapped before the answer goes back, so the library finds it when it
            // looks again. The next answer says yes too but leaves the drive as it is.
            pTest->InsertDisk();
            return 1;
        case DiskAnswer::kYesWithoutDisk:
            return 1;
        case DiskAnswer::kRefuse:
            break;
    }
    return 0;
}

}  // namespace quillora::testing
