// shelf_pages <product> <folder>: writes the pages of a product's library, as the reader's
// engines generate them, into a folder that opens in a browser.
//
// Opens the library of the product folder (a host path, or an "X:\..." path of the drive map)
// through the reader's engines, as shelf_search does, and reads each book as a reader does: the
// book tree opens it, the topic engine activates each item of the book's topics in the reading
// context, and the page of the reading context's current media is generated into the GUI
// engine's work folder. Each page is copied into the folder as <book>/<n>.html (n the item's
// place in the book's topics, from 1), and each picture it names that is a file of the book's
// or the library's folders (PagePictures.h) is copied beside it, under pictures/, the page then
// naming that copy; any other name stays as it is and is listed once as not copied, with the
// reason. The page is otherwise as the engines wrote it. Last comes
// index.html: the library's shelves with their books, the books on no shelf, and under each
// book its articles, each linked to its page and shown with the pictures the page holds.
// Prints
//   not copied: <name>: <reason>
//   <book>: <n> pages
//   ...
//   pages: <n> of <m> books in <folder>/index.html
//   not written: <book>: <cause>
// the last lines naming each book whose files the reader found damaged (its tree cannot be read,
// or an article's page says it cannot be shown), with the cause. Exit status: 0 written, 1 the
// library cannot be opened, a page or picture cannot be written, or a book was not written whole
// (named on a "not written" line), 2 wrong arguments (the folder cannot be a folder of the
// system).
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdLibraryKind.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBookEngine.h"
#include "engines/KreReadingContext.h"
#include "engines/KreTreeEngine.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaDO.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"
#include "tools/shelf_list/PagePictures.h"
#include "tools/shelf_list/ShelfTool.h"

