#include "html/KrdFreezeURL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "html/KrdFreezeClean.h"
#include "html/KrdFreezeParser.h"
#include "html/KrdFreezeStyle.h"
#include "platform/http/AddressReach.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace stdfs = std::filesystem;
using quillora::testing::HttpReply;
using quillora::testing::HttpTestServer;
using quillora::testing::RandomBody;
using quillora::testing::ReadFileBytes;
using quillora::testing::RecordedRequest;
using quillora::testing::Reply;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;
using Clock = std::chrono::steady_clock;

const stdfs::path kData = HTML_FREEZE_DATA;
// "reader:s3cret" in basic authentication.
constexpr const char* kAuthorization = "Basic cmVhZGVyOnMzY3JldA==";

double SecondsSince(Clock::time_point in_Start) {
    return std::chrono::duration<double>(Clock::now() - in_Start).count();
}

std::string Replaced(std::string in_Text, const std::string& in_Find, const std::string& in_By) {
    for (std::size_t lAt = in_Text.find(in_Find); lAt != std::string::npos;
         lAt = in_Text.find(in_Find, lAt + in_By.size())) {
        in_Text.replace(lAt, in_Find.size(), in_By);
    }
    return in_Text;
}

// A cleaned page with its fixed start left out: what its head holds after the content policy
// and the charset, "|", and its body (without the body tags when they have no attributes).
std::string Written(const std::string& in_Page) {
    const std::string start =
        std::string("<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"") +
        kFreezeContentPolicy + "\"><meta charset=\"utf-8\">";
    EXPECT_EQ(in_Page.substr(0, start.size()), start);
    std::string rest = in_Page.substr(std::min(start.size(), in_Page.size()));
    const std::size_t lHeadEnd = rest.find("</head>");
    if (lHeadEnd != std::string::npos) {
        rest.replace(lHeadEnd, 7, "|");
    }
    if (rest.ends_with("</html>")) {
        rest.resize(rest.size() - 7);
    }
    const std::size_t lBar = rest.find('|');
    if (lBar != std::string::npos && rest.compare(lBar + 1, 6, "<body>") == 0 &&
        rest.ends_with("</body>")) {
        rest = rest.substr(0, lBar + 1) + rest.substr(lBar + 7, rest.size() - lBar - 14);
    }
    return rest;
}

// Answers to the progress callback: stop after this many calls, or at the first call that
// reports at least half of a length of this size; the last length reported.
std::uint32_t g_lProgressCalls = 0;
std::uint32_t g_lStopAfter = 0xFFFFFFFFu;
std::uint32_t g_lStopAtHalfOf = 0;
std::uint32_t g_lLastLength = 0;

// When set, every call is recorded: the bytes and the length it reported.
std::vector<std::pair<std::uint32_t, std::uint32_t>>* g_pCalls = nullptr;

// When set, the callback stops once this server holds a request for g_StopPath and nothing
// arrived since the call before (the same bytes reported again): a cancel while the fetch
// gets nothing.
const HttpTestServer* g_pStopServer = nullptr;
std::string g_StopPath;
std::uint32_t g_lBytesBefore = 0xFFFFFFFFu;

bool HoldsRequestFor(const HttpTestServer& in_Server, const std::string& in_Path) {
    for (const RecordedRequest& request : in_Server.Requests()) {
        if (request.m_Target == in_Path) {
            return true;
        }
    }
    return false;
}

bool Progress(std::uint32_t in_lBytes, std::uint32_t in_lLength, std::uint32_t /*in_lUserData*/) {
    g_lLastLength = in_lLength;
    if (g_pCalls != nullptr) {
        g_pCalls->emplace_back(in_lBytes, in_lLength);
    }
    if (g_pStopServer != nullptr) {
        const bool bNothingNew = in_lBytes == g_lBytesBefore;
        g_lBytesBefore = in_lBytes;
        if (bNothingNew && HoldsRequestFor(*g_pStopServer, g_StopPath)) {
            return false;
        }
    }
    if (g_lStopAtHalfOf != 0 && in_lLength == g_lStopAtHalfOf && in_lBytes >= in_lLength / 2) {
        return false;
    }
    return ++g_lProgressCalls < g_lStopAfter;
}

class KrdFreezeURLTest : public quillora::testing::FileTest {
protected:
    void SetUp() override {
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        g_lProgressCalls = 0;
        g_lStopAfter = 0xFFFFFFFFu;
        g_lStopAtHalfOf = 0;
        g_pStopServer = nullptr;
        g_lBytesBefore = 0xFFFFFFFFu;
        stdfs::create_directory(Folder());
        // Small limits, so that every hostile answer ends within seconds.
        m_Limits.m_lMaxFileBytes = 100000;
        m_Limits.m_lMaxTotalBytes = 1000000;
        m_Limits.m_lMaxFiles = 40;
        m_Limits.m_lMaxNesting = 3;
        m_Limits.m_lMaxFileMs = 1500;
        m_Limits.m_lMaxTotalMs = 20000;
        m_Limits.m_lConnectMs = 1000;
        m_Limits.m_lStallMs = 1000;
        m_Limits.m_lMinBytesPerSecond = 1;
        m_Limits.m_lMaxRedirects = 3;
    }

    stdfs::path Folder() const { return TempPath("frozen"); }

    // Freezes in_Path of the main server into the folder as "default.html", with a freezer
    // of its own unless one is given.
    bool Freeze(const std::string& in_Path, const std::string& in_Title = "",
                const std::string& in_User = "", const std::string& in_Password = "",
                KrdFreezeURL* io_pFreezer = nullptr) {
        return FreezeUrl(m_Server.Url(in_Path), in_Title, in_User, in_Password, io_pFreezer);
    }
    bool FreezeUrl(const std::string& in_Url, const std::string& in_Title = "",
                   const std::string& in_User = "", const std::string& in_Password = "",
                   KrdFreezeURL* io_pFreezer = nullptr) {
        KrdFreezeURL own;
        KrdFreezeURL& freezer = io_pFreezer != nullptr ? *io_pFreezer : own;
        freezer.SetLimits(m_Limits);
        freezer.SetProgress(&Progress, 0);
        wstring fileName;
        const bool bFrozen =
            freezer.Freeze(fileName, WidenText(in_Url), WinPath(Folder()) + u"\\",
                           WidenText(in_Title), WidenText(in_User), WidenText(in_Password));
        EXPECT_EQ(NarrowText(fileName), "default.html");
        return bFrozen;
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : stdfs::recursive_directory_iterator(Folder())) {
            names.insert(stdfs::relative(entry.path(), Folder()).string());
        }
        return names;
    }

    std::string Page(const std::string& in_Name = "default.html") const {
        return ReadFileBytes(Folder() / in_Name);
    }

    // Serves a page of the main server.
    void ServePage(const std::string& in_Path, const std::string& in_Html) {
        m_Server.Serve(in_Path, Reply(200, in_Html));
    }

    HttpTestServer m_Server;
    HttpTestServer m_Other;  // another host
    KrdFreezeLimits m_Limits;
};

