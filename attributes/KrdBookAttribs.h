// KrdBookAttribs: a book's own settings (the HTML pieces of its generated pages, its
// bibliographic data, search settings, update state and pictures), one typed accessor per key
// over the book's "attributes" table, a NAME/VALUE table of the preferences store. The keys
// are in KrdBookAttribKeys.h.
//
// The object is open when it holds a store. Every accessor of an object without a store
// answers false (or 0 where it answers a number) and touches its output not at all, except
// where a comment below says otherwise.
//
// Getter conventions (each accessor below names its own):
// - plain: true when the key is present and was read. A text output is emptied first; a
//   number output keeps its old value when the key is absent.
// - defaulted: true whenever a store is open; the output is the stored value, or the key's
//   default when it is absent.
// - defaulted, reported: the output as "defaulted", but true only when the key was present.
// - setters: the store's result; the record is added when absent and changed in place
//   otherwise. Flags are written as 0 and 1.
//
// Secrets: "Updates Site Passwrd" (and its default, the "Password" of "C:\Server.ini") is
// handed back in its stored form, because the update server needs it; this object never logs
// it nor puts it into a message.
//
// Service addresses: the redirect defaults and rewrites use two roots of the product's
// settings file (settings number 0), [Services] "ScriptServerURL" (the CGI server; default
// "https://store.example.com", shared with the user preferences) and [Services]
// "WebServerURL" (the web server; default "https://www.example.com"). Both are a scheme and a
// host without a trailing "/"; the defaults are reserved example hosts, so that an
// unconfigured product reaches no one's server.
//
// No lock of its own: the book serialises every use of a book's attributes across processes
// (semaphore "BookAttributes"). One thread uses an object at a time. Nothing is thrown except
// by Open and OpenPath (KruException code 9 from the table layer for a table file that exists
// but cannot be opened).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdLibraryPaths;
class KrdPreferences;

class KrdBookAttribs {
public:
    // Keys "Gif File #1" to "Gif File #20" are the numbered pictures.
    static constexpr std::uint32_t kHighestGifFile = 20;

    // No store.
    KrdBookAttribs();
    // A store of its own on the same table (its own cursor) when the source has one.
    KrdBookAttribs(const KrdBookAttribs& in_Source);
    KrdBookAttribs& operator=(const KrdBookAttribs&) = delete;
    // Closes the table.
    virtual ~KrdBookAttribs();

    // Opens the attribute table of the book folder at the location, as the library names it
    // (per-book kind 26, with the library's fallback to the secondary data folder at
    // location 0). False, with no store, for a null library or when no table file is there;
    // otherwise the store's open. Called on an object without a store (new, or closed).
    bool Open(KrdLibraryPaths* in_pLibrary, const wstring& in_BookFolder,
              std::int32_t in_lLocation);
    // Drops any store and opens a new one on the table path (no existence test): the store's
    // open.
    bool OpenPath(const wstring& in_Path);
    // Closes the store (KrdPreferences::Close) and keeps it for the next Open or OpenPath,
    // which open it again, wherever the path then leads: the object answers as one without a
    // store meanwhile. Never throws.
    void Close();
    bool IsOpen() const { return m_pPreferences != nullptr; }
    // Why the last failure happened: while a store is open, its table's cause for the last
    // read or write that failed (KrdPreferences::GetLastStatus); otherwise why the last Open or
    // OpenPath gave no store (no table named, no table file, or the table layer's cause for
    // one it refused, also when that refusal was thrown). Success when nothing failed.
    plat::Status GetLastStatus() const;

    // False for the six keys of the update state ("Update Last Checked", "How Often To
    // Recheck", "Update Status", "Update Active Status", "Update Filename", "Turned Update
    // Off"), compared exactly and with case; true for every other name.
    static bool IsCopyableKey(wstring_view in_Name);

