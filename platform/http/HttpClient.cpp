#include "platform/http/HttpClient.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/http/AddressReach.h"

namespace plat::http {

namespace {

// Bytes of body kept waiting for Read before the transfer is paused, so that a slow reader
// never makes the client hold a whole file in memory.
constexpr std::size_t kMaxPending = 256 * 1024;
// How long one wait for the network may last before the transfer's timers and the caller's
// continue callback are looked at again.
constexpr int kPollMs = static_cast<int>(kContinueEveryMs);

std::once_flag g_GlobalInit;
CURLcode g_lGlobalInit = CURLE_OK;

std::string_view Trim(std::string_view in_Text) {
    while (!in_Text.empty() && (in_Text.front() == ' ' || in_Text.front() == '\t')) {
        in_Text.remove_prefix(1);
    }
    while (!in_Text.empty() && (in_Text.back() == ' ' || in_Text.back() == '\t' ||
                                in_Text.back() == '\r' || in_Text.back() == '\n')) {
        in_Text.remove_suffix(1);
    }
    return in_Text;
}

// What a transfer saw besides libcurl's result code, to tell its limits apart.
struct TransferFacts {
    bool m_bTooLarge = false;      // the body passed the byte limit
    bool m_bTooSlow = false;       // libcurl's low-speed check ended it
    bool m_bNoConnection = false;  // libcurl's connect (or name look-up) time-out ended it
    bool m_bNotPublic = false;     // an address that is not public was refused
    bool m_bBlockedPort = false;   // a port browsers refuse was refused
    bool m_bStopped = false;       // the caller's continue callback stopped it
};

Status TimeFailure(const std::string& in_Display, const Limits& in_Limits,
                   const TransferFacts& in_Facts) {
    if (in_Facts.m_bTooSlow) {
        return Status::Failure(
            ErrorCode::TimedOut,
            in_Display + ": the transfer was slower than " +
                std::to_string(std::max<std::uint32_t>(1, in_Limits.m_lMinBytesPerSecond)) +
                " bytes per second for " + std::to_string(in_Limits.m_lStallMs) + " ms");
    }
    if (!in_Facts.m_bNoConnection && in_Limits.m_lTotalMs > 0) {
        return Status::Failure(ErrorCode::TimedOut,
                               in_Display + ": the transfer took longer than " +
                                   std::to_string(in_Limits.m_lTotalMs) + " ms");
    }
    return Status::Failure(ErrorCode::TimedOut, in_Display + ": no connection within " +
                                                    std::to_string(in_Limits.m_lConnectMs) +
                                                    " ms to connect");
}

// The failure for a transfer that libcurl ended with in_lCode.
Status TransferFailure(CURLcode in_lCode, const std::string& in_Display, const Limits& in_Limits,
                       const TransferFacts& in_Facts) {
    const std::string reason = curl_easy_strerror(in_lCode);
    if (in_Facts.m_bStopped) {
        return Status::Failure(ErrorCode::Cancelled, in_Display + ": the transfer was stopped");
    }
    if (in_lCode == CURLE_COULDNT_CONNECT && (in_Facts.m_bNotPublic || in_Facts.m_bBlockedPort)) {
        return Status::Failure(
            ErrorCode::AccessDenied,
            in_Display + (in_Facts.m_bBlockedPort ? ": the port is one browsers refuse"
                                                  : ": the server's address is not public"));
    }
    if (in_Facts.m_bTooLarge || in_lCode == CURLE_FILESIZE_EXCEEDED) {
        return Status::Failure(ErrorCode::TooLong, in_Display + ": the answer is larger than " +
                                                       std::to_string(in_Limits.m_lMaxBodyBytes) +
                                                       " bytes");
    }
    switch (in_lCode) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Status::Failure(ErrorCode::Unreachable,
                                   in_Display + ": the server cannot be reached (" + reason + ")");
        case CURLE_OPERATION_TIMEDOUT:
            return TimeFailure(in_Display, in_Limits, in_Facts);
        case CURLE_TOO_MANY_REDIRECTS:
            return Status::Failure(ErrorCode::Io, in_Display + ": more than " +
                                                      std::to_string(in_Limits.m_lMaxRedirects) +
                                                      " redirects");
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Status::Failure(ErrorCode::Unsupported,
                                   in_Display +
                                       ": a redirect to an address that is not http "
                                       "or https");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return Status::Failure(ErrorCode::Io,
                                   in_Display + ": no trusted secure connection (" + reason + ")");
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return Status::Failure(ErrorCode::AccessDenied, in_Display + ": " + reason);
        default:
            return Status::Failure(ErrorCode::Io, in_Display + ": " + reason);
    }
}

Status AnswerFailure(long in_lStatus, const std::string& in_Display) {
    ErrorCode code = ErrorCode::Io;
    if (in_lStatus == 404 || in_lStatus == 410) {
        code = ErrorCode::NotFound;
    } else if (in_lStatus == 401 || in_lStatus == 403 || in_lStatus == 407) {
        code = ErrorCode::AccessDenied;
    }
    return Status::Failure(
        code, in_Display + ": the server answered with status " + std::to_string(in_lStatus));
}

// The address for messages, without credentials or query.
std::string DisplayOf(const std::string& in_Url) {
    Result<Address> address = ParseAddress(in_Url);
    return address ? address->ForDisplay() : std::string("a web address");
}

// The address an answer came from, without credentials (with its query).
std::string AddressOf(const std::string& in_Url) {
    Result<Address> address = ParseAddress(in_Url);
    return address ? address->Origin() + "/" + address->m_Object : std::string();
}

}  // namespace