// The tags of the freeze list, one small page each: what the frozen page holds.
TEST_F(KrdFreezeURLTest, FreezesTheTagsOfTheList) {
    ServePage("/next.html", "<p>next</p>");
    m_Server.Serve("/b.gif", Reply(200, "GIF89a-b"));
    m_Server.Serve("/x.jpg", Reply(200, "GIF89a-x"));
    m_Server.Serve("/X.JPG", Reply(200, "GIF89a-X"));
    m_Server.Serve("/s1.css", Reply(200, "p{}"));
    m_Server.Serve("/s2.css", Reply(200, "b{}"));
    m_Server.Serve("/movie.swf", Reply(200, "FWS"));
    struct Case {
        const char* m_pPage;
        const char* m_pFrozen;
    };
    const Case cases[] = {
        {"<a href=mailto:x>m</a><a href=#top>t</a>",
         "|<a href=\"mailto:x\">m</a><a href=\"#top\">t</a>"},
        {"<a href=page2.html>Next</a>", "|Next"},
        {"<a href=mailto:x onclick=go()>m</a>", "|<a href=\"mailto:x\">m</a>"},
        {"<body background=b.gif onload=init()>", "|<body background=\"Image1.gif\"></body>"},
        {"<meta http-equiv=refresh content=5;URL=next.html>",
         "<meta http-equiv=\"refresh\" content=\"5;URL=Link1.htm\">|"},
        {"<form action=post.cgi method=post>", "|<form method=\"post\"></form>"},
        {"<link rel=stylesheet href=s1.css><link rel=stylesheet href=s2.css>",
         "<link rel=\"stylesheet\" href=\"Stylesheet1.css\"><link rel=\"stylesheet\" "
         "href=\"Stylesheet2.css\">|"},
        {"<link rel=icon href=favicon.ico>", "<link rel=\"icon\" href=\"favicon.ico\">|"},
        // Named by what their bytes show, whatever their addresses say.
        {"<img src=x.jpg><img src=X.JPG>", "|<img src=\"Image1.gif\"><img src=\"Image1.gif\">"},
        {"<img src=missing.gif>t", "|t"},
        {"<img>", "|<img>"},
        {"<base href=http://x.invalid/>a", "|a"},
        {"<script>go()</script>a<SCRIPT src=x.js></SCRIPT>", "|a"},
        // The movie is kept as a file; the parameter goes with the object it served.
        {"<param name=movie value=movie.swf><param name=quality value=high>", "|"},
        {"<b onclick=x() ONMOUSEOVER=\"y\">b</b>", "|<b>b</b>"},
        {"<div title=javascript:x data-x=\"&#106;avascript:y\" class=c>d</div>",
         "|<div class=\"c\">d</div>"},
        {"<svg/onload=alert(1)>a<img/src=x.jpg/onerror=alert(1)>", "|a"},
        // A cell outside a table is no cell to a browser.
        {"<td background=none.gif onclick=f()>c", "|c"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pPage);
        ServePage("/page.html", test.m_pPage);
        ASSERT_TRUE(Freeze("/page.html"));
        EXPECT_EQ(Written(Page()), test.m_pFrozen);
    }
}

