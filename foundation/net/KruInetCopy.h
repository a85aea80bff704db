// Fetching one resource at a time, from a web server or from a local file, into a file or a
// wide text, with progress after every block of 4096 bytes and a stop by the caller.
//
// Use: SetProgress, Copy, then CopyToFile or CopyToText; then, for further files of the same
// server, OpenRequest and a copy again: later requests use the connection already open.
//
// What a fetch guarantees:
// - Only a complete answer counts: a status other than 2xx (a "not found" page), a broken,
//   short or stalled transfer, a failed read or a stop by the callback answer false.
// - The target file appears under its name only when all its bytes are in: it is written to a
//   temporary sibling that is renamed over the name at the end; a failed or stopped fetch
//   leaves the old file, if any, as it was.
// - A local source is only read, so it may lie on read-only media.
// - Addresses are read as web addresses ("host:port", https, credentials; see
//   platform/http/Address.h); certificates are verified; user names and passwords appear in no
//   message and no log.
// - Time limits: the connection must be made within the connect time-out, and a transfer that
//   moves nothing for the receive time-out fails (12000 ms each unless SetTimeouts changes
//   them). There are no retries.
// - The progress callback is asked after every block, and also every
//   plat::http::kContinueEveryMs while the request waits for the network (to connect, for the
//   answer, for the next bytes), with the bytes read so far: a stop is taken at once whatever
//   the server does.
//
// Texts are wide (code page 1252) and handed on as 8-bit texts. Nothing throws; LastFailure
// tells why the last operation that answered false failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/WideString.h"
#include "foundation/net/KruInternet.h"
#include "platform/Status.h"

namespace plat::http {
class Session;
class Connection;
class Request;
}  // namespace plat::http

class KruInetCopy : public KruInternet {
public:
    KruInetCopy();
    // Closes the request, the connection and the session, in that order.
    ~KruInetCopy() override;
    KruInetCopy(const KruInetCopy&) = delete;
    KruInetCopy& operator=(const KruInetCopy&) = delete;

    // Prepares a fetch. A rooted local path ("X:\..." or "\\...") names a local source, which
    // must exist; anything else is a web address, to which a connection is opened (with the
    // user name and password, when not empty) and a request sent (in_bDownload true: "GET",
    // asking caches for a fresh copy). in_BodyFile is for uploads, which are not carried out.
    bool Copy(const wstring& in_Source, const wstring& in_User, const wstring& in_Password,
              bool in_bDownload, const wstring& in_BodyFile);

    // Writes the prepared source into a file (an existing file is replaced, when the fetch is
    // complete). True when the whole content arrived.
    bool CopyToFile(const std::string& in_Path);
    bool CopyToFileWide(const wstring& in_Path);
    // The same into a text, emptied first: every byte read becomes one character of the same
    // value; io_lBytes receives the number of bytes read.
    bool CopyToText(wstring& io_Out, std::uint32_t& io_lBytes);

    // Opens the session once (agent name "Quillora", the system's proxy settings).
    bool OpenSession();
    // Replaces the connection by one to the server of in_Server (scheme, host and port; its
    // path is not used). False without a session or for text that is no web address. The
    // server itself is first reached by the next request.
    bool Connect(const wstring& in_Server, const wstring& in_User, const wstring& in_Password);
    // Sends one request for an object (path and query) of the connected server, replacing the
    // previous request. in_bReload asks caches for a fresh copy. With in_bDownload false (an
    // upload) only a "HEAD" is sent and the answer is false: uploads are not carried out.
    // False unless the server answers with a 2xx status.
    bool OpenRequest(const wstring& in_Object, bool in_bReload, bool in_bDownload,
                     const wstring& in_BodyFile);
    std::uint32_t GetContentLength() override;
    void CloseRequest();
    void CloseConnection();
    // The header Content-Base of the open request's answer; false without a request or header.
    bool GetContentBase(wstring& io_Out);
    // The header Content-Type of the open request's answer; false without a request or header.
    bool GetContentType(wstring& io_Out);
    // The address the open request's answer finally came from (after redirects, without
    // credentials); false without a request, or for a local source.
    bool GetFinalUrl(wstring& io_Out);
    // Uploads are not carried out: always false.
    bool UploadFile(const wstring& in_Path);

    // The text after the first "://", or the whole text when it holds none.
    static void ServerFromUrl(wstring& io_Out, const wstring& in_Url);

    // True when the last copy was stopped by the progress callback.
    bool WasCancelled() const { return m_bCancelled; }
    // Why the last operation that answered false failed (names no credential).
    const plat::Status& LastFailure() const { return m_LastFailure; }
    // Time-outs of connections made afterwards, in milliseconds (12000 each by default).
    void SetTimeouts(std::uint32_t in_lConnectMs, std::uint32_t in_lReceiveMs);
    // Caps of the transfers of connections made afterwards, each reached with a failure of
    // its own (platform/http/HttpClient.h): the bytes of one answer (0: none), the time of one
    // whole transfer in milliseconds (0: none), the slowest speed in bytes per second kept up
    // over the receive time-out (1 by default), and the redirects followed (10 by default).
    void SetTransferCaps(std::uint64_t in_lMaxBytes, std::uint32_t in_lTotalMs,
                         std::uint32_t in_lMinBytesPerSecond, std::uint32_t in_lMaxRedirects);
    // Which servers connections made afterwards may reach, decided on each address connected
    // to, also after a redirect (platform/http/AddressReach.h): only public addresses (when
    // in_bPublicOnly), and no port browsers refuse (when in_bNoBlockedPorts). Both off by
    // default.
    void SetReach(bool in_bPublicOnly, bool in_bNoBlockedPorts);
    // True when the open request's answer came from a public network address.
    bool FromPublicAddress() const;

    // Where the bytes of a copy go (a file or a text); defined by the implementation.
    class Sink;

private:
    bool RunCopy(Sink& io_Sink, std::uint32_t& io_lCount);
    // The progress callback's answer while the request waits: false stops it (cancelled).
    bool AskToGoOn();
    bool Fail(plat::Status in_Failure);

    std::shared_ptr<plat::http::Session> m_pSession;
    std::unique_ptr<plat::http::Connection> m_pConnection;
    std::unique_ptr<plat::http::Request> m_pRequest;
    std::uint32_t m_lBlockSize = 4096;
    std::string m_Server;  // the connected server's scheme, host and port
    std::string m_User;
    std::string m_Password;
    std::string m_Object;  // the last object requested, or the local source's path
    bool m_bLocalSource = false;
    bool m_bCancelled = false;
    std::uint32_t m_lConnectMs = 12000;
    std::uint32_t m_lReceiveMs = 12000;
    std::uint64_t m_lMaxBytes = 0;
    std::uint32_t m_lTotalMs = 0;
    std::uint32_t m_lMinBytesPerSecond = 1;
    std::uint32_t m_lMaxRedirects = 10;
    bool m_bPublicOnly = false;
    bool m_bNoBlockedPorts = false;
    std::uint32_t m_lCopied = 0;  // bytes of the open request read so far
    plat::Status m_LastFailure;
};
