// KrdUserPreferences: the settings of the person who uses a library, a typed front for the
// library's NAME/VALUE table "preferences" (library kind 19) through a KrdPreferences store;
// a few shared values of a network library live in a second table (kind 50).
//
// Accessor forms (the keys are in KrdUserPreferenceKeys.h):
// - uncached: the getter reads the store on every call and answers the key's default when it
//   is absent; the setter checks the range, writes and answers the store's result.
// - cached: Open loads the value into a member (default when absent); the getter answers the
//   member; the setter checks the range, sets the member, then writes and answers the store's
//   result (the member keeps the new value even when the write fails).
// - scoped: the key followed by the caller's suffix; the getter reads the store into the
//   member and answers it, the setter sets the member and writes; the member holds the value
//   of the last scope read or written.
// - loaded once: as cached, with no setter.
// A refused value (out of range) answers false and neither caches nor writes. A flag setter
// stores 1 for any non-zero value; a flag getter answers true for any non-zero number stored.
// Getters of texts that "report absence" answer whether the key was present.
//
// Defaults from outside (read when the key is absent):
// - the product's settings file ("Product.ini", settings number 0): [2DLibrary] "Librarian"
//   (else "Pagemite"), [UserOptions] "HypersearchType" (a signed decimal; else 3),
//   [Features] "OnlineSite": only the exact value "no" turns online features off (then
//   "AutomaticUpdate" reads false, "ProgUpdateAutoCheck" loads 0 and an absent
//   "Connection Type" reads 3);
// - the product's settings file also names the two roots of the built-in service addresses:
//   [Services] "ScriptServerURL" (scheme and host of the sign-in, delivery, backup and restore
//   addresses; default "https://store.example.com") and [Services] "UpdateServerHost" (the
//   bare host that begins the update addresses; default "updates.example.com"). The paths and
//   query keys of the addresses are fixed;
// - "Annotation.ini": "AnnotationMyTitle" ([<UI language>] "default"), "AnnotationStyle"
//   ([Default] "Style"), the annotation icon tool tip ([<UI language>] "IconToolTip");
// - "C:\Server.ini" [ServerInformation] "Username" and "Password": "Site User Name" and
//   "Site Password";
// - the registry: the UI language, and whether the word processor's HTML add-in is registered
//   (without it a stored "PrintingApp" of 0 reads as 1).
//
// Writes: Open writes the server and store values back, but the store writes only values
// that changed, so opening an unchanged library leaves its files as they were. "Site
// Password" is kept in its stored form (the server needs it back); it is never logged or put
// into a message.
//
// One thread uses an object. Open is called once; every other operation needs a successful
// Open (before it, cached getters answer their members, uncached ones the key's default, and
// every write answers false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "preferences/KrdPreferences.h"
#include "preferences/KrdUserPreferenceKeys.h"

class KrdDO;
class KrdUserPreferencesOwner;

class KrdUserPreferences {
public:
    // Search languages 1 to 7 (Dutch, English, French, German, Italian, Portuguese, Spanish).
    static constexpr std::int32_t kSearchLanguageCount = 7;

    KrdUserPreferences();
    KrdUserPreferences(const KrdUserPreferences&) = delete;
    KrdUserPreferences& operator=(const KrdUserPreferences&) = delete;
    virtual ~KrdUserPreferences();

    // Opens the store on the library's table of kind 19 (data folder, else the secondary one)
    // and loads every cached value. False, loading nothing, for a null library, a library
    // without that table or a store that does not open. The mode is not used. Exceptions of
    // the table layer pass through.
    bool Open(KrdUserPreferencesOwner* in_pLibrary, std::int32_t in_lMode);
    // The store, or null before Open.
    KrdPreferences* GetPreferences() { return m_pStore.get(); }

