// SampleContent: the pieces that the tool's two generators share (the sample library and the
// sample disk set): files and folders written through the platform layer, tables created
// through the product's table classes, the bookcase and media tables that no product code
// creates, a book folder's tables, template sets and pictures drawn by the tool.
//
// Paths are Windows form (backslashes, a drive letter), as the library's kinds give them; the
// platform layer maps them to host paths. Every failure throws SampleFailure, which the
// generators' entry points turn into their error text (RunSampleStep).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "foundation/WideString.h"
#include "library/testsupport/SampleLibrary.h"
#include "storage/KrdQLTable.h"

class KrdLibrary;
class KrdTable;

// A step of a generator that cannot be done.
class SampleFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a generator's work, turning a SampleFailure or a table error into io_Error. True when
// the work finished.
bool RunSampleStep(const std::function<void()>& in_Work, std::string& io_Error);

// ---- paths and files

using SamplePairs = std::vector<std::pair<wstring, wstring>>;

// The Windows form of a host path and back.
wstring SampleWindowsPath(const std::string& in_HostPath);
std::string SampleHostPath(const wstring& in_WindowsPath);
// The folder and the name joined with one backslash.
wstring JoinSamplePath(const wstring& in_Folder, wstring_view in_Name);
// The folder part of a path (everything before its last backslash).
wstring SampleParentPath(const wstring& in_Path);

// Makes the folder with every missing level above it.
void MakeSampleFolder(const wstring& in_Folder);
// Removes the folder with everything in it; nothing when there is no such folder.
void RemoveSampleFolder(const wstring& in_Folder);
// Writes the file whole (its folder made when missing), replacing any file of that name.
void WriteSampleFile(const wstring& in_Path, std::string_view in_Bytes);
// The whole file; at most in_lLimit bytes are accepted.
std::string ReadSampleFile(const wstring& in_Path, std::size_t in_lLimit);
// Tells every table cache that the files on or below the path change (closing what they
// keep open there).
void ReleaseSampleFiles(const wstring& in_Path);
// Adds the folders, files, tables (".dbf" files) and file bytes below the host folder to the
// counts.
void CountSampleTree(const std::string& in_HostFolder, SampleLibraryCounts& io_Counts);

// ---- tables

// Throws "cannot write <what>" unless in_bDone; with the table, followed by the cause it kept.
void CheckSample(bool in_bDone, const char* in_pWhat);
void CheckSample(bool in_bDone, const char* in_pWhat, const KrdTable* in_pTable);
// Attaches the table object at the base path and creates the table, making its folder.
void CreateSampleTable(KrdQLTable& io_Table, const wstring& in_Base);
// Appends one NAME/VALUE record per pair.
void AppendSamplePairs(KrdQLTable& io_Table, const SamplePairs& in_Pairs);
// A NAME/VALUE table (preferences, publisher preferences) with the pairs.
void WriteSampleNameValueTable(const wstring& in_Base, const SamplePairs& in_Pairs);
// The named queries of a book or a template set: the four query types a book offers.
void WriteSampleQueryTable(const wstring& in_Base);
// The library's standard background picture ("bgd.jpg"): a 2 x 2 grey JPEG.
std::string SampleBackgroundJpeg();
// A template set's folder: its preferences with the version, and its English folder.
void WriteSampleTemplateSet(const wstring& in_Folder, const wstring& in_Version);

// The media format and location codes of a view data held in its table as HTML.
inline constexpr std::uint8_t kSampleHtmlFormat = 8;
inline constexpr std::uint8_t kSampleInTableLocation = 3;

// The bookcase table: a tree of bookshelves with the entries that place books on them. The
// data layer reads it through its tree source and the bookshelf and book objects; no part of
// the product creates one, so its layout is the fixture's: the tree fields, the bookshelf's
// own fields and BOOKID, with the tags the tree source and the book lookups use.
class SampleBookcaseTable : public KrdQLTable {
public:
    bool CreateTable() override;
    void DefineTags() override;
};

// One record of the bookcase: a shelf (book ID 0) or a book on its parent shelf.
struct SampleBookcaseNode {
    std::uint32_t m_lId = 0;
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNumber = 0;
    std::uint32_t m_lChildren = 0;
    KrdDOType m_Type = KrdDOType::kBookShelf;
    wstring m_Name;
    std::uint32_t m_lBookId = 0;
};

// Creates the bookcase at the base path with the nodes, in order.
void WriteSampleBookcase(const wstring& in_Base, const std::vector<SampleBookcaseNode>& in_Nodes);

// The media database table: one record per medium that several books share. Its layout is
// the media code's; the fixture writes the fields that code reads.
class SampleMediaTable : public KrdQLTable {
public:
    bool CreateTable() override;
    void DefineTags() override;
};

// ---- books

// One book: its identity, template set, title and attributes.
struct SampleBook {
    wstring m_Isbn;
    wstring m_Set;
    wstring m_Title;
    SamplePairs m_Attributes;
};

// The tables of a book folder at the library location: its library entry, attributes, tree,
// query table and, with in_bViewData, its view data with the first page in "data0001" (a book
// installed in compact form has neither). Paths come from the library's kinds.
void WriteSampleBookTables(KrdLibrary& io_Library, const SampleBook& in_Book,
                           std::int32_t in_lLocation, bool in_bViewData);

// A library record (the library table open at the product's "library") for the book.
void AppendSampleLibraryRecord(KrdTable& io_Table, std::uint32_t in_lId, const SampleBook& in_Book);

// The path of a kind (or of a book's kind) at the location, without the existence test.
wstring SampleKindPath(KrdLibrary& io_Library, std::int32_t in_lKind, std::int32_t in_lLocation);
wstring SampleBookPath(KrdLibrary& io_Library, std::int32_t in_lKind, const wstring& in_Folder,
                       std::int32_t in_lLocation);

// ---- pictures

// A colour of a drawn picture.
struct SampleColour {
    std::uint8_t m_Red = 0;
    std::uint8_t m_Green = 0;
    std::uint8_t m_Blue = 0;
};

// A 24-bit Windows bitmap file of the size, each pixel (x from the left, y from the top)
// coloured by the function.
std::string DrawSampleBitmap(
    std::uint32_t in_lWidth, std::uint32_t in_lHeight,
    const std::function<SampleColour(std::uint32_t, std::uint32_t)>& in_Pixel);
// A leaf of 16 x 16 pixels, as the template sets' icons are.
std::string SampleIconBitmap();
