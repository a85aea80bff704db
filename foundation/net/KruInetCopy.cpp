#include "foundation/net/KruInetCopy.h"

#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/Replacement.h"
#include "platform/http/HttpClient.h"

namespace {

constexpr const char* kAgentName = "Quillora";

// A content length the callbacks can carry (they take 32 bits).
std::uint32_t ClampLength(std::uint64_t in_lLength) {
    return in_lLength > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(in_lLength);
}

}  // namespace

class KruInetCopy::Sink {
public:
    virtual ~Sink() = default;
    virtual plat::Status Take(const char* in_pBytes, std::size_t in_lCount) = 0;
};

namespace {

// Bytes into a new file that takes its name only when complete.
class FileSink : public KruInetCopy::Sink {
public:
    explicit FileSink(std::unique_ptr<plat::fs::Replacement> in_pFile)
        : m_pFile(std::move(in_pFile)) {}
    plat::Status Take(const char* in_pBytes, std::size_t in_lCount) override {
        return m_pFile->Data().Write(in_pBytes, in_lCount);
    }
    plat::fs::Replacement& File() { return *m_pFile; }

private:
    std::unique_ptr<plat::fs::Replacement> m_pFile;
};

// Bytes into a wide text, one character per byte.
class TextSink : public KruInetCopy::Sink {
public:
    explicit TextSink(wstring& io_Text) : m_Text(io_Text) {}
    plat::Status Take(const char* in_pBytes, std::size_t in_lCount) override {
        for (std::size_t i = 0; i < in_lCount; ++i) {
            m_Text.push_back(static_cast<char16_t>(static_cast<unsigned char>(in_pBytes[i])));
        }
        return {};
    }

private:
    wstring& m_Text;
};

}  // namespace

KruInetCopy::KruInetCopy() = default;

KruInetCopy::~KruInetCopy() {
    m_pRequest.reset();
    m_pConnection.reset();
    m_pSession.reset();
}

bool KruInetCopy::Fail(plat::Status in_Failure) {
    m_LastFailure = std::move(in_Failure);
    return false;
}

void KruInetCopy::SetTimeouts(std::uint32_t in_lConnectMs, std::uint32_t in_lReceiveMs) {
    m_lConnectMs = in_lConnectMs;
    m_lReceiveMs = in_lReceiveMs;
}

void KruInetCopy::SetTransferCaps(std::uint64_t in_lMaxBytes, std::uint32_t in_lTotalMs,
                                  std::uint32_t in_lMinBytesPerSecond,
                                  std::uint32_t in_lMaxRedirects) {
    m_lMaxBytes = in_lMaxBytes;
    m_lTotalMs = in_lTotalMs;
    m_lMinBytesPerSecond = in_lMinBytesPerSecond;
    m_lMaxRedirects = in_lMaxRedirects;
}

void KruInetCopy::SetReach(bool in_bPublicOnly, bool in_bNoBlockedPorts) {
    m_bPublicOnly = in_bPublicOnly;
    m_bNoBlockedPorts = in_bNoBlockedPorts;
}

bool KruInetCopy::FromPublicAddress() const {
    return m_pRequest && m_pRequest->FromPublicAddress();
}

bool KruInetCopy::AskToGoOn() {
    if (m_pProgress != nullptr && !m_pProgress(m_lCopied, m_lContentLength, m_lUserData)) {
        m_bCancelled = true;
        return false;
    }
    return true;
}

bool KruInetCopy::OpenSession() {
    if (m_pSession) {
        return true;
    }
    plat::Result<std::shared_ptr<plat::http::Session>> session =
        plat::http::Session::Open(kAgentName);
    if (!session) {
        return Fail(session.GetStatus());
    }
    m_pSession = std::move(session).Value();
    return true;
}

void KruInetCopy::ServerFromUrl(wstring& io_Out, const wstring& in_Url) {
    const std::size_t lMark = in_Url.find(u"://");
    io_Out = lMark == wstring::npos ? in_Url : in_Url.substr(lMark + 3);
}