    // The store of shared values: the user's own store, except in the network edition for a
    // named user other than the administrator, where the shared table (kind 50 of the data
    // folder) is opened and io_bMustClose set: the caller then calls CloseSharedPreferences
    // when its work is done. Null when the shared table cannot be opened.
    KrdPreferences* GetSharedPreferences(bool& io_bMustClose);
    void CloseSharedPreferences();
    // The raw list of book ids under "HyperSearchBooks" in the shared store. Get allocates the
    // buffer (the caller owns it) and sets the length (-1 when absent, then false).
    bool GetHyperSearchBooks(std::unique_ptr<std::uint8_t[]>& io_pBuffer, std::int32_t& io_lLength);
    // False when the list could not be stored, with the cause in io_pCause when given.
    bool SetHyperSearchBooks(const std::uint8_t* in_pBuffer, std::uint32_t in_lLength,
                             plat::Status* io_pCause = nullptr);

    // Loads the server, active-store and bookstore values and writes them back.
    void LoadServerSettings();
    void GetBookstoreURLs(std::vector<wstring>& io_List) const { io_List = m_BookstoreURLs; }
    void GetBookstoreNames(std::vector<wstring>& io_List) const { io_List = m_BookstoreNames; }
    // Replaces the cached list by the one given (when given) and writes the cached list as the
    // key's records; false when a record could not be written.
    bool SetBookstoreURLs(const std::vector<wstring>* in_pList = nullptr);
    bool SetBookstoreNames(const std::vector<wstring>* in_pList = nullptr);

    // Search languages 1 to 7: the setter caches and stores the flag and answers the store's
    // result; another number answers false (getter and setter) and writes nothing.
    bool SetSearchLanguage(std::int32_t in_lLanguage, bool in_bOn);
    bool GetSearchLanguage(std::int32_t in_lLanguage) const;

    // The six built-in binder page templates (lines end with CR LF, except the last line of
    // the appendix page).
    static wstring GetItemHeadingTemplate();
    static wstring GetRuledItemHeadingTemplate();
    static wstring GetPageBreakTemplate();
    static wstring GetContentsPageTemplate();
    static wstring GetTitlePageTemplate();
    static wstring GetAppendixPageTemplate();

    // The built-in service addresses (root setting + fixed path and query).
    wstring GetSignInURL() const;

    // ---- general and display
    bool GetFirstTimeInLibrary();  // 1
    bool SetFirstTimeInLibrary(bool in_bValue);
    bool GetSaveArticle();  // 0
    bool SetSaveArticle(bool in_bValue);
    std::int16_t GetHistListSize();  // 50; 5 to 1000
    bool SetHistListSize(std::int16_t in_sValue);
    bool GetLibraryName(wstring& io_Text);  // reports absence
    bool SetLibraryName(const wstring& in_Text);
    std::int32_t GetBrowserFontSize();  // 2; 0 to 4
    bool SetBrowserFontSize(std::int32_t in_lValue);
    bool GetMediaHyperLinks() const { return m_bMediaHyperLinks; }  // cached, 0
    bool SetMediaHyperLinks(bool in_bValue);
    bool GetTextHyperLinks() const { return m_bTextHyperLinks; }  // cached, 1
    bool SetTextHyperLinks(bool in_bValue);
    bool GetSubArticles() const { return m_bSubArticles; }  // cached, 0
    bool SetSubArticles(bool in_bValue);
    bool GetTipTextLabel();  // 1
    bool SetTipTextLabel(bool in_bValue);
    bool GetToolButtonSounds();  // 1
    bool SetToolButtonSounds(bool in_bValue);
    std::int32_t GetStartUpMode();  // 2; 0 to 2
    bool SetStartUpMode(std::int32_t in_lValue);
    bool GetUseLongNames() const { return m_bUseLongNames; }  // cached, 1
    bool SetUseLongNames(bool in_bValue);
    wstring GetHighlightColor() const { return m_HighlightColor; }  // cached, "FFFF00"
    bool SetHighlightColor(const wstring& in_Text);
    wstring GetLibrarian() const { return m_Librarian; }  // cached, settings file
    bool SetLibrarian(const wstring& in_Text);
    wstring GetFlashpixHLink() const { return m_FlashpixHLink; }        // loaded once
    wstring GetLinkFileContents() const { return m_LinkFileContents; }  // loaded once
    std::int32_t GetExportNumber();                                     // 1
    bool SetExportNumber(std::int32_t in_lValue);
    wstring GetLastBookname();  // ""
    bool SetLastBookname(const wstring& in_Text);
    std::uint8_t GetSaveProfile();  // 1
    bool SetSaveProfile(std::uint8_t in_Value);
    wstring GetLastDataEngineSync();  // "0"
    bool SetLastDataEngineSync(const wstring& in_Text);
    std::int16_t GetBriefcaseVersion();  // 1
    bool SetBriefcaseVersion(std::int16_t in_sValue);
    bool GetPalmDialogBox() const { return m_bPalmDialogBox; }  // cached, 1
    bool SetPalmDialogBox(bool in_bValue);
    bool GetWindowsCEDialogBox() const { return m_bWindowsCEDialogBox; }  // cached, 1
    bool SetWindowsCEDialogBox(bool in_bValue);
    bool GetShowIomegaDefaultDlgOnStartup();  // 1
    bool SetShowIomegaDefaultDlgOnStartup(bool in_bValue);

