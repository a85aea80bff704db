/*
 * Holds the fixed catalogue of numbered strings as one table and answers lookups in it. A string's
 * number leads through FindStringRole to its row, and the argument letters of that row lead one by
 * one through ArgumentKindOfLetter to the kinds that formatting checks. The rows must stay in
 * ascending order without duplicates, because the lookup is a binary search. The table is filled
 * during static initialisation, so initialisers of other source files must not rely on it.
 */
#include "installer/KrgStringRoles.h"

#include <algorithm>

namespace {

// MB: a size in megabytes (floating); GB likewise in gigabytes.
const std::vector<KrgStringRole> kRoles = {
    {1, "f", "book list action: install in full (MB)"},
    {2, "f", "book list action: install in compact form (MB)"},
    {3, "f", "book list action: leave the book as it is (MB)"},
    {4, "", "book list column title: book"},
    {5, "", "book list column title: status"},
    {6, "", "book list column title: action"},
    {7, "f", "book status 1: installed in full, up to date (MB)"},
    {8, "f", "book status 4: installed in compact form, up to date (MB)"},
    {9, "f", "book status 7: not installed (MB)"},
    {10, "f", "book list action: remove (MB)"},
    {11, "f", "free space (MB)"},
    {12, "f", "current total of the books (MB)"},
    {14, "", "progress: installing in full"},
    {15, "", "progress: installing in compact form"},
    {16, "", "progress: removing"},
    {17, "f", "book status 2: full, older version on the disk (MB)"},
    {18, "f", "book status 3: full, newer version on the disk (MB)"},
    {19, "f", "book status 5: compact, older version on the disk (MB)"},
    {20, "f", "book status 6: compact, newer version on the disk (MB)"},
    {21, "f", "required total of the books (MB)"},
    {22, "f", "free space (GB)"},
    {23, "", "no free space"},
    {24, "ff", "refusal: space needed (MB), free space (MB)"},
    {25, "", "refusal caption"},
    {26, "t", "a table cannot be opened: the table's path"},
    {27, "", "caption of a table that cannot be opened"},
    {28, "", "any other failure"},
    {29, "", "caption of any other failure"},
    {32, "t", "a book's files could not be copied: the book's name"},
    {33, "", "caption of a book that failed"},
    {34, "", "caption of a missing resource library"},
    {35, "", "choice dialog: every book in full (CD-less)"},
    {36, "", "progress: reducing to the compact form"},
    {37, "", "progress: completing the full form"},
    {39, "tt", "insert-disk prompt: the disk set's name, the drive"},
    {40, "", "caption of the give-up question"},
    {41, "t", "give-up question: the disk's name"},
    {42, "i", "choice dialog: size of an option (MB)"},
    {43, "tt", "free space not measured: the product folder, the cause"},
    {141, "t", "disk dialog message: the disk's name"},
    {150, "t", "install error: a book left out with its disk (the book's name)"},
    {151, "t", "install error: a book's fonts or template set missing (the book's name)"},
    {152, "t", "install error: the run stopped at a book (the book's name)"},
    {153, "t", "install error: the library cannot be opened (the product folder)"},
    {154, "t", "install error: a damaged file of a book on the disk (the file's path)"},
    {155, "", "caption of a book installed incompletely"},
    {156, "t",
     "install error: a book not installed as its shelf place could not be written (the book's "
     "name)"},
    {160, "iiii",
     "choice recorded: the books to install in full, in compact form, to remove, left as they "
     "are"},
    {161, "", "caption of the choice recorded"},
};

}  // namespace

// Hands out the table itself, not a copy, so the reference and pointers to its rows hold until the
// program's static objects are destroyed.
const std::vector<KrgStringRole>& GetStringRoles() {
    return kRoles;
}

// Binary search over the ascending numbers; a row added out of order could make this miss numbers
// that are present.
const KrgStringRole* FindStringRole(int in_lNumber) {
    const auto it = std::lower_bound(
        kRoles.begin(), kRoles.end(), in_lNumber,
        [](const KrgStringRole& in_Role, int in_lKey) { return in_Role.m_lNumber < in_lKey; });
    // The search yields the first row whose number is not below the key, which need not be the key
    // itself: 13 lands on row 14 and gives null, and 200 runs past the last row, 161, so the end
    // test must come before the row is read.
    return it != kRoles.end() && it->m_lNumber == in_lNumber ? &*it : nullptr;
}

// On false io_Kind keeps the value the caller gave it, so the result must be tested unless the
// letter is already known to be one of the three.
bool ArgumentKindOfLetter(char in_cLetter, KrgArgumentKind& io_Kind) {
    switch (in_cLetter) {
        case 'i':
            io_Kind = KrgArgumentKind::Integer;
            return true;
        case 'f':
            io_Kind = KrgArgumentKind::Floating;
            return true;
        case 't':
            io_Kind = KrgArgumentKind::Text;
            return true;
        default:
            return false;
    }
}