// A whole site on the test's own servers: the folder holds exactly the expected files, the
// page matches its golden copy, an independent reader finds nothing to object to, and the
// credentials reached the main page's server only.
TEST_F(KrdFreezeURLTest, FreezesAFixtureSiteIntoAHarmlessFolder) {
    const std::string other = std::to_string(m_Other.Port());
    const stdfs::path site = kData / "site";
    for (const auto& entry : stdfs::recursive_directory_iterator(site)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        HttpReply reply = Reply(200, Replaced(ReadFileBytes(entry.path()), "{{OTHER}}", other));
        reply.m_RequiredAuthorization = kAuthorization;
        m_Server.Serve("/site/" + stdfs::relative(entry.path(), site).string(), reply);
    }
    m_Other.Serve("/shared/other.gif", Reply(200, "GIF89a-other"));
    m_Other.Serve("/secure.gif", Reply(200, "GIF89a-secure"));

    ASSERT_TRUE(Freeze("/site/index.html", "Frozen <copy> & co", "reader", "s3cret"));
    const std::set<std::string> expected = {
        "default.html",    "Link1.htm",  "Frame1.htm", "Stylesheet1.css",
        "Stylesheet2.css", "Image1.gif", "Image2.gif", "Image3.gif",
        "Image4.gif",      "Image5.gif", "Image9.gif", "Image10.gif",
    };
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(Replaced(Page(), other, "{{OTHER}}"), ReadFileBytes(kData / "default.html"));
    EXPECT_EQ(Page("Image2.gif"), "GIF89a-logo");
    EXPECT_EQ(Page("Image4.gif"), "GIF89a-photo");
    EXPECT_EQ(Page("Image5.gif"), "GIF89a-php");
    EXPECT_EQ(Page("Image9.gif"), "GIF89a-other");
    EXPECT_EQ(Page("Stylesheet1.css"), "body { color: black; }\n");

    const auto result =
        RunCommand({"/usr/bin/python3", (kData / "check_frozen.py").string(), Folder().string()});
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;

    // Every file of the main server was answered only with the credentials, so each arrived
    // with them; the other host never saw them.
    for (const RecordedRequest& request : m_Other.Requests()) {
        EXPECT_EQ(request.Header("Authorization"), "") << request.m_Target;
    }
    std::set<std::string> asked;
    for (const RecordedRequest& request : m_Server.Requests()) {
        asked.insert(request.m_Target);
    }
    // Links are never followed, scripts never fetched, local paths never sent.
    for (const char* pNever :
         {"/site/page2.html", "/site/js/app.js", "/x.gif", "/boot.ini", "/etc/passwd"}) {
        EXPECT_EQ(asked.count(pNever), 0u) << pNever;
    }
    EXPECT_EQ(asked.count("/site/sub/img/a.gif"), 1u);
}

// Each hostile answer fails its own file within the time allowed and leaves no file for it;
// the rest of the page is frozen.
TEST_F(KrdFreezeURLTest, HostileAnswersFailTheirFileCleanlyAndInTime) {
    m_Server.Serve("/big.gif", Reply(200, RandomBody(300000, 1)));
    HttpReply unannounced = Reply(200, RandomBody(300000, 2));
    unannounced.m_bNoLength = true;
    m_Server.Serve("/stream.gif", unannounced);
    HttpReply loop = Reply(302, "");
    loop.m_Headers.emplace_back("Location", "/loop.gif");
    m_Server.Serve("/loop.gif", loop);
    HttpReply drip = Reply(200, std::string(100, 'd'));
    drip.m_lPauseMs = 1000;
    drip.m_lChunk = 1;
    m_Server.Serve("/drip.gif", drip);
    m_Server.ServeWith("/frame.html", [](const RecordedRequest& in_Request) {
        const std::size_t lAt = in_Request.m_Target.find("?n=");
        const int lNext =
            lAt == std::string::npos ? 1 : std::atoi(&in_Request.m_Target[lAt + 3]) + 1;
        return Reply(200,
                     "<frameset><frame src=frame.html?n=" + std::to_string(lNext) + "></frameset>");
    });
    m_Server.Serve("/ok.gif", Reply(200, "GIF89a-ok"));
    m_Server.Serve("/60k-1.gif", Reply(200, "GIF89a" + std::string(60000, '1')));
    m_Server.Serve("/60k-2.gif", Reply(200, "GIF89a" + std::string(60000, '2')));
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) + "/x.gif";

    struct Case {
        std::string m_Page;
        std::string m_Frozen;
        std::set<std::string> m_Files;
        std::uint32_t m_lMaxFiles = 40;
        std::uint64_t m_lMaxTotalBytes = 1000000;
    };
    const std::set<std::string> onlyPage = {"default.html"};
    const std::set<std::string> pageAndImage = {"default.html", "Image2.gif"};
    const Case cases[] = {
        {"<img src=big.gif>a<img src=ok.gif>", "|a<img src=\"Image2.gif\">", pageAndImage},
        {"<img src=stream.gif>a<img src=ok.gif>", "|a<img src=\"Image2.gif\">", pageAndImage},
        {"<img src=loop.gif>a<img src=ok.gif>", "|a<img src=\"Image2.gif\">", pageAndImage},
        {"<img src=drip.gif>a<img src=ok.gif>", "|a<img src=\"Image2.gif\">", pageAndImage},
        {"<img src=" + refused + ">a<img src=ok.gif>", "|a<img src=\"Image2.gif\">", pageAndImage},
        {"<img src=none.gif><link rel=stylesheet href=none.css><frameset><frame "
         "src=none.html></frameset>",
         "|<frameset></frameset>", onlyPage},
        {"<img src=\"C:\\x.gif\"><img src=\"\\x.gif\"><img src=file:///etc/passwd><img "
         "src=ftp://127.0.0.1/x.gif><img src=data:image/gif,GIF89a><img "
         "src=javascript:x>a",
         "|a", onlyPage},
        // The limits of the whole freeze: files asked for, and bytes kept.
        {"<img src=ok.gif><img src=60k-1.gif><img src=60k-2.gif>",
         "|<img src=\"Image1.gif\">",
         {"default.html", "Image1.gif"},
         1},
        {"<img src=60k-1.gif><img src=60k-2.gif>",
         "|<img src=\"Image1.gif\">",
         {"default.html", "Image1.gif"},
         40,
         100000},
        // Frames that name new frames for ever: no deeper than the nesting allows.
        {"<frameset><frame src=frame.html></frameset>",
         "|<frameset><frame src=\"Frame1.htm\"></frameset>",
         {"default.html", "Frame1.htm", "Frame2.htm", "Frame3.htm"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_Page);
        stdfs::remove_all(Folder());
        stdfs::create_directory(Folder());
        ServePage("/page.html", test.m_Page);
        m_Limits.m_lMaxFiles = test.m_lMaxFiles;
        m_Limits.m_lMaxTotalBytes = test.m_lMaxTotalBytes;
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(Freeze("/page.html"));
        EXPECT_LT(SecondsSince(start), 6.0);
        EXPECT_EQ(Written(Page()), test.m_Frozen);
        EXPECT_EQ(Files(), test.m_Files);
    }
    EXPECT_EQ(Written(Page("Frame3.htm")), "|<frameset></frameset>");
}

