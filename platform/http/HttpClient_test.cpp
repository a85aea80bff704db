#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/http/AddressReach.h"
#include "testsupport/HttpTestServer.h"

namespace plat::http {
namespace {

using quillora::testing::HttpReply;
using quillora::testing::HttpTestServer;
using quillora::testing::RandomBody;
using quillora::testing::Reply;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point in_Start) {
    return std::chrono::duration<double>(Clock::now() - in_Start).count();
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loopback server is reached directly, whatever proxy the machine names.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        Result<std::shared_ptr<Session>> session = Session::Open("Quillora");
        ASSERT_TRUE(session) << session.Message();
        m_pSession = *session;
        Limits limits;
        limits.m_lConnectMs = 2000;
        limits.m_lStallMs = 1000;
        limits.m_lMaxRedirects = 3;
        m_pSession->SetLimits(limits);
    }

    std::unique_ptr<Connection> Connect(const std::string& in_Server,
                                        const std::string& in_User = "",
                                        const std::string& in_Password = "") {
        Result<std::unique_ptr<Connection>> connection =
            Connection::Open(m_pSession, in_Server, in_User, in_Password);
        EXPECT_TRUE(connection) << connection.Message();
        return connection ? std::move(connection).Value() : nullptr;
    }

    std::string Origin() const { return "127.0.0.1:" + std::to_string(m_Server.Port()); }

    // Reads a whole body in blocks of 4096 bytes; the failure of a read when one fails.
    static Result<std::string> ReadAll(Request& io_Request) {
        std::string body;
        char block[4096];
        for (;;) {
            Result<std::size_t> lRead = io_Request.Read(block, sizeof block);
            if (!lRead) {
                return lRead.GetStatus();
            }
            if (*lRead == 0) {
                return body;
            }
            body.append(block, *lRead);
        }
    }

    HttpTestServer m_Server;
    std::shared_ptr<Session> m_pSession;
};

TEST_F(HttpClientTest, ReadsAWholeBodyAndItsHeaders) {
    HttpReply reply;
    reply.m_Body = RandomBody(100000, 1);
    reply.m_Headers.emplace_back("Content-Base", "http://books.example/base/");
    m_Server.Serve("/book.qxb", reply);

    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "book.qxb", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ((*request)->StatusCode(), 200);
    EXPECT_EQ((*request)->ContentLength(), 100000u);
    EXPECT_EQ((*request)->Header("content-base"), "http://books.example/base/");
    EXPECT_EQ((*request)->Header("X-Missing"), std::nullopt);
    Result<std::string> body = ReadAll(**request);
    ASSERT_TRUE(body) << body.Message();
    EXPECT_EQ(*body, reply.m_Body);

    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_Method, "GET");
    EXPECT_EQ(requests[0].m_Target, "/book.qxb");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Quillora");
}

TEST_F(HttpClientTest, LaterRequestsUseTheKeptConnection) {
    m_Server.Serve("/a", Reply(200, "first"));
    m_Server.Serve("/b", Reply(200, "second"));
    auto pConnection = Connect("http://" + Origin() + "/ignored/path");
    ASSERT_TRUE(pConnection);
    for (const char* pObject : {"a", "/b", "a?x=1"}) {
        Result<std::unique_ptr<Request>> request =
            pConnection->Send(Verb::Get, pObject, CacheUse::Normal);
        ASSERT_TRUE(request) << request.Message();
        ASSERT_TRUE(ReadAll(**request));
    }
    EXPECT_EQ(m_Server.ConnectionsAccepted(), 1);
    EXPECT_EQ(pConnection->ConnectionsOpened(), 1u);
}

