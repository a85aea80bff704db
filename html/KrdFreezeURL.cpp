#include "html/KrdFreezeURL.h"

#include <algorithm>
#include <optional>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruWholeFile.h"
#include "html/KrdFreezeAscii.h"
#include "html/KrdFreezeBounds.h"
#include "html/KrdFreezeClean.h"
#include "html/KrdFreezeParser.h"
#include "html/KrdFreezeStyle.h"
#include "html/KruWebReference.h"
#include "platform/http/Address.h"

namespace {

constexpr char16_t kDefaultFileName[] = u"default.html";
// Bytes at the start of a downloaded image that tell its picture type.
constexpr std::uint32_t kSniffBytes = 16;

// Empties a text and gives its memory back.
void ReleaseText(std::string& io_Text) {
    std::string().swap(io_Text);
}

// The key of a URL's entry: its class (a page, or a file kept as it is) and its text without
// regard to case.
std::string EntryKey(bool in_bPage, std::string_view in_Url) {
    return (in_bPage ? "p" : "f") + FreezeLowerText(in_Url);
}

// "scheme://host:port" of an absolute address; "" when it is none.
std::string OriginOf(const std::string& in_Url) {
    plat::Result<plat::http::Address> address = plat::http::ParseAddress(in_Url);
    return address ? address->Origin() : std::string();
}

}  // namespace

KrdFreezeURL::KrdFreezeURL() = default;

KrdFreezeURL::~KrdFreezeURL() = default;

void KrdFreezeURL::SetProgress(KruInetProgress in_pCallback, std::uint32_t in_lUserData) {
    m_pProgress = in_pCallback;
    m_lProgressData = in_lUserData;
}

wstring KrdFreezeURL::LocalPath(const std::string& in_LocalName) const {
    return m_Folder + WidenText(in_LocalName);
}

bool KrdFreezeURL::Freeze(wstring& io_FileName, const wstring& in_Url, const wstring& in_Folder,
                          const wstring& in_Title, const wstring& in_User,
                          const wstring& in_Password) {
    m_bCancelled = false;
    m_bTimeUp = false;
    m_bPublicPage = false;
    // What an earlier call met belongs to its folder: nothing of it may stand for a file here.
    m_lLinkCounter = m_lImageCounter = m_lFrameCounter = m_lStylesheetCounter = 0;
    m_FetchedURLs.clear();
    m_FailedFlags.clear();
    m_LocalNames.clear();
    m_Kinds.clear();
    m_Entries.clear();
    m_SavedNames.clear();
    m_lBytesKept = 0;
    m_lNesting = 0;
    m_lMemoryBound = m_lMemoryHeld = m_lMemoryPeak = 0;
    if (io_FileName.empty()) {
        io_FileName = kDefaultFileName;
    }
    m_Url = in_Url;
    m_FileName = io_FileName;
    m_Folder = in_Folder;
    m_Title = in_Title;
    m_User = in_User;
    m_Password = in_Password;
    m_Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Limits.m_lMaxTotalMs);

    const std::optional<std::string> url = ResolveWebReference({}, NarrowText(in_Url));
    if (!url) {
        return false;  // only web addresses are frozen
    }
    m_MainOrigin = OriginOf(*url);
    FetchedPage page;
    if (!FetchText(m_Copier, *url, page)) {
        return false;
    }
    // A page of the web makes the freeze reach no address a page of the web may not.
    m_bPublicPage = m_Copier.FromPublicAddress();
    if (!FreezePage(page, 0, m_Folder + m_FileName)) {
        return false;
    }
    return !m_bCancelled;
}

