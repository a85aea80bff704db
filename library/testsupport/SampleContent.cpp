/*
 * Writes the folders, files, tables and pictures that a sample library is put together from. A
 * table is created first and then filled through its KrdTable in a fixed series of steps for each
 * record, where CheckSample turns a failed step into an exception. Paths travel in Windows form,
 * except where CountSampleTree walks the disk by host path. Failures climb as SampleFailure to
 * RunSampleStep, which turns them into a false answer and a text. Table caches elsewhere can keep
 * files open, so ReleaseSampleFiles has to come before a folder is deleted or packed.
 */
#include "library/testsupport/SampleContent.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdQueryType.h"
#include "datamodel/KrdShelfType.h"
#include "foundation/KruException.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "library/KrdLibrary.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdAttributesTable.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdPreferencesTable.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

using Kind = KrdLibraryKind;

// The path a conversion gave, or the failure it reported.
std::string PathOf(const plat::Result<std::string>& in_Path) {
    if (!in_Path) {
        throw SampleFailure(in_Path.Message());
    }
    return *in_Path;
}

// Goes depth first: a subfolder is counted, opened relative to its parent and walked before the
// next name. The folder passed in is not counted itself, and entries that are neither folders nor
// regular files add nothing. A failure at some depth leaves io_Counts with what was added so far.
void CountFolder(const plat::fs::File& in_Folder, SampleLibraryCounts& io_Counts) {
    auto names = in_Folder.ListNames();
    if (!names) {
        throw SampleFailure(names.Message());
    }
    for (const std::string& name : *names) {
        auto facts = in_Folder.FactsAt(name, false);
        if (!facts) {
            throw SampleFailure(facts.Message());
        }
        if (facts->m_bFolder) {
            ++io_Counts.m_lFolders;
            auto inner = in_Folder.OpenFolderAt(name);
            if (!inner) {
                throw SampleFailure(inner.Message());
            }
            CountFolder(*inner, io_Counts);
        } else if (facts->m_bRegular) {
            ++io_Counts.m_lFiles;
            io_Counts.m_lBytes += facts->m_Size;
            // A table counts both as a file and as a table. The comparison is exact and needs at
            // least one character before the ending, so "a.dbf" is a table while "A.DBF" and a
            // bare ".dbf" count as files only.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbf") == 0) {
                ++io_Counts.m_lTables;
            }
        }
    }
}

}  // namespace

// On success io_Error is left as it was, so a caller has to go by the answer and not by the text.
// Table errors need a handler of their own because their text is wide and their code belongs in
// the message. SampleFailure arrives as a std::exception; something thrown that is neither kind
// passes through to the caller.
bool RunSampleStep(const std::function<void()>& in_Work, std::string& io_Error) {
    try {
        in_Work();
        return true;
    } catch (const KruException& error) {
        io_Error = "table error " + std::to_string(error.GetCode()) + ": " +
                   NarrowText(error.GetMessage());
    } catch (const std::exception& error) {
        io_Error = error.what();
    }
    return false;
}

// ---- paths and files

wstring SampleWindowsPath(const std::string& in_HostPath) {
    return WidenText(PathOf(plat::fs::ToWindowsPath(in_HostPath)));
}

std::string SampleHostPath(const wstring& in_WindowsPath) {
    return PathOf(plat::fs::ToHostPath(NarrowText(in_WindowsPath)));
}

wstring JoinSamplePath(const wstring& in_Folder, wstring_view in_Name) {
    wstring path = in_Folder;
    if (path.empty() || path.back() != u'\\') {
        path += u'\\';
    }
    path += in_Name;
    return path;
}

wstring SampleParentPath(const wstring& in_Path) {
    const std::size_t lSlash = in_Path.find_last_of(u'\\');
    return lSlash == wstring::npos ? wstring() : in_Path.substr(0, lSlash);
}

void MakeSampleFolder(const wstring& in_Folder) {
    if (!CreateFolderPath(in_Folder)) {
        throw SampleFailure("cannot create " + plat::fs::DisplayPath(NarrowText(in_Folder)));
    }
}