// What a connection and its one open request share.
struct Connection::Channel {
    ~Channel() {
        EndTransfer();
        if (m_pEasy != nullptr) {
            curl_easy_cleanup(m_pEasy);
        }
        if (m_pMulti != nullptr) {
            curl_multi_cleanup(m_pMulti);
        }
        if (m_pHeaders != nullptr) {
            curl_slist_free_all(m_pHeaders);
        }
    }

    // Runs the transfer until in_Until holds or the transfer has ended, or the caller's
    // continue callback stops it.
    template <class Until>
    void Drive(Until in_Until) {
        auto asked = std::chrono::steady_clock::now();
        while (!in_Until() && !m_bEnded) {
            if (m_Continue &&
                std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(kPollMs)) {
                asked = std::chrono::steady_clock::now();
                if (!m_Continue()) {
                    m_Facts.m_bStopped = true;
                    EndWith(CURLE_ABORTED_BY_CALLBACK);
                    return;
                }
            }
            int lRunning = 0;
            const CURLMcode lPerformed = curl_multi_perform(m_pMulti, &lRunning);
            if (lPerformed != CURLM_OK) {
                EndWith(CURLE_FAILED_INIT);
                return;
            }
            int lQueued = 0;
            while (CURLMsg* pMessage = curl_multi_info_read(m_pMulti, &lQueued)) {
                if (pMessage->msg == CURLMSG_DONE && pMessage->easy_handle == m_pEasy) {
                    EndWith(pMessage->data.result);
                }
            }
            if (in_Until() || m_bEnded) {
                return;
            }
            curl_multi_poll(m_pMulti, nullptr, 0, kPollMs, nullptr);
        }
    }

    void EndWith(CURLcode in_lResult) {
        m_bEnded = true;
        m_lResult = in_lResult;
        m_bFinalHeaders = true;  // no more headers can come
    }

    // Takes the easy handle out of the multi handle: a finished transfer leaves its network
    // connection in the multi handle's cache for the next request; an unfinished one closes it.
    void EndTransfer() {
        if (!m_bAttached) {
            return;
        }
        long lNew = 0;
        if (curl_easy_getinfo(m_pEasy, CURLINFO_NUM_CONNECTS, &lNew) == CURLE_OK && lNew > 0) {
            m_lConnections += static_cast<std::uint32_t>(lNew);
        }
        curl_multi_remove_handle(m_pMulti, m_pEasy);
        m_bAttached = false;
        m_bRequestOpen = false;
    }