bool KrdFreezeURL::BeginDownload(KrdFreezeKind in_Kind, const std::string& in_Url,
                                 std::string& io_Url, std::string& io_LocalName, bool& io_bAnswer) {
    io_bAnswer = false;
    const std::optional<std::string> url = ResolveWebReference({}, in_Url);
    if (!url || m_bCancelled) {
        return false;
    }
    io_Url = *url;
    // A URL met again as the same class of file (a page, or a file kept as it is) keeps its
    // name; met as the other class it is fetched again, so that nothing saved unchanged is
    // ever opened as a page.
    const auto found = m_Entries.find(EntryKey(IsPageKind(in_Kind), io_Url));
    if (found != m_Entries.end()) {
        io_bAnswer = m_FailedFlags[found->second] == 0;
        io_LocalName = m_LocalNames[found->second];
        return false;
    }
    if (m_FetchedURLs.size() >= m_Limits.m_lMaxFiles) {
        return false;
    }
    int* pCounter = &m_lImageCounter;
    switch (in_Kind) {
        case KrdFreezeKind::Link:
            pCounter = &m_lLinkCounter;
            break;
        case KrdFreezeKind::Frame:
            pCounter = &m_lFrameCounter;
            break;
        case KrdFreezeKind::Stylesheet:
            pCounter = &m_lStylesheetCounter;
            break;
        case KrdFreezeKind::Image:
            break;
    }
    // The counter goes up first, so the first image is "Image1".
    io_LocalName = MakeFreezeName(in_Kind, ++*pCounter);
    m_Entries.emplace(EntryKey(IsPageKind(in_Kind), io_Url), m_FetchedURLs.size());
    m_FetchedURLs.push_back(io_Url);
    m_FailedFlags.push_back(0);
    m_LocalNames.push_back(io_LocalName);
    m_Kinds.push_back(in_Kind);
    m_SavedNames.emplace(io_LocalName, IsPageKind(in_Kind));
    return true;
}

void KrdFreezeURL::Rename(const std::string& in_OldName, const std::string& in_NewName) {
    for (std::size_t i = 0; i < m_LocalNames.size(); ++i) {
        if (m_LocalNames[i] == in_OldName) {
            m_LocalNames[i] = in_NewName;
        }
    }
    const auto found = m_SavedNames.find(in_OldName);
    if (found != m_SavedNames.end()) {
        const bool bPage = found->second;
        m_SavedNames.erase(found);
        m_SavedNames.emplace(in_NewName, bPage);
    }
}

void KrdFreezeURL::MarkFailed(const std::string& in_Url, KrdFreezeKind in_Kind) {
    const auto found = m_Entries.find(EntryKey(IsPageKind(in_Kind), in_Url));
    if (found != m_Entries.end()) {
        m_FailedFlags[found->second] = 1;
        m_SavedNames.erase(m_LocalNames[found->second]);
    }
}

bool KrdFreezeURL::Proceed(std::uint64_t in_lDone, std::uint64_t in_lAll) {
    if (std::chrono::steady_clock::now() >= m_Deadline) {
        m_bTimeUp = true;
    }
    if (m_bTimeUp) {
        return false;
    }
    if (m_bCancelled) {
        return in_lAll <= kFinishAfterCancelBytes;
    }
    if (m_pProgress != nullptr &&
        !m_pProgress(static_cast<std::uint32_t>(std::min<std::uint64_t>(in_lDone, 0xFFFFFFFFu)),
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(in_lAll, 0xFFFFFFFFu)),
                     m_lProgressData)) {
        m_bCancelled = true;
        return false;
    }
    return true;
}

bool KrdFreezeURL::IsSaved(std::string_view in_Name, bool in_bPage) const {
    const auto found = m_SavedNames.find(std::string(in_Name));
    return found != m_SavedNames.end() && found->second == in_bPage;
}

bool KrdFreezeURL::Open(KruInetCopy& io_Copier, const std::string& in_Url, bool in_bText) {
    const auto lLeftMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             m_Deadline - std::chrono::steady_clock::now())
                             .count();
    std::uint64_t lBytesLeft =
        m_lBytesKept < m_Limits.m_lMaxTotalBytes ? m_Limits.m_lMaxTotalBytes - m_lBytesKept : 0;
    if (in_bText && m_lMemoryBound != 0) {
        // A text is read into memory (the copier's text and its copy): no more than is left.
        lBytesLeft = std::min(lBytesLeft, MemoryLeft() / kFetchTextCopies);
    }
    if (lLeftMs <= 0 || lBytesLeft == 0) {
        return false;
    }
    const auto lTimeMs = static_cast<std::uint32_t>(
        std::min<long long>(m_Limits.m_lMaxFileMs, static_cast<long long>(lLeftMs)));
    io_Copier.SetProgress(m_pProgress, m_lProgressData);
    io_Copier.SetTimeouts(std::min(m_Limits.m_lConnectMs, lTimeMs), m_Limits.m_lStallMs);
    io_Copier.SetTransferCaps(std::min(m_Limits.m_lMaxFileBytes, lBytesLeft), lTimeMs,
                              m_Limits.m_lMinBytesPerSecond, m_Limits.m_lMaxRedirects);
    io_Copier.SetReach(m_bPublicPage, true);
    // The credentials are the main page's server's: no other server sees them.
    const bool bMainOrigin =
        !m_MainOrigin.empty() && EqualsIgnoreCase(OriginOf(in_Url), m_MainOrigin);
    const wstring none;
    return io_Copier.Copy(WidenText(in_Url), bMainOrigin ? m_User : none,
                          bMainOrigin ? m_Password : none, true, none);
}

