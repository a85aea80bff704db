// shelf_search <product> <word>: searches the full text of a product's library for a word, as
// the reader's search tab does, and lists the books and articles that hold it.
//
// Opens the library of the product folder (a host path, or an "X:\..." path of the drive map)
// through the reader's engines: the GUI engine over the product folder (its work folder is the
// product's "Temp", emptied, and removed at the end), its library opened and its engines made;
// then the search tab engine starts a search with the library's full-text criterion and runs
// it for the word (UTF-8, of the letters of code page 1252, which the library's texts hold; a
// letter typed with its accent apart is composed first).
// Prints
//   <word>           (composed)
//     <book>
//       <article>
//   ...
//   found in <n> articles of <m> books
//   not searched: <book>: <cause>
// ("1 article", "1 book" for one), books and their articles in name order; the last lines name
// each book the search had to leave out (its tree or its full-text collection cannot be read),
// with the cause. Exit status: 0 searched every book (whether or not anything was found), 1 the
// library cannot be opened or has no full-text criterion, the search fails, or a book was left
// out (the hits of the others are listed all the same), 2 wrong arguments (a word of other
// letters too).
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdQryCriteria.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreSearchHandlers.h"
#include "engines/KreSearchTabEngine.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "platform/fs/CodePage.h"
#include "tools/shelf_list/ShelfTool.h"

namespace {

using Found = std::map<std::string, std::vector<std::string>>;

// Runs the search: true when it ran, io_Found the articles by book.
bool RunTextSearch(KrGuiEngine& io_Engine, const wstring& in_Word, Found& io_Found) {
    KreSearchTabEngine search;
    wstring criterion;
    search.GetTextCriterionName(criterion);
    if (criterion.empty()) {
        std::fprintf(stderr, "shelf_search: the library has no full-text criterion\n");
        return false;
    }
    KrdQryTypeDO* pCriterion = search.FirstCriterion();
    wstring name;
    while (pCriterion != nullptr && pCriterion->GetDisplayName(name, 0) != criterion) {
        pCriterion = search.NextCriterion();
    }
    if (pCriterion == nullptr || !search.StartSearch() || !search.SelectHandler(criterion) ||
        !search.RunSearch(in_Word, false, false)) {
        std::fprintf(stderr, "shelf_search: the full-text search cannot run\n");
        return false;
    }
    KrnDONav walk(*search.GetCurrentHandler()->GetDisplayNav(), true);
    walk.SetRootVisible(false);
    KrdLibrary& library = *io_Engine.GetLibrary();
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        KrdBook* pBook = library.GetBook(pDO->GetBookID());
        const std::string book = pBook != nullptr && pBook->GetBookDO() != nullptr
                                     ? ShelfToolName(*pBook->GetBookDO())
                                     : "(no book)";
        io_Found[book].push_back(ShelfToolName(*pDO));
    }
    return true;
}

int Search(const wstring& in_Product, const std::string& in_Word) {
    // A letter typed with its accent apart ("e" and U+0301) is the code page's one letter.
    std::string word;
    if (!plat::fs::ComposedUtf8ToCp1252(in_Word, word)) {
        std::fprintf(stderr, "shelf_search: %s has letters the library's texts cannot hold\n",
                     in_Word.c_str());
        return 2;
    }
    Found found;
    std::vector<std::string> leftOut;
    if (!RunOnReaderEngines("shelf_search", in_Product, [&](KrGuiEngine& io_Engine) {
            const bool bSearched = RunTextSearch(io_Engine, WidenText(word), found);
            for (const wstring& note : io_Engine.GetLibrary()->GetUnreadableBooks()) {
                leftOut.push_back(plat::fs::Cp1252ToUtf8(NarrowText(note)));
            }
            return bSearched;
        })) {
        return 1;
    }
    std::printf("%s\n", plat::fs::Cp1252ToUtf8(word).c_str());
    std::size_t lArticles = 0;
    for (auto& [book, articles] : found) {
        std::sort(articles.begin(), articles.end());
        std::printf("  %s\n", book.c_str());
        for (const std::string& article : articles) {
            std::printf("    %s\n", article.c_str());
        }
        lArticles += articles.size();
    }
    std::printf("found in %zu %s of %zu %s\n", lArticles, lArticles == 1 ? "article" : "articles",
                found.size(), found.size() == 1 ? "book" : "books");
    for (const std::string& note : leftOut) {
        std::printf("not searched: %s\n", note.c_str());
    }
    return leftOut.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return RunShelfTool("shelf_search", "<product folder> <word>", 2, argc, argv,
                        [argv](const wstring& in_Product) { return Search(in_Product, argv[2]); });
}
