#include "foundation/net/KruInetCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace stdfs = std::filesystem;
using quillora::testing::HttpReply;
using quillora::testing::HttpTestServer;
using quillora::testing::NarrowWinPath;
using quillora::testing::RandomBody;
using quillora::testing::ReadFileBytes;
using quillora::testing::Reply;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;
using Clock = std::chrono::steady_clock;

// What the progress callback saw; the user data points into a table of these.
struct ProgressLog {
    std::vector<std::uint32_t> m_Counts;
    std::vector<std::uint32_t> m_Lengths;
    std::uint32_t m_lStopAfter = 0xFFFFFFFFu;  // calls before answering false
};
std::vector<ProgressLog> g_Logs;

bool Record(std::uint32_t in_lBytes, std::uint32_t in_lLength, std::uint32_t in_lUserData) {
    ProgressLog& log = g_Logs.at(in_lUserData);
    log.m_Counts.push_back(in_lBytes);
    log.m_Lengths.push_back(in_lLength);
    return log.m_Counts.size() < log.m_lStopAfter;
}

class KruInetCopyTest : public quillora::testing::FileTest {
protected:
    void SetUp() override {
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        g_Logs.assign(1, ProgressLog{});
        m_Copy.SetProgress(&Record, 0);
        m_Copy.SetTimeouts(2000, 1000);
    }

    wstring Url(const std::string& in_Path) const { return WidenText(m_Server.Url(in_Path)); }
    std::string Target(const std::string& in_Name) const {
        return NarrowWinPath(TempPath(in_Name));
    }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(m_Temp.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    HttpTestServer m_Server;
    KruInetCopy m_Copy;
};

TEST_F(KruInetCopyTest, DownloadsAWholeFileWithProgress) {
    HttpReply reply;
    reply.m_Body = RandomBody(100000, 1);
    reply.m_lPauseMs = 2;  // the body comes in parts, as from a real server
    reply.m_lChunk = 16384;
    m_Server.Serve("/books/book.qxb", reply);

    ASSERT_TRUE(m_Copy.Copy(Url("/books/book.qxb"), u"", u"", true, u""))
        << m_Copy.LastFailure().Message();
    EXPECT_EQ(m_Copy.GetContentLength(), 100000u);
    ASSERT_TRUE(m_Copy.CopyToFile(Target("book.qxb"))) << m_Copy.LastFailure().Message();
    EXPECT_EQ(ReadFileBytes(TempPath("book.qxb")), reply.m_Body);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"book.qxb"});
    EXPECT_FALSE(m_Copy.WasCancelled());

    const ProgressLog& log = g_Logs[0];
    ASSERT_GE(log.m_Counts.size(), 25u);  // blocks of at most 4096 bytes
    for (std::size_t i = 0; i < log.m_Counts.size(); ++i) {
        EXPECT_EQ(log.m_Lengths[i], 100000u);
        EXPECT_LE(log.m_Counts[i] - (i == 0 ? 0 : log.m_Counts[i - 1]), 4096u);
        EXPECT_GT(log.m_Counts[i], i == 0 ? 0 : log.m_Counts[i - 1]);
    }
    EXPECT_EQ(log.m_Counts.back(), 100000u);
    // A download asks caches for a fresh copy.
    EXPECT_EQ(m_Server.Requests().at(0).Header("Cache-Control"), "no-cache");
}

TEST_F(KruInetCopyTest, ACancelLeavesNoPartialFileAndKeepsTheOldOne) {
    HttpReply reply;
    reply.m_Body = RandomBody(1000000, 2);
    m_Server.Serve("/big.qxb", reply);

    g_Logs[0].m_lStopAfter = 1;
    ASSERT_TRUE(m_Copy.Copy(Url("/big.qxb"), u"", u"", true, u""));
    EXPECT_FALSE(m_Copy.CopyToFile(Target("big.qxb")));
    EXPECT_TRUE(m_Copy.WasCancelled());
    EXPECT_EQ(m_Copy.LastFailure().Code(), plat::ErrorCode::Cancelled);
    EXPECT_EQ(g_Logs[0].m_Counts, std::vector<std::uint32_t>{4096});
    EXPECT_TRUE(FolderNames().empty());

    // Over an existing file: the old content stays.
    WriteFileBytes(TempPath("big.qxb"), "old book");
    g_Logs.assign(1, ProgressLog{});
    g_Logs[0].m_lStopAfter = 3;
    ASSERT_TRUE(m_Copy.Copy(Url("/big.qxb"), u"", u"", true, u""));
    EXPECT_FALSE(m_Copy.CopyToFile(Target("big.qxb")));
    EXPECT_EQ(ReadFileBytes(TempPath("big.qxb")), "old book");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"big.qxb"});

    // Without a cancel the old file is replaced.
    g_Logs.assign(1, ProgressLog{});
    ASSERT_TRUE(m_Copy.Copy(Url("/big.qxb"), u"", u"", true, u""));
    ASSERT_TRUE(m_Copy.CopyToFile(Target("big.qxb"))) << m_Copy.LastFailure().Message();
    EXPECT_EQ(ReadFileBytes(TempPath("big.qxb")), reply.m_Body);
}

