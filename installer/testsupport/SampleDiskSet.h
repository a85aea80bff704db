// The sample disk set: three distribution disks and a fresh product folder, from our own
// content, that the installer's tests, its benchmark and its demo install.
//
// <folder>/disk1 .. disk3   a disk each (as many disks as books when the set has fewer than
//                           three books): Setup\Product.ini ([ProductInformation] "Product",
//                           "Disk_Name", "DiskNo", "No_of_disks ") and Data\Books\<ISBN>, one
//                           book folder per book of the disk (library entry, attributes, tree,
//                           query and view-data tables, "data0001" and further data folders,
//                           the template set's folder and the Macintosh folders that an
//                           install leaves out). The books go round the disks: book 1 on disk
//                           1, book 2 on disk 2, book 3 on disk 3, book 4 on disk 1 ...
//                           disk1\Data\swap is the set's swap table (disk-set layout), one
//                           record per book, filled from the book folders by the swap object.
// <folder>/product          the product folder: product.ini, dialog.bmp and a fresh library in
//                           Data\ (library, preferences, bookcase with its root, briefcase with
//                           its root binder, MediaDB\media, Publisher\PublisherPrefs).
//
// Every book carries "Update Version #" (the disk's version, 2) and, but the tenth, "Default
// Bookshelf" (three shelves taken in turn). The tenth book names no shelf, neither in its
// attributes nor in its template set: an install leaves it on no shelf. With in_bPreinstalled the
// library already holds the first six books of the set, installed in full (books 1 to 3) or in
// compact form (books 4 to 6, without view data or data folders), at versions that give the install
// statuses 1 to 6 in order (up to date, older on the disk, newer on the disk); every other book is
// not installed (status 7). The library also holds one book of an earlier set that no disk carries.
// Those seven books have their library records, installed folders, template sets and bookcase
// places, and rows in the product's own swap table (product layout) as an earlier install left
// them. Without in_bPreinstalled the product folder holds no swap table and every book reads 7.
//
// in_lScaleMB adds that many MiB of pages, spread evenly over the books' data folders, for the
// benchmark. The output is the same for the same options: no clock, no randomness. Whatever
// the four folders held before is replaced; nothing is written outside <folder>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "library/testsupport/SampleLibrary.h"

// The options of a disk set.
struct SampleDiskSetOptions {
    int m_lBooks = 10;             // 1 to kMaxDiskSetBooks
    std::uint32_t m_lScaleMB = 0;  // extra MiB over the whole set
    bool m_bPreinstalled = false;  // the library holds books of the set already
    // Each book is compiled a second time, from its source as the first compile left it, into
    // <folder>/again/<ISBN> (tables and media only), so that both compiles can be compared.
    bool m_bCompileTwice = false;
};

// The most disks a set has; a set of fewer books has a disk per book.
inline constexpr int kDiskSetDisks = 3;
inline constexpr int kMaxDiskSetBooks = 999;
// A swap record holds a book's size in 32 bits: a scale that gives one book this many MiB or
// more is refused.
inline constexpr std::uint32_t kMaxDiskSetBookMB = 4000;

// The product name of the disks and of the product folder.
inline constexpr char kDiskSetProduct[] = "Quillora Sample Library";
// The ISBN of the installed book of an earlier set.
inline constexpr char16_t kEarlierSetIsbn[] = u"0-00-090001-X";

// One book of the set as the generator lays it out.
struct SampleDiskSetBook {
    wstring m_Isbn;
    wstring m_Title;
    int m_lDisk = 1;               // 1 to kDiskSetDisks
    std::uint16_t m_wVersion = 0;  // the disk's "Update Version #"
    int m_lStatus = 7;             // the install status its library gives it (7: not installed)
    bool m_bNamesShelf = true;     // false: the book has no "Default Bookshelf" (the tenth)
};

// The number of disks of the set for the options: kDiskSetDisks, or one per book when there
// are fewer books. Each disk's "No_of_disks " says it.
int SampleDiskSetDisks(const SampleDiskSetOptions& in_Options);

// The books of the set for the options, in the order of their ISBNs.
std::vector<SampleDiskSetBook> SampleDiskSetBooks(const SampleDiskSetOptions& in_Options);

// Reads the tool's disk-set arguments (everything after "--diskset", or after the name of the
// "make_diskset" link): the output folder, then "--books N", "--scale MB" and
// "--preinstalled" in any order. False with the reason in io_Error for a missing folder, an
// unknown option, a missing or malformed number, or a number out of range.
bool ParseSampleDiskSetArguments(const std::vector<std::string>& in_Arguments,
                                 std::string& io_Folder, SampleDiskSetOptions& io_Options,
                                 std::string& io_Error);

// Writes the disk set into the host folder (made when missing). False, with the reason in
// io_Error, when the options are out of range or anything cannot be written; the folder may
// then hold a part of the set.
bool MakeSampleDiskSet(const std::string& in_Folder, const SampleDiskSetOptions& in_Options,
                       SampleLibraryCounts& io_Counts, std::string& io_Error);