// A page of the web makes the freeze fetch nothing from this machine, however the address
// is written, through a redirect too; the page is served from an address the seam of the
// tests counts as public, the machine's own service from 127.0.0.1.
TEST_F(KrdFreezeURLTest, APublicPageReachesNothingOfTheMachine) {
    HttpTestServer outside("127.0.0.2");
    ASSERT_TRUE(plat::http::CountAsPublicForTests("127.0.0.2"));
    struct Forget {
        ~Forget() { static_cast<void>(plat::http::CountAsPublicForTests("")); }  // cannot fail
    } forget;
    m_Server.Serve("/a.gif", Reply(200, "GIF89a-inside"));
    m_Server.Serve("/secret.css", Reply(200, "p{color:red}"));
    m_Server.Serve("/inner.html", Reply(200, "<p>inside</p>"));
    const std::string port = ":" + std::to_string(m_Server.Port());
    std::string page;
    for (const char* pHost :
         {"127.0.0.1", "localhost", "2130706433", "0x7f.1", "127.1", "[::ffff:127.0.0.1]", "0"}) {
        page += std::string("<img src=http://") + pHost + port + "/a.gif?" + pHost + ">";
    }
    page += "<link rel=stylesheet href=http://localhost" + port + "/secret.css>";
    page += "<p style=\"background:url(http://127.1" + port + "/a.gif)\">p</p>";
    page += "<iframe src=http://127.0.0.1" + port + "/inner.html></iframe>";
    page += "<img src=/inward.gif><img src=/here.gif>";
    HttpReply inward = Reply(302, "");
    inward.m_Headers.emplace_back("Location", m_Server.Url("/a.gif"));
    outside.Serve("/inward.gif", inward);
    outside.Serve("/here.gif", Reply(200, "GIF89a-here"));
    outside.Serve("/page.html", Reply(200, page));

    ASSERT_TRUE(FreezeUrl(outside.Url("/page.html")));
    EXPECT_EQ(m_Server.ConnectionsAccepted(), 0);
    // What the page's own server has is kept.
    EXPECT_EQ(Files(), (std::set<std::string>{"default.html", "Image10.gif"}));
    EXPECT_EQ(Page("Image10.gif"), "GIF89a-here");
}

// Ports browsers refuse are refused, given or redirected to, whatever the page.
TEST_F(KrdFreezeURLTest, PortsBrowsersRefuseAreNotFetched) {
    // Ports browsers refuse that are seldom taken.
    const std::unique_ptr<HttpTestServer> pBlocked =
        HttpTestServer::OnFirstFreePort({10080, 6666, 6665, 6667, 6668, 6669, 6000, 5060, 4190});
    if (!pBlocked) {
        GTEST_SKIP() << "no port browsers refuse is free here";
    }
    pBlocked->Serve("/a.gif", Reply(200, "GIF89a-blocked"));
    pBlocked->Serve("/page.html", Reply(200, "<p>p</p>"));
    HttpReply toBlocked = Reply(302, "");
    toBlocked.m_Headers.emplace_back("Location", pBlocked->Url("/a.gif"));
    m_Server.Serve("/to-blocked.gif", toBlocked);
    m_Server.Serve("/ok.gif", Reply(200, "GIF89a-ok"));
    ServePage("/page.html",
              "<img src=" + pBlocked->Url("/a.gif") + "><img src=to-blocked.gif><img src=ok.gif>");
    ASSERT_TRUE(Freeze("/page.html"));
    EXPECT_EQ(Written(Page()), "|<img src=\"Image3.gif\">");
    EXPECT_FALSE(FreezeUrl(pBlocked->Url("/page.html")));
    EXPECT_EQ(pBlocked->ConnectionsAccepted(), 0);
}