bool KrdFreezeURL::FetchText(KruInetCopy& io_Copier, const std::string& in_Url,
                             FetchedPage& io_Page) {
    wstring text;
    std::uint32_t lBytes = 0;
    const bool bRead = Open(io_Copier, in_Url, true) && io_Copier.CopyToText(text, lBytes);
    if (io_Copier.WasCancelled()) {
        m_bCancelled = true;
    }
    if (!bRead) {
        return false;
    }
    io_Page.m_Bytes = WideToNarrowString(text);
    // Counted as it arrived, until what is written of it counts instead (KeepWritten).
    io_Page.m_lCounted = io_Page.m_Bytes.size();
    m_lBytesKept += io_Page.m_lCounted;
    if (m_lMemoryBound == 0) {
        // The main page: what the whole freeze may hold follows from it.
        m_lMemoryBound = kFreezeBytesPerPageByte * io_Page.m_lCounted + m_Limits.m_lMemoryBase;
    }
    // References resolve against the address the page was finally served from.
    wstring value;
    io_Page.m_Url = in_Url;
    if (io_Copier.GetFinalUrl(value)) {
        io_Page.m_Url = NarrowText(value);
    }
    if (io_Copier.GetContentType(value)) {
        io_Page.m_Charset = CharsetOfContentType(NarrowText(value));
    }
    return true;
}

bool KrdFreezeURL::FetchFile(const std::string& in_Url, const wstring& in_Path) {
    KruInetCopy copier;
    const bool bWritten = Open(copier, in_Url, false) && copier.CopyToFileWide(in_Path);
    if (copier.WasCancelled()) {
        m_bCancelled = true;
    }
    if (bWritten) {
        m_lBytesKept += GetFileSizeOf(in_Path);
    }
    return bWritten;
}

bool KrdFreezeURL::FreezePage(FetchedPage& io_Page, int in_lDepth, const wstring& in_Path) {
    // What this page holds of the freeze's memory: its bytes (held since they arrived), then
    // its text and the copies of each step, each let go as soon as the next step has what it
    // needs: the bytes once decoded, the decoded text and the parser once the parser's page
    // is taken. Frames frozen during its parse hold theirs on top.
    MemoryHold hold(*this);
    if (!hold.Take(io_Page.m_Bytes.size())) {
        return false;
    }
    std::string page;
    std::string text;
    // The decoded text takes at most kDecodedBytesPerByte of each byte: held before it is
    // made, the rest given back once its size is known.
    const std::uint64_t lMostText = kDecodedBytesPerByte * io_Page.m_Bytes.size();
    if (!hold.Take(lMostText)) {
        return false;  // its text alone would pass the freeze's memory
    }
    const bool bDecoded = DecodeFrozenPage(io_Page.m_Bytes, io_Page.m_Charset, text);
    hold.Give(lMostText - std::min<std::uint64_t>(lMostText, text.size()));
    if (!bDecoded) {
        // No character set to read it in: kept as text, each byte written as at most
        // kEscapedBytesPerByte.
        if (!hold.Take(kEscapedBytesPerByte * io_Page.m_Bytes.size() + kTextPageBytes)) {
            return false;
        }
        page = FrozenPageAsText(io_Page.m_Bytes);
    } else {
        const std::uint64_t lPageBytes = io_Page.m_Bytes.size();
        ReleaseText(io_Page.m_Bytes);
        hold.Give(lPageBytes);
        std::string frozen;
        {
            // Bounded first (KrdFreezeBounds.h), so that no pass pays for a tag of a million
            // attributes, or for what the cleaning would leave out anyway. The bounded copy,
            // the parser's own and the page it writes hold up to the text each.
            if (!hold.Take(kParseTextCopies * text.size())) {
                return false;
            }
            std::string bounded;
            const std::string_view within = BoundFrozenPage(text, bounded);
            KrdFreezeParser parser(this, in_lDepth, io_Page.m_Url);
            parser.SetPageBytes(within.size());
            ++m_lNesting;
            parser.ParseText(within);
            --m_lNesting;
            frozen = parser.TakePage();
        }
        hold.Give((kParseTextCopies + 1) * text.size());
        ReleaseText(text);
        // The cleaning: the page, its bounded copy and the page written, and the parser's
        // allowance, counted on the page's bytes as they arrived, within what is left.
        if (!hold.Take(kCleanPageCopies * frozen.size())) {
            return false;
        }
        const std::uint64_t lAllowance =
            std::min(kParserBytesPerPageByte * lPageBytes + kParserBytesBase, MemoryLeft());
        if (lAllowance == 0 || !hold.Take(lAllowance) || !Clean(frozen, lAllowance, page)) {
            return false;
        }
    }
    return KeepWritten(io_Page.m_lCounted, page.size()) &&
           WriteBytesToFile(in_Path, page.data(), static_cast<std::uint32_t>(page.size()));
}

