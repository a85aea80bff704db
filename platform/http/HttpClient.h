// The HTTP client: a session, connections to one server each, and one request at a time on a
// connection, read block by block. Backed by libcurl.
//
// - Session: the agent name and the limits every connection of the session uses. Proxies are
//   the system's preconfigured ones: the http_proxy, https_proxy and no_proxy settings of the
//   environment.
// - Connection: one server (scheme, host and port; see Address.h) and the credentials to offer
//   it. The network connection it opens is kept and used again by later requests, until the
//   Connection dies or the server closes it.
// - Request: sent when made; Send returns once the final answer's status line and headers are
//   in (redirects are followed, at most Limits::m_lMaxRedirects of them) and fails unless that
//   status is 2xx, so an error page is never taken for the content. The body is then read in
//   blocks by Read, which blocks until data, the end or a failure comes. The caller reports
//   progress and decides whether to go on between blocks; dropping the Request (or
//   Request::Close) stops the transfer.
//
// Safety: TLS certificates and host names are always verified against the system's trusted
// certificates; only http and https are spoken, also after a redirect; credentials are sent to
// the connection's own server only (never to a server a redirect leads to) and appear in no
// message, and neither does an address's query. Nothing of this layer writes a log.
//
// Limits (Limits below), each reached with a failure of its own:
// - a connection attempt that takes longer than m_lConnectMs: TimedOut, "to connect";
// - a transfer slower than m_lMinBytesPerSecond (one byte per second unless set) for
//   m_lStallMs: TimedOut, "slower than" (libcurl measures speed over a few seconds, so a stall
//   after data may take up to about five seconds more to be seen);
// - a whole transfer (connection, redirects, headers and body) longer than m_lTotalMs, when
//   set: TimedOut, "longer than";
// - a body larger than m_lMaxBodyBytes, when set: TooLong, at once when the announced length
//   is larger, else when the first byte past the limit arrives (nothing past it is kept);
// - more than m_lMaxRedirects redirects: Io, "redirects";
// - an address that is not public (m_bPublicOnly) or a port browsers refuse
//   (m_bNoBlockedPorts): AccessDenied, before anything is sent to it;
// - the caller's continue callback (Connection::SetContinue) answering false: Cancelled.
// Other failures answer a Status: Unreachable (refused, unknown host), NotFound (404, 410),
// AccessDenied (401, 403, 407), Unsupported (a scheme), Io (any other status, a broken or
// short transfer, a certificate not trusted).
//
// Threads: a Session may be shared; a Connection and its Request are used by one thread at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/http/Address.h"

namespace plat::http {

// How long a request waits for the network at most before the connection's continue
// callback is asked again.
inline constexpr std::uint32_t kContinueEveryMs = 100;

struct Limits {
    std::uint32_t m_lConnectMs = 12000;
    // The longest stretch without progress of a transfer; the send and the receive time-outs
    // of the original platform both map to it.
    std::uint32_t m_lStallMs = 12000;
    std::uint32_t m_lMaxRedirects = 10;
    // The slowest average speed, in bytes per second, that a transfer may keep up for
    // m_lStallMs (at least 1).
    std::uint32_t m_lMinBytesPerSecond = 1;
    // The longest a whole transfer may last, in milliseconds; 0 for no limit.
    std::uint32_t m_lTotalMs = 0;
    // The most bytes the body of one answer may have; 0 for no limit.
    std::uint64_t m_lMaxBodyBytes = 0;
    // Which servers may be reached, decided on each address a connection is about to be made
    // to (after the name look-up, and after every redirect), before it is made
    // (AddressReach.h): only public addresses, when set; no port browsers refuse, when set.
    bool m_bPublicOnly = false;
    bool m_bNoBlockedPorts = false;
};

class Session {
public:
    // Prepares libcurl once per process; Unsupported when it cannot be.
    static Result<std::shared_ptr<Session>> Open(std::string_view in_Agent);

    const std::string& Agent() const { return m_Agent; }
    const Limits& GetLimits() const { return m_Limits; }
    // Applies to connections made afterwards.
    void SetLimits(const Limits& in_Limits) { m_Limits = in_Limits; }

private:
    explicit Session(std::string in_Agent) : m_Agent(std::move(in_Agent)) {}

    std::string m_Agent;
    Limits m_Limits;
};

enum class Verb { Get, Head };

enum class CacheUse {
    Normal,  // caches between here and the server may answer
    Reload,  // ask every cache on the way for a fresh copy
};

class Request;

class Connection {
public:
    // A connection to the server of in_Server (an address as ParseAddress reads it; its path
    // is not used). in_User and in_Password, when not empty, are offered to that server when
    // it asks for them; otherwise the credentials the address carries, if any. Nothing is sent
    // yet: a refused or unknown server shows at the first request.
    static Result<std::unique_ptr<Connection>> Open(std::shared_ptr<const Session> in_pSession,
                                                    std::string_view in_Server,
                                                    std::string_view in_User,
                                                    std::string_view in_Password);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The server's scheme, host and port, without credentials.
    const std::string& Origin() const;

    // Sends a request for an object of the server (a path with or without its leading "/",
    // optionally with "?" and a query; see ObjectPath) and waits for the final answer's
    // headers. A connection has at most one open request: asking for another while one is
    // open is misuse (UsageError).
    Result<std::unique_ptr<Request>> Send(Verb in_Verb, std::string_view in_Object,
                                          CacheUse in_Cache);

    // The number of network connections opened so far: lets callers and tests see that
    // later requests used the kept one.
    std::uint32_t ConnectionsOpened() const;

    // Asked at least every kContinueEveryMs while a request of this connection waits for the
    // network (to connect, for the answer's headers, for its body), whether bytes arrive or
    // not; answering false stops the transfer at once: Send or Read fails with Cancelled.
    void SetContinue(std::function<bool()> in_Continue);

    struct Channel;

private:
    Connection() = default;
    std::shared_ptr<Channel> m_pChannel;
};

class Request {
public:
    ~Request();  // stops a transfer still running
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // The final answer's status code (after redirects).
    long StatusCode() const;
    // The length of the body the server announced; none without a Content-Length header.
    std::optional<std::uint64_t> ContentLength() const;
    // A header of the final answer by name (without regard to case); none when missing.
    std::optional<std::string> Header(std::string_view in_Name) const;
    // The address the answer came from, for messages (no credentials, no query).
    const std::string& DisplayAddress() const;
    // The address the final answer came from, after redirects, with its query and without
    // credentials: what references in the answer resolve against.
    const std::string& FinalAddress() const;
    // True when the network address the final answer came from is public (AddressReach.h).
    bool FromPublicAddress() const;

    // Reads up to in_Size bytes of the body; 0 at its end. A broken, short or stalled transfer
    // fails (and so does every later read).
    Result<std::size_t> Read(void* io_pBuffer, std::size_t in_Size);
    // Stops the transfer; the connection is free for the next request.
    void Close();

private:
    friend class Connection;
    explicit Request(std::shared_ptr<Connection::Channel> in_pChannel);
    // False once a later request was sent on the connection.
    bool IsCurrent() const;

    std::shared_ptr<Connection::Channel> m_pChannel;
    std::uint64_t m_lGeneration = 0;
};

}  // namespace plat::http