TEST_F(HttpClientTest, AnErrorStatusIsAFailureNotContent) {
    m_Server.Serve("/broken", Reply(500, "<html>oops</html>"));
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    const std::pair<const char*, ErrorCode> cases[] = {
        {"missing.qxb", ErrorCode::NotFound},
        {"broken", ErrorCode::Io},
    };
    for (const auto& [pObject, code] : cases) {
        SCOPED_TRACE(pObject);
        Result<std::unique_ptr<Request>> request =
            pConnection->Send(Verb::Get, pObject, CacheUse::Normal);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.Code(), code);
        EXPECT_NE(request.Message().find(pObject), std::string::npos) << request.Message();
    }
    // The connection still serves after the failures.
    m_Server.Serve("/fine", Reply(200, "fine"));
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "fine", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ(*ReadAll(**request), "fine");
}

TEST_F(HttpClientTest, ARefusedConnectionFailsAtOnce) {
    auto pConnection = Connect("127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()));
    ASSERT_TRUE(pConnection);
    const Clock::time_point start = Clock::now();
    Result<std::unique_ptr<Request>> request = pConnection->Send(Verb::Get, "x", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::Unreachable) << request.Message();
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(HttpClientTest, AServerThatStallsTimesOut) {
    HttpReply silent;
    silent.m_lStallAfter = -2;
    m_Server.Serve("/silent", silent);
    HttpReply halfway;
    halfway.m_Body = RandomBody(50000, 2);
    halfway.m_lStallAfter = 10000;
    m_Server.Serve("/halfway", halfway);
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);

    Clock::time_point start = Clock::now();
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "silent", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::TimedOut) << request.Message();
    EXPECT_LT(SecondsSince(start), 8.0);

    request = pConnection->Send(Verb::Get, "halfway", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    start = Clock::now();
    Result<std::string> body = ReadAll(**request);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.Code(), ErrorCode::TimedOut) << body.Message();
    EXPECT_LT(SecondsSince(start), 12.0);
    // The failure stays: a further read does not report an end of data.
    char block[16];
    EXPECT_FALSE((*request)->Read(block, sizeof block));
}

// The continue callback is asked while nothing arrives, and a "no" stops the transfer at once:
// waiting for the headers, and waiting for more of the body. The limits are far away, so only
// the callback can end either wait in time.
TEST_F(HttpClientTest, TheContinueCallbackStopsATransferThatGetsNothing) {
    Limits limits = m_pSession->GetLimits();
    limits.m_lConnectMs = 120000;
    limits.m_lStallMs = 120000;
    m_pSession->SetLimits(limits);
    HttpReply silent;
    silent.m_lStallAfter = -2;
    m_Server.Serve("/silent", silent);
    HttpReply halfway;
    halfway.m_Body = RandomBody(50000, 3);
    halfway.m_lStallAfter = 1000;
    m_Server.Serve("/halfway", halfway);
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    // Stops once the server holds the request.
    int lAsked = 0;
    pConnection->SetContinue([&] {
        ++lAsked;
        return m_Server.Requests().empty();
    });

    Clock::time_point start = Clock::now();
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "silent", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::Cancelled) << request.Message();
    EXPECT_LT(SecondsSince(start), 60.0);
    EXPECT_GT(lAsked, 0);

    bool bStop = false;
    pConnection->SetContinue([&] { return !bStop; });
    request = pConnection->Send(Verb::Get, "halfway", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    bStop = true;
    start = Clock::now();
    Result<std::string> body = ReadAll(**request);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.Code(), ErrorCode::Cancelled) << body.Message();
    EXPECT_LT(SecondsSince(start), 60.0);
}