void RemoveSampleFolder(const wstring& in_Folder) {
    if (!FolderExists(in_Folder, true)) {
        return;
    }
    // Cached tables must let go of their files before the tree is deleted. The removal works on a
    // copy, so the error text still shows the path as the caller gave it.
    ReleaseSampleFiles(in_Folder);
    wstring folder = in_Folder;
    if (!RemoveFolderTree(folder)) {
        throw SampleFailure("cannot empty " + plat::fs::DisplayPath(NarrowText(in_Folder)));
    }
}

void WriteSampleFile(const wstring& in_Path, std::string_view in_Bytes) {
    MakeSampleFolder(SampleParentPath(in_Path));
    auto file = plat::fs::File::Open(NarrowText(in_Path), plat::fs::Access::Write,
                                     plat::fs::Disposition::CreateAlways);
    if (!file) {
        throw SampleFailure(file.Message());
    }
    plat::Status written = file->Write(in_Bytes.data(), in_Bytes.size());
    // Close is tried only after a good write, and its answer is checked too, because a failure to
    // store the data may show up only there.
    if (written) {
        written = file->Close();
    }
    if (!written) {
        throw SampleFailure(written.Message());
    }
}

std::string ReadSampleFile(const wstring& in_Path, std::size_t in_lLimit) {
    auto file = plat::fs::File::Open(NarrowText(in_Path), plat::fs::Access::Read,
                                     plat::fs::Disposition::OpenExisting);
    if (!file) {
        throw SampleFailure(file.Message());
    }
    auto bytes = file->ReadToEnd(in_lLimit);
    if (!bytes) {
        throw SampleFailure(bytes.Message());
    }
    return *bytes;
}

void ReleaseSampleFiles(const wstring& in_Path) {
    plat::fs::NotifyFileReplaced(NarrowText(in_Path));
}

// Adds to the counts it is given, so a caller that wants the figures of one tree starts from a
// fresh SampleLibraryCounts. The folder itself is left out of the folder count.
void CountSampleTree(const std::string& in_HostFolder, SampleLibraryCounts& io_Counts) {
    auto folder = plat::fs::File::OpenFolder(in_HostFolder);
    if (!folder) {
        throw SampleFailure(folder.Message());
    }
    CountFolder(*folder, io_Counts);
}

// ---- tables

void CheckSample(bool in_bDone, const char* in_pWhat) {
    if (!in_bDone) {
        throw SampleFailure(std::string("cannot write ") + in_pWhat);
    }
}

void CheckSample(bool in_bDone, const char* in_pWhat, const KrdTable* in_pTable) {
    if (!in_bDone) {
        // The caller's steps have already run by now, so the table's last status can describe the
        // one that failed. Without a table, or with a status that is still good, the text ends
        // after in_pWhat.
        const bool bCause = in_pTable != nullptr && !in_pTable->GetLastStatus().IsOk();
        throw SampleFailure(std::string("cannot write ") + in_pWhat +
                            (bCause ? ": " + in_pTable->GetLastStatus().Message() : std::string()));
    }
}

void CreateSampleTable(KrdQLTable& io_Table, const wstring& in_Base) {
    MakeSampleFolder(SampleParentPath(in_Base));
    io_Table.Attach(in_Base, 1, nullptr);
    if (!io_Table.CreateTable()) {
        // The table may not exist after a failed create, so the pointer is tested before its
        // status is read.
        const KrdTable* pTable = io_Table.GetTable();
        const std::string cause = pTable != nullptr && !pTable->GetLastStatus().IsOk()
                                      ? ": " + pTable->GetLastStatus().Message()
                                      : std::string();
        throw SampleFailure("cannot create the table " +
                            plat::fs::DisplayPath(NarrowText(in_Base)) + cause);
    }
}

void AppendSamplePairs(KrdQLTable& io_Table, const SamplePairs& in_Pairs) {
    KrdTable& table = *io_Table.GetTable();
    for (const auto& [name, value] : in_Pairs) {
        // Each step answers 0 on success, and the order matters: AppendStart begins a record,
        // Blank clears it, the assignments fill it and Append stores it. The chain stops at the
        // first failure, so Append is not reached for a record that could not be filled. Names are
        // not compared, so a name given twice makes two records.
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", name) == 0 &&
                        table.AssignString("VALUE", value) == 0 && table.Append() == 0,
                    "a setting", &table);
    }
}