// A cancel is taken at once while a fetch gets nothing: waiting for a picture's answer, a
// linked sheet's, a style's picture's, or for more of a picture. The limits are far away, so
// only the cancel can end the wait in time.
TEST_F(KrdFreezeURLTest, ACancelStopsAFetchThatGetsNothing) {
    m_Limits.m_lMaxFileMs = 60000;
    m_Limits.m_lStallMs = 60000;
    m_Limits.m_lMaxTotalMs = 120000;
    HttpReply silent;
    silent.m_lStallAfter = -2;
    for (const char* pPath : {"/silent.gif", "/silent.css", "/style.gif"}) {
        m_Server.Serve(pPath, silent);
    }
    HttpReply halfway = Reply(200, "GIF89a" + std::string(50000, 'h'));
    halfway.m_lStallAfter = 1000;
    m_Server.Serve("/halfway.gif", halfway);
    const std::pair<const char*, const char*> cases[] = {
        {"<img src=silent.gif>", "/silent.gif"},
        {"<link rel=stylesheet href=silent.css>", "/silent.css"},
        {"<p style=\"background:url(style.gif)\">p</p>", "/style.gif"},
        {"<img src=halfway.gif>", "/halfway.gif"},
    };
    for (const auto& [pPage, pStopAt] : cases) {
        SCOPED_TRACE(pPage);
        ServePage("/page.html", std::string(pPage) + std::string(100, ' '));
        g_pStopServer = &m_Server;
        g_StopPath = pStopAt;
        g_lBytesBefore = 0xFFFFFFFFu;
        const Clock::time_point start = Clock::now();
        KrdFreezeURL freezer;
        EXPECT_FALSE(FreezeUrl(m_Server.Url("/page.html"), "", "", "", &freezer));
        EXPECT_TRUE(freezer.IsCancelled());
        // Well before the limits: a fetch that asked nobody would have waited for them.
        EXPECT_LT(SecondsSince(start), 20.0);
        g_pStopServer = nullptr;
    }
}

// The folder keeps its limit, counted on what is written: a page whose short addresses name
// longer local names grows, and the growth counts. A saved address is written plainly.
TEST_F(KrdFreezeURLTest, TheFolderKeepsItsLimit) {
    m_Limits.m_lMaxFileBytes = 100000;
    m_Limits.m_lMaxTotalBytes = 200000;
    m_Server.Serve("/r", Reply(200, "GIF89a-r"));
    std::string frame;
    while (frame.size() < 90000) {
        frame += "<p style=\"background:url(r)\">x</p><style>b{background:url(r)}</style>";
    }
    for (const char* pPath : {"/f1.html", "/f2.html", "/f3.html"}) {
        ServePage(pPath, frame);
    }
    ServePage("/page.html",
              "<frameset><frame src=f1.html><frame src=f2.html><frame src=f3.html></frameset>");
    ASSERT_TRUE(Freeze("/page.html"));
    std::uint64_t lFolderBytes = 0;
    for (const auto& entry : stdfs::directory_iterator(Folder())) {
        lFolderBytes += entry.file_size();
    }
    EXPECT_LE(lFolderBytes, m_Limits.m_lMaxTotalBytes);
    const std::string first = Page("Frame1.htm");
    EXPECT_NE(first.find("<p style=\"background:url(Image1.gif)\">x</p><style>b{background:url("
                         "Image1.gif)}</style>"),
              std::string::npos);
}

// Everything a freeze parses stays within the memory its main page allows, as the freeze counts
// it: a page whose text decodes longer than its bytes, and a small page framing a large one
// (the frame, needing more than is left, fails alone).
TEST_F(KrdFreezeURLTest, WhatAFreezeParsesStaysWithinItsMemory) {
    m_Limits = KrdFreezeLimits();  // no time limit is at stake: the freezes run to their end
    m_Limits.m_lMemoryBase = 4u << 20;
    std::string encoded = "<meta charset=windows-1252>";
    while (encoded.size() < 200000) {
        encoded += "<p>\x80\x80";
    }
    ServePage("/encoded.html", encoded);
    std::string paragraphs;
    while (paragraphs.size() < 300000) {
        paragraphs += "<p>w</p>";
    }
    ServePage("/paragraphs.html", paragraphs);
    ServePage("/framing.html", "<frameset><frame src=paragraphs.html></frameset>");

    KrdFreezeURL freezer;
    const bool bEncoded = Freeze("/encoded.html", "", "", "", &freezer);
    EXPECT_GT(freezer.MemoryPeak(), encoded.size());
    EXPECT_LE(freezer.MemoryPeak(), freezer.MemoryBound());
    EXPECT_EQ(freezer.MemoryBound(), kFreezeBytesPerPageByte * encoded.size() + (4u << 20));
    if (bEncoded) {
        EXPECT_NE(Page().find("<p>\xE2\x82\xAC\xE2\x82\xAC</p>"), std::string::npos);
    }

    ASSERT_TRUE(Freeze("/framing.html", "", "", "", &freezer));
    EXPECT_LE(freezer.MemoryPeak(), freezer.MemoryBound());
    EXPECT_EQ(Written(Page()), "|<frameset></frameset>");
    EXPECT_EQ(Files().count("Frame1.htm"), 0u);
}

