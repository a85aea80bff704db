// A child process for the book tests: several books of one library taking the attribute lock
// "BookAttributes" again and again, or one book holding it until the process is killed.
//
//   book_lock_probe <program> <user> <secondary> <marker file> <rounds>
//   book_lock_probe <program> <user> <secondary> hold
//
// The folders are given in Windows form; the library's first record is attached to three book
// objects. In the first form each round locks one of the books, creates the marker file
// (failing when it exists: another holder is inside), reads the basic attributes, removes the
// marker, unlocks, then writes and reads "Update Status" (each under the lock). Prints
// "rounds <n>" at the end, or the round that failed and why. In the second form the first book
// takes the lock, prints "locked" and waits for ever.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "platform/fs/File.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTable.h"

namespace {

constexpr int kBooks = 3;

int RunRounds(std::vector<std::unique_ptr<KrdQLBook>>& io_Books, const std::string& in_Marker,
              int in_lRounds) {
    for (int i = 0; i < in_lRounds; ++i) {
        KrdQLBook& book = *io_Books[static_cast<std::size_t>(i % kBooks)];
        if (!book.Lock()) {
            std::printf("round %d: no attributes\n", i);
            return 1;
        }
        // The marker is created new: it is already there only while another holder is inside.
        if (!plat::fs::File::Open(in_Marker, plat::fs::Access::Write,
                                  plat::fs::Disposition::CreateNew)) {
            std::printf("round %d: another holder is inside\n", i);
            return 1;
        }
        book.LoadBasicAttributes();
        if (!plat::fs::RemoveFile(in_Marker).IsOk()) {
            std::printf("round %d: the marker cannot be removed\n", i);
            return 1;
        }
        book.Unlock();
        if (!book.SetUpdateStatus(i) || book.GetUpdateStatus() < 0) {
            std::printf("round %d: the write failed\n", i);
            return 1;
        }
    }
    std::printf("rounds %d\n", in_lRounds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const bool bHold = argc == 5 && std::string(argv[4]) == "hold";
    if (argc != 6 && !bHold) {
        std::fprintf(stderr,
                     "usage: book_lock_probe <program> <user> <secondary> (<marker> <rounds> | "
                     "hold)\n");
        return 2;
    }
    try {
        const wstring secondary = WidenText(argv[3]);
        KrdLibrary library;
        if (!library.Open(WidenText(argv[1]), WidenText(argv[2]), 5, nullptr, &secondary)) {
            std::printf("the library did not open\n");
            return 1;
        }
        wstring path;
        library.GetKindPath(path, KrdLibraryKind::kLibraryTable, KrdPathLocation::kDataOnly, false);
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        KrdBookDO record(&library);
        if (!pTable || pTable->GoTo(1) != 0 || !record.ReadRecord(*pTable)) {
            std::printf("no library record\n");
            return 1;
        }
        pTable.reset();
        std::vector<std::unique_ptr<KrdQLBook>> books;
        for (int i = 0; i < kBooks; ++i) {
            books.push_back(std::make_unique<KrdQLBook>());
            books.back()->Attach(&record, &library);
        }
        if (bHold) {
            books.front()->Lock();
            std::printf("locked\n");
            std::fflush(stdout);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        const plat::Result<std::string> marker = plat::fs::ToWindowsPath(argv[4]);
        if (!marker) {
            std::printf("the marker file cannot be named\n");
            return 1;
        }
        return RunRounds(books, *marker, std::atoi(argv[5]));
    } catch (const KruException& error) {
        std::printf("exception %d\n", static_cast<int>(error.GetCode()));
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
    }
    return 1;
}