// Which servers a connection may reach is decided on the address it connects to, before
// anything is sent: a public-only connection reaches no loopback address however it is
// written or redirected to, and no connection reaches a port browsers refuse.
TEST_F(HttpClientTest, ReachesOnlyTheAddressesAndPortsTheLimitsAllow) {
    m_Server.Serve("/a", Reply(200, "a"));
    HttpTestServer outside("127.0.0.2");  // counts as public below
    HttpReply inward = Reply(302, "");
    inward.m_Headers.emplace_back("Location", m_Server.Url("/a"));
    outside.Serve("/inward", inward);
    outside.Serve("/here", Reply(200, "here"));
    ASSERT_TRUE(CountAsPublicForTests("127.0.0.2"));
    Limits limits = m_pSession->GetLimits();
    limits.m_bPublicOnly = true;
    m_pSession->SetLimits(limits);

    const std::string port = std::to_string(m_Server.Port());
    for (const std::string& server :
         {"127.0.0.1:" + port, "localhost:" + port, "2130706433:" + port, "0x7f.1:" + port,
          "127.1:" + port, "[::ffff:127.0.0.1]:" + port, "0:" + port}) {
        SCOPED_TRACE(server);
        auto pConnection = Connect(server);
        ASSERT_TRUE(pConnection);
        Result<std::unique_ptr<Request>> request =
            pConnection->Send(Verb::Get, "a", CacheUse::Normal);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.Code(), ErrorCode::AccessDenied) << request.Message();
    }
    auto pOutside = Connect(outside.Url(""));
    ASSERT_TRUE(pOutside);
    Result<std::unique_ptr<Request>> request = pOutside->Send(Verb::Get, "here", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_TRUE((*request)->FromPublicAddress());
    EXPECT_EQ(*ReadAll(**request), "here");
    request = pOutside->Send(Verb::Get, "inward", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::AccessDenied) << request.Message();
    EXPECT_EQ(m_Server.ConnectionsAccepted(), 0);
    ASSERT_TRUE(CountAsPublicForTests(""));

    // A port browsers refuse, given or redirected to, on a server that listens there.
    limits.m_bPublicOnly = false;
    limits.m_bNoBlockedPorts = true;
    m_pSession->SetLimits(limits);
    // Ports browsers refuse that are seldom taken.
    const std::unique_ptr<HttpTestServer> pBlocked =
        HttpTestServer::OnFirstFreePort({10080, 6666, 6665, 6667, 6668, 6669, 6000, 5060, 4190});
    if (!pBlocked) {
        GTEST_SKIP() << "no port browsers refuse is free here";
    }
    pBlocked->Serve("/a", Reply(200, "a"));
    HttpReply toBlocked = Reply(302, "");
    toBlocked.m_Headers.emplace_back("Location", pBlocked->Url("/a"));
    m_Server.Serve("/to-blocked", toBlocked);
    auto pConnection = Connect(pBlocked->Url(""));
    ASSERT_TRUE(pConnection);
    request = pConnection->Send(Verb::Get, "a", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::AccessDenied) << request.Message();
    pConnection = Connect(Origin());
    request = pConnection->Send(Verb::Get, "to-blocked", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::AccessDenied) << request.Message();
    EXPECT_EQ(pBlocked->ConnectionsAccepted(), 0);
    EXPECT_EQ(m_Server.ConnectionsAccepted(), 1);
}

TEST_F(HttpClientTest, ABodyShorterThanAnnouncedIsAFailure) {
    HttpReply shortReply;
    shortReply.m_Body = std::string(500, 'x');
    shortReply.m_lAnnouncedLength = 1000;
    m_Server.Serve("/short", shortReply);
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "short", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ((*request)->ContentLength(), 1000u);
    Result<std::string> body = ReadAll(**request);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.Code(), ErrorCode::Io);
}