    // ---- page decorations (plain texts unless said otherwise)
    bool GetCaptionBackgrnd(wstring& io_Text);
    bool GetAfterBody(wstring& io_Text);
    bool GetBeforeH1(wstring& io_Text);
    bool SetBeforeH1(const wstring& in_Text);
    bool GetAfterH1(wstring& io_Text);
    bool GetEndH1(wstring& io_Text);
    bool GetBeforeH2To6(wstring& io_Text);
    bool GetAfterH2To6(wstring& io_Text);
    bool GetEndH2To6(wstring& io_Text);
    // Headings 2 to 6: false when the level's key is absent; its value when present and not
    // empty; when present and empty, the common piece ("Before <H2-6>" ...) and that read's
    // result.
    bool GetBeforeH2(wstring& io_Text);
    bool GetAfterH2(wstring& io_Text);
    bool GetEndH2(wstring& io_Text);
    bool GetBeforeH3(wstring& io_Text);
    bool GetAfterH3(wstring& io_Text);
    bool GetEndH3(wstring& io_Text);
    bool GetBeforeH4(wstring& io_Text);
    bool GetAfterH4(wstring& io_Text);
    bool GetEndH4(wstring& io_Text);
    bool GetBeforeH5(wstring& io_Text);
    bool GetAfterH5(wstring& io_Text);
    bool GetEndH5(wstring& io_Text);
    bool GetBeforeH6(wstring& io_Text);
    bool GetAfterH6(wstring& io_Text);
    bool GetEndH6(wstring& io_Text);
    bool GetH1Attributes(wstring& io_Text);
    bool GetH2Attributes(wstring& io_Text);
    bool GetH3Attributes(wstring& io_Text);
    bool GetH4Attributes(wstring& io_Text);
    bool GetH5Attributes(wstring& io_Text);
    bool GetH6Attributes(wstring& io_Text);
    bool GetBodyAttributes(wstring& io_Text);
    bool SetBodyAttributes(const wstring& in_Text);
    bool GetTableAttributes(wstring& io_Text);
    bool GetBorder(wstring& io_Text);
    bool GetCaptionColor(wstring& io_Text);
    bool GetCellSpacing(wstring& io_Text);
    bool GetBeforeP(wstring& io_Text);
    bool GetAfterP(wstring& io_Text);
    bool GetBeforeCaption(wstring& io_Text);
    bool GetAfterCaption(wstring& io_Text);
    // "JavaPC" when present, else "Java" and that read's result.
    bool GetJava(wstring& io_Text);
    bool GetBeforeTable(wstring& io_Text);
    bool GetAfterTable(wstring& io_Text);
    bool GetBeforeChildHyperlinks(wstring& io_Text);
    bool GetBeforeIndexLevel(wstring& io_Text);
    bool GetAfterIndexLevel(wstring& io_Text);
    bool GetBeforeIndexList(wstring& io_Text);
    bool GetAfterIndexList(wstring& io_Text);
    bool GetIndexItem(wstring& io_Text);
    bool GetHyperlinkNextPage(wstring& io_Text);
    bool GetHyperlinkPrevPage(wstring& io_Text);
    bool GetBeforeTocList(wstring& io_Text);
    bool GetAfterTocList(wstring& io_Text);
    bool GetFirstTocItem(wstring& io_Text);
    bool GetLastTocItem(wstring& io_Text);
    bool GetAspPrefix(wstring& io_Text);
    bool GetBeforeMediaList(wstring& io_Text);
    bool GetBeforeMediaListOnlyTitle(wstring& io_Text);
    bool GetAfterMediaList(wstring& io_Text);
    bool GetHyperlinkAttributes(wstring& io_Text);
    // Lines of "name|value" of "Table Attribute Type" as two lists; the store's GetPairs.
    bool GetTableAttributeType(std::vector<wstring>& io_Names, std::vector<wstring>& io_Values);
    // Defaulted: 62.
    bool GetFullScreenWidth(std::int32_t& io_lWidth);