KrdFreezeURL::MemoryHold::~MemoryHold() {
    m_Freezer.m_lMemoryHeld -= m_lBytes;
}

bool KrdFreezeURL::MemoryHold::Take(std::uint64_t in_lBytes) {
    if (in_lBytes > m_Freezer.MemoryLeft()) {
        return false;
    }
    m_lBytes += in_lBytes;
    m_Freezer.m_lMemoryHeld += in_lBytes;
    m_Freezer.m_lMemoryPeak = std::max(m_Freezer.m_lMemoryPeak, m_Freezer.m_lMemoryHeld);
    return true;
}

void KrdFreezeURL::MemoryHold::Give(std::uint64_t in_lBytes) {
    const std::uint64_t lGiven = std::min(in_lBytes, m_lBytes);
    m_lBytes -= lGiven;
    m_Freezer.m_lMemoryHeld -= lGiven;
}

std::uint64_t KrdFreezeURL::MemoryLeft() const {
    return m_lMemoryBound > m_lMemoryHeld ? m_lMemoryBound - m_lMemoryHeld : 0;
}

bool KrdFreezeURL::KeepWritten(std::uint64_t in_lCounted, std::uint64_t in_lWritten) {
    const std::uint64_t lOthers = m_lBytesKept - std::min(in_lCounted, m_lBytesKept);
    if (in_lWritten > 0xFFFFFFFFu || lOthers + in_lWritten > m_Limits.m_lMaxTotalBytes) {
        m_lBytesKept = lOthers;  // not written: it counts no more
        return false;
    }
    m_lBytesKept = lOthers + in_lWritten;
    return true;
}

bool KrdFreezeURL::Clean(const std::string& in_Page, std::uint64_t in_lMaxParserBytes,
                         std::string& io_Clean) {
    KrdFreezeCleanContext context;
    context.m_lMaxParserBytes = in_lMaxParserBytes;
    context.m_IsSavedPage = [this](std::string_view in_Name) { return IsSaved(in_Name, true); };
    context.m_IsSavedFile = [this](std::string_view in_Name) { return IsSaved(in_Name, false); };
    const std::uint64_t lBytes = in_Page.size();
    context.m_Continue = [this, lBytes](std::uint64_t in_lDone, std::uint64_t in_lAll) {
        return Proceed(in_lAll == 0 ? 0 : lBytes * in_lDone / in_lAll, lBytes);
    };
    // Stopped by a cancel (now, or before for a page too long to finish), the page cut short
    // is written (as clean as a whole one; stopped during the parse there is nothing to
    // write); stopped by the freeze's time limit, or beyond what the parser may hold, the page
    // fails.
    const plat::Status cleaned = CleanFrozenPage(in_Page, context, io_Clean);
    return cleaned ||
           (cleaned.Code() == plat::ErrorCode::Cancelled && !m_bTimeUp && !io_Clean.empty());
}