    // ---- search
    std::uint8_t GetSearchEngineType();  // 1
    bool SetSearchEngineType(std::uint8_t in_Value);
    std::int32_t GetHypersearchSrchType() const { return m_lHypersearchSrchType; }  // cached
    bool SetHypersearchSrchType(std::int32_t in_lValue);                            // stored 8-bit
    wstring GetHyperSearchScript() const { return m_HyperSearchScript; }            // loaded once
    bool GetSearchTips() const { return m_bSearchTips; }                            // cached, 1
    bool SetSearchTips(bool in_bValue);
    std::int32_t GetSearchMeth(const wstring& in_Suffix);  // scoped, 1; 0 refused
    bool SetSearchMeth(std::int32_t in_lValue, const wstring& in_Suffix);
    std::int32_t GetSearchMethodLanguage() const { return m_lSearchMethodLanguage; }  // 2
    bool SetSearchMethodLanguage(std::int32_t in_lValue);                             // 0 refused
    std::int32_t GetSearchWithin(const wstring& in_Suffix);  // scoped, 1; 0 refused
    bool SetSearchWithin(std::int32_t in_lValue, const wstring& in_Suffix);
    bool GetPartMatSe() const { return m_bPartMatSe; }  // cached, 1
    bool SetPartMatSe(bool in_bValue);
    std::int32_t GetSearchSortOrder(const wstring& in_Suffix);  // "SO": scoped, 2; 0 refused
    bool SetSearchSortOrder(std::int32_t in_lValue, const wstring& in_Suffix);
    std::int32_t GetHyperSSortOrder() const { return m_lHyperSSortOrder; }  // cached, 0
    bool SetHyperSSortOrder(std::int32_t in_lValue);
    std::int32_t GetMultWord(const wstring& in_Suffix);  // scoped, 1; 0 refused
    bool SetMultWord(std::int32_t in_lValue, const wstring& in_Suffix);
    std::int16_t GetMaxSeHits(const wstring& in_Suffix);  // scoped, 1000; 1 to 5000
    bool SetMaxSeHits(std::int16_t in_sValue, const wstring& in_Suffix);
    std::int32_t GetScoMeth() const { return m_lScoMeth; }  // cached, 2; 0 refused
    bool SetScoMeth(std::int32_t in_lValue);
    std::int16_t GetTopNumHits(const wstring& in_Suffix);  // scoped, 100; 1 to 5000
    bool SetTopNumHits(std::int16_t in_sValue, const wstring& in_Suffix);

    // ---- book locations
    std::uint8_t GetDefaultBooksLocation();  // 1
    bool SetDefaultBooksLocation(std::uint8_t in_Value);
    wstring GetDfltBookCustomFolder();  // ""
    bool SetDfltBookCustomFolder(const wstring& in_Text);

