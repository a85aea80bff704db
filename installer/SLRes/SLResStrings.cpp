// The installer's numbered strings: the texts of its dialogs, message boxes and book list.
//
// A cell text of the book list may hold the marker "right_justifyed_separator": the list shows
// what follows it aligned to the right edge of the column (the sizes).
#include "installer/SLRes/SLResStrings.h"

#include <iterator>

namespace {

#define SLRES_RIGHT "right_justifyed_separator"

constexpr SLResString kStrings[] = {
    // The book list: actions (with the megabytes the book will take), column titles, statuses
    // (with the megabytes the book takes now).
    {1, "f", "Install in full" SLRES_RIGHT "{1} MB"},
    {2, "f", "Install in compact form" SLRES_RIGHT "{1} MB"},
    {3, "f", "Leave as it is" SLRES_RIGHT "{1} MB"},
    {4, "", "Book"},
    {5, "", "Installed now"},
    {6, "", "Action"},
    {7, "f", "Full, up to date" SLRES_RIGHT "{1} MB"},
    {8, "f", "Compact, up to date" SLRES_RIGHT "{1} MB"},
    {9, "f", "Not installed" SLRES_RIGHT "{1} MB"},
    {10, "f", "Remove" SLRES_RIGHT "{1} MB"},
    {17, "f", "Full, newer than the disk's" SLRES_RIGHT "{1} MB"},
    {18, "f", "Full, update on the disk" SLRES_RIGHT "{1} MB"},
    {19, "f", "Compact, newer than the disk's" SLRES_RIGHT "{1} MB"},
    {20, "f", "Compact, update on the disk" SLRES_RIGHT "{1} MB"},
    // The book-by-book dialog: totals, free space and the refusal when the books do not fit.
    {11, "f", "Free space: {1} MB"},
    {12, "f", "The books take {1} MB now"},
    {21, "f", "After the install they will take {1} MB"},
    {22, "f", "Free space: {1} GB"},
    {23, "", "No free space"},
    {24, "ff",
     "The books you chose need {1} MB more, but only {2} MB are free.\n"
     "Choose fewer books, or compact installs."},
    {25, "", "Not enough disk space"},
    {43, "tt", "The free space of {1} could not be measured: {2}"},
    // The progress dialog: what is being done to the book, and a book that failed.
    {14, "", "Installing in full"},
    {15, "", "Installing in compact form"},
    {16, "", "Removing"},
    {36, "", "Reducing to the compact form"},
    {37, "", "Completing the full form"},
    {32, "t", "The files of the book \"{1}\" could not be copied. The installation goes on."},
    {33, "", "Book not installed"},
    // The progress window: the other troubles of the install stage, each with the book's name
    // (the product folder for 153, the file for 154).
    {150, "t", "The book \"{1}\" was not installed: its disk was not inserted."},
    {151, "t",
     "The book \"{1}\" was installed, but its fonts or its templates could not be "
     "installed."},
    {152, "t", "The installation stopped at the book \"{1}\"."},
    {153, "t", "The library in {1} cannot be opened. No book was installed."},
    {154, "t", "The file {1} of a book on the disk is damaged."},
    {155, "", "Book installed incompletely"},
    {156, "t",
     "The book \"{1}\" could not be put on its shelf, so it was not installed. The "
     "installation goes on; run it again once the shelves can be written."},
    // The choice stage's end: what it recorded for the install stage to carry out.
    {160, "iiii",
     "Your choice was recorded. Books to install in full: {1}; in compact form: {2}; to "
     "remove: {3}; left as they are: {4}.\nThe install stage (SecondStage) carries it out."},
    {161, "", "Choice recorded"},
    // Start-up and the flow: a table that cannot be opened, any other failure.
    {26, "t", "The table {1} cannot be opened.\nThe installation cannot go on."},
    {27, "", "Table cannot be opened"},
    {28, "", "An unexpected error stopped the installation."},
    {29, "", "Installation stopped"},
    {34, "", "Resource library missing"},
    // The choice dialog: the default row in CD-less mode, and the size of a row.
    {35, "", "Install every book in full"},
    {42, "i", "{1} MB"},
    // Disks: the insert-disk prompt, giving up a disk, and the disk dialog's message.
    {39, "tt", "Please insert the disk \"{1}\" into drive {2}."},
    {40, "", "Disk not inserted"},
    {41, "t", "Give up the disk \"{1}\"? Its books will not be installed now."},
    {141, "t", "Please insert the disk \"{1}\"."},
};

#undef SLRES_RIGHT

}  // namespace

std::span<const SLResString> GetSLResStrings() {
    return kStrings;
}