bool KrdFreezeURL::DownloadPage(KrdFreezeKind in_Kind, const std::string& in_Url,
                                std::string& io_LocalName, int in_lDepth) {
    if (!ShouldFollow(in_lDepth)) {
        return false;
    }
    // m_lNesting counts the main page: a frame of it is at nesting 1.
    if (m_lNesting > m_Limits.m_lMaxNesting) {
        return false;
    }
    std::string url;
    bool bAnswer = false;
    if (!BeginDownload(in_Kind, in_Url, url, io_LocalName, bAnswer)) {
        return bAnswer;
    }
    FetchedPage page;
    KruInetCopy copier;  // the main page's copier serves the main page only
    if (!FetchText(copier, url, page) || !FreezePage(page, in_lDepth, LocalPath(io_LocalName))) {
        MarkFailed(url, in_Kind);
        return false;
    }
    return !m_bCancelled;
}

bool KrdFreezeURL::DownloadResource(KrdFreezeKind in_Kind, const std::string& in_Url,
                                    std::string& io_LocalName) {
    std::string url;
    bool bAnswer = false;
    if (!BeginDownload(in_Kind, in_Url, url, io_LocalName, bAnswer)) {
        return bAnswer;
    }
    const bool bSaved = in_Kind == KrdFreezeKind::Stylesheet ? SaveStylesheet(url, io_LocalName)
                                                             : SavePicture(url, io_LocalName);
    if (!bSaved) {
        MarkFailed(url, in_Kind);
    }
    return bSaved;
}

bool KrdFreezeURL::SavePicture(const std::string& in_Url, std::string& io_LocalName) {
    const wstring path = LocalPath(io_LocalName);
    if (!FetchFile(in_Url, path)) {
        return false;  // a failed fetch leaves no file (KruInetCopy)
    }
    std::uint32_t lSize = 0;
    const std::unique_ptr<char[]> pBytes = ReadWholeFileA(NarrowText(path), &lSize);
    const std::string extension =
        pBytes ? FreezeImageExtension(std::string_view(pBytes.get(), std::min(lSize, kSniffBytes)))
               : std::string();
    if (extension.empty()) {
        DeleteFileAt(path);  // no picture: kept under no name
        return false;
    }
    // The name the file was fetched under says ".gif"; its bytes may say otherwise.
    const std::string name = io_LocalName.substr(0, io_LocalName.rfind('.')) + extension;
    if (name != io_LocalName) {
        if (!RenameFileTo(path, LocalPath(name))) {
            DeleteFileAt(path);
            return false;
        }
        Rename(io_LocalName, name);
        io_LocalName = name;
    }
    return true;
}

bool KrdFreezeURL::SaveStylesheet(const std::string& in_Url, const std::string& in_LocalName) {
    KruInetCopy copier;
    FetchedPage sheet;
    if (!FetchText(copier, in_Url, sheet)) {
        return false;
    }
    // The sheet and its rewrite, which grows by its local names at most.
    MemoryHold hold(*this);
    if (!hold.Take(2 * sheet.m_Bytes.size())) {
        // Nothing is written: the sheet counts against the folder no more.
        static_cast<void>(KeepWritten(sheet.m_lCounted, 0));
        return false;
    }
    // Its pictures are saved as the page's are, found beside the sheet's own address.
    std::string css;
    const bool bWhole = RewriteFrozenStyle(
        sheet.m_Bytes,
        [this, &sheet](std::string_view in_Reference) {
            const std::optional<std::string> picture =
                ResolveWebReference(sheet.m_Url, std::string(in_Reference));
            std::string local;
            return picture && DownloadResource(KrdFreezeKind::Image, *picture, local)
                       ? local
                       : std::string();
        },
        [this](std::uint64_t in_lDone, std::uint64_t in_lAll) {
            return Proceed(in_lDone, in_lAll);
        },
        css);
    if (!bWhole || !IsSafeStyle(css)) {
        return false;
    }
    return KeepWritten(sheet.m_lCounted, css.size()) &&
           WriteBytesToFile(LocalPath(in_LocalName), css.data(),
                            static_cast<std::uint32_t>(css.size()));
}

bool KrdFreezeURL::IsSafeStyle(std::string_view in_Css) const {
    return IsSafeFrozenStyle(in_Css,
                             [this](std::string_view in_Name) { return IsSaved(in_Name, false); });
}