    // ---- bibliographic data
    bool GetDeweyDecimal(wstring& io_Text);
    bool GetMergingLevel(std::uint16_t& io_wLevel);
    // The stored level counts from 1, the answer from 0 (a stored 0 wraps to 65535); 1 when
    // absent. True whenever a store is open.
    bool GetOpenLevel(std::uint16_t& io_wLevel);
    // The stored page number as its last nine decimal digits ("%010lu" without its first
    // digit); false, the text emptied, when absent.
    bool GetCopyrightsPage(wstring& io_Text);
    bool GetCopyright(wstring& io_Text);
    bool SetCopyright(const wstring& in_Text);
    bool GetCopyrightHLinkTxt(wstring& io_Text);
    bool SetCopyrightHLinkTxt(const wstring& in_Text);
    bool GetBeforeCopyright(wstring& io_Text);
    bool GetAfterCopyright(wstring& io_Text);
    bool GetAuthor(wstring& io_Text);
    bool SetAuthor(const wstring& in_Text);
    bool GetPublisher(wstring& io_Text);
    bool GetLocNumber(wstring& io_Text);
    bool SetLocNumber(const wstring& in_Text);
    bool GetBookVersion(wstring& io_Text);
    bool GetMinPcEngineVersion(wstring& io_Text);
    bool GetOverviewPage(std::int32_t& io_lPage);
    bool GetTextDate(wstring& io_Text);
    bool GetCompileDate(wstring& io_Text);
    bool GetDefaultBookshelf(wstring& io_Text);
    bool SetDefaultBookshelf(const wstring& in_Text);
    bool GetDefShelfInternal(wstring& io_Text);
    bool SetIsbn(const wstring& in_Text);
    bool GetRealIsbn(wstring& io_Text);
    bool GetWebSiteName(wstring& io_Text);
    bool GetWebSiteUrl(wstring& io_Text);

    // ---- search
    // Defaulted: false.
    bool GetSearchMdbFirst(bool& io_bValue);
    // Defaulted: 1, 2 and 1 (a byte widened).
    bool GetSearchEngineType(std::int32_t& io_lType);
    bool GetMediaSearchEngineType(std::int32_t& io_lType);
    bool GetTableType(std::int32_t& io_lType);
    // Defaulted: 2 (a 16-bit value widened).
    bool GetSearchLanguage(std::int32_t& io_lLanguage);
    // The stored number; 0 when absent or without a store.
    std::uint16_t GetHyperQueryStatus();
    // Defaulted: false.
    bool GetHighlightQry(bool& io_bValue);
    bool GetNoOfHighlights(std::uint16_t& io_wCount);
    bool SetNoOfHighlights(std::uint16_t in_wCount);
    // Defaulted: false.
    bool GetWebSiteAttached(bool& io_bValue);