    static std::size_t OnBody(char* in_pData, std::size_t in_lSize, std::size_t in_lCount,
                              void* io_pChannel) {
        auto* pChannel = static_cast<Channel*>(io_pChannel);
        if (pChannel->Pending() >= kMaxPending) {
            pChannel->m_bPaused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        pChannel->m_bFinalHeaders = true;
        pChannel->m_bAnswered = true;
        const std::size_t lBytes = in_lSize * in_lCount;
        const std::uint64_t lMax = pChannel->m_Limits.m_lMaxBodyBytes;
        pChannel->m_lBodyBytes += lBytes;
        if (lMax > 0 && pChannel->m_lBodyBytes > lMax) {
            pChannel->m_Facts.m_bTooLarge = true;
            return 0;  // ends the transfer; nothing past the limit is kept
        }
        pChannel->m_Pending.append(in_pData, lBytes);
        return lBytes;
    }

    // Every network connection is made here: to an address and port the limits allow, or
    // not at all (libcurl then tries the server's next address, or fails to connect).
    static curl_socket_t OnOpenSocket(void* io_pChannel, curlsocktype /*in_Purpose*/,
                                      curl_sockaddr* in_pAddress) {
        auto* pChannel = static_cast<Channel*>(io_pChannel);
        const sockaddr* pAddress = &in_pAddress->addr;
        std::uint16_t wPort = 0;
        if (pAddress->sa_family == AF_INET) {
            sockaddr_in v4{};
            std::memcpy(&v4, pAddress, sizeof v4);
            wPort = ntohs(v4.sin_port);
        } else if (pAddress->sa_family == AF_INET6) {
            sockaddr_in6 v6{};
            std::memcpy(&v6, pAddress, sizeof v6);
            wPort = ntohs(v6.sin6_port);
        }
        if (pChannel->m_Limits.m_bNoBlockedPorts && IsBlockedPort(wPort)) {
            pChannel->m_Facts.m_bBlockedPort = true;
            return CURL_SOCKET_BAD;
        }
        if (pChannel->m_Limits.m_bPublicOnly && !IsPublicAddress(pAddress)) {
            pChannel->m_Facts.m_bNotPublic = true;
            return CURL_SOCKET_BAD;
        }
        return ::socket(in_pAddress->family, in_pAddress->socktype | SOCK_CLOEXEC,
                        in_pAddress->protocol);
    }

    static std::size_t OnHeader(char* in_pData, std::size_t in_lSize, std::size_t in_lCount,
                                void* io_pChannel) {
        auto* pChannel = static_cast<Channel*>(io_pChannel);
        pChannel->TakeHeaderLine(std::string_view(in_pData, in_lSize * in_lCount));
        return in_lSize * in_lCount;
    }

    // Headers come in blocks, one per answer (informational answers and redirects first);
    // only the last block belongs to the content.
    void TakeHeaderLine(std::string_view in_Line) {
        if (in_Line.substr(0, 5) == "HTTP/") {
            m_Headers.clear();
            return;
        }
        const std::string_view line = Trim(in_Line);
        if (!line.empty()) {
            const std::size_t lColon = line.find(':');
            if (lColon != std::string_view::npos) {
                m_Headers.emplace_back(std::string(Trim(line.substr(0, lColon))),
                                       std::string(Trim(line.substr(lColon + 1))));
            }
            return;
        }
        long lStatus = 0;
        curl_easy_getinfo(m_pEasy, CURLINFO_RESPONSE_CODE, &lStatus);
        const bool bInformational = lStatus >= 100 && lStatus < 200;
        const bool bFollowed = (lStatus == 301 || lStatus == 302 || lStatus == 303 ||
                                lStatus == 307 || lStatus == 308) &&
                               HeaderValue("Location").has_value();
        // With credentials, libcurl answers a challenge by asking again; whether it does is
        // not told here. A challenge that stays final shows by its body or by the end of the
        // transfer (libcurl passes on the body of the final answer only).
        const bool bChallenged = (lStatus == 401 || lStatus == 407) && m_bHasCredentials;
        if (!bInformational && !bFollowed && !bChallenged) {
            m_bFinalHeaders = true;
            m_bAnswered = true;
        }
    }

    std::optional<std::string> HeaderValue(std::string_view in_Name) const {
        for (const auto& [name, value] : m_Headers) {
            if (curl_strequal(name.c_str(), std::string(in_Name).c_str())) {
                return value;
            }
        }
        return std::nullopt;
    }

    std::size_t Pending() const { return m_Pending.size() - m_lPendingStart; }

    // The failure of the transfer that libcurl ended with in_lCode.
    Status Failure(CURLcode in_lCode) {
        // libcurl names the time-out that ended a transfer: its low-speed check, its connect or
        // name look-up phase, or else the whole transfer's time (a clock of ours would start a
        // moment apart from libcurl's and could tell the last two apart wrongly).
        const std::string_view text(m_ErrorText);
        m_Facts.m_bTooSlow = text.starts_with("Operation too slow");
        m_Facts.m_bNoConnection = text.starts_with("Connection timed out") ||
                                  text.starts_with("Resolving timed out") ||
                                  text.starts_with("Failed to connect");
        return TransferFailure(in_lCode, m_Display, m_Limits, m_Facts);
    }

    std::shared_ptr<const Session> m_pSession;
    std::function<bool()> m_Continue;
    Limits m_Limits;  // the session's limits when the connection was opened
    Address m_Server;
    std::string m_Origin;
    std::string m_User;
    std::string m_Password;
    bool m_bHasCredentials = false;
    CURLM* m_pMulti = nullptr;
    CURL* m_pEasy = nullptr;
    curl_slist* m_pHeaders = nullptr;
    std::uint32_t m_lConnections = 0;
    std::uint64_t m_lGeneration = 0;  // counts the requests sent, so an old Request is told apart

    // The open request.
    bool m_bRequestOpen = false;
    bool m_bAttached = false;      // the easy handle is in the multi handle
    bool m_bFinalHeaders = false;  // no more headers will come
    bool m_bAnswered = false;      // the final answer's headers are in
    bool m_bEnded = false;
    bool m_bPaused = false;
    CURLcode m_lResult = CURLE_OK;
    std::uint64_t m_lBodyBytes = 0;  // body bytes of the final answer taken so far
    TransferFacts m_Facts;
    char m_ErrorText[CURL_ERROR_SIZE] = {};
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::string m_Pending;
    std::size_t m_lPendingStart = 0;
    std::string m_Display;
    std::string m_Effective;  // the final answer's address, without credentials
    Status m_Failure;
};

Result<std::shared_ptr<Session>> Session::Open(std::string_view in_Agent) {
    std::call_once(g_GlobalInit, [] { g_lGlobalInit = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (g_lGlobalInit != CURLE_OK) {
        return Status::Failure(
            ErrorCode::Unsupported,
            std::string("the web client cannot start: ") + curl_easy_strerror(g_lGlobalInit));
    }
    return std::shared_ptr<Session>(new Session(std::string(in_Agent)));
}

Result<std::unique_ptr<Connection>> Connection::Open(std::shared_ptr<const Session> in_pSession,
                                                     std::string_view in_Server,
                                                     std::string_view in_User,
                                                     std::string_view in_Password) {
    if (!in_pSession) {
        throw UsageError("a connection opened without a session");
    }
    Result<Address> server = ParseAddress(in_Server);
    if (!server) {
        return server.GetStatus();
    }
    auto pChannel = std::make_shared<Channel>();
    pChannel->m_pSession = std::move(in_pSession);
    pChannel->m_Server = std::move(server).Value();
    pChannel->m_Origin = pChannel->m_Server.Origin();
    const bool bGiven = !in_User.empty() || !in_Password.empty();
    pChannel->m_User = bGiven ? std::string(in_User) : pChannel->m_Server.m_User;
    pChannel->m_Password = bGiven ? std::string(in_Password) : pChannel->m_Server.m_Password;
    pChannel->m_pMulti = curl_multi_init();
    pChannel->m_pEasy = curl_easy_init();
    if (pChannel->m_pMulti == nullptr || pChannel->m_pEasy == nullptr) {
        return Status::Failure(ErrorCode::Io,
                               "no memory for a connection to " + pChannel->m_Origin);
    }
    CURL* pEasy = pChannel->m_pEasy;
    pChannel->m_Limits = pChannel->m_pSession->GetLimits();
    const Limits& limits = pChannel->m_Limits;
    const long lStallSeconds = std::max<long>(1, (limits.m_lStallMs + 999) / 1000);
    const long lMinSpeed = std::max<long>(1, static_cast<long>(limits.m_lMinBytesPerSecond));
    bool bSet =
        curl_easy_setopt(pEasy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_USERAGENT, pChannel->m_pSession->Agent().c_str()) ==
            CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_MAXREDIRS, static_cast<long>(limits.m_lMaxRedirects)) ==
            CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_UNRESTRICTED_AUTH, 0L) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(limits.m_lConnectMs)) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_LIMIT, lMinSpeed) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_TIME, lStallSeconds) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &Channel::OnBody) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, pChannel.get()) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_HEADERFUNCTION, &Channel::OnHeader) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_HEADERDATA, pChannel.get()) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_ERRORBUFFER, pChannel->m_ErrorText) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_OPENSOCKETFUNCTION, &Channel::OnOpenSocket) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_OPENSOCKETDATA, pChannel.get()) == CURLE_OK &&
        curl_easy_setopt(pEasy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.m_lTotalMs)) ==
            CURLE_OK;
    if (bSet && limits.m_lMaxBodyBytes > 0) {
        bSet = curl_easy_setopt(pEasy, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(limits.m_lMaxBodyBytes)) == CURLE_OK;
    }
    pChannel->m_bHasCredentials = !pChannel->m_User.empty() || !pChannel->m_Password.empty();
    if (bSet && pChannel->m_bHasCredentials) {
        // Offered when the server asks, in the safest form it accepts.
        bSet = curl_easy_setopt(pEasy, CURLOPT_HTTPAUTH, CURLAUTH_ANY) == CURLE_OK &&
               curl_easy_setopt(pEasy, CURLOPT_USERNAME, pChannel->m_User.c_str()) == CURLE_OK &&
               curl_easy_setopt(pEasy, CURLOPT_PASSWORD, pChannel->m_Password.c_str()) == CURLE_OK;
    }
    if (!bSet) {
        return Status::Failure(
            ErrorCode::Unsupported,
            "the web client lacks a feature the connection to " + pChannel->m_Origin + " needs");
    }
    std::unique_ptr<Connection> pConnection(new Connection());
    pConnection->m_pChannel = std::move(pChannel);
    return pConnection;
}

