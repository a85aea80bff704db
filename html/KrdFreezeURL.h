// The web-page freeze: keeps a web page, with the images, stylesheets, frames and refresh
// targets it uses, in a local folder, so that the reader can show it without a network.
//
// Freeze downloads the page, runs a KrdFreezeParser over it, which downloads the files the
// page uses into the same folder under generated names (KrdFreezeNames.h) and points the page
// at them, and writes the frozen page. Frames and refresh targets are frozen the same way, in
// turn; ordinary hyperlinks are never followed (their tags are removed, their text stays).
//
// Whatever a server sends, the result is a harmless local page or a clear failure:
// - Only absolute http and https addresses are fetched, each reference resolved against the
//   address of its own page (KruWebReference.h); local paths, "file:", "data:", "ftp:" and
//   script addresses copy nothing.
// - The user name and password go only to the main page's origin (scheme, host and port).
// - Only what a browser would fetch is fetched: no port browsers refuse, and, when the main
//   page came from a public address, nothing from an address of this machine or its
//   networks (loopback, private, link-local, unspecified), however the address is written
//   or redirected: the decision is made on the address each connection is made to, before
//   it is made (platform/http/AddressReach.h).
// - Every page saved (the main page, frames, refresh targets) is decoded from its character
//   set into UTF-8 before it is parsed, and written cleaned (KrdFreezeClean.h): read by an
//   HTML5 parser as a browser reads it and written out through an allow-list, with a content
//   policy that forbids script. It runs nothing and loads nothing but files of its folder. A
//   page in a character set that cannot be decoded is saved as text. The cleaning runs under
//   the freeze's time limit and its progress callback, so a cancel stops it too.
// - References in a page resolve against the address it was finally served from (after
//   redirects).
// - A URL met as a page (a frame, a refresh target) and as a file kept as it is (an image, a
//   style sheet) is fetched as each, under a name of each kind: nothing saved unchanged is
//   ever named where a page is expected.
// - The folder holds at most m_lMaxTotalBytes: a page or sheet counts with what is written of
//   it (a page or sheet that would pass the limit is not written and fails; the main page
//   failing so fails the freeze), a picture with its bytes.
// - Every download is bounded (KrdFreezeLimits): a file or page that reaches a limit, or
//   that the server answers with a status other than 2xx, fails alone, leaves no file and is
//   not tried again in the same freeze; its tag is removed.
// - A file appears under its name only when complete; a page is written whole or not at all.
//
// Paths are Windows-form wide texts; the folder ends with a backslash and every local path
// is the folder followed by a generated name, which never leaves it. Within one Freeze call
// a URL met twice (in the page and in a frame, or in two cases) is downloaded once and keeps
// one local name; a later call starts afresh.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/WideString.h"
#include "foundation/net/KruInetCopy.h"
#include "html/KrdFreezeNames.h"
#include "html/KruParseUtils.h"

// The memory a whole freeze may hold at once, everything it parses included (the main page,
// its frames and refresh targets, its linked sheets): this many bytes a byte of the main page
// as it arrived, and a base (KrdFreezeLimits::m_lMemoryBase). The freeze counts what each
// step holds (MemoryHold) before the step takes it: a page's bytes and the copies each step
// makes of it (kFetchTextCopies while it is read, kDecodedBytesPerByte for its text until it
// is decoded, or kEscapedBytesPerByte when it is kept as text, kParseTextCopies while the
// freeze parser runs, kCleanPageCopies while it is cleaned), and the allowance of the parse
// that cleans it (KrdFreezeClean.h), counted on the page's bytes as they arrived and given no
// more than the bound leaves. A page or sheet that would pass the bound fails, and so does
// the parse of a page that needs more than its allowance.
inline constexpr std::uint64_t kFreezeBytesPerPageByte = 90;
inline constexpr std::uint64_t kFreezeBytesBase = 96u << 20;
inline constexpr std::uint64_t kFetchTextCopies = 3;      // the copier's (two bytes a byte), ours
inline constexpr std::uint64_t kDecodedBytesPerByte = 3;  // UTF-8 of any byte, U+FFFD included
inline constexpr std::uint64_t kEscapedBytesPerByte = 5;  // a page kept as text: "&amp;"
inline constexpr std::uint64_t kTextPageBytes = 512;      // and the markup around it
inline constexpr std::uint64_t kParseTextCopies = 3;
inline constexpr std::uint64_t kCleanPageCopies = 3;

// The most bytes of a page (or a style) whose work goes on after a cancel: a few
// milliseconds' work.
inline constexpr std::uint64_t kFinishAfterCancelBytes = 256u << 10;