    // ---- online updates
    // "Original Version #"; when absent, "Update Version #" (false when that is absent too),
    // recorded as "Original Version #" where the table can be written. The value is answered
    // (true) whether or not it could be recorded.
    bool GetOriginalVersion(wstring& io_Text);
    bool SetOriginalVersion(const wstring& in_Text);
    bool GetUpdatePacketCreated(wstring& io_Text);
    bool SetUpdatePacketCreated(const wstring& in_Text);
    bool GetPacketFree(bool& io_bValue);
    bool SetPacketFree(bool in_bValue);
    bool GetLastLookedForPacket(wstring& io_Text);
    bool SetLastLookedForPacket(const wstring& in_Text);
    bool GetUpdateLastChecked(wstring& io_Text);
    bool SetUpdateLastChecked(const wstring& in_Text);
    bool GetHowOftenToCheck(wstring& io_Text);
    bool SetHowOftenToCheck(const wstring& in_Text);
    // A day count as text: "14" when absent; "1" when the stored text does not start with a
    // count of at least 1 (taken as 16 bits); otherwise the stored text. True whenever a
    // store is open.
    bool GetHowOftenToRecheck(wstring& io_Text);
    bool SetHowOftenToRecheck(const wstring& in_Text);
    // The stored address, or the built-in redirect address on the CGI server; then every
    // occurrence of the CGI server's redirect script (any letter case) is replaced by the web
    // server's. Tokens between double asterisks stay. True whenever a store is open.
    bool GetUrlBase(wstring& io_Text);
    bool GetSubscriptionSite(wstring& io_Text);
    bool SetSubscriptionSite(const wstring& in_Text);
    // The stored address, or the CGI server root; then the CGI server root (any letter case)
    // is replaced by the web server root. True whenever a store is open.
    bool GetUrlForUpdates(wstring& io_Text);
    bool SetUrlForUpdates(const wstring& in_Text);
    // The stored value, or the "Username" / "Password" of "C:\Server.ini". True whenever a
    // store is open.
    bool GetUpdatesSiteUser(wstring& io_Text);
    bool SetUpdatesSiteUser(const wstring& in_Text);
    bool GetUpdatesSitePasswrd(wstring& io_Text);
    bool SetUpdatesSitePasswrd(const wstring& in_Text);
    bool GetUpdateVersion(wstring& io_Text);
    bool SetUpdateVersion(const wstring& in_Text);
    // Plain; without a store the output is 0.
    bool GetLastVersionFound(std::int32_t& io_lVersion);
    bool SetLastVersionFound(std::int32_t in_lVersion);
    bool GetCurrentPacketVersion(std::int32_t& io_lVersion);
    bool SetCurrentPacketVersion(std::int32_t in_lVersion);
    // Defaulted, reported: 1.
    bool GetUpdateStatus(std::int32_t& io_lStatus);
    bool SetUpdateStatus(std::int32_t in_lStatus);
    // Defaulted: true (a 32-bit number tested for non-zero).
    bool GetUpdateActiveStatus(bool& io_bActive);
    bool SetUpdateActiveStatus(bool in_bActive);
    bool GetUpdateFilename(wstring& io_Text);
    bool SetUpdateFilename(const wstring& in_Text);
    // Defaulted: "/scripts/redirectcgi.exe?function=Update", never rewritten.
    bool GetUpdatesCgiPath(wstring& io_Text);
    bool SetUpdatesCgiPath(const wstring& in_Text);
    // Defaulted: DefaultUpdateServerName ("QuilloraStore").
    bool GetUpdateServerName(wstring& io_Text);
    bool SetUpdateServerName(const wstring& in_Text);
    bool GetUpdatesRegistInfo(wstring& io_Text);
    bool SetUpdatesRegistInfo(const wstring& in_Text);
    bool GetUpdateNextExpected(wstring& io_Text);
    bool SetUpdateNextExpected(const wstring& in_Text);
    // Defaulted, reported: false (a 32-bit number tested for non-zero).
    bool GetTurnedUpdateOff(bool& io_bOff);
    bool SetTurnedUpdateOff(bool in_bOff);
    // Defaulted: false.
    bool GetInvisibleUpdate(bool& io_bValue);
    bool SetInvisibleUpdate(bool in_bValue);
    // Defaulted: 0.
    bool GetUpdatePacketSize(std::int32_t& io_lSize);
    bool SetUpdatePacketSize(std::int32_t in_lSize);

    // ---- pictures: the stored bytes written to the file; false when absent
    bool ExportBackground(const wstring& in_Path);
    bool ExportAdditionalGifFile(const wstring& in_Path);
    // Each present "Gif File #1" .. "#20" to the prefix followed by its index. True whenever a
    // store is open, whatever the single exports gave.
    bool ExportGifFiles(const wstring& in_PathPrefix);

private:
    // The shared forms of the accessors; each answers false without a store.
    bool ReadText(const wstring& in_Key, wstring& io_Text);
    bool WriteText(const wstring& in_Key, const wstring& in_Text);
    // The level's heading piece with the fallback to the common piece.
    bool ReadHeading(const wstring& in_LevelKey, const wstring& in_CommonKey, wstring& io_Text);
    bool ReadDefaultedText(const wstring& in_Key, const wstring& in_Default, wstring& io_Text);
    bool ReadDefaultedBool(const wstring& in_Key, bool in_bDefault, bool& io_bValue);
    bool ReadDefaultedByte(const wstring& in_Key, std::uint8_t in_Default, std::int32_t& io_lValue);
    // Reads a 32-bit number tested for non-zero; true when present.
    bool ReadLongFlag(const wstring& in_Key, bool in_bDefault, bool& io_bValue);
    bool WriteLongFlag(const wstring& in_Key, bool in_bValue);
    // The stored or default address with the redirect rewrite applied.
    bool ReadRedirect(const wstring& in_Key, const wstring& in_Default, const wstring& in_Find,
                      const wstring& in_Replacement, wstring& io_Text);

    // Opens a store on the path: the one Close kept, else a new one.
    bool OpenStore(const wstring& in_Path);

    std::unique_ptr<KrdPreferences> m_pPreferences;
    std::unique_ptr<KrdPreferences> m_pClosed;  // the store of the last Close
    plat::Status m_OpenStatus;                  // why the last open gave no store
};
