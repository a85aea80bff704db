// shelf_list <product>: lists the shelves of a product's library and the books on each.
//
// Opens the library of the product folder (a host path, or an "X:\..." path of the drive map)
// as the installer does after an install: mode 4, the product's own "Data\" folder as the
// secondary data folder, the books loaded; then walks a bookcase navigator (type 9: the
// shelves) over a control tower, and for each shelf a navigator of that type rooted at the
// shelf (its books). Prints
//   <shelf>
//     <book>
//   ...
//   (on no shelf)
//     <book>
//   library: <n> books on <m> shelves
// ("1 book", "1 shelf" for one)
// where n counts the library's books (a navigator of type 16), shelved or not; the books that
// stand on no shelf are listed under "(on no shelf)", which is left out when there are none.
// Exit status: 0 listed, 1 the library cannot be opened, 2 wrong arguments.
#include <cstdio>

#include "Navigator/Source/KrnControlTower.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdLibrary.h"
#include "platform/fs/PathMap.h"
#include "platform/module/Library.h"
#include "storage/KrdThreadTableState.h"
#include "tools/shelf_list/ShelfTool.h"

namespace {

constexpr std::int32_t kOpenMode = 4;

int List(const wstring& in_Product) {
    ResetThreadTableState(true);
    if (plat::Result<std::filesystem::path> folder = plat::module::ExecutableFolder()) {
        if (plat::Result<std::string> windows = plat::fs::ToWindowsPath(folder->string())) {
            SetAppFolderFromPath(WidenText(*windows + "\\"));
        }
    }
    wstring program = in_Product;
    AppendBackslash(program);
    wstring user;
    if (!GetWorkFolder(program, user)) {
        std::fprintf(stderr, "shelf_list: no work folder for %s\n", NarrowText(program).c_str());
        return 1;
    }
    wstring secondary = program + u"Data\\";
    KrdLibrary library;
    if (!library.Open(program, user, kOpenMode, nullptr, &secondary)) {
        const plat::Status& cause = library.GetLastOpenStatus();
        std::fprintf(stderr, "shelf_list: the library of %s cannot be opened%s%s\n",
                     NarrowText(program).c_str(), cause.IsOk() ? "" : ": ",
                     cause.Message().c_str());
        return 1;
    }
    library.LoadBooks();
    ShelfToolBookcase bookcase;
    {
        KrnControlTower tower(&library);
        bookcase = ReadShelfToolBookcase(tower);
    }
    for (const ShelfToolShelf& shelf : bookcase.m_Shelves) {
        std::printf("%s\n", shelf.m_Name.c_str());
        for (const ShelfToolBook& book : shelf.m_Books) {
            std::printf("  %s\n", book.m_Name.c_str());
        }
    }
    // The books on no shelf under a heading of their own.
    if (!bookcase.m_Unshelved.empty()) {
        std::printf("(on no shelf)\n");
        for (const ShelfToolBook& book : bookcase.m_Unshelved) {
            std::printf("  %s\n", book.m_Name.c_str());
        }
    }
    std::printf("library: %s\n", ShelfToolCounts(bookcase).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return RunShelfTool("shelf_list", "<product folder>", 1, argc, argv, List);
}