// The limits of one freeze. The defaults are those a user's freeze runs with.
struct KrdFreezeLimits {
    std::uint64_t m_lMaxFileBytes = 16u << 20;   // one page or file: 16 MiB
    std::uint64_t m_lMaxTotalBytes = 64u << 20;  // all pages and files kept: 64 MiB
    std::uint32_t m_lMaxFiles = 300;             // pages and files asked for, the main page apart
    std::uint32_t m_lMaxNesting = 4;             // frames and refresh targets inside one another
    std::uint32_t m_lMaxFileMs = 60000;          // the whole transfer of one page or file
    std::uint32_t m_lMaxTotalMs = 300000;        // the whole freeze
    std::uint32_t m_lConnectMs = 12000;          // to reach a server
    // A transfer slower than this many bytes per second over m_lStallMs fails.
    std::uint32_t m_lMinBytesPerSecond = 64;
    std::uint32_t m_lStallMs = 12000;
    std::uint32_t m_lMaxRedirects = 5;
    // The base of the memory a whole freeze may hold (kFreezeBytesPerPageByte above).
    std::uint64_t m_lMemoryBase = kFreezeBytesBase;
};

class KrdFreezeURL : public KruParseUtils {
public:
    KrdFreezeURL();
    ~KrdFreezeURL() override;
    KrdFreezeURL(const KrdFreezeURL&) = delete;
    KrdFreezeURL& operator=(const KrdFreezeURL&) = delete;

    // The callback every download reports to (KruInetCopy::SetProgress); answering false
    // stops the freeze and sets the cancelled flag. Set before Freeze.
    void SetProgress(KruInetProgress in_pCallback, std::uint32_t in_lUserData);
    void SetLimits(const KrdFreezeLimits& in_Limits) { m_Limits = in_Limits; }
    const KrdFreezeLimits& GetLimits() const { return m_Limits; }

    // Freezes the page at in_Url into in_Folder + io_FileName ("default.html" when empty, and
    // given back). in_Title, when not empty, replaces the main page's title. True when the main
    // page was downloaded, parsed and written and nothing was cancelled; false when it could
    // not be fetched, its file could not be written, or the freeze was cancelled.
    bool Freeze(wstring& io_FileName, const wstring& in_Url, const wstring& in_Folder,
                const wstring& in_Title, const wstring& in_User, const wstring& in_Password);

    // Downloads and freezes a page (kinds Link and Frame) of the absolute address in_Url into
    // the folder; io_LocalName receives its local name. A page is followed only below the
    // maximum depth (frames and refresh targets are asked at depth 0, links at 1: links never
    // are). True when the page is there, now or from before.
    bool DownloadPage(KrdFreezeKind in_Kind, const std::string& in_Url, std::string& io_LocalName,
                      int in_lDepth);
    // Downloads a picture (kind Image) or a stylesheet (kind Stylesheet). A picture is kept
    // unchanged under the extension of the picture type its bytes show; a download that shows
    // none (a page, a script, a feed, an SVG drawing) fails and is deleted. A stylesheet is
    // kept cleaned as a page's style is (KrdFreezeStyle.h), the pictures it names downloaded
    // as the page's are; one that still holds anything unsafe fails.
    bool DownloadResource(KrdFreezeKind in_Kind, const std::string& in_Url,
                          std::string& io_LocalName);

    // Asked during the work on a page (its parse, its styles, its cleaning), with how far it
    // is: answers whether to go on. False once the freeze's time is up, and when the progress
    // callback answers false (then cancelled). Once cancelled, the callback is asked no more,
    // and only work on at most kFinishAfterCancelBytes goes on: a small page cut short is still
    // written whole, but a cancel ends the freeze at once.
    bool Proceed(std::uint64_t in_lDone, std::uint64_t in_lAll);

    // True when a download was stopped by the progress callback.
    bool IsCancelled() const { return m_bCancelled; }
    // The memory the last freeze might hold at once (set when its main page arrived), and the
    // most its steps held at once, as the freeze counts them.
    std::uint64_t MemoryBound() const { return m_lMemoryBound; }
    std::uint64_t MemoryPeak() const { return m_lMemoryPeak; }
    // The title to put into the main page (may be empty).
    const wstring& GetTitle() const { return m_Title; }
    // The URLs met so far, in order, with their local names and whether they failed.
    const std::vector<std::string>& GetFetchedURLs() const { return m_FetchedURLs; }
    const std::vector<std::string>& GetLocalNames() const { return m_LocalNames; }
    const std::vector<std::uint8_t>& GetFailedFlags() const { return m_FailedFlags; }

private:
    // A page as it arrived: its bytes, the address it was finally served from and the
    // character set its answer declared.
    // Memory a step of the freeze holds, counted against its bound and let go when the step
    // ends.
    class MemoryHold {
    public:
        explicit MemoryHold(KrdFreezeURL& io_Freezer) : m_Freezer(io_Freezer) {}
        ~MemoryHold();
        MemoryHold(const MemoryHold&) = delete;
        MemoryHold& operator=(const MemoryHold&) = delete;
        // Holds in_lBytes more; false, holding nothing more, when that would pass the bound.
        bool Take(std::uint64_t in_lBytes);
        // Lets go of in_lBytes (at most what it holds).
        void Give(std::uint64_t in_lBytes);

