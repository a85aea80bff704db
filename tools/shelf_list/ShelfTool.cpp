#include "tools/shelf_list/ShelfTool.h"

#include <cstdio>
#include <set>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdDO.h"
#include "engines/KrGuiEngine.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/files/KruPathText.h"
#include "foundation/sync/KruSemaphore.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBookDO.h"
#include "platform/fs/ArgumentPath.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace {

// The GUI engine's file name in the product folder: the engine takes its program folder from
// the path up to it.
constexpr char16_t kEngineFile[] = u"Engine.dll";
// Opens as mode 1, or 2 with the root fallback on (the product's own "Data" folder).
constexpr std::int32_t kReaderOpenMode = 0;

ShelfToolBook ToolBook(const KrdDO& in_Book) {
    const auto* pBookDO = dynamic_cast<const KrdBookDO*>(&in_Book);
    return {ShelfToolName(in_Book), pBookDO != nullptr ? pBookDO->GetISBN() : wstring()};
}

}  // namespace

bool ShelfToolSystemFolder(const char* in_pTool, const std::string& in_Argument,
                           wstring& io_Folder) {
    plat::Result<std::string> folder = plat::fs::ArgumentWindowsPath(in_Argument);
    if (!folder) {
        std::fprintf(stderr, "%s: %s cannot be a folder of the system: %s\n", in_pTool,
                     in_Argument.c_str(), folder.Message().c_str());
        return false;
    }
    io_Folder = WidenText(*folder);
    return true;
}

int ShelfToolArguments(const char* in_pTool, const char* in_pUsage, int in_lArguments, int argc,
                       char** argv, wstring& io_Product) {
    if (argc != in_lArguments + 1) {
        std::fprintf(stderr, "usage: %s %s\n", in_pTool, in_pUsage);
        return 2;
    }
    const std::string argument = argv[1];
    if (!(argument.size() >= 2 && argument[1] == ':')) {
        plat::Result<bool> exists = plat::fs::HostPathExists(argument);
        if (!exists || !*exists) {
            std::fprintf(stderr, "%s: %s: no such folder\n", in_pTool, argument.c_str());
            return 1;
        }
    }
    return ShelfToolSystemFolder(in_pTool, argument, io_Product) ? 0 : 2;
}

int RunShelfTool(const char* in_pTool, const char* in_pUsage, int in_lArguments, int argc,
                 char** argv, const std::function<int(const wstring&)>& in_Run) {
    RegisterAllTypes();
    wstring product;
    if (const int lRefused =
            ShelfToolArguments(in_pTool, in_pUsage, in_lArguments, argc, argv, product);
        lRefused != 0) {
        return lRefused;
    }
    // The tables' lock is the product's, shared with an installer of it.
    KruSemaphore::KeepWithProduct(product);
    int lCode = 1;
    try {
        lCode = in_Run(product);
    } catch (const KruException& error) {
        std::fprintf(stderr, "%s: %s\n", in_pTool, NarrowText(error.GetMessage()).c_str());
    }
    std::fflush(stdout);
    return lCode;
}

std::string ShelfToolName(const KrdDO& in_Object) {
    wstring name;
    return plat::fs::Cp1252ToUtf8(NarrowText(in_Object.GetDisplayName(name, 0)));
}

std::string ShelfToolCounts(const ShelfToolBookcase& in_Bookcase) {
    const std::size_t lShelves = in_Bookcase.m_Shelves.size();
    return std::to_string(in_Bookcase.m_lBooks) + (in_Bookcase.m_lBooks == 1 ? " book" : " books") +
           " on " + std::to_string(lShelves) + (lShelves == 1 ? " shelf" : " shelves");
}

ShelfToolBookcase ReadShelfToolBookcase(KrnControlTower& io_Tower) {
    ShelfToolBookcase bookcase;
    std::set<wstring> shelved;
    KrnDONav shelves(&io_Tower, KrnNavigatorType::kUserShelves, nullptr, nullptr, 1);
    for (KrdDO* pShelf = shelves.GoToFirst(); pShelf != nullptr;
         pShelf = shelves.GoToRightBrother()) {
        ShelfToolShelf& shelf = bookcase.m_Shelves.emplace_back();
        shelf.m_Name = ShelfToolName(*pShelf);
        // The shelf's books: a navigator of the same type rooted at the shelf.
        KrnDONav books(&io_Tower, KrnNavigatorType::kUserShelves, pShelf, nullptr, 1);
        for (KrdDO* pBook = books.GoToFirst(); pBook != nullptr; pBook = books.GoToNext()) {
            shelf.m_Books.push_back(ToolBook(*pBook));
            shelved.insert(shelf.m_Books.back().m_ISBN);
        }
    }
    KrnDONav libraryBooks(&io_Tower, KrnNavigatorType::kLibraryBooks, nullptr, nullptr, 0);
    for (KrdDO* pBook = libraryBooks.GoToFirst(); pBook != nullptr;
         pBook = libraryBooks.GoToNext()) {
        ++bookcase.m_lBooks;
        const auto* pBookDO = dynamic_cast<const KrdBookDO*>(pBook);
        if (pBookDO != nullptr && shelved.count(pBookDO->GetISBN()) == 0) {
            bookcase.m_Unshelved.push_back(ToolBook(*pBook));
        }
    }
    return bookcase;
}

bool RunOnReaderEngines(const char* in_pTool, const wstring& in_Product,
                        const std::function<bool(KrGuiEngine&)>& in_Run) {
    wstring engine = in_Product;
    AppendBackslash(engine);
    KrGuiEngine* pEngine = CreateGuiEngine(engine + kEngineFile);
    if (pEngine == nullptr) {
        std::fprintf(stderr, "%s: no engine over %s\n", in_pTool, NarrowText(engine).c_str());
        return false;
    }
    pEngine->SetRootFallback(true);
    bool bOpened = false;
    bool bRan = false;
    try {
        if (pEngine->OpenLibrary(kReaderOpenMode)) {
            pEngine->CreateEngines(false);
            bOpened = true;
            bRan = in_Run(*pEngine);
        } else {
            std::fprintf(stderr, "%s: the library of %s cannot be opened\n", in_pTool,
                         NarrowText(engine).c_str());
        }
    } catch (const KruException& error) {
        // A failure of the opening names the library; one of the tool's own work says itself.
        std::string said =
            bOpened ? std::string() : "the library of " + NarrowText(engine) + " cannot be opened";
        const std::string cause = NarrowText(error.GetMessage());
        said += !said.empty() && !cause.empty() ? ": " + cause : cause;
        std::fprintf(stderr, "%s: %s\n", in_pTool, said.c_str());
    }
    DestroyGuiEngine();
    return bRan;
}
