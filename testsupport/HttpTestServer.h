// A small HTTP/1.1 server for tests, on the loopback address and a port the system picks, so
// that the web client is tested without any outside network.
//
// Each answer is scripted by path (the query does not count): its status, body, headers, and
// the faults a test needs: no Content-Length, a body shorter than announced, a stall before
// the answer or after some bytes of the body, a redirect. Keep-alive is honoured, and the
// server counts the connections it accepted, so a test can see whether a client used its
// connection again. Requests are recorded (request line and headers) for tests that check what
// a client sent. Unknown paths answer 404.
//
// The server runs on threads of its own; a stalled answer waits until the server is destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillora::testing {

struct HttpReply {
    int m_lStatus = 200;
    std::string m_Body;
    std::vector<std::pair<std::string, std::string>> m_Headers;  // more headers to send
    bool m_bNoLength = false;  // no Content-Length: the body ends when the connection closes
    // A Content-Length other than the body's size (the connection closes after the body).
    long long m_lAnnouncedLength = -1;
    // Stop sending (and keep the connection open) after this many body bytes; -1 never;
    // -2 before the status line.
    long long m_lStallAfter = -1;
    // Pause this long after every m_lChunk bytes of the body (0: send at once).
    int m_lPauseMs = 0;
    std::size_t m_lChunk = 4096;
    // When not empty, requests without exactly this Authorization header get 401 with a
    // challenge for basic authentication.
    std::string m_RequiredAuthorization;
};

// in_lSize bytes of every value, the same for the same seed: a body that shows any byte lost,
// moved or changed.
std::string RandomBody(std::size_t in_lSize, unsigned in_lSeed);

// An answer with a status and a body, the rest as by default.
HttpReply Reply(int in_lStatus, std::string in_Body);

struct RecordedRequest {
    std::string m_Method;
    std::string m_Target;  // as sent: path and query
    std::vector<std::pair<std::string, std::string>> m_Headers;

    // A header by name (without regard to case); empty when missing.
    std::string Header(const std::string& in_Name) const;
};

class HttpTestServer {
public:
    HttpTestServer();
    // A server on another address of the loopback network ("127.0.0.2"), on in_wPort or, for
    // 0, a port the system picks; throws when it cannot listen there.
    explicit HttpTestServer(std::string in_LoopbackIp, std::uint16_t in_wPort = 0);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t Port() const { return m_wPort; }
    // "http://<address>:<port>" + in_Path (which starts with "/").
    std::string Url(const std::string& in_Path) const;

    void Serve(const std::string& in_Path, HttpReply in_Reply);
    // Answers in_Path with what in_Make gives for each request (for answers that depend on
    // the query). Called on a server thread; takes the place of a fixed answer of the path.
    void ServeWith(const std::string& in_Path,
                   std::function<HttpReply(const RecordedRequest&)> in_Make);

    std::vector<RecordedRequest> Requests() const;
    int ConnectionsAccepted() const { return m_lAccepted.load(); }

    // A loopback port on which nothing listens (it was free a moment ago).
    static std::uint16_t UnusedPort();
    // A server on 127.0.0.1 at the first of in_Ports that is free; null when none is.
    static std::unique_ptr<HttpTestServer> OnFirstFreePort(
        std::initializer_list<std::uint16_t> in_Ports);

private:
    void AcceptLoop();
    void ServeConnection(int in_lSocket);
    // Sends the scripted answer; false when the connection must close afterwards.
    bool Answer(int in_lSocket, const RecordedRequest& in_Request);
    bool SendAll(int in_lSocket, const char* in_pData, std::size_t in_lSize);
    // Sleeps, or returns early (false) when the server stops.
    bool Wait(int in_lMs);

    int m_lListener = -1;
    std::string m_Ip;
    std::uint16_t m_wPort = 0;
    std::thread m_Acceptor;
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_lAccepted{0};
    mutable std::mutex m_Mutex;
    std::condition_variable m_Stopped;
    std::map<std::string, HttpReply> m_Replies;
    std::map<std::string, std::function<HttpReply(const RecordedRequest&)>> m_Makers;
    std::vector<RecordedRequest> m_Requests;
    std::vector<std::thread> m_Workers;
    std::vector<int> m_Sockets;
};

}  // namespace quillora::testing