bool KruInetCopy::Connect(const wstring& in_Server, const wstring& in_User,
                          const wstring& in_Password) {
    if (!m_pSession) {
        return Fail(
            plat::Status::Failure(plat::ErrorCode::Unsupported, "no Internet session is open"));
    }
    CloseConnection();
    plat::http::Limits limits = m_pSession->GetLimits();
    limits.m_lConnectMs = m_lConnectMs;
    limits.m_lStallMs = m_lReceiveMs;
    limits.m_lMaxBodyBytes = m_lMaxBytes;
    limits.m_lTotalMs = m_lTotalMs;
    limits.m_lMinBytesPerSecond = m_lMinBytesPerSecond;
    limits.m_lMaxRedirects = m_lMaxRedirects;
    limits.m_bPublicOnly = m_bPublicOnly;
    limits.m_bNoBlockedPorts = m_bNoBlockedPorts;
    m_pSession->SetLimits(limits);
    const std::string user = NarrowText(in_User);
    const std::string password = NarrowText(in_Password);
    plat::Result<std::unique_ptr<plat::http::Connection>> connection =
        plat::http::Connection::Open(m_pSession, NarrowText(in_Server), user, password);
    if (!connection) {
        return Fail(connection.GetStatus());
    }
    m_pConnection = std::move(connection).Value();
    m_pConnection->SetContinue([this] { return AskToGoOn(); });
    m_Server = m_pConnection->Origin();
    m_User = user;
    m_Password = password;
    return true;
}

bool KruInetCopy::OpenRequest(const wstring& in_Object, bool in_bReload, bool in_bDownload,
                              const wstring& /*in_BodyFile*/) {
    m_Object = NarrowText(in_Object);
    CloseRequest();
    if (!m_pConnection) {
        return Fail(plat::Status::Failure(plat::ErrorCode::Unsupported,
                                          "no server is connected for " + m_Object));
    }
    if (!in_bDownload) {
        // The upload road: the server is asked about the object, and the body that would follow
        // is not sent, so the request fails.
        plat::Result<std::unique_ptr<plat::http::Request>> head =
            m_pConnection->Send(plat::http::Verb::Head, m_Object, plat::http::CacheUse::Normal);
        return Fail(plat::Status::Failure(plat::ErrorCode::Unsupported,
                                          "uploads are not carried out (" + m_Server + ")"));
    }
    m_bCancelled = false;
    m_lCopied = 0;
    plat::Result<std::unique_ptr<plat::http::Request>> request = m_pConnection->Send(
        plat::http::Verb::Get, m_Object,
        in_bReload ? plat::http::CacheUse::Reload : plat::http::CacheUse::Normal);
    if (!request) {
        return Fail(request.GetStatus());
    }
    m_pRequest = std::move(request).Value();
    m_lContentLength = ClampLength(m_pRequest->ContentLength().value_or(0));
    return true;
}

std::uint32_t KruInetCopy::GetContentLength() {
    return m_lContentLength;
}

void KruInetCopy::CloseRequest() {
    m_pRequest.reset();
    m_lContentLength = 0;
}

void KruInetCopy::CloseConnection() {
    CloseRequest();
    m_pConnection.reset();
}

bool KruInetCopy::GetContentBase(wstring& io_Out) {
    if (!m_pRequest) {
        return false;
    }
    std::optional<std::string> base = m_pRequest->Header("Content-Base");
    if (!base) {
        return false;
    }
    io_Out = WidenText(*base);
    return true;
}

bool KruInetCopy::GetContentType(wstring& io_Out) {
    if (!m_pRequest) {
        return false;
    }
    std::optional<std::string> type = m_pRequest->Header("Content-Type");
    if (!type) {
        return false;
    }
    io_Out = WidenText(*type);
    return true;
}

bool KruInetCopy::GetFinalUrl(wstring& io_Out) {
    if (!m_pRequest || m_pRequest->FinalAddress().empty()) {
        return false;
    }
    io_Out = WidenText(m_pRequest->FinalAddress());
    return true;
}

bool KruInetCopy::UploadFile(const wstring& /*in_Path*/) {
    return Fail(plat::Status::Failure(plat::ErrorCode::Unsupported, "uploads are not carried out"));
}