    // ---- the last reading position (KrdReadingPosition.cpp)
    // Six keys, none cached: "ArticleID", "BookID", "LastMDBID", "LastAnnotationID" (numbers,
    // -1 when absent) and "LastURL", "LastURLTitle" (texts, empty when absent).
    // Saves the position of the object being read: an article of a book (its ID), a record of
    // the media database (its own ID and the ID of the article it wraps), a URL medium (its
    // address, its local copy when it has one, and its title) or an annotation that has an ID;
    // the fields that the kind does not use are written as 0 or empty, and "BookID" is the
    // object's book ID value (0 without one). Any other object, a null one or an annotation
    // without an ID answers false and writes nothing. True otherwise, whatever the writes
    // answered. The media objects tell their kind through KrdReadingPlace.
    bool SaveReadingPosition(KrdDO* in_pObject);
    // A new object for the saved position, owned by the caller, or null:
    // - a saved URL medium comes back as a KrdUrlMediaDO (URL and name as saved), except that
    //   a rooted local path naming no existing file (exact name) gives null;
    // - otherwise a book is needed: the loaded book of the saved ID in the attached library,
    //   its attributes loaded (else null); a saved annotation ID other than 0 gives that
    //   annotation of the book, else a saved article and media record ID (both present) give
    //   the article as a KrdQLMediaDO, so that a saved media record comes back as the article
    //   that wraps it; anything else gives null.
    // The objects are made by the reading place maker that the page layer installs (null
    // while none is installed).
    std::unique_ptr<KrdDO> RestoreReadingPosition();

    // ---- custom book folders (KrdBookFolders.cpp)
    // The folders where the user keeps books, each with a flag. Entry i is stored under
    // "BookCustomFolder#" i and its flag under "BkCustomFolderFl#" i; an entry keeps its index
    // for its lifetime (a stored book location "<i>" names it), and an empty text is a free
    // entry that the next add reuses. Paths are compared exactly (case counts) after one
    // trailing "\" is given to them; an empty path is never a folder (add and remove answer
    // false, find -1). The lists are loaded by Open and changed only by add and remove, which
    // write the store at once.
    //
    // A listed folder: a true flag sets its flag when it was clear (the flag is written); true.
    // A new folder takes the first free entry, else a new one ("TotalCustomFolders" grows and
    // is written); its text and flag are written and the answer is that of the text's write.
    // False, nothing changed, when the list holds kMaxCustomFolders entries and none is free.
    bool AddCustomFolder(const wstring& in_Path, bool in_bFlag);
    // Frees the folder's entry (its index and flag stay, "TotalCustomFolders" is unchanged)
    // and writes the empty text; the answer is that of the write. False when not listed.
    bool RemoveCustomFolder(const wstring& in_Path);
    // The index of the folder, or -1 when it is not listed.
    std::int16_t FindCustomFolder(const wstring& in_Path) const;
    std::uint16_t GetTotalCustomFolders() const { return m_wTotalCustomFolders; }
    // A copy of the custom books folder of that index (each ends with one "\"; an empty text
    // is a free entry), or an empty text for an index at or beyond the folders held.
    wstring GetCustomFolder(std::uint16_t in_wIndex) const {
        return in_wIndex < m_CustomFolders.size() ? m_CustomFolders[in_wIndex] : wstring();
    }
    // Empties the list and fills it, in index order, with every listed folder whose flag is
    // set; free entries are left out whatever their flag. True.
    bool GetFlaggedCustomFolders(std::vector<wstring>& io_Folders) const;
    // The most entries the list holds, so that every index fits FindCustomFolder's answer.
    static constexpr std::size_t kMaxCustomFolders = 32767;

