// The sample library: the one fixture that the library's tests (and the demo) work on, written
// from our own content through the product's own table classes.
//
// <folder>/Program/        the program folder P, with its data folder Data/ (D): the library
//                          with one installed book, 0-00-000001-X of the set "Basic"
// <folder>/Disk/           a distribution disk, with its data folder Data/ (S): the swap table,
//                          copies of the user's tables, a new book 0-00-000002-7 of the set
//                          "Herbal" (as a folder and as the archive Books\0-00-000002-7.qxb),
//                          and a disk copy of the installed book's folder
// <folder>/User/           the user folder U, empty
// With in_bFresh the program's data folder is left empty: a library with nothing installed.
// Whatever the three folders held before is replaced.
#pragma once

#include <cstdint>
#include <string>

// What was written: every folder below <folder>, every table (a ".dbf" file) and every file,
// with the bytes of the files.
struct SampleLibraryCounts {
    int m_lFolders = 0;
    int m_lTables = 0;
    int m_lFiles = 0;
    std::uint64_t m_lBytes = 0;  // the bytes of every file
};

// The book ISBNs and set names of the sample library.
inline constexpr char16_t kInstalledBookIsbn[] = u"0-00-000001-X";
inline constexpr char16_t kInstalledBookSet[] = u"Basic";
inline constexpr char16_t kNewBookIsbn[] = u"0-00-000002-7";
inline constexpr char16_t kNewBookSet[] = u"Herbal";

// Writes the sample library into the host folder (made when missing). False, with the reason
// in io_Error, when anything cannot be written; the folder may then hold a part of it.
bool MakeSampleLibrary(const std::string& in_Folder, bool in_bFresh, SampleLibraryCounts& io_Counts,
                       std::string& io_Error);
