// shelf_pages <product> <folder>: writes the pages of a product's library, as the reader's
// engines generate them, into a folder that opens in a browser.
//
// Opens the library of the product folder (a host path, or an "X:\..." path of the drive map)
// through the reader's engines, as shelf_search does, and reads each book as a reader does: the
// book tree opens it, the topic engine activates each item of the book's topics in the reading
// context, and the page of the reading context's current media is generated into the GUI
// engine's work folder. Each page is copied into the folder as <book>/<n>.html (n the item's
// place in the book's topics, from 1), and each picture it names (a "src" or "background" that
// is a "file:" address or a path relative to the page) is copied beside it, under pictures/,
// the page then naming that copy. The page is otherwise as the engines wrote it. Last comes
// index.html: the library's shelves with their books, the books on no shelf, and under each
// book its articles, each linked to its page and shown with the pictures the page holds.
// Prints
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
#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdDO.h"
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
#include "tools/shelf_list/ShelfTool.h"

namespace {

constexpr char kTool[] = "shelf_pages";
constexpr char kIndexName[] = "index.html";
constexpr char kPicturesFolder[] = "pictures";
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

// A name for an address: each byte of its UTF-8 form other than a letter, a digit, "-", ".",
// "_" and "~" written as "%XX".
std::string AddressName(const std::string& in_Utf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : in_Utf8) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', kDigits[c >> 4], kDigits[c & 0xF]};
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

// The Windows-form path of a picture a page names: a "file:" address (a host path, its "%XX"
// escapes decoded) or a path relative to the page's folder. Empty for any other address ("ql:",
// "http:", a fragment), for a name that climbs out of the page's folder, and for a host path
// that has no Windows form.
wstring PicturePath(const std::string& in_Value, const wstring& in_PageFolder) {
    const bool bFileAddress =
        in_Value.size() >= kFileScheme.size() &&
        std::equal(kFileScheme.begin(), kFileScheme.end(), in_Value.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    const bool bRelative = !in_Value.empty() && in_Value.find(':') == std::string::npos &&
                           in_Value[0] != '#' && in_Value[0] != '/' &&
                           in_Value.find("..") == std::string::npos;
    if (!bFileAddress && !bRelative) {
        return {};
    }
    // The address's path: from the "/" after "file://" on.
    std::string decoded;
    for (std::size_t i = bFileAddress ? kFileScheme.size() - 1 : 0; i < in_Value.size(); ++i) {
        const bool bEscape = in_Value[i] == '%' && i + 2 < in_Value.size() &&
                             std::isxdigit(static_cast<unsigned char>(in_Value[i + 1])) &&
                             std::isxdigit(static_cast<unsigned char>(in_Value[i + 2]));
        if (bEscape) {
            decoded.push_back(static_cast<char>(std::stoi(in_Value.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(in_Value[i]);
        }
    }
    if (!bFileAddress) {
        std::replace(decoded.begin(), decoded.end(), '/', '\\');
        return in_PageFolder + WidenText(decoded);
    }
    const plat::Result<std::string> windows = plat::fs::ToWindowsPath(decoded);
    return windows ? WidenText(*windows) : wstring();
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
// relative to the index's folder starting with in_Prefix.
class BookWriter {
public:
    BookWriter(wstring in_Folder, std::string in_Prefix)
        : m_Folder(std::move(in_Folder)), m_Prefix(std::move(in_Prefix)) {}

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
        std::string text = NarrowText(page);
        static const std::regex kPictureAttribute(
            R"re((\s(src|background)\s*=\s*)("([^"]*)"|'([^']*)'|([^\s>"']+)))re",
            std::regex::icase);
        std::string written;
        std::size_t lDone = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), kPictureAttribute), end; it != end;
             ++it) {
            const std::smatch& match = *it;
            const std::string value = match[4].matched   ? match[4].str()
                                      : match[5].matched ? match[5].str()
                                                         : match[6].str();
            const wstring source = PicturePath(value, pageFolder);
            if (source.empty()) {
                continue;
            }
            std::string copy;
            if (!CopyPicture(source, copy)) {
                return false;
            }
            // The index shows the pictures of the text, not the page's background.
            std::vector<std::string>& pictures = io_Article.m_Pictures;
            if (ToUpperText(WidenText(match[2].str())) == u"SRC" &&
                std::find(pictures.begin(), pictures.end(), m_Prefix + copy) == pictures.end()) {
                pictures.push_back(m_Prefix + copy);
            }
            written.append(text, lDone, static_cast<std::size_t>(match.position(0)) - lDone);
            written += match[1].str() + "\"" + copy + "\"";
            lDone = static_cast<std::size_t>(match.position(0) + match.length(0));
        }
        written.append(text, lDone, std::string::npos);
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
    // Copies a picture into the pictures folder once, under its own name (a second picture of
    // that name from elsewhere gets a number before it); io_Name its name relative to the
    // book's folder.
    bool CopyPicture(const wstring& in_Source, std::string& io_Name) {
        if (const auto found = m_Copied.find(in_Source); found != m_Copied.end()) {
            io_Name = found->second;
            return true;
        }
        const std::string sourceText = NarrowText(in_Source);
        std::string base = sourceText.substr(sourceText.rfind('\\') + 1);
        std::string name = base;
        for (int lTaken = 1; m_Names.count(ToUpperText(WidenText(name))) != 0; ++lTaken) {
            name = std::to_string(lTaken) + "-" + base;
        }
        const wstring pictures = m_Folder + WidenText(std::string(kPicturesFolder));
        if (!MakeFolder(pictures)) {
            return false;
        }
        plat::Status cause;
        if (!CopyFileTo(in_Source, pictures + u"\\" + WidenText(name), false, &cause)) {
            std::fprintf(stderr, "%s: the picture %s cannot be copied: %s\n", kTool,
                         plat::fs::DisplayPath(sourceText).c_str(), cause.Message().c_str());
            return false;
        }
        m_Names.insert(ToUpperText(WidenText(name)));
        io_Name = std::string(kPicturesFolder) + "/" + AddressName(plat::fs::Cp1252ToUtf8(name));
        m_Copied.emplace(in_Source, io_Name);
        return true;
    }

    wstring m_Folder;
    std::string m_Prefix;
    std::map<wstring, std::string> m_Copied;
    std::set<wstring> m_Names;
};

// Reads the book at place in_lBook of the book tree as a reader does and writes its pages.
bool WriteBook(KrGuiEngine& io_Engine, std::size_t in_lBook, const wstring& in_Output,
               WrittenBook& io_Book) {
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
    BookWriter writer(folder, folderName + "/");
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
    for (std::size_t lBook = 0; lBook < books.size(); ++lBook) {
        if (!WriteBook(io_Engine, lBook, in_Output, books[lBook])) {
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