    // ---- the books location, set by the reader at run time and never stored
    // The location kind (KrdBookLocationKind: 2 the Iomega drive, 3 a custom books folder, 4
    // the rewritable CD drive; any other value the library's own books folder); it reads 1
    // while it is 0, as it is until the first set.
    void SetBooksLocationKind(std::int32_t in_lKind) { m_lBooksLocationKind = in_lKind; }
    std::int32_t GetBooksLocationKind() const {
        return m_lBooksLocationKind == 0 ? 1 : m_lBooksLocationKind;
    }
    // The current books folder, kept with one trailing "\" (an empty path stays empty).
    void SetBooksFolder(const wstring& in_Path);
    wstring GetBooksFolder() const { return m_BooksFolder; }

    // ---- binders (no setter refuses a value)
    wstring GetLastBinder() const { return m_LastBinder; }
    bool SetLastBinder(const wstring& in_Text);
    bool GetAddToCurrentBinder() const { return m_bAddToCurrentBinder; }
    bool SetAddToCurrentBinder(bool in_bValue);
    wstring GetBinderTitle() const { return m_BinderTitle; }
    wstring GetBinderTitleiSilo() const { return m_BinderTitleiSilo; }
    wstring GetBinderArticleBegin() const { return m_BinderArticleBegin; }
    wstring GetBinderABeginWP() const { return m_BinderABeginWP; }
    wstring GetBinderAEnd() const { return m_BinderAEnd; }
    wstring GetBinderTCEntryNEW() const { return m_BinderTCEntry; }
    wstring GetBuiltInContentsEntry() const { return m_BuiltInContentsEntry; }
    wstring GetBindTCEntryWPNEW() const { return m_BindTCEntryWP; }
    wstring GetArticleNumberTag() const { return m_ArticleNumberTag; }
    bool SetArticleNumberTag(const wstring& in_Text);
    wstring GetItemNameTag() const { return m_ItemNameTag; }
    bool SetItemNameTag(const wstring& in_Text);
    wstring GetBookNameTag() const { return m_BookNameTag; }
    bool SetBookNameTag(const wstring& in_Text);
    wstring GetItemParentNameTag() const { return m_ItemParentNameTag; }
    bool SetItemParentNameTag(const wstring& in_Text);
    wstring GetBinderSubDirTag() const { return m_BinderSubDirTag; }
    bool SetBinderSubDirTag(const wstring& in_Text);
    wstring GetTOCTag() const { return m_TOCTag; }
    bool SetTOCTag(const wstring& in_Text);
    wstring GetPageBreakTag() const { return m_PageBreakTag; }
    bool SetPageBreakTag(const wstring& in_Text);
    wstring GetBinderTitleTag() const { return m_BinderTitleTag; }
    bool SetBinderTitleTag(const wstring& in_Text);
    wstring GetDescriptionTag() const { return m_DescriptionTag; }
    bool SetDescriptionTag(const wstring& in_Text);
    wstring GetAuthorTag() const { return m_AuthorTag; }
    bool SetAuthorTag(const wstring& in_Text);
    wstring GetDateTag() const { return m_DateTag; }
    bool SetDateTag(const wstring& in_Text);
    wstring GetAppendixATag() const { return m_AppendixATag; }
    wstring GetAppendixBTag() const { return m_AppendixBTag; }
    wstring GetOfflineURLsTag() const { return m_OfflineURLsTag; }
    wstring GetOnlineURLsTag() const { return m_OnlineURLsTag; }