    private:
        KrdFreezeURL& m_Freezer;
        std::uint64_t m_lBytes = 0;
    };
    std::uint64_t MemoryLeft() const;

    struct FetchedPage {
        std::string m_Bytes;
        std::string m_Url;
        std::string m_Charset;
        std::uint64_t m_lCounted = 0;  // its bytes counted against the folder's limit
    };
    static bool IsPageKind(KrdFreezeKind in_Kind) {
        return in_Kind == KrdFreezeKind::Link || in_Kind == KrdFreezeKind::Frame;
    }
    bool ShouldFollow(int in_lDepth) const { return in_lDepth < m_lMaximumDepth; }
    // The steps before a download: resolves in_Url (into io_Url) and finds or makes its
    // entry (named and appended when new). True when it is to be fetched now; otherwise
    // io_bAnswer is the download's answer: how an earlier download of the URL went, or false
    // for an address that is none, a cancelled freeze or the limit on files reached.
    bool BeginDownload(KrdFreezeKind in_Kind, const std::string& in_Url, std::string& io_Url,
                       std::string& io_LocalName, bool& io_bAnswer);
    void MarkFailed(const std::string& in_Url, KrdFreezeKind in_Kind);
    // Gives the entry of a local name its new name.
    void Rename(const std::string& in_OldName, const std::string& in_NewName);
    // The two halves of DownloadResource, after the entry is made; false when the file is not
    // kept. io_LocalName receives the picture's final name.
    bool SavePicture(const std::string& in_Url, std::string& io_LocalName);
    bool SaveStylesheet(const std::string& in_Url, const std::string& in_LocalName);
    // True when the style is safe, every picture it names a saved file (KrdFreezeStyle.h).
    bool IsSafeStyle(std::string_view in_Css) const;
    // True when in_Name is the local name of a page (in_bPage) or a file of this freeze that
    // has not failed.
    bool IsSaved(std::string_view in_Name, bool in_bPage) const;
    // Opens in_Url with a fresh copier set up with the limits left; false when it cannot.
    // in_bText: it is read into memory, so no more of it than the freeze's memory leaves.
    bool Open(KruInetCopy& io_Copier, const std::string& in_Url, bool in_bText);
    bool FetchText(KruInetCopy& io_Copier, const std::string& in_Url, FetchedPage& io_Page);
    bool FetchFile(const std::string& in_Url, const wstring& in_Path);
    // Decodes a page into UTF-8 (letting its bytes go), runs the freeze parser over it, cleans
    // it (KrdFreezeClean.h) and writes it to in_Path; a page in a character set that cannot be
    // decoded is written as text. False when it cannot be written, or its cleaning ran out of the
    // freeze's time.
    bool FreezePage(FetchedPage& io_Page, int in_lDepth, const wstring& in_Path);
    // Counts what is written of a page or sheet against the folder's limit instead of the
    // in_lCounted bytes counted for it so far; false (and it counts no more) when writing it
    // would pass the limit.
    bool KeepWritten(std::uint64_t in_lCounted, std::uint64_t in_lWritten);
    // The cleaning of one page, under the freeze's time limit and progress callback.
    bool Clean(const std::string& in_Page, std::uint64_t in_lMaxParserBytes, std::string& io_Clean);
    wstring LocalPath(const std::string& in_LocalName) const;

    KruInetCopy m_Copier;  // the main page's
    int m_lLinkCounter = 0;
    int m_lImageCounter = 0;
    int m_lFrameCounter = 0;
    int m_lStylesheetCounter = 0;
    std::vector<std::string> m_FetchedURLs;
    std::vector<std::uint8_t> m_FailedFlags;
    std::vector<std::string> m_LocalNames;
    std::vector<KrdFreezeKind> m_Kinds;  // parallel: the kind each URL was named for
    // The entry of each URL met, by its class ("p" for a page, "f" for a file) and its
    // lower-case text: a URL met again is found at once, however many were met.
    std::unordered_map<std::string, std::size_t> m_Entries;
    // Local names not failed, with whether each is a page.
    std::unordered_map<std::string, bool> m_SavedNames;
    int m_lMaximumDepth = 1;
    wstring m_Folder;
    wstring m_FileName;
    wstring m_Url;
    wstring m_User;
    wstring m_Password;
    wstring m_Title;
    bool m_bCancelled = false;
    bool m_bTimeUp = false;
    bool m_bPublicPage = false;  // the main page came from a public address
    KruInetProgress m_pProgress = nullptr;
    std::uint32_t m_lProgressData = 0;

    KrdFreezeLimits m_Limits;
    std::string m_MainOrigin;  // "scheme://host:port" of the main page
    std::uint64_t m_lBytesKept = 0;
    std::uint64_t m_lMemoryBound = 0;
    std::uint64_t m_lMemoryHeld = 0;
    std::uint64_t m_lMemoryPeak = 0;
    std::uint32_t m_lNesting = 0;  // pages being frozen inside one another
    std::chrono::steady_clock::time_point m_Deadline;
};
