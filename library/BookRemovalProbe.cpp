// A child process for the library tests: removes one book from a library that another process
// holds open, the way the installer removes a book.
//
//   book_removal_probe <program folder> <user folder> <secondary data folder> <isbn>
//
// The folders are given in Windows form. Opens the library as the installer does (mode 4, then
// the books), finds the book by its ISBN and removes it through the status protocol: a pending
// removal, BOOKSTAT 2, the commit. Prints "removed", or the step that failed.
#include <cstdio>
#include <exception>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"

int main(int argc, char** argv) {
    RegisterAllTypes();
    if (argc != 5) {
        std::fprintf(stderr, "usage: book_removal_probe <program> <user> <secondary> <isbn>\n");
        return 2;
    }
    const wstring program = WidenText(argv[1]);
    const wstring user = WidenText(argv[2]);
    const wstring secondary = WidenText(argv[3]);
    const wstring isbn = WidenText(argv[4]);
    try {
        KrdLibrary library;
        if (!library.Open(program, user, 4, nullptr, &secondary)) {
            std::printf("open failed\n");
            return 1;
        }
        library.LoadBooks();
        KrdBookDO* pRecord = library.GetBookDO(isbn);
        if (pRecord == nullptr) {
            std::printf("no such book\n");
            return 0;
        }
        if (!pRecord->SetStatusChangePending(true) || !pRecord->MarkStatus2IfPending()) {
            std::printf("not marked\n");
            return 0;
        }
        // The record is the book's own: it goes with the book.
        std::printf(pRecord->CommitStatus() ? "removed\n" : "commit failed\n");
    } catch (const KruException& error) {
        std::printf("exception %d\n", static_cast<int>(error.GetCode()));
        return 1;
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