    // ---- printing and annotations
    std::int16_t GetPrintingApp() const { return m_sPrintingApp; }  // cached, 1 (see above)
    bool SetPrintingApp(std::int16_t in_sValue);
    bool GetPrintHighlights() const { return m_bPrintHighlights; }  // cached, 1
    bool SetPrintHighlights(bool in_bValue);
    bool GetPrintMedia() const { return m_bPrintMedia; }  // cached, 1
    bool SetPrintMedia(bool in_bValue);
    wstring GetAnnotationMyTitle() const { return m_AnnotationMyTitle; }
    bool SetAnnotationMyTitle(const wstring& in_Text);
    wstring GetAnnotationStyle() const { return m_AnnotationStyle; }
    bool SetAnnotationStyle(const wstring& in_Text);
    std::int32_t GetAnnotationPlace() const { return m_lAnnotationPlace; }  // stored 8-bit, 1
    bool SetAnnotationPlace(std::int32_t in_lValue);
    std::int32_t GetAnnotationDisplayType() const { return m_lAnnotationDisplayType; }  // 1
    bool SetAnnotationDisplayType(std::int32_t in_lValue);
    wstring GetAnnotationAuthor() const { return m_AnnotationAuthor; }
    bool SetAnnotationAuthor(const wstring& in_Text);
    bool GetAnnotatDisplayInTree() const { return m_bAnnotatDisplayInTree; }  // 1
    bool SetAnnotatDisplayInTree(bool in_bValue);
    wstring GetAnnotationIconToolTip() const { return m_AnnotationIconToolTip; }
    wstring GetAnnotatPacketAuthor() const { return m_AnnotatPacketAuthor; }
    bool SetAnnotatPacketAuthor(const wstring& in_Text);

    // ---- online services
    wstring GetQuilloraServerURL() const { return m_QuilloraServerURL; }
    bool SetQuilloraServerURL(const wstring& in_Text);
    wstring GetQuilloraServerName() const { return m_QuilloraServerName; }
    bool SetQuilloraServerName(const wstring& in_Text);
    wstring GetActiveStoreURL() const { return m_ActiveStoreURL; }
    bool SetActiveStoreURL(const wstring& in_Text);
    wstring GetActiveStoreName() const { return m_ActiveStoreName; }
    bool SetActiveStoreName(const wstring& in_Text);
    wstring GetDownloadsURL() const { return m_DownloadsURL; }          // loaded once
    wstring GetInternetMediaCGI() const { return m_InternetMediaCGI; }  // loaded once
    bool GetExeDownloadCGI(wstring& io_Text);                           // reports absence
    bool SetExeDownloadCGI(const wstring& in_Text);
    wstring GetDeliverBookCGI() const { return m_DeliverBookCGI; }
    bool SetDeliverBookCGI(const wstring& in_Text);
    wstring GetBackupPurchasesCGI() const { return m_BackupPurchasesCGI; }
    bool SetBackupPurchasesCGI(const wstring& in_Text);
    wstring GetRestorePurchasesCGI() const { return m_RestorePurchasesCGI; }
    bool SetRestorePurchasesCGI(const wstring& in_Text);
    wstring GetEngineStatusCGI();     // uncached, bare update host + path
    wstring GetDnloadConfigCGI();     // uncached, bare update host + path
    wstring GetDnloadEngUpdateCGI();  // uncached, bare update host + path
    bool GetReadyForEngUpdate();      // 0
    bool SetReadyForEngUpdate(bool in_bValue);
    wstring GetSiteUserName() const { return m_SiteUserName; }  // loaded once
    wstring GetSitePassword() const { return m_SitePassword; }  // loaded once
    bool GetSiteUserID(wstring& io_Text);                       // reports absence
    bool SetSiteUserID(const wstring& in_Text);
    bool GetVersionNumber(wstring& io_Text);  // reports absence
    bool SetVersionNumber(const wstring& in_Text);