namespace {

constexpr char kTool[] = "shelf_pages";
constexpr char kIndexName[] = "index.html";
constexpr std::string_view kFileScheme = "file:///";
// Options of the page generation as the reader asks for a page it shows.
constexpr int kPageOption = 0;

// One article of a book: its title and, when a page was generated, the page's and its
// pictures' names relative to the index's folder.
struct WrittenArticle {
    std::string m_Title;
    std::string m_Page;
    std::vector<std::string> m_Pictures;
};

struct WrittenBook {
    ShelfToolBook m_Book;
    std::vector<WrittenArticle> m_Articles;
    bool m_bOpened = false;
};

std::string EscapeHtml(const std::string& in_Text) {
    std::string out;
    for (char c : in_Text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// The name of a book's folder: its ISBN with every character other than a letter, a digit or
// "-" written as "_", or "book<n>" for a book without one.
std::string BookFolderName(const ShelfToolBook& in_Book, std::size_t in_lNumber) {
    std::string name;
    for (char16_t c : in_Book.m_ISBN) {
        const bool bPlain = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                            (c >= u'a' && c <= u'z') || c == u'-';
        name.push_back(bPlain ? static_cast<char>(c) : '_');
    }
    return name.empty() ? "book" + std::to_string(in_lNumber) : name;
}

// Makes the folder (Windows form) with every missing level; false, said, when it cannot be.
bool MakeFolder(const wstring& in_Folder) {
    plat::Status cause;
    if (CreateFolderPath(in_Folder, &cause)) {
        return true;
    }
    std::fprintf(stderr, "%s: %s cannot be made: %s\n", kTool,
                 plat::fs::DisplayPath(NarrowText(in_Folder)).c_str(), cause.Message().c_str());
    return false;
}

// Writes a book's pages and pictures into in_Folder (Windows form, ending with "\"), the names
// relative to the index's folder starting with in_Prefix; only files of in_Allowed's folders
// are copied (PagePictures).
class BookWriter {
public:
    BookWriter(wstring in_Folder, std::string in_Prefix, std::vector<wstring> in_Allowed,
               std::set<std::string>& io_Listed)
        : m_Folder(in_Folder),
          m_Prefix(std::move(in_Prefix)),
          m_Pictures(std::move(in_Folder), std::move(in_Allowed), io_Listed, stdout) {}

    // Copies the generated page as page <n> with the pictures it names; false, said, when a
    // file cannot be read or written.
    bool WritePage(const wstring& in_Page, std::size_t in_lNumber, WrittenArticle& io_Article) {
        wstring page;
        if (!ReadTextFile(in_Page, page)) {
            std::fprintf(stderr, "%s: the page %s cannot be read\n", kTool,
                         plat::fs::DisplayPath(NarrowText(in_Page)).c_str());
            return false;
        }
        const wstring pageFolder = in_Page.substr(0, in_Page.rfind(u'\\') + 1);
        std::string written;
        std::vector<std::string> pictures;
        if (!m_Pictures.Copy(NarrowText(page), pageFolder, written, pictures)) {
            return false;
        }
        for (const std::string& picture : pictures) {
            io_Article.m_Pictures.push_back(m_Prefix + picture);
        }
        const std::string name = std::to_string(in_lNumber) + ".html";
        if (!WriteBytesToFile(m_Folder + WidenText(name), written.data(),
                              static_cast<std::uint32_t>(written.size()))) {
            std::fprintf(stderr, "%s: %s cannot be written\n", kTool,
                         plat::fs::DisplayPath(NarrowText(m_Folder) + name).c_str());
            return false;
        }
        io_Article.m_Page = m_Prefix + name;
        return true;
    }

private:
    wstring m_Folder;
    std::string m_Prefix;
    PagePictures m_Pictures;
};

// Reads the book at place in_lBook of the book tree as a reader does and writes its pages.
bool WriteBook(KrGuiEngine& io_Engine, std::size_t in_lBook, const wstring& in_Output,
               WrittenBook& io_Book, std::set<std::string>& io_Listed) {
    KreBookTree& tree = *io_Engine.GetBookTree();
    KrnDONav books(*tree.GetNavigator(), true);
    KrdDO* pBook = books.GoToFirst();
    for (std::size_t i = 0; i < in_lBook && pBook != nullptr; ++i) {
        pBook = books.GoToNext();
    }
    if (pBook == nullptr || tree.Activate(&books) != KreActivation::kBookOpened) {
        return true;
    }
    io_Book.m_bOpened = true;
    const std::string folderName = BookFolderName(io_Book.m_Book, in_lBook + 1);
    const wstring folder = in_Output + WidenText(folderName) + u"\\";
    if (!MakeFolder(folder)) {
        return false;
    }
    // The folders whose files a page may show: the book's, the library's, and the work folder
    // where the engines write the pages and what they generate for them.
    std::vector<wstring> allowed = {io_Engine.GetWorkFolder()};
    if (const auto* pBookDO = dynamic_cast<const KrdBookDO*>(pBook); pBookDO != nullptr) {
        for (const int lLocation : {KrdPathLocation::kDataOnly, KrdPathLocation::kSecondaryOnly}) {
            allowed.push_back(pBookDO->GetBookFolder(lLocation));
        }
    }
    if (KrdLibrary* pLibrary = io_Engine.GetLibrary(); pLibrary != nullptr) {
        allowed.push_back(pLibrary->GetDataFolder());
        allowed.push_back(pLibrary->GetSecondaryDataFolder());
    }
    allowed.erase(std::remove(allowed.begin(), allowed.end(), wstring()), allowed.end());
    BookWriter writer(folder, folderName + "/", std::move(allowed), io_Listed);
    KreTopicEngine& topic = *io_Engine.GetTopicEngine();
    KreReadingContext& reading = *io_Engine.GetReadingContext();
    KrnDONav walk(*topic.GetNavigator(), true);
    for (KrdDO* pItem = walk.GoToFirst(); pItem != nullptr; pItem = walk.GoToNext()) {
        WrittenArticle& article = io_Book.m_Articles.emplace_back();
        article.m_Title = ShelfToolName(*pItem);
        topic.Activate(&walk);
        reading.RecordInHistoryA();
        KrdMediaDO* pMedia = reading.GetCurrentMedia();
        wstring link;
        if (pMedia == nullptr ||
            !pMedia->GeneratePage(io_Engine.GetWorkFolder(), link, kPageOption, false, nullptr)) {
            continue;
        }
        // The page's "file:///X:/..." link in the Windows form.
        wstring page = link;
        if (NarrowText(page).rfind(kFileScheme, 0) == 0) {
            page.erase(0, kFileScheme.size());
        }
        std::replace(page.begin(), page.end(), u'/', u'\\');
        if (!writer.WritePage(page, io_Book.m_Articles.size(), article)) {
            return false;
        }
    }
    return true;
}

// The index page: the shelves with their books, the books on no shelf, each book's articles
// linked to their pages with the pictures of each.
std::string IndexPage(const ShelfToolBookcase& in_Bookcase,
                      const std::vector<WrittenBook>& in_Books) {
    std::map<wstring, const WrittenBook*> byIsbn;
    for (const WrittenBook& book : in_Books) {
        byIsbn.emplace(book.m_Book.m_ISBN, &book);
    }
    std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>The library's "
        "pages</title>\n<style>\nbody { font-family: sans-serif; }\nli.article img { height: "
        "3em; vertical-align: middle; margin-left: 0.5em; }\n</style>\n</head>\n<body>\n<h1>The "
        "library's pages</h1>\n";
    page += "<p>" + ShelfToolCounts(in_Bookcase) +
            ", each book with its articles as the reader's engines generate them.</p>\n";
    std::set<wstring> listed;
    const auto addBooks = [&](const std::string& in_Heading,
                              const std::vector<ShelfToolBook>& in_ShelfBooks) {
        page += "<h2>" + EscapeHtml(in_Heading) + "</h2>\n<ul>\n";
        for (const ShelfToolBook& shelfBook : in_ShelfBooks) {
            listed.insert(shelfBook.m_ISBN);
            page += "<li class=\"book\">" + EscapeHtml(shelfBook.m_Name);
            const auto found = byIsbn.find(shelfBook.m_ISBN);
            if (found == byIsbn.end() || !found->second->m_bOpened) {
                page += " (not opened by the reader)</li>\n";
                continue;
            }
            page += "\n<ol>\n";
            for (const WrittenArticle& article : found->second->m_Articles) {
                page += "<li class=\"article\">";
                page += article.m_Page.empty() ? EscapeHtml(article.m_Title) + " (no page)"
                                               : "<a href=\"" + EscapeHtml(article.m_Page) + "\">" +
                                                     EscapeHtml(article.m_Title) + "</a>";
                for (const std::string& picture : article.m_Pictures) {
                    page += "<img src=\"" + EscapeHtml(picture) + "\" alt=\"\">";
                }
                page += "</li>\n";
            }
            page += "</ol>\n</li>\n";
        }
        page += "</ul>\n";
    };
    for (const ShelfToolShelf& shelf : in_Bookcase.m_Shelves) {
        addBooks(shelf.m_Name, shelf.m_Books);
    }
    if (!in_Bookcase.m_Unshelved.empty()) {
        addBooks("(on no shelf)", in_Bookcase.m_Unshelved);
    }
    // Books the reader shows that the bookcase does not list.
    std::vector<ShelfToolBook> others;
    for (const WrittenBook& book : in_Books) {
        if (listed.count(book.m_Book.m_ISBN) == 0) {
            others.push_back(book.m_Book);
        }
    }
    if (!others.empty()) {
        addBooks("(other books of the reader)", others);
    }
    page += "</body>\n</html>\n";
    return page;
}

bool WritePages(KrGuiEngine& io_Engine, const wstring& in_Output, const std::string& in_Shown) {
    ShelfToolBookcase bookcase = ReadShelfToolBookcase(*io_Engine.GetControlTower());
    std::vector<WrittenBook> books;
    {
        KrnDONav walk(*io_Engine.GetBookTree()->GetNavigator(), true);
        for (KrdDO* pBook = walk.GoToFirst(); pBook != nullptr; pBook = walk.GoToNext()) {
            const auto* pBookDO = dynamic_cast<const KrdBookDO*>(pBook);
            books.push_back(
                {{ShelfToolName(*pBook), pBookDO != nullptr ? pBookDO->GetISBN() : wstring()},
                 {},
                 false});
        }
    }
    std::size_t lWritten = 0;
    std::set<std::string> listed;
    for (std::size_t lBook = 0; lBook < books.size(); ++lBook) {
        if (!WriteBook(io_Engine, lBook, in_Output, books[lBook], listed)) {
            return false;
        }
        std::size_t lPages = 0;
        for (const WrittenArticle& article : books[lBook].m_Articles) {
            lPages += article.m_Page.empty() ? 0 : 1;
        }
        lWritten += books[lBook].m_bOpened ? 1 : 0;
        std::printf("%s: %zu %s\n", books[lBook].m_Book.m_Name.c_str(), lPages,
                    lPages == 1 ? "page" : "pages");
    }
    const std::string index = IndexPage(bookcase, books);
    if (!WriteBytesToFile(in_Output + WidenText(std::string(kIndexName)), index.data(),
                          static_cast<std::uint32_t>(index.size()))) {
        std::fprintf(stderr, "%s: %s/%s cannot be written\n", kTool, in_Shown.c_str(), kIndexName);
        return false;
    }
    std::printf("pages: %zu of %zu %s in %s/%s\n", lWritten, books.size(),
                books.size() == 1 ? "book" : "books", in_Shown.c_str(), kIndexName);
    return true;
}

int Write(const wstring& in_Product, const std::string& in_Output) {
    wstring output;
    if (!ShelfToolSystemFolder(kTool, in_Output, output)) {
        return 2;
    }
    AppendBackslash(output);
    std::string shown = in_Output;
    while (shown.size() > 1 && shown.back() == '/') {
        shown.pop_back();
    }
    // The folder is made once the library has opened: a library that cannot be opened leaves
    // nothing behind.
    std::vector<std::string> notWritten;
    const bool bWritten = RunOnReaderEngines(kTool, in_Product, [&](KrGuiEngine& io_Engine) {
        const bool bPages = MakeFolder(output) && WritePages(io_Engine, output, shown);
        for (const wstring& note : io_Engine.GetLibrary()->GetUnreadableBooks()) {
            notWritten.push_back(plat::fs::Cp1252ToUtf8(NarrowText(note)));
        }
        return bPages;
    });
    for (const std::string& note : notWritten) {
        std::printf("not written: %s\n", note.c_str());
    }
    return bWritten && notWritten.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return RunShelfTool(kTool, "<product folder> <output folder>", 2, argc, argv,
                        [argv](const wstring& in_Product) { return Write(in_Product, argv[2]); });
}
