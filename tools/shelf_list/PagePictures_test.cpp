#include "tools/shelf_list/PagePictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

class PagePicturesTest : public quillora::testing::FileTest {
protected:
    // What the pictures list printed.
    static std::string Printed(std::FILE* in_pFile) {
        std::rewind(in_pFile);
        std::string text;
        for (int c = std::fgetc(in_pFile); c != EOF; c = std::fgetc(in_pFile)) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
};

// A page names pictures of the book, of the work folder and from elsewhere: only the files of
// the book's and the library's folders are copied and named by their copies; every other name
// (a "file:" address elsewhere, an absolute path, a "../" step, an address, a style's url() out,
// a link of the book that leads out) stays as it is and is listed once, with the reason.
TEST_F(PagePicturesTest, OnlyFilesOfTheBookAndTheLibraryAreCopied) {
    const fs::path book = TempPath("library/Books/B1");
    const fs::path work = TempPath("work");
    const fs::path outside = TempPath("outside");
    fs::create_directories(book / "art");
    fs::create_directories(work);
    fs::create_directories(outside);
    fs::create_directories(TempPath("pages"));
    WriteFileBytes(book / "art" / "map.gif", "GIF map");
    WriteFileBytes(book / "paper.gif", "GIF paper");
    WriteFileBytes(work / "made.gif", "GIF made");
    WriteFileBytes(outside / "secret.gif", "SECRET");
    fs::create_symlink(outside / "secret.gif", book / "art" / "door.gif");
    const std::string bookAddress = "file://" + book.string();
    const std::string outsideAddress = "file://" + (outside / "secret.gif").string();
    const std::string page =
        "<html><body background=\"" + bookAddress + "/paper.gif\">"
        "<img src=\"" + bookAddress + "/art/map.gif\"><img src='made.gif'>"
        "<img src=\"" + outsideAddress + "\"><img src=\"/etc/passwd\">"
        "<img src=\"../outside/secret.gif\"><img src=\"http://example.org/x.gif\">"
        "<img src=\"" + bookAddress + "/art/door.gif\"><img src=\"" + outsideAddress + "\">"
        "<p style=\"background: url('" + outsideAddress + "')\">x</p>"
        "<style>p { background: url(" + bookAddress + "/art/map.gif) }</style>"
        "<a href=\"#top\">top</a></body></html>";
    std::set<std::string> listed;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> list(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(list);
    wstring pages = WinPath(TempPath("pages"));
    pages += u"\\";
    wstring pageFolder = WinPath(work);
    pageFolder += u"\\";
    PagePictures pictures(pages, {WinPath(TempPath("library")), WinPath(work)}, listed,
                          list.get());
    std::string written;
    std::vector<std::string> shown;
    ASSERT_TRUE(pictures.Copy(page, pageFolder, written, shown));

    EXPECT_EQ(shown, (std::vector<std::string>{"pictures/map.gif", "pictures/made.gif"}));
    std::set<std::string> copied;
    for (const auto& entry : fs::directory_iterator(TempPath("pages") / "pictures")) {
        copied.insert(entry.path().filename().string());
        EXPECT_NE(ReadFileBytes(entry.path()), "SECRET") << entry.path();
    }
    EXPECT_EQ(copied, (std::set<std::string>{"paper.gif", "map.gif", "made.gif"}));
    EXPECT_EQ(written,
              "<html><body background=\"pictures/paper.gif\"><img src=\"pictures/map.gif\"><img "
              "src=\"pictures/made.gif\"><img src=\"" +
                  outsideAddress +
                  "\"><img src=\"/etc/passwd\"><img src=\"../outside/secret.gif\"><img "
                  "src=\"http://example.org/x.gif\"><img src=\"" +
                  bookAddress + "/art/door.gif\"><img src=\"" + outsideAddress +
                  "\"><p style=\"background: url('" + outsideAddress +
                  "')\">x</p><style>p { background: url(pictures/map.gif) }</style><a "
                  "href=\"#top\">top</a></body></html>");
    // Each name not copied listed once, with its reason.
    const std::string printed = Printed(list.get());
    for (const std::string& name : {outsideAddress, std::string("/etc/passwd"),
                                    std::string("../outside/secret.gif"),
                                    std::string("http://example.org/x.gif"),
                                    bookAddress + "/art/door.gif"}) {
        SCOPED_TRACE(name);
        const std::string line = "not copied: " + name + ": ";
        const std::size_t lAt = printed.find(line);
        ASSERT_NE(lAt, std::string::npos) << printed;
        EXPECT_EQ(printed.find(line, lAt + 1), std::string::npos) << printed;
    }
    EXPECT_NE(printed.find("/etc/passwd: an absolute path, not a file of the book or the library"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("door.gif: leads outside the book's and the library's folders"),
              std::string::npos)
        << printed;
    EXPECT_EQ(listed.size(), 5u);
}

}  // namespace