    // ---- updates and reminders
    bool GetAutomaticUpdate();  // 1; false while online features are off
    bool SetAutomaticUpdate(bool in_bValue);
    bool GetDisplayUpdateReport();  // 0
    bool SetDisplayUpdateReport(bool in_bValue);
    bool GetShowUpdatesFilterDlg();  // 1
    bool SetShowUpdatesFilterDlg(bool in_bValue);
    bool GetUpdateReportDate(wstring& io_Text);  // reports absence
    bool SetUpdateReportDate(const wstring& in_Text);
    bool GetShowDnloadBooksDlg() const { return m_bShowDnloadBooksDlg; }  // cached, 1
    bool SetShowDnloadBooksDlg(bool in_bValue);
    wstring GetMaxUpdatePeriod() const { return m_MaxUpdatePeriod; }  // "03/00/00"
    bool SetMaxUpdatePeriod(const wstring& in_Text);
    wstring GetUpdateProgramPeriod() const { return m_UpdateProgramPeriod; }  // "00/30/00"
    bool SetUpdateProgramPeriod(const wstring& in_Text);
    wstring GetCheckedProgramUpdate() const { return m_CheckedProgramUpdate; }
    bool SetCheckedProgramUpdate(const wstring& in_Text);
    bool GetShowProgramUpdateDlg() const { return m_bShowProgramUpdateDlg; }  // 1
    bool SetShowProgramUpdateDlg(bool in_bValue);
    bool GetProgUpdateAutoCheck() const { return m_bProgUpdateAutoCheck; }  // 1; 0 when off
    bool SetProgUpdateAutoCheck(bool in_bValue);
    std::int16_t GetAlHapanim();  // 0, stored unsigned
    bool SetAlHapanim(std::int16_t in_sValue);
    bool GetMarketingRegistration();  // 0
    bool SetMarketingRegistration(bool in_bValue);
    bool GetNextRegistNudge(wstring& io_Text);  // reports absence
    bool SetNextRegistNudge(const wstring& in_Text);

    // ---- dial-up connection
    std::uint8_t GetConnectionType();  // 0; 3 while online features are off
    bool SetConnectionType(std::uint8_t in_Value);
    std::uint8_t GetWhenToConnect();  // 3
    bool SetWhenToConnect(std::uint8_t in_Value);
    std::uint8_t GetNumOfRedials();  // 3
    bool SetNumOfRedials(std::uint8_t in_Value);
    bool GetPromptOnConnect();  // 1
    bool SetPromptOnConnect(bool in_bValue);
    bool GetConnectionEntryNam(wstring& io_Text);  // reports absence
    bool SetConnectionEntryNam(const wstring& in_Text);
    bool GetDisconnectAfterDwnld();  // 0
    bool SetDisconnectAfterDwnld(bool in_bValue);

private:
    // Reads of the store with the key's default when absent (or before Open).
    bool ReadFlag(const wstring& in_Key, bool in_bDefault);
    std::int32_t ReadLong(const wstring& in_Key, std::int32_t in_lDefault);
    std::int16_t ReadShort(const wstring& in_Key, std::int16_t in_sDefault);
    std::uint8_t ReadByte(const wstring& in_Key, std::uint8_t in_Default);
    wstring ReadText(const wstring& in_Key, const wstring& in_Default);
    bool ReadPresentText(const wstring& in_Key, wstring& io_Text);
    // Writes; false before Open.
    bool WriteFlag(const wstring& in_Key, bool in_bValue);
    bool WriteLong(const wstring& in_Key, std::int32_t in_lValue);
    bool WriteShort(const wstring& in_Key, std::int16_t in_sValue);
    bool WriteByte(const wstring& in_Key, std::uint8_t in_Value);
    bool WriteText(const wstring& in_Key, const wstring& in_Text);
    // The cached forms: set the member, then write.
    bool CacheFlag(bool& io_bMember, const wstring& in_Key, bool in_bValue);
    bool CacheText(wstring& io_Member, const wstring& in_Key, const wstring& in_Text);
    // The scoped forms over a member.
    template <class T>
    T ReadScoped(T& io_Member, const wstring& in_Key, const wstring& in_Suffix, T in_Default);

    // The loaders of Open with a default from outside.
    void LoadAnnotationDefaults();
    void LoadProductDefaults();
    bool OnlineFeaturesOff() const;
    // Loads "TotalCustomFolders" and the folder and flag lists.
    void LoadCustomFolders();