TEST_F(HttpClientTest, ABodyWithoutLengthEndsWithTheConnection) {
    HttpReply open;
    open.m_Body = RandomBody(20000, 3);
    open.m_bNoLength = true;
    m_Server.Serve("/open", open);
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "open", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ((*request)->ContentLength(), std::nullopt);
    EXPECT_EQ(*ReadAll(**request), open.m_Body);
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit) {
    HttpReply moved = Reply(302, "moved");
    moved.m_Headers.emplace_back("Location", "/new/place");
    m_Server.Serve("/old", moved);
    m_Server.Serve("/new/place", Reply(200, "arrived"));
    HttpReply loop = Reply(302, "");
    loop.m_Headers.emplace_back("Location", "/loop");
    m_Server.Serve("/loop", loop);
    HttpReply away = Reply(302, "");
    away.m_Headers.emplace_back("Location", "file:///etc/passwd");
    m_Server.Serve("/away", away);

    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "old", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ(*ReadAll(**request), "arrived");
    EXPECT_NE((*request)->DisplayAddress().find("/new/place"), std::string::npos);
    request = Result<std::unique_ptr<Request>>(nullptr);

    request = pConnection->Send(Verb::Get, "loop", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_NE(request.Message().find("more than 3 redirects"), std::string::npos)
        << request.Message();

    request = pConnection->Send(Verb::Get, "away", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::Unsupported) << request.Message();
}

TEST_F(HttpClientTest, CredentialsGoOnlyToTheServerAndNeverIntoMessages) {
    // "reader:s3cret" in basic authentication.
    HttpReply secret = Reply(200, "welcome");
    secret.m_RequiredAuthorization = "Basic cmVhZGVyOnMzY3JldA==";
    m_Server.Serve("/secret", secret);

    auto pConnection = Connect(Origin(), "reader", "s3cret");
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "secret", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ(*ReadAll(**request), "welcome");
    request = Result<std::unique_ptr<Request>>(nullptr);

    // Credentials in the address serve as well, and a wrong password is named by no message.
    auto pWrong = Connect("http://reader:wr0ngpass@" + Origin());
    ASSERT_TRUE(pWrong);
    request = pWrong->Send(Verb::Get, "secret?key=hidden", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::AccessDenied);
    EXPECT_EQ(request.Message().find("wr0ngpass"), std::string::npos) << request.Message();
    EXPECT_EQ(request.Message().find("reader"), std::string::npos) << request.Message();
    EXPECT_EQ(request.Message().find("hidden"), std::string::npos) << request.Message();

    // A redirect to another server does not take the credentials along.
    HttpTestServer other;
    other.Serve("/elsewhere", secret);
    HttpReply away = Reply(302, "");
    away.m_Headers.emplace_back("Location", other.Url("/elsewhere"));
    away.m_RequiredAuthorization = secret.m_RequiredAuthorization;
    m_Server.Serve("/away", away);
    request = pConnection->Send(Verb::Get, "away", CacheUse::Normal);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.Code(), ErrorCode::AccessDenied);
    for (const auto& seen : other.Requests()) {
        EXPECT_EQ(seen.Header("Authorization"), "");
    }
}

// Each transfer limit ends a hostile answer in time, with a failure that names that limit.
TEST_F(HttpClientTest, EachTransferLimitFailsOnItsOwn) {
    HttpReply announced;
    announced.m_Body = RandomBody(200000, 5);
    HttpReply unannounced = announced;
    unannounced.m_bNoLength = true;
    HttpReply drip;  // one byte every 150 ms
    drip.m_Body = std::string(200, 'd');
    drip.m_lPauseMs = 150;
    drip.m_lChunk = 1;
    m_Server.Serve("/announced", announced);
    m_Server.Serve("/unannounced", unannounced);
    m_Server.Serve("/drip", drip);
    m_Server.Serve("/small", Reply(200, std::string(1000, 's')));

    struct Case {
        const char* m_pPath;
        std::uint64_t m_lMaxBodyBytes;
        std::uint32_t m_lTotalMs;
        std::uint32_t m_lMinBytesPerSecond;
        ErrorCode m_Code;  // None: the body arrives whole
        const char* m_pMessage;
        double m_dMaxSeconds;
    };
    const Case cases[] = {
        {"announced", 50000, 0, 1, ErrorCode::TooLong, "larger than 50000 bytes", 3.0},
        {"unannounced", 50000, 0, 1, ErrorCode::TooLong, "larger than 50000 bytes", 3.0},
        {"small", 1000, 0, 1, ErrorCode::None, "", 3.0},
        {"drip", 0, 1500, 1, ErrorCode::TimedOut, "longer than 1500 ms", 4.0},
        {"drip", 0, 0, 100, ErrorCode::TimedOut, "slower than 100 bytes per second", 9.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pPath + std::string(" ") + test.m_pMessage);
        Limits limits = m_pSession->GetLimits();
        limits.m_lMaxBodyBytes = test.m_lMaxBodyBytes;
        limits.m_lTotalMs = test.m_lTotalMs;
        limits.m_lMinBytesPerSecond = test.m_lMinBytesPerSecond;
        m_pSession->SetLimits(limits);
        auto pConnection = Connect(Origin());
        ASSERT_TRUE(pConnection);
        const Clock::time_point start = Clock::now();
        Result<std::unique_ptr<Request>> request =
            pConnection->Send(Verb::Get, test.m_pPath, CacheUse::Normal);
        Result<std::string> body =
            request ? ReadAll(**request) : Result<std::string>(request.GetStatus());
        EXPECT_LT(SecondsSince(start), test.m_dMaxSeconds);
        if (test.m_Code == ErrorCode::None) {
            ASSERT_TRUE(body) << body.Message();
            EXPECT_EQ(body->size(), 1000u);
            continue;
        }
        ASSERT_FALSE(body);
        EXPECT_EQ(body.Code(), test.m_Code) << body.Message();
        EXPECT_NE(body.Message().find(test.m_pMessage), std::string::npos) << body.Message();
    }
}

