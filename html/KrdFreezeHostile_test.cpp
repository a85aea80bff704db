// Hostile pages frozen from the test's own server: each saved copy, read again by an HTML5
// parser as a browser reads it, holds nothing that runs or loads anything when it is opened.
//
// The pages (testdata/freeze/hostile) carry payloads that would set the attribute
// "data-pwned" on the document or request an address of a beacon server ({{BEACON}}).
// tools/freeze_chromium_check.sh runs this test with QUILLORA_FREEZE_KEEP (a folder that keeps
// the saved copies) and QUILLORA_FREEZE_BEACON (the beacon's origin), then opens the copies in
// a headless browser and watches the beacon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "html/KrdFreezeClean.h"
#include "html/KrdFreezeNames.h"
#include "html/KrdFreezeURL.h"
#include "platform/html/HtmlTree.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace stdfs = std::filesystem;
namespace html = plat::html;
using quillora::testing::HttpReply;
using quillora::testing::HttpTestServer;
using quillora::testing::ReadFileBytes;
using quillora::testing::RecordedRequest;
using quillora::testing::Reply;
using quillora::testing::WinPath;

const stdfs::path kHostile = stdfs::path(HTML_FREEZE_DATA) / "hostile";

const char* const kHostilePages[] = {"comments", "rebuilt",     "separators",    "iso2022",
                                     "embedded", "twice",       "remote",        "mutation",
                                     "entities", "quoting",     "resources",     "frames",
                                     "styles",   "latecharset", "manyattributes"};

// What a saved file may be: a page, a stylesheet or a picture whose bytes say so.
const char* const kSavedExtensions[] = {".htm", ".html", ".css",  ".gif", ".png",
                                        ".jpg", ".bmp",  ".webp", ".ico"};

// A page whose <meta charset> comes after its first 1024 bytes, and its text in that charset
// ("Privet" in Cyrillic, windows-1251).
const std::string kLateCharsetPage =
    "<!DOCTYPE html><title>late</title><!--" + std::string(2000, '.') +
    "--><meta charset=\"windows-1251\"><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>";
const char* const kLateCharsetText = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