void WriteSampleNameValueTable(const wstring& in_Base, const SamplePairs& in_Pairs) {
    KrdPreferencesTable table;
    CreateSampleTable(table, in_Base);
    AppendSamplePairs(table, in_Pairs);
}

void WriteSampleQueryTable(const wstring& in_Base) {
    KrdQryTypeTable query;
    // Repeats the folder and attach steps of CreateSampleTable because the layout here comes from
    // DefineSecondaryFields instead of CreateTable.
    MakeSampleFolder(SampleParentPath(in_Base));
    query.Attach(in_Base, 1, nullptr);
    CheckSample(query.DefineSecondaryFields(), "a query table", query.GetTable());
    KrdTable& table = *query.GetTable();
    // Each criterion with the query type code of its kind: a keyword list, a subject hierarchy,
    // and the full-text fields of the article's title and text.
    const struct {
        const char16_t* m_pName;
        const wstring* m_pQueryName;
        KrdQueryType m_Type;
    } queries[] = {
        {u"Keyword", &KeywordQueryTypeName, KrdQueryType::kKeyword},
        {u"Full Text", &TextQueryTypeName, KrdQueryType::kText},
        {u"Title", &TitleQueryTypeName, KrdQueryType::kTitle},
        {u"Subject", &SubjectQueryTypeName, KrdQueryType::kSubject},
    };
    // Inside the loop query means the list entry and hides the table object of the same name; the
    // records go through table, taken before the loop.
    for (const auto& query : queries) {
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", query.m_pName) == 0 &&
                        table.AssignString("QRYNAME", *query.m_pQueryName) == 0 &&
                        table.AssignByte("QRYTYPE", StoredQueryType(query.m_Type)) == 0 &&
                        table.Append() == 0,
                    "a query table", &table);
    }
}

// A 2 x 2 grey JPEG picture, made for the sample library.
const std::uint8_t kSampleBackgroundJpeg[] = {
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

std::string SampleBackgroundJpeg() {
    // The length comes from the array's bounds because the data holds zero bytes, where a string
    // made from a char pointer would stop.
    return std::string(std::begin(kSampleBackgroundJpeg), std::end(kSampleBackgroundJpeg));
}

void WriteSampleTemplateSet(const wstring& in_Folder, const wstring& in_Version) {
    const wstring english = JoinSamplePath(in_Folder, u"English");
    WriteSampleNameValueTable(JoinSamplePath(in_Folder, PreferencesTableName),
                              {{u"version", in_Version}});
    WriteSampleNameValueTable(JoinSamplePath(english, PreferencesTableName),
                              {{u"version", in_Version}});
    WriteSampleQueryTable(JoinSamplePath(english, QueryTableName));
}

bool SampleBookcaseTable::CreateTable() {
    // The numeric columns are character fields of four bytes, the width of the values that
    // AssignUInt32 writes, and the one-byte codes have width 1 for AssignByte. The names must stay
    // in step with the tags below and with WriteSampleBookcase, which leaves the memo DESCRIPT
    // blank.
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},       {"NAME", 'C', 80},     {"NAMESORT", 'C', 80}, {"PARENTID", 'C', 4},
        {"NUMCHILD", 'C', 4}, {"CHILDNUM", 'C', 4},  {"DOTYPE", 'C', 1},    {"BOOKID", 'C', 4},
        {"SHELFTYP", 'C', 1}, {"INTRNAME", 'C', 40}, {"DESCRIPT", 'M', 10},
    };
    return CreateTableWithFields(*this, kFields);
}

void SampleBookcaseTable::DefineTags() {
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(GetTable()->AddTag("ID", "ID", nullptr, true, false, false));
    // The key joins two four-byte fields into eight bytes, so the records of one parent lie
    // together, told apart by child number. For a node with parent 2 and child number 1, the key
    // is those two stored values one after the other.
    static_cast<void>(
        GetTable()->AddTag("TREE", "PARENTID + CHILDNUM", nullptr, true, false, false));
    static_cast<void>(GetTable()->AddTag("BOOKID", "BOOKID", nullptr, false, false, false));
    // Built on NAMESORT and not on NAME, so a search has to pass its text through MakeCompareKey
    // as the writer does.
    static_cast<void>(GetTable()->AddTag("NAME", "NAMESORT", nullptr, false, false, true));
}