    std::unique_ptr<KrdPreferences> m_pStore;
    std::unique_ptr<KrdPreferences> m_pSharedStore;
    KrdUserPreferencesOwner* m_pLibrary = nullptr;
    bool m_bMediaHyperLinks = false;
    bool m_bTextHyperLinks = false;
    bool m_bSubArticles = false;
    bool m_bUseLongNames = false;
    bool m_bAddToCurrentBinder = false;
    bool m_bPrintMedia = false;
    bool m_SearchLanguages[kSearchLanguageCount] = {};
    wstring m_FlashpixHLink;
    wstring m_LinkFileContents;
    wstring m_InternetMediaCGI;
    wstring m_QuilloraServerURL;
    wstring m_QuilloraServerName;
    wstring m_ActiveStoreURL;
    wstring m_ActiveStoreName;
    wstring m_DownloadsURL;
    wstring m_SiteUserName;
    wstring m_SitePassword;
    std::vector<wstring> m_BookstoreURLs;
    std::vector<wstring> m_BookstoreNames;
    wstring m_Librarian;
    bool m_bPartMatSe = false;
    std::int16_t m_sMaxSeHits = 1000;
    std::int16_t m_sTopNumHits = 100;
    std::int32_t m_lSearchSortOrder = 0;
    std::int32_t m_lHyperSSortOrder = 0;
    std::int32_t m_lMultWord = 0;
    std::int32_t m_lScoMeth = 0;
    bool m_bSearchTips = true;
    bool m_bPalmDialogBox = true;
    bool m_bWindowsCEDialogBox = true;
    std::int32_t m_lSearchMeth = 0;
    std::int32_t m_lSearchMethodLanguage = 0;
    std::int32_t m_lSearchWithin = 0;
    wstring m_LastBinder;
    wstring m_BinderTitle;
    wstring m_BinderTitleiSilo;
    wstring m_BinderArticleBegin;
    wstring m_BinderABeginWP;
    wstring m_BinderAEnd;
    wstring m_BinderTCEntry;
    wstring m_BuiltInContentsEntry;
    wstring m_BindTCEntryWP;
    bool m_bShowDnloadBooksDlg = false;
    bool m_bShowProgramUpdateDlg = false;
    bool m_bProgUpdateAutoCheck = false;
    wstring m_MaxUpdatePeriod;
    wstring m_UpdateProgramPeriod;
    wstring m_CheckedProgramUpdate;
    wstring m_HyperSearchScript;
    wstring m_BackupPurchasesCGI;
    wstring m_RestorePurchasesCGI;
    wstring m_DeliverBookCGI;
    wstring m_AnnotationMyTitle;
    wstring m_AnnotationStyle;
    std::int32_t m_lAnnotationPlace = 0;
    std::int32_t m_lAnnotationDisplayType = 0;
    wstring m_AnnotationAuthor;
    bool m_bAnnotatDisplayInTree = false;
    wstring m_AnnotationIconToolTip;
    wstring m_AnnotatPacketAuthor;
    wstring m_ArticleNumberTag;
    wstring m_TOCTag;
    wstring m_PageBreakTag;
    wstring m_BinderTitleTag;
    wstring m_DescriptionTag;
    wstring m_AuthorTag;
    wstring m_DateTag;
    wstring m_AppendixATag;
    wstring m_AppendixBTag;
    wstring m_OfflineURLsTag;
    wstring m_OnlineURLsTag;
    wstring m_ItemNameTag;
    wstring m_BookNameTag;
    wstring m_ItemParentNameTag;
    wstring m_BinderSubDirTag;
    wstring m_HighlightColor;
    std::int32_t m_lHypersearchSrchType = 0;
    std::int16_t m_sPrintingApp = 0;
    bool m_bPrintHighlights = false;
    // The custom folders and their flags: one flag per folder, same index.
    std::vector<wstring> m_CustomFolders;
    std::vector<bool> m_CustomFolderFlags;
    std::uint16_t m_wTotalCustomFolders = 0;
    std::int32_t m_lBooksLocationKind = 0;
    wstring m_BooksFolder;
    // The roots of the built-in service addresses, read at Open.
    wstring m_ScriptServerURL;
    wstring m_UpdateServerHost;
};