Connection::~Connection() = default;

const std::string& Connection::Origin() const {
    return m_pChannel->m_Origin;
}

std::uint32_t Connection::ConnectionsOpened() const {
    return m_pChannel->m_lConnections;
}

void Connection::SetContinue(std::function<bool()> in_Continue) {
    m_pChannel->m_Continue = std::move(in_Continue);
}

Result<std::unique_ptr<Request>> Connection::Send(Verb in_Verb, std::string_view in_Object,
                                                  CacheUse in_Cache) {
    Channel& channel = *m_pChannel;
    if (channel.m_bRequestOpen) {
        throw UsageError("a second request opened on the connection to " + channel.m_Origin);
    }
    const std::string url = channel.m_Origin + ObjectPath(in_Object);
    Result<Address> target = ParseAddress(url);
    if (!target) {
        return target.GetStatus();
    }
    channel.m_Display = target->ForDisplay();

    if (channel.m_pHeaders != nullptr) {
        curl_slist_free_all(channel.m_pHeaders);
        channel.m_pHeaders = nullptr;
    }
    if (in_Cache == CacheUse::Reload) {
        // What a reload asks of the caches on the way.
        channel.m_pHeaders = curl_slist_append(nullptr, "Cache-Control: no-cache");
        channel.m_pHeaders = curl_slist_append(channel.m_pHeaders, "Pragma: no-cache");
    }
    CURL* pEasy = channel.m_pEasy;
    if (curl_easy_setopt(pEasy, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl_easy_setopt(pEasy, CURLOPT_NOBODY, in_Verb == Verb::Head ? 1L : 0L) != CURLE_OK ||
        curl_easy_setopt(pEasy, CURLOPT_HTTPGET, in_Verb == Verb::Get ? 1L : 0L) != CURLE_OK ||
        curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, channel.m_pHeaders) != CURLE_OK) {
        return Status::Failure(ErrorCode::Io, channel.m_Display + ": the request cannot be made");
    }

    channel.m_bFinalHeaders = false;
    channel.m_bAnswered = false;
    channel.m_bEnded = false;
    channel.m_bPaused = false;
    channel.m_lResult = CURLE_OK;
    channel.m_lBodyBytes = 0;
    channel.m_Facts = TransferFacts();
    channel.m_ErrorText[0] = '\0';
    channel.m_Headers.clear();
    channel.m_Pending.clear();
    channel.m_lPendingStart = 0;
    channel.m_Failure = Status();
    if (curl_multi_add_handle(channel.m_pMulti, pEasy) != CURLM_OK) {
        return Status::Failure(ErrorCode::Io, channel.m_Display + ": the request cannot be sent");
    }
    channel.m_bAttached = true;
    channel.m_bRequestOpen = true;
    ++channel.m_lGeneration;

    channel.Drive([&channel] { return channel.m_bFinalHeaders; });
    // A failure after the answer's headers (a short body) is reported by Read, after the
    // bytes that did arrive.
    if (channel.m_bEnded && channel.m_lResult != CURLE_OK && !channel.m_bAnswered) {
        Status failure = channel.Failure(channel.m_lResult);
        channel.EndTransfer();
        return failure;
    }
    char* pEffective = nullptr;
    if (curl_easy_getinfo(pEasy, CURLINFO_EFFECTIVE_URL, &pEffective) == CURLE_OK &&
        pEffective != nullptr) {
        channel.m_Display = DisplayOf(pEffective);
        channel.m_Effective = AddressOf(pEffective);
    }
    long lStatus = 0;
    curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &lStatus);
    if (lStatus < 200 || lStatus > 299) {
        Status failure = AnswerFailure(lStatus, channel.m_Display);
        channel.EndTransfer();
        return failure;
    }
    return std::unique_ptr<Request>(new Request(m_pChannel));
}