void WriteSampleBookcase(const wstring& in_Base, const std::vector<SampleBookcaseNode>& in_Nodes) {
    SampleBookcaseTable bookcase;
    CreateSampleTable(bookcase, in_Base);
    KrdTable& table = *bookcase.GetTable();
    // Nodes are stored as given, without checking the tree. The caller has to keep m_lChildren
    // equal to the number of nodes that name this one as parent, and to give the children of one
    // parent different numbers, because the TREE tag is keyed on that pair.
    for (const SampleBookcaseNode& node : in_Nodes) {
        const bool bShelf = node.m_Type == KrdDOType::kBookShelf;
        CheckSample(
            table.AppendStart() == 0 && table.Blank() == 0 &&
                table.AssignUInt32("ID", node.m_lId) == 0 &&
                table.AssignString("NAME", node.m_Name) == 0 &&
                table.AssignString("NAMESORT", MakeCompareKey(node.m_Name)) == 0 &&
                table.AssignUInt32("PARENTID", node.m_lParent) == 0 &&
                table.AssignUInt32("CHILDNUM", node.m_lChildNumber) == 0 &&
                table.AssignUInt32("NUMCHILD", node.m_lChildren) == 0 &&
                table.AssignByte("DOTYPE", StoredDOType(node.m_Type)) == 0 &&
                table.AssignUInt32("BOOKID", node.m_lBookId) == 0 &&
                table.AssignByte("SHELFTYP", StoredShelfType(bShelf ? KrdShelfType::kUser
                                                                    : KrdShelfType::kNone)) == 0 &&
                table.AssignString("INTRNAME", bShelf ? node.m_Name : wstring()) == 0 &&
                table.Append() == 0,
            "the bookcase", &table);
    }
}

bool SampleMediaTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},     {"NAME", 'M', 10},     {"NAMESORT", 'C', 80},
        {"DOTYPE", 'C', 1}, {"CPYRGHTID", 'C', 4}, {"PHOTOGRID", 'C', 4},
        {"FORMAT", 'C', 1}, {"LOCATION", 'C', 1},  {"VIEWDATA", 'M', 10},
    };
    return CreateTableWithFields(*this, kFields);
}

void SampleMediaTable::DefineTags() {
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(GetTable()->AddTag("ID", "ID", nullptr, true, false, false));
}

// ---- books

wstring SampleKindPath(KrdLibrary& io_Library, std::int32_t in_lKind, std::int32_t in_lLocation) {
    wstring path;
    // The last argument asks for the path without testing that it exists, which the writers need
    // because they are about to create what it names.
    if (!io_Library.GetKindPath(path, in_lKind, in_lLocation, true)) {
        throw SampleFailure("no path for kind " + std::to_string(in_lKind));
    }
    return path;
}

wstring SampleBookPath(KrdLibrary& io_Library, std::int32_t in_lKind, const wstring& in_Folder,
                       std::int32_t in_lLocation) {
    wstring path;
    // in_Folder is the folder name that belongs to the kind: the ISBN for a book, the set's name
    // for a template folder, or empty when no single book is meant.
    if (!io_Library.GetBookKindPath(path, in_lKind, in_Folder, in_lLocation, true)) {
        throw SampleFailure("no path for kind " + std::to_string(in_lKind) + " of " +
                            NarrowText(in_Folder));
    }
    return path;
}

