/*
 * Runs a scripted HTTP server on POSIX sockets: one thread accepts connections and gives each a
 * worker thread, which reads requests in turn, records them and sends the answer scripted for the
 * path. The scripts, the record and the lists of workers and open sockets are shared under
 * m_Mutex, while m_bStopping ends the loops. The destructor sets that flag and shuts the sockets
 * down, so that threads blocked in accept, recv or a scripted wait return and can be joined.
 * Scripts may change while the server runs; a request gets what is set when it is answered.
 */
#include "testsupport/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <stdexcept>
#include <system_error>

namespace quillora::testing {

namespace {

// Changes ASCII letters alone, so the comparison of header names does not depend on the locale.
char Lower(char in_C) {
    return (in_C >= 'A' && in_C <= 'Z') ? static_cast<char>(in_C - 'A' + 'a') : in_C;
}

bool SameNoCase(const std::string& in_A, const std::string& in_B) {
    if (in_A.size() != in_B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in_A.size(); ++i) {
        if (Lower(in_A[i]) != Lower(in_B[i])) {
            return false;
        }
    }
    return true;
}

std::string Trim(const std::string& in_Text) {
    const std::size_t lFirst = in_Text.find_first_not_of(" \t");
    if (lFirst == std::string::npos) {
        return {};
    }
    const std::size_t lLast = in_Text.find_last_not_of(" \t\r");
    return in_Text.substr(lFirst, lLast - lFirst + 1);
}

// Gives a bound socket that does not listen yet; the caller must close it. A port of 0 in io_wPort
// is replaced by the one the system picked.
int LoopbackSocket(const std::string& in_Ip, std::uint16_t& io_wPort) {
    const int lSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (lSocket < 0) {
        throw std::system_error(errno, std::generic_category(), "socket");
    }
    // Lets a fixed port be bound again while old connections to it are still in TIME_WAIT.
    const int lOn = 1;
    ::setsockopt(lSocket, SOL_SOCKET, SO_REUSEADDR, &lOn, sizeof lOn);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only an address of the loopback network: nothing of a test is reachable from outside.
    if (::inet_pton(AF_INET, in_Ip.c_str(), &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        ::close(lSocket);
        throw std::invalid_argument("not a loopback address: " + in_Ip);
    }
    address.sin_port = htons(io_wPort);
    if (::bind(lSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because close may overwrite errno.
        const int lError = errno;
        ::close(lSocket);
        throw std::system_error(lError, std::generic_category(), "bind " + in_Ip);
    }
    // The bound address is read back, since after a bind to port 0 this is how the chosen port
    // becomes known.
    socklen_t lLength = sizeof address;
    ::getsockname(lSocket, reinterpret_cast<sockaddr*>(&address), &lLength);
    io_wPort = ntohs(address.sin_port);
    return lSocket;
}

// A status not listed still gives a complete status line: 503 is sent as "HTTP/1.1 503 Status".
const char* ReasonOf(int in_lStatus) {
    switch (in_lStatus) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

std::string RandomBody(std::size_t in_lSize, unsigned in_lSeed) {
    // The C++ standard fixes the output of mt19937 for a seed, so the bytes are the same with
    // every library; a distribution class would not promise that.
    std::mt19937 random(in_lSeed);
    std::string bytes(in_lSize, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

HttpReply Reply(int in_lStatus, std::string in_Body) {
    HttpReply reply;
    reply.m_lStatus = in_lStatus;
    reply.m_Body = std::move(in_Body);
    return reply;
}

// The first match wins when a header was sent twice. A missing header and an empty one look the
// same to the caller.
std::string RecordedRequest::Header(const std::string& in_Name) const {
    for (const auto& [name, value] : m_Headers) {
        if (SameNoCase(name, in_Name)) {
            return value;
        }
    }
    return {};
}

HttpTestServer::HttpTestServer() : HttpTestServer("127.0.0.1") {}

HttpTestServer::HttpTestServer(std::string in_LoopbackIp, std::uint16_t in_wPort)
    : m_Ip(std::move(in_LoopbackIp)), m_wPort(in_wPort) {
    m_lListener = LoopbackSocket(m_Ip, m_wPort);
    if (::listen(m_lListener, 16) != 0) {
        throw std::system_error(errno, std::generic_category(), "listen");
    }
    // Started in the body, not in the initializer list: AcceptLoop uses the mutex and the lists,
    // which are declared after m_Acceptor and constructed later than it.
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        // The flag is set under the mutex so that a thread in Wait cannot test it, miss the change
        // and then sleep through the notification.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStopping = true;
        for (int lSocket : m_Sockets) {
            ::shutdown(lSocket, SHUT_RDWR);
        }
    }
    m_Stopped.notify_all();
    ::shutdown(m_lListener, SHUT_RDWR);
    // Joined before the workers are collected: once the accept thread has ended, no worker can be
    // added.
    m_Acceptor.join();
    ::close(m_lListener);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        workers.swap(m_Workers);
    }
    // Joined without the mutex, which each worker needs to take its socket off the list before it
    // ends.
    for (std::thread& worker : workers) {
        worker.join();
    }
}

std::string HttpTestServer::Url(const std::string& in_Path) const {
    return "http://" + m_Ip + ":" + std::to_string(m_wPort) + in_Path;
}

void HttpTestServer::Serve(const std::string& in_Path, HttpReply in_Reply) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Makers.erase(in_Path);
    m_Replies[in_Path] = std::move(in_Reply);
}

void HttpTestServer::ServeWith(const std::string& in_Path,
                               std::function<HttpReply(const RecordedRequest&)> in_Make) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Answer looks at the fixed replies first, so one left here would hide the maker.
    m_Replies.erase(in_Path);
    m_Makers[in_Path] = std::move(in_Make);
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

// A port that cannot be bound shows as the constructor's std::system_error. The server returned is
// already listening, so its port cannot be lost between the choice and the use.
std::unique_ptr<HttpTestServer> HttpTestServer::OnFirstFreePort(
    std::initializer_list<std::uint16_t> in_Ports) {
    for (const std::uint16_t wPort : in_Ports) {
        try {
            return std::make_unique<HttpTestServer>("127.0.0.1", wPort);
        } catch (const std::system_error&) {
            continue;  // taken: the next
        }
    }
    return nullptr;
}

// Binds to port 0 to learn a free port, then closes the socket without listening. Nothing reserves
// the port afterwards.
std::uint16_t HttpTestServer::UnusedPort() {
    std::uint16_t wPort = 0;
    ::close(LoopbackSocket("127.0.0.1", wPort));
    return wPort;
}

void HttpTestServer::AcceptLoop() {
    while (!m_bStopping) {
        const int lSocket = ::accept4(m_lListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (lSocket < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The destructor may have gone through m_Sockets while this connection was being accepted;
        // it would miss the new socket, so the socket is closed here and no worker starts.
        if (m_bStopping) {
            ::close(lSocket);
            return;
        }
        ++m_lAccepted;
        // Listed before the worker starts and under the same lock, so the worker finds its entry
        // when it removes it.
        m_Sockets.push_back(lSocket);
        m_Workers.emplace_back([this, lSocket] { ServeConnection(lSocket); });
    }
}

void HttpTestServer::ServeConnection(int in_lSocket) {
    std::string buffer;
    char chunk[4096];
    bool bOpen = true;
    while (bOpen && !m_bStopping) {
        std::size_t lEnd;
        while ((lEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t lRead = ::recv(in_lSocket, chunk, sizeof chunk, 0);
            // 0 means that the client closed or that the destructor shut the socket down.
            if (lRead <= 0) {
                bOpen = false;
                break;
            }
            buffer.append(chunk, static_cast<std::size_t>(lRead));
            if (buffer[0] < 'A' || buffer[0] > 'Z') {
                bOpen = false;  // not HTTP (a TLS greeting, say): hang up as a plain server does
                break;
            }
        }
        if (!bOpen) {
            break;
        }
        // Keeps the line break of the last header, so that each line of the head ends in one and
        // the search in the loop below finds it.
        const std::string head = buffer.substr(0, lEnd + 2);
        // What follows the blank line stays in the buffer as the start of the next request.
        buffer.erase(0, lEnd + 4);
        RecordedRequest request;
        std::size_t lLineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lLineEnd);
        const std::size_t lSpace1 = requestLine.find(' ');
        const std::size_t lSpace2 = requestLine.find(' ', lSpace1 + 1);
        request.m_Method = requestLine.substr(0, lSpace1);
        // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives the 6 characters from
        // 4: "/a?x=1".
        request.m_Target = requestLine.substr(lSpace1 + 1, lSpace2 - lSpace1 - 1);
        for (std::size_t lStart = lLineEnd + 2; lStart < head.size();) {
            lLineEnd = head.find("\r\n", lStart);
            const std::string line = head.substr(lStart, lLineEnd - lStart);
            const std::size_t lColon = line.find(':');
            if (lColon != std::string::npos) {
                request.m_Headers.emplace_back(Trim(line.substr(0, lColon)),
                                               Trim(line.substr(lColon + 1)));
            }
            lStart = lLineEnd + 2;
        }
        {
            // Recorded before the answer goes out, so a client that has its answer finds the
            // request in Requests().
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        bOpen = Answer(in_lSocket, request);
    }
    // Held to the end of the function, past the close: the destructor cannot shut down a
    // descriptor number that has been closed and given to something else.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Sockets.begin(); it != m_Sockets.end(); ++it) {
        if (*it == in_lSocket) {
            m_Sockets.erase(it);
            break;
        }
    }
    ::close(in_lSocket);
}

bool HttpTestServer::Answer(int in_lSocket, const RecordedRequest& in_Request) {
    HttpReply reply;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const std::string path = in_Request.m_Target.substr(0, in_Request.m_Target.find('?'));
        auto it = m_Replies.find(path);
        auto maker = m_Makers.find(path);
        if (it != m_Replies.end()) {
            reply = it->second;
        } else if (maker != m_Makers.end()) {
            // Runs with m_Mutex held, so a maker must not call Serve, ServeWith or Requests on
            // this server.
            reply = maker->second(in_Request);
        } else {
            reply.m_lStatus = 404;
            reply.m_Body = "<html><body>no such page</body></html>";
        }
    }
    if (!reply.m_RequiredAuthorization.empty() &&
        in_Request.Header("Authorization") != reply.m_RequiredAuthorization) {
        // Replaces the whole reply, so scripted stalls, pauses and lengths take effect once the
        // authorization matches.
        HttpReply challenge;
        challenge.m_lStatus = 401;
        challenge.m_Body = "who are you?";
        challenge.m_Headers.emplace_back("WWW-Authenticate", "Basic realm=\"test\"");
        reply = challenge;
    }
    if (reply.m_lStallAfter == -2) {
        Wait(-1);
        return false;
    }
    std::string head =
        "HTTP/1.1 " + std::to_string(reply.m_lStatus) + " " + ReasonOf(reply.m_lStatus) + "\r\n";
    bool bKeepOpen = true;
    if (reply.m_bNoLength) {
        head += "Connection: close\r\n";
        bKeepOpen = false;
    } else if (reply.m_lAnnouncedLength >= 0) {
        head += "Content-Length: " + std::to_string(reply.m_lAnnouncedLength) + "\r\n";
        // With 10 announced and a body of 4, the client can learn that the rest is missing only
        // from the close, so the connection must not stay open.
        bKeepOpen = static_cast<std::size_t>(reply.m_lAnnouncedLength) == reply.m_Body.size();
    } else {
        head += "Content-Length: " + std::to_string(reply.m_Body.size()) + "\r\n";
    }
    for (const auto& [name, value] : reply.m_Headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    if (!SendAll(in_lSocket, head.data(), head.size())) {
        return false;
    }
    // HEAD gets the same headers, with the length of the body, but no body; body stalls and pauses
    // do not apply.
    if (in_Request.m_Method == "HEAD") {
        return bKeepOpen;
    }
    std::size_t lLimit = reply.m_Body.size();
    if (reply.m_lStallAfter >= 0 && static_cast<std::size_t>(reply.m_lStallAfter) < lLimit) {
        lLimit = static_cast<std::size_t>(reply.m_lStallAfter);
    }
    // Without a pause the chunk exceeds what is left, so one part covers everything. With a pause,
    // 10000 bytes in chunks of 4096 go out as 4096, 4096 and 1808, with two pauses and none after
    // the last part.
    const std::size_t lChunk = reply.m_lPauseMs > 0 ? reply.m_lChunk : lLimit + 1;
    for (std::size_t lSent = 0; lSent < lLimit;) {
        const std::size_t lPart = std::min(lChunk, lLimit - lSent);
        if (!SendAll(in_lSocket, reply.m_Body.data() + lSent, lPart)) {
            return false;
        }
        lSent += lPart;
        if (reply.m_lPauseMs > 0 && lSent < lLimit && !Wait(reply.m_lPauseMs)) {
            return false;
        }
    }
    // Holds also when the stall point lies at or past the end of the body: the whole body is sent,
    // then the connection is held until the server stops.
    if (reply.m_lStallAfter >= 0) {
        Wait(-1);
        return false;
    }
    return bKeepOpen;
}

bool HttpTestServer::SendAll(int in_lSocket, const char* in_pData, std::size_t in_lSize) {
    while (in_lSize > 0) {
        // MSG_NOSIGNAL turns a write to a connection the client has closed into an error; without
        // it, SIGPIPE would by default end the test process. One send may take part of the data,
        // hence the loop.
        const ssize_t lSent = ::send(in_lSocket, in_pData, in_lSize, MSG_NOSIGNAL);
        if (lSent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        in_pData += lSent;
        in_lSize -= static_cast<std::size_t>(lSent);
    }
    return true;
}

// A negative time waits until the server stops and gives false. The mutex is released during the
// sleep, so other connections go on.
bool HttpTestServer::Wait(int in_lMs) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (in_lMs < 0) {
        m_Stopped.wait(lock, [this] { return m_bStopping.load(); });
        return false;
    }
    // wait_for gives the predicate's value, true when stopping, so the negation is true after a
    // full pause.
    return !m_Stopped.wait_for(lock, std::chrono::milliseconds(in_lMs),
                               [this] { return m_bStopping.load(); });
}

}  // namespace quillora::testing