TEST_F(HttpClientTest, AReloadAsksCachesForAFreshCopy) {
    m_Server.Serve("/page", Reply(200, "page"));
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    for (CacheUse cache : {CacheUse::Reload, CacheUse::Normal}) {
        Result<std::unique_ptr<Request>> request = pConnection->Send(Verb::Get, "page", cache);
        ASSERT_TRUE(request) << request.Message();
        ASSERT_TRUE(ReadAll(**request));
    }
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
    EXPECT_EQ(requests[1].Header("Cache-Control"), "");
}

TEST_F(HttpClientTest, AStoppedTransferFreesTheConnectionForTheNext) {
    HttpReply big;
    big.m_Body = RandomBody(2000000, 4);
    m_Server.Serve("/big", big);
    m_Server.Serve("/small", Reply(200, "small"));
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Get, "big", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    char block[4096];
    ASSERT_TRUE((*request)->Read(block, sizeof block));
    EXPECT_THROW((void)pConnection->Send(Verb::Get, "small", CacheUse::Normal), UsageError);
    (*request)->Close();

    Result<std::unique_ptr<Request>> next = pConnection->Send(Verb::Get, "small", CacheUse::Normal);
    ASSERT_TRUE(next) << next.Message();
    EXPECT_EQ(*ReadAll(**next), "small");
    // The old request cannot read the new one's data.
    EXPECT_THROW((void)(*request)->Read(block, sizeof block), UsageError);
}

TEST_F(HttpClientTest, HttpsIsSpokenOnTheGivenPortAndNeverFallsBackToPlainText) {
    m_Server.Serve("/x", Reply(200, "plain"));
    auto pConnection = Connect("https://" + Origin());
    ASSERT_TRUE(pConnection);
    EXPECT_EQ(pConnection->Origin(), "https://" + Origin());
    Result<std::unique_ptr<Request>> request = pConnection->Send(Verb::Get, "x", CacheUse::Normal);
    // The handshake fails, or times out on a slow machine; either way nothing is asked in
    // plain text.
    ASSERT_FALSE(request);
    EXPECT_TRUE(m_Server.Requests().empty()) << request.Message();
}

TEST_F(HttpClientTest, AHeadRequestHasHeadersAndNoBody) {
    m_Server.Serve("/doc", Reply(200, std::string(3000, 'd')));
    auto pConnection = Connect(Origin());
    ASSERT_TRUE(pConnection);
    Result<std::unique_ptr<Request>> request =
        pConnection->Send(Verb::Head, "doc", CacheUse::Normal);
    ASSERT_TRUE(request) << request.Message();
    EXPECT_EQ((*request)->ContentLength(), 3000u);
    EXPECT_EQ(*ReadAll(**request), "");
    EXPECT_EQ(m_Server.Requests().at(0).m_Method, "HEAD");
}

}  // namespace
}  // namespace plat::http