std::string Lower(std::string in_Text) {
    for (char& c : in_Text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return in_Text;
}

// The start of an address as a browser reads its scheme.
std::string SchemeText(const std::string& in_Value) {
    std::string text;
    for (const char c : in_Value) {
        if (static_cast<unsigned char>(c) > 0x20) {
            text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    return text;
}

std::string Trimmed(const std::string& in_Value) {
    std::size_t lStart = 0;
    std::size_t lEnd = in_Value.size();
    while (lStart < lEnd && static_cast<unsigned char>(in_Value[lStart]) <= 0x20) {
        ++lStart;
    }
    while (lEnd > lStart && static_cast<unsigned char>(in_Value[lEnd - 1]) <= 0x20) {
        --lEnd;
    }
    return in_Value.substr(lStart, lEnd - lStart);
}

bool IsPageName(const std::string& in_Name) {
    return in_Name == "default.html" || in_Name.starts_with("Frame") || in_Name.starts_with("Link");
}

// The addresses of a style's "url(...)"s, unquoted.
std::vector<std::string> StyleTargets(const std::string& in_Css) {
    const std::string css = Lower(in_Css);  // of the same length: positions carry over
    std::vector<std::string> targets;
    for (std::size_t lAt = css.find("url("); lAt != std::string::npos;
         lAt = css.find("url(", lAt + 4)) {
        const std::size_t lEnd = css.find(')', lAt);
        std::string target =
            Trimmed(in_Css.substr(lAt + 4, lEnd == std::string::npos ? 0 : lEnd - lAt - 4));
        if (target.size() >= 2 && (target.front() == '"' || target.front() == '\'')) {
            target = target.substr(1, target.size() - 2);
        }
        targets.push_back(target);
    }
    return targets;
}

std::string ExtensionOf(const std::string& in_Name) {
    const std::size_t lDot = in_Name.rfind('.');
    return lDot == std::string::npos ? std::string() : Lower(in_Name.substr(lDot));
}

// An independent look at one saved page: every problem found, one line each.
class PageCheck {
public:
    PageCheck(const stdfs::path& in_Folder, const std::string& in_Name)
        : m_Folder(in_Folder), m_Name(in_Name) {}

    std::vector<std::string> Run() {
        const std::string bytes = ReadFileBytes(m_Folder / m_Name);
        plat::Result<html::Tree> tree = html::Parse(bytes);
        if (!tree) {
            Problem("cannot be read: " + tree.Message());
            return m_Problems;
        }
        m_pTree = &*tree;
        CheckHead();
        for (std::size_t i = 1; i < m_pTree->m_Nodes.size(); ++i) {
            const html::Node& node = m_pTree->m_Nodes[i];
            if (node.m_Kind == html::NodeKind::Element) {
                CheckElement(node);
            }
        }
        return m_Problems;
    }

private:
    void Problem(const std::string& in_Text) { m_Problems.push_back(m_Name + ": " + in_Text); }

    bool IsFile(const std::string& in_Value) const {
        const std::string name = Trimmed(in_Value);
        return !name.empty() && name.find_first_of("/\\:%") == std::string::npos &&
               stdfs::is_regular_file(m_Folder / name);
    }
    bool IsPage(const std::string& in_Value) const {
        return IsFile(in_Value) && IsPageName(Trimmed(in_Value));
    }

    // The policy is the first element of <head>, the charset the second.
    void CheckHead() {
        const html::Node& root = m_pTree->m_Nodes[m_pTree->m_Nodes[0].m_lFirstChild];
        const html::Node& head = m_pTree->m_Nodes[root.m_lFirstChild];
        if (head.m_Name != "head" || head.m_lFirstChild == html::kNoNode) {
            Problem("no head with the policy");
            return;
        }
        const html::Node& policy = m_pTree->m_Nodes[head.m_lFirstChild];
        if (policy.m_Name != "meta" || policy.m_Attributes.size() != 2 ||
            Lower(policy.m_Attributes[0].m_Value) != "content-security-policy" ||
            policy.m_Attributes[1].m_Value != kFreezeContentPolicy) {
            Problem("the first element of the head is not the content policy");
        }
        if (policy.m_lNextSibling == html::kNoNode ||
            m_pTree->m_Nodes[policy.m_lNextSibling].m_Name != "meta" ||
            m_pTree->m_Nodes[policy.m_lNextSibling].m_Attributes.size() != 1 ||
            m_pTree->m_Nodes[policy.m_lNextSibling].m_Attributes[0].m_Name != "charset" ||
            Lower(m_pTree->m_Nodes[policy.m_lNextSibling].m_Attributes[0].m_Value) != "utf-8") {
            Problem("the charset does not follow the policy");
        }
    }

    void CheckStyle(const std::string& in_Where, const std::string& in_Css) {
        const std::string css = Lower(in_Css);  // of the same length: positions carry over
        for (const char* pMark : {"@import", "expression", "\\", "image-set", "javascript:"}) {
            if (css.find(pMark) != std::string::npos) {
                Problem(in_Where + " holds " + pMark);
            }
        }
        for (const std::string& target : StyleTargets(in_Css)) {
            if (!IsFile(target)) {
                Problem(in_Where + " loads " + target);
            }
        }
    }

    void CheckElement(const html::Node& in_Node) {
        const std::string& name = in_Node.m_Name;
        const std::string where = "<" + name + ">";
        if (in_Node.m_Space != html::Space::Html) {
            Problem(where + " is foreign content");
        }
        for (const char* pForbidden :
             {"script", "object", "embed", "applet", "base", "template", "noscript", "picture",
              "source", "video", "audio", "svg", "math", "xmp", "noembed", "noframes", "param"}) {
            if (name == pForbidden) {
                Problem(where + " is kept");
            }
        }
        if (name == "style") {
            std::string css;
            for (std::uint32_t lChild = in_Node.m_lFirstChild; lChild != html::kNoNode;
                 lChild = m_pTree->m_Nodes[lChild].m_lNextSibling) {
                css += m_pTree->m_Nodes[lChild].m_Text;
            }
            CheckStyle(where, css);
        }
        for (const html::Attribute& attribute : in_Node.m_Attributes) {
            const std::string at = where + " " + attribute.m_Name + "=" + attribute.m_Value;
            const std::string scheme = SchemeText(attribute.m_Value);
            if (attribute.m_Name.starts_with("on")) {
                Problem(at + ": an event handler");
            }
            if (scheme.starts_with("javascript:") || scheme.starts_with("vbscript:") ||
                scheme.starts_with("data:")) {
                Problem(at + ": a script or data address");
            }
            if (attribute.m_Name == "style") {
                CheckStyle(at, attribute.m_Value);
            }
            const std::string& attr = attribute.m_Name;
            if (attr == "srcdoc" || attr == "srcset" || attr == "formaction" || attr == "action" ||
                attr == "poster" || attr == "data" || attr == "codebase" || attr == "ping" ||
                attr == "xlink:href" || attr == "cite" || attr == "longdesc" || attr == "lowsrc" ||
                attr == "dynsrc" || attr == "manifest") {
                Problem(at + ": an address attribute that is never kept");
            }
            if (attr == "href" && (name == "a" || name == "area")) {
                if (!scheme.starts_with("#") && !scheme.starts_with("mailto:") &&
                    !scheme.starts_with("http://") && !scheme.starts_with("https://") &&
                    !IsPage(attribute.m_Value)) {
                    Problem(at + ": a link to no page of the folder");
                }
            } else if (attr == "src" && (name == "frame" || name == "iframe")) {
                if (!IsPage(attribute.m_Value)) {
                    Problem(at + ": a frame of no page of the folder");
                }
            } else if (attr == "src" || attr == "background" ||
                       (attr == "href" && name == "link")) {
                if (!IsFile(attribute.m_Value) &&
                    !(name == "link" && Trimmed(attribute.m_Value) == "favicon.ico")) {
                    Problem(at + ": loads no file of the folder");
                }
            } else if (attr == "http-equiv") {
                CheckMeta(in_Node, at);
            }
        }
    }

    void CheckMeta(const html::Node& in_Node, const std::string& in_At) {
        if (Lower(in_Node.m_Attributes[0].m_Value) == "content-security-policy" &&
            &in_Node ==
                &m_pTree->m_Nodes[m_pTree
                                      ->m_Nodes[m_pTree->m_Nodes[m_pTree->m_Nodes[0].m_lFirstChild]
                                                    .m_lFirstChild]
                                      .m_lFirstChild]) {
            return;  // the policy itself
        }
        std::string content;
        std::string equiv;
        for (const html::Attribute& attribute : in_Node.m_Attributes) {
            if (attribute.m_Name == "content") {
                content = attribute.m_Value;
            } else if (attribute.m_Name == "http-equiv") {
                equiv = Lower(Trimmed(attribute.m_Value));
            }
        }
        if (equiv != "refresh") {
            Problem(in_At + ": a header other than a refresh");
            return;
        }
        const std::size_t lEquals = content.find('=');
        if (lEquals != std::string::npos && !IsPage(content.substr(lEquals + 1))) {
            Problem(in_At + ": a refresh to no page of the folder");
        }
    }

    stdfs::path m_Folder;
    std::string m_Name;
    const html::Tree* m_pTree = nullptr;
    std::vector<std::string> m_Problems;
};

// A saved file that is no page, opened alone: a picture its bytes show, or a stylesheet that
// loads nothing but pictures of the folder.
std::vector<std::string> CheckSavedFile(const stdfs::path& in_Folder, const std::string& in_Name) {
    std::vector<std::string> problems;
    const std::string extension = ExtensionOf(in_Name);
    if (std::find(std::begin(kSavedExtensions), std::end(kSavedExtensions), extension) ==
        std::end(kSavedExtensions)) {
        problems.push_back(in_Name + ": saved under an extension a browser may run");
        return problems;
    }
    const std::string bytes = ReadFileBytes(in_Folder / in_Name);
    if (extension == ".css") {
        const std::string css = Lower(bytes);
        for (const char* pMark : {"@import", "http:", "https:", "//", "expression", "\\"}) {
            if (css.find(pMark) != std::string::npos) {
                problems.push_back(in_Name + ": a stylesheet holding " + pMark);
            }
        }
        for (const std::string& target : StyleTargets(bytes)) {
            if (target.find_first_of("/\\:") != std::string::npos ||
                !stdfs::is_regular_file(in_Folder / target)) {
                problems.push_back(in_Name + ": a stylesheet loading " + target);
            }
        }
    } else if (!IsPageName(in_Name) && FreezeImageExtension(bytes.substr(0, 16)) != extension) {
        problems.push_back(in_Name + ": no picture of its type");
    }
    return problems;
}

// The page's text with every beacon placeholder pointed at the test server's beacon origin.
std::string WithBeacon(std::string in_Text, const std::string& in_Origin) {
    const std::string kPlaceholder = "{{BEACON}}";
    for (std::size_t lAt = in_Text.find(kPlaceholder); lAt != std::string::npos;
         lAt = in_Text.find(kPlaceholder, lAt + in_Origin.size())) {
        in_Text.replace(lAt, kPlaceholder.size(), in_Origin);
    }
    return in_Text;
}

class KrdFreezeHostileTest : public quillora::testing::FileTest {
protected:
    void SetUp() override {
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        const char* pBeacon = std::getenv("QUILLORA_FREEZE_BEACON");
        m_BeaconOrigin =
            pBeacon != nullptr ? pBeacon : "http://127.0.0.1:" + std::to_string(m_Beacon.Port());
        const char* pKeep = std::getenv("QUILLORA_FREEZE_KEEP");
        m_Keep = pKeep != nullptr ? stdfs::path(pKeep) : stdfs::path();
        m_Limits.m_lMaxFileBytes = 1000000;
        m_Limits.m_lMaxFileMs = 3000;
        m_Limits.m_lMaxTotalMs = 20000;
        m_Limits.m_lConnectMs = 1000;
        m_Limits.m_lStallMs = 1000;
        m_Limits.m_lMinBytesPerSecond = 1;
    }

    HttpReply Fixture(const std::string& in_File, const std::string& in_Type) const {
        HttpReply reply = Reply(200, WithBeacon(ReadFileBytes(kHostile / in_File), m_BeaconOrigin));
        reply.m_Headers.emplace_back("Content-Type", in_Type);
        return reply;
    }

    void ServeSite() {
        for (const char* pPage : kHostilePages) {
            const std::string name = std::string(pPage) + ".html";
            if (stdfs::exists(kHostile / name)) {
                m_Server.Serve("/hostile/" + name, Fixture(name, "text/html"));
            }
        }
        m_Server.Serve("/hostile/iso2022.html",
                       Fixture("iso2022.html", "text/html; charset=ISO-2022-JP"));
        // One tag of 20,000 attributes, half of them handlers.
        std::string many = "<!DOCTYPE html><title>many</title><p";
        for (int i = 0; i < 20000; ++i) {
            many += (i % 2 == 0 ? " onclick" : " title") + std::to_string(i) + "=\"a(" +
                    std::to_string(i) + ")\"";
        }
        many += " onmouseover=\"document.documentElement.setAttribute('data-pwned','many')\">p";
        m_Server.Serve("/hostile/manyattributes.html", Reply(200, many));
        m_Server.Serve("/hostile/page.shtm", Fixture("served.shtm", "text/html"));
        m_Server.Serve("/hostile/page.xhtm", Fixture("served.shtm", "application/xhtml+xml"));
        m_Server.Serve("/hostile/pic.svg", Fixture("served.svg", "image/svg+xml"));
        HttpReply redirect = Reply(302, "");
        redirect.m_Headers.emplace_back("Location", "/hostile/sub/frame.html");
        m_Server.Serve("/hostile/redirect", redirect);
        m_Server.Serve("/hostile/sub/frame.html", Fixture("sub-frame.html", "text/html"));
        m_Server.Serve("/hostile/sub/pic.gif", Reply(200, "GIF89a-sub"));
        // Files that are no pictures and no stylesheets, whatever their addresses say.
        for (const char* pXml : {"/hostile/feed.rss", "/hostile/feed.atom", "/hostile/binding.xbl",
                                 "/hostile/schema.xsd"}) {
            m_Server.Serve(pXml, Fixture("served.xml", "application/xml"));
        }
        m_Server.Serve("/hostile/raw.php", Fixture("served-raw.php", "image/gif"));
        m_Server.Serve("/hostile/sheet.css", Fixture("served-sheet.css", "text/css"));
        m_Server.Serve("/hostile/bg.png", Reply(200, std::string("\x89PNG\r\n\x1A\n-bg", 11)));
        m_Server.Serve("/hostile/movie.swf", Reply(200, "GIF89a-movie"));
        // Frames whose addresses end as no page does.
        m_Server.Serve("/hostile/frame.php", Fixture("sub-frame.html", "text/html"));
        m_Server.Serve("/hostile/frame.aspx", Fixture("sub-frame.html", "text/html"));
        m_Server.Serve("/hostile/frame.rss", Fixture("served.xml", "application/rss+xml"));
        m_Server.Serve("/hostile/latecharset.html", Reply(200, kLateCharsetPage));
    }

    stdfs::path FolderOf(const std::string& in_Page) const {
        return m_Keep.empty() ? TempPath(in_Page) : m_Keep / in_Page;
    }

    HttpTestServer m_Server;
    HttpTestServer m_Beacon;
    std::string m_BeaconOrigin;
    stdfs::path m_Keep;
    KrdFreezeLimits m_Limits;
};

TEST_F(KrdFreezeHostileTest, SavedCopiesHoldNothingThatRunsOrLoads) {
    ServeSite();
    for (const char* pPage : kHostilePages) {
        SCOPED_TRACE(pPage);
        const stdfs::path folder = FolderOf(pPage);
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        KrdFreezeURL freezer;
        freezer.SetLimits(m_Limits);
        wstring fileName;
        ASSERT_TRUE(freezer.Freeze(
            fileName, WidenText(m_Server.Url("/hostile/" + std::string(pPage) + ".html")),
            WinPath(folder) + u"\\", u"", u"", u""));
        std::set<std::string> pages;
        for (const auto& entry : stdfs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (IsPageName(name)) {
                pages.insert(name);
                for (const std::string& problem : PageCheck(folder, name).Run()) {
                    ADD_FAILURE() << problem;
                }
            }
            for (const std::string& problem : CheckSavedFile(folder, name)) {
                ADD_FAILURE() << problem;
            }
        }
        EXPECT_EQ(pages.count("default.html"), 1u);
    }
}

// What the pages above must still hold: the frame reached through a redirect has its own
// picture, found beside its final address; an address met as an image and as a frame is a
// file and a cleaned page; text a byte scanner would have taken for markup stays text.
TEST_F(KrdFreezeHostileTest, WhatIsKeptIsReadAsTheBrowserReadsIt) {
    ServeSite();
    auto freeze = [this](const std::string& in_Page) {
        const stdfs::path folder = TempPath("kept-" + in_Page);
        stdfs::create_directories(folder);
        KrdFreezeURL freezer;
        freezer.SetLimits(m_Limits);
        wstring fileName;
        EXPECT_TRUE(freezer.Freeze(fileName, WidenText(m_Server.Url("/hostile/" + in_Page)),
                                   WinPath(folder) + u"\\", u"", u"", u""));
        std::set<std::string> files;
        for (const auto& entry : stdfs::directory_iterator(folder)) {
            files.insert(entry.path().filename().string());
        }
        return std::make_pair(folder, files);
    };

    // The redirected frame's picture was asked for beside the frame's final address.
    const auto [remote, remoteFiles] = freeze("remote.html");
    // (Image1 to Image6 and Frame1 were asked for first and failed: the beacon's pictures of
    // the style block, the "srcset" and the picture's source, "missing.gif", the beacon's
    // pictures of two style attributes, the beacon's frame.)
    EXPECT_EQ(remoteFiles, (std::set<std::string>{"default.html", "Frame2.htm", "Image7.gif"}));
    EXPECT_EQ(ReadFileBytes(remote / "Image7.gif"), "GIF89a-sub");
    EXPECT_NE(ReadFileBytes(remote / "Frame2.htm").find("<img src=\"Image7.gif\">"),
              std::string::npos);

    // Met as an image (a page or an SVG drawing is no picture: refused) and as a frame (frozen
    // and cleaned); a frame is an HTML page of the folder, named so, whatever its address.
    const auto [twice, twiceFiles] = freeze("twice.html");
    EXPECT_EQ(twiceFiles,
              (std::set<std::string>{"default.html", "Frame1.htm", "Frame2.htm", "Frame3.htm"}));
    const std::string page = ReadFileBytes(twice / "default.html");
    for (const char* pFrame : {"Frame1.htm", "Frame2.htm", "Frame3.htm"}) {
        EXPECT_NE(page.find(std::string("<iframe src=\"") + pFrame + "\">"), std::string::npos)
            << pFrame;
    }

    // Files that would run script opened alone are not kept, whatever their addresses said;
    // the stylesheet is kept cleaned, with its pictures saved beside it; the picture given
    // only by its candidates is saved as its source; the movie of a dropped object is not
    // downloaded; links a browser follows on its own go.
    const auto [resources, resourceFiles] = freeze("resources.html");
    EXPECT_EQ(resourceFiles,
              (std::set<std::string>{"default.html", "Image5.png", "Stylesheet2.css"}));
    EXPECT_EQ(ReadFileBytes(resources / "Stylesheet2.css"),
              "\n\nbody { background: url(Image5.png) repeat; color: #333 }\n"
              "p { background-image: none }\n"
              "@font-face { font-family: remote; src: none format(\"woff\") }\n"
              "h1 { list-style-image: url(Image5.png) }\n");
    const std::string resourcePage = ReadFileBytes(resources / "default.html");
    EXPECT_NE(resourcePage.find("<body background=\"Image5.png\">"), std::string::npos);
    EXPECT_NE(resourcePage.find("<img src=\"Image5.png\">"), std::string::npos) << resourcePage;
    EXPECT_EQ(resourcePage.find("rel=\"next\""), std::string::npos);
    EXPECT_EQ(resourcePage.find("rel=\"prefetch\""), std::string::npos);
    for (const RecordedRequest& request : m_Server.Requests()) {
        EXPECT_NE(request.m_Target, "/hostile/movie.swf");
    }

    // Frames are saved as pages, named and linked so, whatever their addresses end in.
    const auto [frames, frameFiles] = freeze("frames.html");
    // (The frames' picture, beside "frame.php", is not there.)
    EXPECT_EQ(frameFiles,
              (std::set<std::string>{"default.html", "Frame1.htm", "Frame2.htm", "Frame3.htm"}));
    EXPECT_NE(ReadFileBytes(frames / "default.html")
                  .find("<iframe src=\"Frame1.htm\"></iframe><iframe src=\"Frame2.htm\"></iframe>"
                        "<iframe src=\"Frame3.htm\"></iframe>"),
              std::string::npos);

    // A <meta charset> after the first 1024 bytes counts, as browsers honour it.
    const auto [late, lateFiles] = freeze("latecharset.html");
    EXPECT_NE(ReadFileBytes(late / "default.html").find(std::string("<p>") + kLateCharsetText),
              std::string::npos);

    // Inline styles are kept, and the policy lets them apply; a style block loses its
    // "@import" rules only.
    const auto [styles, styleFiles] = freeze("styles.html");
    const std::string stylePage = ReadFileBytes(styles / "default.html");
    EXPECT_NE(stylePage.find("<style> p.kept { color: green } </style>"), std::string::npos)
        << stylePage;
    EXPECT_NE(stylePage.find("<td style=\"background-color: #c00; color: white\">"),
              std::string::npos);
    EXPECT_NE(stylePage.find("<p class=\"kept\" style=\"float: left\">"), std::string::npos);
    EXPECT_NE(std::string(kFreezeContentPolicy).find("style-src 'self' 'unsafe-inline'"),
              std::string::npos);

    // Read in its own character set: the quote and ">" that ISO-2022-JP swallows into a kanji
    // do not end the attribute, so the handler after it is an attribute and goes; the page is
    // written in UTF-8.
    const auto [iso, isoFiles] = freeze("iso2022.html");
    const std::string isoPage = ReadFileBytes(iso / "default.html");
    EXPECT_NE(isoPage.find("<p title=\"\xE2\x8A\x82\" style="), std::string::npos) << isoPage;
    EXPECT_EQ(isoPage.find("onmouseover"), std::string::npos);
    EXPECT_EQ(isoPage.find("\x1B"), std::string::npos);
}

}  // namespace