// A main page that cannot be had, or kept, fails the freeze in time and writes nothing.
TEST_F(KrdFreezeURLTest, AMainPageThatFailsWritesNothing) {
    m_Server.Serve("/big.html", Reply(200, std::string(300000, 'p')));
    HttpReply drip = Reply(200, std::string(100, 'd'));
    drip.m_lPauseMs = 1000;
    drip.m_lChunk = 1;
    m_Server.Serve("/drip.html", drip);
    for (const char* pPath : {"/big.html", "/drip.html", "/none.html"}) {
        SCOPED_TRACE(pPath);
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(Freeze(pPath));
        EXPECT_LT(SecondsSince(start), 6.0);
        EXPECT_TRUE(Files().empty());
    }
    // A refused connection, and addresses that are no web addresses.
    KrdFreezeURL freezer;
    wstring fileName = u"main.html";
    const wstring folder = WinPath(Folder()) + u"\\";
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) + "/";
    for (const std::string& url : {refused, std::string("file:///etc/passwd"),
                                   NarrowText(WinPath(kData / "site" / "index.html"))}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(freezer.Freeze(fileName, WidenText(url), folder, u"", u"", u""));
        EXPECT_EQ(NarrowText(fileName), "main.html");
        EXPECT_TRUE(Files().empty());
    }
    // A folder where the page cannot be written.
    ServePage("/page.html", "<p>page</p>");
    wstring name;
    EXPECT_FALSE(freezer.Freeze(name, WidenText(m_Server.Url("/page.html")),
                                WinPath(TempPath("no-such-folder")) + u"\\", u"", u"", u""));
}

// The progress callback's "stop" ends the freeze with the cancelled flag set.
TEST_F(KrdFreezeURLTest, AProgressCallbackStopsTheFreeze) {
    ServePage("/page.html", "<img src=a.gif>a<img src=b.gif>b<img src=c.gif>");
    m_Server.Serve("/a.gif", Reply(200, "GIF89a-a"));
    m_Server.Serve("/b.gif", Reply(200, "GIF89a-b"));
    m_Server.Serve("/c.gif", Reply(200, "GIF89a-c"));

    g_lStopAfter = 1;  // at the main page's first block
    KrdFreezeURL first;
    EXPECT_FALSE(Freeze("/page.html", "", "", "", &first));
    EXPECT_TRUE(first.IsCancelled());
    EXPECT_TRUE(Files().empty());

    g_lProgressCalls = 0;
    g_lStopAfter = 3;  // at the second image: nothing more is fetched, the page is written
    KrdFreezeURL second;
    EXPECT_FALSE(Freeze("/page.html", "", "", "", &second));
    EXPECT_TRUE(second.IsCancelled());
    EXPECT_EQ(Written(Page()), "|<img src=\"Image1.gif\">ab");
    EXPECT_EQ(Files(), (std::set<std::string>{"default.html", "Image1.gif"}));
}

// The progress callback's "stop" also stops a cleaning in progress: the page written is cut
// short, and as clean as a whole one.
TEST_F(KrdFreezeURLTest, AProgressCallbackStopsACleaningInProgress) {
    std::string html = "<title>long</title>";
    for (int i = 0; i < 30000; ++i) {
        html += "<p onclick=x()>p</p>";
    }
    ServePage("/page.html", html);
    m_Limits.m_lMaxFileBytes = 2000000;
    m_Limits.m_lMaxTotalBytes = 2000000;
    ASSERT_TRUE(Freeze("/page.html"));
    const std::string whole = Page();

    // The last calls come from the cleaning's walk, a few thousand nodes apart, and report
    // the length of the page it cleans: stopped halfway through it.
    g_lStopAtHalfOf = g_lLastLength;
    KrdFreezeURL freezer;
    EXPECT_FALSE(Freeze("/page.html", "", "", "", &freezer));
    EXPECT_TRUE(freezer.IsCancelled());
    const std::string cut = Page();
    EXPECT_LT(cut.size(), whole.size());
    EXPECT_GT(cut.size(), whole.size() / 2);
    EXPECT_EQ(cut.substr(0, 200), whole.substr(0, 200));
    EXPECT_EQ(cut.find("onclick"), std::string::npos);
}