void WriteSampleBookTables(KrdLibrary& io_Library, const SampleBook& in_Book,
                           std::int32_t in_lLocation, bool in_bViewData) {
    {
        // Each table object has a block of its own, so it is destroyed before the next table is
        // created.
        KrdLibEntryTable entry;
        CreateSampleTable(
            entry, SampleBookPath(io_Library, Kind::kLibEntryTable, in_Book.m_Isbn, in_lLocation));
        KrdTable& table = *entry.GetTable();
        CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", in_Book.m_Title) == 0 &&
                        table.AssignString("TEMPNAME", in_Book.m_Set) == 0 &&
                        table.AssignString("ISBN", in_Book.m_Isbn) == 0 &&
                        table.AssignByte("BOOKTYPE", 1) == 0 && table.Append() == 0,
                    "a library entry", &table);
    }
    {
        KrdAttributesTable attributes;
        CreateSampleTable(attributes, SampleBookPath(io_Library, Kind::kAttributesTable,
                                                     in_Book.m_Isbn, in_lLocation));
        AppendSamplePairs(attributes, in_Book.m_Attributes);
    }
    {
        KrdTreeTable tree;
        CreateSampleTable(
            tree, SampleBookPath(io_Library, Kind::kMediaTable, in_Book.m_Isbn, in_lLocation));
        KrdTable& table = *tree.GetTable();
        // A tree of two items. Item 1 carries the title and is the root, with parent 0 and one
        // child. Item 2 is that child, with parent 1, child number 1 and no children. The tests on
        // lId below are right for just these two, so a third item would need values of its own.
        const std::pair<std::uint32_t, wstring> items[] = {{1, in_Book.m_Title},
                                                           {2, u"Introduction"}};
        for (const auto& [lId, name] : items) {
            CheckSample(table.AppendStart() == 0 && table.Blank() == 0 &&
                            table.AssignUInt32("ID", lId) == 0 &&
                            table.AssignString("NAME", name) == 0 &&
                            table.AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                            table.AssignUInt32("PARENTID", lId == 1 ? 0 : 1) == 0 &&
                            table.AssignUInt32("CHILDNUM", 1) == 0 &&
                            table.AssignUInt32("NUMCHILD", lId == 1 ? 1 : 0) == 0 &&
                            table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                            table.AssignString("DUPLICAT", u"0") == 0 && table.Append() == 0,
                        "the tree", &table);
        }
    }
    WriteSampleQueryTable(
        SampleBookPath(io_Library, Kind::kQueryTypeTable, in_Book.m_Isbn, in_lLocation));
    // A compact book ends here, with neither a view data table nor a page file.
    if (!in_bViewData) {
        return;
    }
    {
        KrdViewdataTable viewdata;
        CreateSampleTable(viewdata, SampleBookPath(io_Library, Kind::kViewdataTable, in_Book.m_Isbn,
                                                   in_lLocation));
        KrdTable& table = *viewdata.GetTable();
        // The IDs are those of the two tree items, so both have a view data record; each holds the
        // book's title as its text.
        for (std::uint32_t lId : {1u, 2u}) {
            CheckSample(
                table.AppendStart() == 0 && table.Blank() == 0 &&
                    table.AssignUInt32("ID", lId) == 0 &&
                    table.AssignString("VIEWDATA", u"<p>" + in_Book.m_Title + u"</p>") == 0 &&
                    table.AssignByte("FORMAT", kSampleHtmlFormat) == 0 &&
                    table.AssignByte("LOCATION", kSampleInTableLocation) == 0 &&
                    table.Append() == 0,
                "the view data", &table);
        }
    }
    const wstring folder =
        SampleBookPath(io_Library, Kind::kBookFolder, in_Book.m_Isbn, in_lLocation);
    WriteSampleFile(
        JoinSamplePath(JoinSamplePath(folder, DataSubfolderName + u"0001"), u"00000001.htm"),
        "<html><body><p>Introduction</p></body></html>\r\n");
}

void AppendSampleLibraryRecord(KrdTable& io_Table, std::uint32_t in_lId,
                               const SampleBook& in_Book) {
    // The caller chooses the ID, which the bookcase refers to as BOOKID. BOOKPATH holds the ISBN
    // because the book's folder is named by it.
    CheckSample(io_Table.AppendStart() == 0 && io_Table.Blank() == 0 &&
                    io_Table.AssignUInt32("ID", in_lId) == 0 &&
                    io_Table.AssignString("NAME", in_Book.m_Title) == 0 &&
                    io_Table.AssignByte("BOOKSTAT", 0) == 0 &&
                    io_Table.AssignByte("NEWSTAT", 0) == 0 &&
                    io_Table.AssignString("BOOKPATH", in_Book.m_Isbn) == 0 &&
                    io_Table.AssignByte("BOOKTYPE", 1) == 0 &&
                    io_Table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kBook)) == 0 &&
                    io_Table.AssignString("TEMPNAME", in_Book.m_Set) == 0 &&
                    io_Table.AssignByte("TBLTYPE", 1) == 0 &&
                    io_Table.AssignString("ISBN", in_Book.m_Isbn) == 0 && io_Table.Append() == 0,
                "the library table", &io_Table);
}