Request::Request(std::shared_ptr<Connection::Channel> in_pChannel)
    : m_pChannel(std::move(in_pChannel)), m_lGeneration(m_pChannel->m_lGeneration) {}

Request::~Request() {
    Close();
}

bool Request::IsCurrent() const {
    return m_lGeneration == m_pChannel->m_lGeneration;
}

void Request::Close() {
    if (IsCurrent()) {
        m_pChannel->EndTransfer();
        m_pChannel->m_Pending.clear();
        m_pChannel->m_lPendingStart = 0;
    }
}

long Request::StatusCode() const {
    long lStatus = 0;
    curl_easy_getinfo(m_pChannel->m_pEasy, CURLINFO_RESPONSE_CODE, &lStatus);
    return lStatus;
}

std::optional<std::uint64_t> Request::ContentLength() const {
    curl_off_t lLength = -1;
    if (curl_easy_getinfo(m_pChannel->m_pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &lLength) !=
            CURLE_OK ||
        lLength < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(lLength);
}

std::optional<std::string> Request::Header(std::string_view in_Name) const {
    return m_pChannel->HeaderValue(in_Name);
}

const std::string& Request::DisplayAddress() const {
    return m_pChannel->m_Display;
}

const std::string& Request::FinalAddress() const {
    return m_pChannel->m_Effective;
}

bool Request::FromPublicAddress() const {
    char* pIp = nullptr;
    return curl_easy_getinfo(m_pChannel->m_pEasy, CURLINFO_PRIMARY_IP, &pIp) == CURLE_OK &&
           pIp != nullptr && IsPublicAddress(std::string_view(pIp));
}

Result<std::size_t> Request::Read(void* io_pBuffer, std::size_t in_Size) {
    Connection::Channel& channel = *m_pChannel;
    if (!IsCurrent()) {
        throw UsageError("a read of a request to " + channel.m_Display +
                         " after a later request on its connection");
    }
    if (!channel.m_Failure.IsOk()) {
        return channel.m_Failure;
    }
    if (!channel.m_bAttached) {
        if (channel.Pending() == 0 && !channel.m_bEnded) {
            throw UsageError("a read of a closed request to " + channel.m_Display);
        }
    } else {
        channel.Drive([&channel] { return channel.Pending() > 0; });
    }
    if (channel.Pending() > 0) {
        const std::size_t lTaken = std::min(in_Size, channel.Pending());
        std::memcpy(io_pBuffer, channel.m_Pending.data() + channel.m_lPendingStart, lTaken);
        channel.m_lPendingStart += lTaken;
        if (channel.m_lPendingStart >= channel.m_Pending.size() / 2) {
            channel.m_Pending.erase(0, channel.m_lPendingStart);
            channel.m_lPendingStart = 0;
        }
        if (channel.m_bPaused && channel.Pending() < kMaxPending / 2) {
            channel.m_bPaused = false;
            curl_easy_pause(channel.m_pEasy, CURLPAUSE_CONT);
        }
        return lTaken;
    }
    if (channel.m_lResult != CURLE_OK) {
        channel.m_Failure = channel.Failure(channel.m_lResult);
        channel.EndTransfer();
        return channel.m_Failure;
    }
    channel.EndTransfer();
    return std::size_t{0};
}

}  // namespace plat::http