// A cancel asked for while a long style is rewritten, or while the page is first read, stops
// the work there: the callback is asked no more, and nothing after that point is fetched.
TEST_F(KrdFreezeURLTest, AProgressCallbackStopsTheStyleRewriteAndTheFirstRead) {
    m_Limits.m_lMaxFileBytes = 2000000;
    m_Limits.m_lMaxTotalBytes = 4000000;
    m_Server.Serve("/a.gif", Reply(200, "GIF89a-a"));
    m_Server.Serve("/last.gif", Reply(200, "GIF89a-last"));
    auto asked = [this](const std::string& in_Target) {
        std::size_t lCount = 0;
        for (const RecordedRequest& request : m_Server.Requests()) {
            lCount += request.m_Target == in_Target ? 1 : 0;
        }
        return lCount;
    };

    // The style rewrite reports the style's own length: stopped at half of it.
    std::string css;
    while (css.size() < 8 * kStyleContinueEvery) {
        css += "url(a.gif)@";
    }
    ServePage("/style.html", "<style>" + css + "</style><img src=last.gif>");
    g_lStopAtHalfOf = static_cast<std::uint32_t>(css.size());
    KrdFreezeURL styled;
    EXPECT_FALSE(Freeze("/style.html", "", "", "", &styled));
    EXPECT_TRUE(styled.IsCancelled());
    EXPECT_EQ(g_lLastLength, css.size());  // asked no more after the stop
    EXPECT_EQ(asked("/a.gif"), 1u);        // its one picture, before the stop
    EXPECT_EQ(asked("/last.gif"), 0u);     // nothing after it

    // The first read of a page of many tags asks every so many tags, with the page's length;
    // the download before it, with the same length, ends on a call that reports it all.
    std::string html;
    while (html.size() < 20 * kParseAskEvery) {
        html += "<p>p</p>";
    }
    html += "<img src=last.gif>";
    ServePage("/tags.html", html);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    g_pCalls = &calls;
    g_lStopAtHalfOf = 0;
    ASSERT_TRUE(Freeze("/tags.html"));
    g_pCalls = nullptr;
    EXPECT_EQ(asked("/last.gif"), 1u);
    std::size_t lFirstRead = 0;
    while (lFirstRead < calls.size() &&
           calls[lFirstRead] != std::pair{static_cast<std::uint32_t>(html.size()),
                                          static_cast<std::uint32_t>(html.size())}) {
        ++lFirstRead;
    }
    ++lFirstRead;  // the call after the download's last
    ASSERT_LT(lFirstRead, calls.size());
    EXPECT_EQ(calls[lFirstRead].second, html.size());
    EXPECT_LT(calls[lFirstRead].first, html.size() / 2);

    g_lProgressCalls = 0;
    g_lStopAfter = static_cast<std::uint32_t>(lFirstRead) + 1;
    KrdFreezeURL read;
    EXPECT_FALSE(Freeze("/tags.html", "", "", "", &read));
    EXPECT_TRUE(read.IsCancelled());
    EXPECT_EQ(g_lProgressCalls, g_lStopAfter);
    EXPECT_EQ(asked("/last.gif"), 1u);  // not again: the read stopped before it
}

// A saved page keeps what its page shows: values that call no script, however they are
// written; the pictures its own styles name, saved beside it; the picture a browser would
// choose among a picture's sources.
TEST_F(KrdFreezeURLTest, ASavedPageKeepsWhatItShows) {
    m_Server.Serve("/a.gif", Reply(200, "GIF89a-a"));
    m_Server.Serve("/b.gif", Reply(200, "GIF89a-b"));
    m_Server.Serve("/c.gif", Reply(200, "GIF89a-c"));
    m_Server.Serve("/d.gif", Reply(200, "GIF89a-d"));
    ServePage("/frame.html", "<body style=\"background:url(d.gif) #eee\">framed");
    struct Case {
        const char* m_pPage;
        const char* m_pFrozen;
        // The picture the page shows, and what it was saved from (none when null).
        const char* m_pPicture = nullptr;
        const char* m_pPictureBytes = nullptr;
    };
    const Case cases[] = {
        // Colours, widths and titles that hold brackets.
        {"<table><tr><td style=\"background:rgb(0,128,0)\" title=\"Price (EUR)\">1<th "
         "width=\"calc(10%)\" style=\"width:calc(100% - 2em)\">2</table>",
         "|<table><tbody><tr><td style=\"background:rgb(0,128,0)\" title=\"Price (EUR)\">1</td>"
         "<th width=\"calc(10%)\" style=\"width:calc(100% - 2em)\">2</th></tr></tbody></table>"},
        {"<body style='color:rgb(1,2,3)' title=\"(top)\"><a href=#x title=\"More (1)\">x</a>"
         "<form title=\"Order (now)\" action=buy.cgi></form>",
         "|<body style=\"color:rgb(1,2,3)\" title=\"(top)\"><a href=\"#x\" title=\"More (1)\">x</a>"
         "<form title=\"Order (now)\"></form></body>"},
        // A style that can run script goes; the rest of the tag stays.
        {"<table><tr><td style=\"width:expression(alert(1))\" title=\"(c)\">c</table>",
         "|<table><tbody><tr><td title=\"(c)\">c</td></tr></tbody></table>"},
        // The pictures of the page's own styles are saved; the rest of each style stays, and
        // a picture that cannot be saved becomes "none".
        {"<body style=\"background:url(a.gif) #fff; color:red\"><p "
         "style=background:URL(&quot;b.gif&quot;)>p",
         "|<body style=\"background:url(Image1.gif) #fff; color:red\"><p "
         "style=\"background:url(Image2.gif)\">p</p></body>",
         "Image1.gif", "GIF89a-a"},
        {"<style>p{background:url(a.gif)} b{color:red}</style><style>i{background:url(missing.gif) "
         "rgb(0,0,1)}</style>",
         "<style>p{background:url(Image1.gif)} b{color:red}</style><style>i{background:none "
         "rgb(0,0,1)}</style>|",
         "Image1.gif", "GIF89a-a"},
        {"<div style=\"background:url(missing.gif); color:blue\">d</div>",
         "|<div style=\"background:none; color:blue\">d</div>"},
        // The source a browser chooses: the first for the screen, of a type it shows.
        {"<picture><source srcset=b.gif><img src=a.gif></picture>", "|<img src=\"Image1.gif\">",
         "Image1.gif", "GIF89a-b"},
        {"<picture><source srcset=a.gif media=\"(min-width: 900px)\"><source "
         "type=image/x-unknown srcset=a.gif><source srcset=\"c.gif 1x, d.gif 2x\"><img "
         "src=a.gif alt=p></picture>",
         "|<img src=\"Image1.gif\" alt=\"p\">", "Image1.gif", "GIF89a-c"},
        // Its picture cannot be saved: the image's own is.
        {"<picture><source srcset=missing.gif><img src=a.gif></picture><img src=b.gif>",
         "|<img src=\"Image2.gif\"><img src=\"Image3.gif\">", "Image2.gif", "GIF89a-a"},
        {"<frameset><frame src=frame.html></frameset>",
         "|<frameset><frame src=\"Frame1.htm\"></frameset>", "Image1.gif", "GIF89a-d"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pPage);
        stdfs::remove_all(Folder());
        stdfs::create_directory(Folder());
        ServePage("/page.html", test.m_pPage);
        ASSERT_TRUE(Freeze("/page.html"));
        EXPECT_EQ(Written(Page()), test.m_pFrozen);
        if (test.m_pPicture != nullptr) {
            EXPECT_EQ(Page(test.m_pPicture), test.m_pPictureBytes);
        }
    }
    EXPECT_NE(Page("Frame1.htm").find("<body style=\"background:url(Image1.gif) #eee\">"),
              std::string::npos);
}