// ---- pictures

std::string DrawSampleBitmap(
    std::uint32_t in_lWidth, std::uint32_t in_lHeight,
    const std::function<SampleColour(std::uint32_t, std::uint32_t)>& in_Pixel) {
    // Rows are stored from the bottom up, each padded to a multiple of four bytes.
    const std::uint32_t lRowBytes = (in_lWidth * 3 + 3) / 4 * 4;
    // The row size is rounded up to four: 16 pixels need 48 bytes and no padding, 5 pixels need 15
    // and are stored as 16. The products are formed in 32 bits, so the whole picture must stay
    // below 4 GiB. A width or height of zero gives a bare header.
    const std::uint32_t lPixelBytes = lRowBytes * in_lHeight;
    std::string bytes = "BM";
    // Writes the lowest byte first, whatever the host's byte order: 822 goes out as 36 03 00 00 in
    // hex.
    auto put32 = [&](std::uint32_t in_lValue) {
        for (int lShift = 0; lShift < 32; lShift += 8) {
            bytes.push_back(static_cast<char>(in_lValue >> lShift));
        }
    };
    auto put16 = [&](std::uint16_t in_wValue) {
        bytes.push_back(static_cast<char>(in_wValue));
        bytes.push_back(static_cast<char>(in_wValue >> 8));
    };
    // With the BM mark the file header takes 14 bytes: the file size, a reserved zero and the
    // offset of the pixels, 54, which is 14 plus the 40 bytes of the header that follows. A 16 x
    // 16 picture has 768 pixel bytes and so a file size of 822.
    put32(54 + lPixelBytes);
    put32(0);
    put32(54);
    // The information header begins with its own size. A positive height tells readers that the
    // rows run from the bottom up, so it has to agree with the loop below.
    put32(40);
    put32(in_lWidth);
    put32(in_lHeight);
    put16(1);
    put16(24);
    put32(0);
    put32(lPixelBytes);
    // The resolution in pixels per metre, across and down, about 72 to the inch. The two zeros
    // after it belong to the palette, which a 24-bit picture does without.
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (std::uint32_t lRow = 0; lRow < in_lHeight; ++lRow) {
        // Turns the stored row into one counted from the top, as in_Pixel expects: with a height
        // of 16, stored row 0 asks for y 15.
        const std::uint32_t lY = in_lHeight - 1 - lRow;
        for (std::uint32_t lX = 0; lX < in_lWidth; ++lX) {
            const SampleColour colour = in_Pixel(lX, lY);
            bytes.push_back(static_cast<char>(colour.m_Blue));
            bytes.push_back(static_cast<char>(colour.m_Green));
            bytes.push_back(static_cast<char>(colour.m_Red));
        }
        // Fills the row up to its padded size, with 1 byte for a width of 5 and none for 16.
        // Without it the next row would start at the wrong place.
        bytes.append(lRowBytes - in_lWidth * 3, '\0');
    }
    return bytes;
}

std::string SampleIconBitmap() {
    constexpr std::uint32_t kSide = 16;
    return DrawSampleBitmap(kSide, kSide, [](std::uint32_t in_lX, std::uint32_t in_lY) {
        // Darker stripes run from top left to bottom right where x and y differ by a multiple of
        // 5: (0, 0) gives 15 and is dark, (1, 0) gives 16 and is light. y stays at 15 or below, so
        // the unsigned subtraction cannot wrap.
        const bool bLeaf = (in_lX + (kSide - 1 - in_lY)) % 5 != 0;
        return SampleColour{0x30, static_cast<std::uint8_t>(bLeaf ? 0xA0 : 0x60), 0x30};
    });
}