TEST_F(KruInetCopyTest, FailuresAreClearAndComeWithinTheirTimeOuts) {
    HttpReply stall;
    stall.m_Body = RandomBody(30000, 3);
    stall.m_lStallAfter = 5000;
    m_Server.Serve("/stall", stall);
    HttpReply silent;
    silent.m_lStallAfter = -2;
    m_Server.Serve("/silent", silent);
    HttpReply shortReply = Reply(200, std::string(500, 's'));
    shortReply.m_lAnnouncedLength = 1000;
    m_Server.Serve("/short", shortReply);
    const wstring refused =
        WidenText("http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) + "/x");

    struct Case {
        const char* m_pName;
        wstring m_Source;
        plat::ErrorCode m_Code;
        double m_MaxSeconds;
    };
    const Case cases[] = {
        {"not found", Url("/missing.qxb"), plat::ErrorCode::NotFound, 2},
        {"refused", refused, plat::ErrorCode::Unreachable, 2},
        {"silent server", Url("/silent"), plat::ErrorCode::TimedOut, 8},
        {"stall in the body", Url("/stall"), plat::ErrorCode::TimedOut, 12},
        {"short body", Url("/short"), plat::ErrorCode::Io, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        const Clock::time_point start = Clock::now();
        const bool bCopied =
            m_Copy.Copy(c.m_Source, u"", u"", true, u"") && m_Copy.CopyToFile(Target("book.qxb"));
        EXPECT_FALSE(bCopied);
        EXPECT_EQ(m_Copy.LastFailure().Code(), c.m_Code) << m_Copy.LastFailure().Message();
        EXPECT_FALSE(m_Copy.LastFailure().Message().empty());
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), c.m_MaxSeconds);
        EXPECT_TRUE(FolderNames().empty());
        EXPECT_FALSE(m_Copy.WasCancelled());
    }
}

TEST_F(KruInetCopyTest, LaterRequestsReuseTheConnection) {
    m_Server.Serve("/page.htm", Reply(200, "<img src=\"a.gif\">"));
    HttpReply image = Reply(200, "GIF89a");
    image.m_Headers.emplace_back("Content-Base", "http://books.example/pages/");
    m_Server.Serve("/a.gif", image);

    ASSERT_TRUE(m_Copy.Copy(Url("/page.htm"), u"", u"", true, u""));
    wstring page;
    std::uint32_t lBytes = 0;
    ASSERT_TRUE(m_Copy.CopyToText(page, lBytes));
    EXPECT_EQ(page, u"<img src=\"a.gif\">");
    EXPECT_EQ(lBytes, 17u);

    ASSERT_TRUE(m_Copy.OpenRequest(u"a.gif", false, true, u"")) << m_Copy.LastFailure().Message();
    wstring base;
    EXPECT_TRUE(m_Copy.GetContentBase(base));
    EXPECT_EQ(base, u"http://books.example/pages/");
    ASSERT_TRUE(m_Copy.CopyToFile(Target("a.gif")));
    EXPECT_EQ(ReadFileBytes(TempPath("a.gif")), "GIF89a");
    EXPECT_EQ(m_Server.ConnectionsAccepted(), 1);
    EXPECT_EQ(m_Server.Requests().at(1).Header("Cache-Control"), "");

    m_Copy.CloseRequest();
    EXPECT_FALSE(m_Copy.GetContentBase(base));
    EXPECT_EQ(m_Copy.GetContentLength(), 0u);
}

TEST_F(KruInetCopyTest, ReadsAddressesWithPortsAndWithoutPaths) {
    m_Server.Serve("/", Reply(200, "root"));
    m_Server.Serve("/dir/a%20b.txt", Reply(200, "spaced"));  // as sent
    m_Server.Serve("/q", Reply(200, "query"));
    const std::string port = std::to_string(m_Server.Port());
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1:" + port, "root"},
        {"127.0.0.1:" + port + "/dir/a b.txt", "spaced"},
        {"http://127.0.0.1:" + port + "/q?id=7&name=a%20b", "query"},
    };
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source);
        ASSERT_TRUE(m_Copy.Copy(WidenText(source), u"", u"", true, u""))
            << m_Copy.LastFailure().Message();
        wstring text;
        std::uint32_t lBytes = 0;
        ASSERT_TRUE(m_Copy.CopyToText(text, lBytes));
        EXPECT_EQ(NarrowText(text), expected);
    }
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].m_Target, "/");
    EXPECT_EQ(requests[1].m_Target, "/dir/a%20b.txt");
    EXPECT_EQ(requests[2].m_Target, "/q?id=7&name=a%20b");
}