bool KruInetCopy::Copy(const wstring& in_Source, const wstring& in_User, const wstring& in_Password,
                       bool in_bDownload, const wstring& in_BodyFile) {
    if (in_Source.empty()) {
        return Fail(plat::Status::Failure(plat::ErrorCode::InvalidName, "nothing to fetch"));
    }
    if (IsRootedPath(in_Source)) {
        CloseRequest();
        m_Object = NarrowText(in_Source);
        if (!FileExists(in_Source, true)) {
            return Fail(plat::Status::Failure(plat::ErrorCode::NotFound,
                                              "no file " + plat::fs::DisplayPath(m_Object)));
        }
        m_lContentLength = GetFileSizeOf(in_Source);
        m_bLocalSource = true;
        return true;
    }
    m_bLocalSource = false;
    if (!OpenSession()) {
        return false;
    }
    // The address is read as a whole, so that its scheme, port and credentials are kept.
    plat::Result<plat::http::Address> address = plat::http::ParseAddress(NarrowText(in_Source));
    if (!address) {
        return Fail(address.GetStatus());
    }
    if (!Connect(in_Source, in_User, in_Password)) {
        return false;
    }
    return OpenRequest(WidenText(address->m_Object), in_bDownload, in_bDownload, in_BodyFile);
}

bool KruInetCopy::RunCopy(Sink& io_Sink, std::uint32_t& io_lCount) {
    m_bCancelled = false;
    io_lCount = 0;
    plat::fs::File local;
    if (m_bLocalSource) {
        // Read only: the source may lie on read-only media.
        plat::Result<plat::fs::File> source = plat::fs::File::Open(
            m_Object, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
        if (!source) {
            return Fail(source.GetStatus());
        }
        local = std::move(source).Value();
    } else if (!m_pRequest) {
        return Fail(plat::Status::Failure(plat::ErrorCode::Unsupported, "no request is open"));
    }
    std::vector<char> block(m_lBlockSize);
    for (;;) {
        plat::Result<std::size_t> lRead = m_bLocalSource
                                              ? local.Read(block.data(), block.size())
                                              : m_pRequest->Read(block.data(), block.size());
        if (!lRead) {
            return Fail(lRead.GetStatus());
        }
        if (*lRead == 0) {
            break;
        }
        if (plat::Status taken = io_Sink.Take(block.data(), *lRead); !taken) {
            return Fail(std::move(taken));
        }
        io_lCount += static_cast<std::uint32_t>(*lRead);
        m_lCopied = io_lCount;
        if (m_pProgress != nullptr && !m_pProgress(io_lCount, m_lContentLength, m_lUserData)) {
            m_bCancelled = true;
            if (!m_bLocalSource) {
                CloseRequest();  // stops the transfer
            }
            return Fail(plat::Status::Failure(plat::ErrorCode::Cancelled,
                                              "the fetch of " + m_Object + " was stopped"));
        }
    }
    if (io_lCount < m_lContentLength) {
        return Fail(plat::Status::Failure(plat::ErrorCode::Io,
                                          "only " + std::to_string(io_lCount) + " of " +
                                              std::to_string(m_lContentLength) + " bytes arrived"));
    }
    return true;
}

bool KruInetCopy::CopyToFile(const std::string& in_Path) {
    m_bCancelled = false;
    plat::Result<std::string> host = plat::fs::ToHostPath(in_Path);
    if (!host) {
        return Fail(host.GetStatus());
    }
    plat::Result<std::unique_ptr<plat::fs::Replacement>> target =
        plat::fs::Replacement::Begin(*host, plat::fs::Staging::Always);
    if (!target) {
        return Fail(target.GetStatus());
    }
    FileSink sink(std::move(target).Value());
    std::uint32_t lCount = 0;
    if (!RunCopy(sink, lCount)) {
        return false;  // the sink's sibling goes with it; the old file stays
    }
    if (sink.File().ReplacesAFile()) {
        plat::fs::NotifyFileReplaced(in_Path, *host);
    }
    if (plat::Status committed = sink.File().Commit(); !committed) {
        return Fail(std::move(committed));
    }
    return true;
}

bool KruInetCopy::CopyToFileWide(const wstring& in_Path) {
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        return Fail(
            plat::Status::Failure(plat::ErrorCode::TooLong, "a path that cannot be handed on"));
    }
    return CopyToFile(path);
}

bool KruInetCopy::CopyToText(wstring& io_Out, std::uint32_t& io_lBytes) {
    io_Out.clear();
    TextSink sink(io_Out);
    return RunCopy(sink, io_lBytes);
}