// An address is followed as a browser reads it: character references decoded, relative to
// the page's own folder.
TEST_F(KrdFreezeURLTest, ReferencesAreReadAsABrowserReadsThem) {
    ServePage("/dir/page.html", "<img src=\"pic.php?a=1&amp;b=2\"><img src=\"../top&#46;gif\">");
    m_Server.Serve("/dir/pic.php", Reply(200, "GIF89a-pic"));
    m_Server.Serve("/top.gif", Reply(200, "GIF89a-top"));
    ASSERT_TRUE(Freeze("/dir/page.html"));
    EXPECT_EQ(Written(Page()), "|<img src=\"Image1.gif\"><img src=\"Image2.gif\">");
    std::set<std::string> asked;
    for (const RecordedRequest& request : m_Server.Requests()) {
        asked.insert(request.m_Target);
    }
    EXPECT_EQ(asked, (std::set<std::string>{"/dir/page.html", "/dir/pic.php?a=1&b=2", "/top.gif"}));
}

// What a browser leaves alone, the freeze does too: a style inside a comment fetches nothing,
// as an image there does not; an address a style attribute quotes with "&quot;" is read whole,
// blanks and all.
TEST_F(KrdFreezeURLTest, FetchesOnlyWhatABrowserFetches) {
    ServePage("/page.html",
              "<!-- <img src=c1.gif><style>p{background:url(c2.gif)}</style> -->"
              "<p style=\"background:url(&quot;a b.gif&quot;)\">p</p>");
    m_Server.Serve("/a%20b.gif", Reply(200, "GIF89a-ab"));
    ASSERT_TRUE(Freeze("/page.html"));
    std::set<std::string> asked;
    for (const RecordedRequest& request : m_Server.Requests()) {
        asked.insert(request.m_Target);
    }
    EXPECT_EQ(asked, (std::set<std::string>{"/page.html", "/a%20b.gif"}));
    EXPECT_EQ(Written(Page()), "|<p style=\"background:url(Image1.gif)\">p</p>");
}

// A freezer used again starts afresh: what it fetched for one folder stands for nothing in
// the next.
TEST_F(KrdFreezeURLTest, ASecondFreezeStartsAfresh) {
    ServePage("/page.html", "<img src=a.gif>");
    m_Server.Serve("/a.gif", Reply(200, "GIF89a-a"));
    KrdFreezeURL freezer;
    ASSERT_TRUE(Freeze("/page.html", "", "", "", &freezer));
    stdfs::remove_all(Folder());
    stdfs::create_directory(Folder());
    ASSERT_TRUE(Freeze("/page.html", "", "", "", &freezer));
    EXPECT_EQ(Files(), (std::set<std::string>{"default.html", "Image1.gif"}));
    EXPECT_EQ(freezer.GetFetchedURLs().size(), 1u);
}

// The caller's title replaces the main page's title, as text.
TEST_F(KrdFreezeURLTest, TheTitleIsPutInAsText) {
    // No limit is at stake here: the fixture's tight time limits, meant for hostile answers,
    // would fail a loaded machine's slow but sound freeze. The freezes run to their end.
    m_Limits = KrdFreezeLimits();
    ServePage("/page.html", "<title>Old</title><p>x</p>");
    ASSERT_TRUE(Freeze("/page.html", "<script>alert(1)</script> & more"));
    EXPECT_EQ(Written(Page()),
              "<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp; more</title>|<p>x</p>");
    ASSERT_TRUE(Freeze("/page.html"));
    EXPECT_EQ(Written(Page()), "<title>Old</title>|<p>x</p>");
}

}  // namespace