TEST_F(KruInetCopyTest, ABodyWithoutLengthIsWholeWhenTheTransferEndsWell) {
    HttpReply open = Reply(200, "caf\xE9 and more");
    open.m_bNoLength = true;
    m_Server.Serve("/open", open);
    ASSERT_TRUE(m_Copy.Copy(Url("/open"), u"", u"", true, u""));
    EXPECT_EQ(m_Copy.GetContentLength(), 0u);
    wstring text;
    std::uint32_t lBytes = 0;
    ASSERT_TRUE(m_Copy.CopyToText(text, lBytes));
    EXPECT_EQ(text, u"caf\u00E9 and more");
    EXPECT_EQ(lBytes, 13u);
}

TEST_F(KruInetCopyTest, PasswordsStayOutOfFailures) {
    HttpReply secret = Reply(200, "welcome");
    secret.m_RequiredAuthorization = "Basic cmVhZGVyOnMzY3JldA==";  // reader:s3cret
    m_Server.Serve("/secret", secret);
    ASSERT_TRUE(m_Copy.Copy(Url("/secret"), u"reader", u"s3cret", true, u""))
        << m_Copy.LastFailure().Message();
    EXPECT_FALSE(m_Copy.Copy(Url("/secret"), u"reader", u"wr0ngpass", true, u""));
    EXPECT_EQ(m_Copy.LastFailure().Code(), plat::ErrorCode::AccessDenied);
    EXPECT_EQ(m_Copy.LastFailure().Message().find("wr0ngpass"), std::string::npos);
}

TEST_F(KruInetCopyTest, LocalSourcesAreReadOnlyAndCopiedInBlocks) {
    const std::string content = RandomBody(10000, 4);
    WriteFileBytes(TempPath("source.qxb"), content);
    quillora::testing::MakeReadOnly(TempPath("source.qxb"));

    ASSERT_TRUE(m_Copy.Copy(WinPath(TempPath("source.qxb")), u"", u"", true, u""));
    EXPECT_EQ(m_Copy.GetContentLength(), 10000u);
    ASSERT_TRUE(m_Copy.CopyToFile(Target("copy.qxb"))) << m_Copy.LastFailure().Message();
    EXPECT_EQ(ReadFileBytes(TempPath("copy.qxb")), content);
    EXPECT_EQ(g_Logs[0].m_Counts, (std::vector<std::uint32_t>{4096, 8192, 10000}));
    EXPECT_EQ(g_Logs[0].m_Lengths, (std::vector<std::uint32_t>{10000, 10000, 10000}));
    EXPECT_EQ(m_Server.Requests().size(), 0u);

    EXPECT_FALSE(m_Copy.Copy(WinPath(TempPath("missing.qxb")), u"", u"", true, u""));
    EXPECT_FALSE(m_Copy.Copy(u"", u"", u"", true, u""));

    // A web address after a local file is fetched from the web again.
    m_Server.Serve("/web", Reply(200, "from the web"));
    ASSERT_TRUE(m_Copy.Copy(Url("/web"), u"", u"", true, u""));
    wstring text;
    std::uint32_t lBytes = 0;
    ASSERT_TRUE(m_Copy.CopyToText(text, lBytes)) << m_Copy.LastFailure().Message();
    EXPECT_EQ(text, u"from the web");
}

TEST_F(KruInetCopyTest, UploadsAreNotCarriedOut) {
    m_Server.Serve("/up", Reply(200, ""));
    EXPECT_FALSE(m_Copy.Copy(Url("/up"), u"", u"", false, WinPath(TempPath("body"))));
    EXPECT_FALSE(m_Copy.UploadFile(WinPath(TempPath("body"))));
    for (const auto& request : m_Server.Requests()) {
        EXPECT_EQ(request.m_Method, "HEAD");
    }
}

TEST(KruInetCopyServerTest, ServerFromUrlTakesTheTextAfterTheScheme) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"http://books.example/dir/file", u"books.example/dir/file"},
        {u"books.example", u"books.example"},
        {u"https://a://b", u"a://b"},
        {u"", u""},
    };
    for (const auto& [pUrl, pServer] : cases) {
        wstring server = u"old";
        KruInetCopy::ServerFromUrl(server, pUrl);
        EXPECT_EQ(server, pServer);
    }
}

TEST(KruInetCopyServerTest, NothingIsSentWithoutASessionOrAConnection) {
    KruInetCopy copy;
    EXPECT_FALSE(copy.Connect(u"books.example", u"", u""));
    EXPECT_FALSE(copy.OpenRequest(u"file", false, true, u""));
    wstring text;
    std::uint32_t lBytes = 0;
    EXPECT_FALSE(copy.CopyToText(text, lBytes));
    EXPECT_EQ(copy.GetContentLength(), 0u);
}

}  // namespace
