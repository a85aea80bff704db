/*
 * Gives a library typed access to its user preferences, which live in a store of keyed values
 * opened for that library. Open must come first: it remembers the library, opens the store and
 * fills the cached members, taking a built-in or settings-file default where the store has no
 * value. After that, cached preferences are changed in the member and the store together, while
 * the uncached ones are read from the store at each call. Small Read, Write and Cache helpers
 * carry most of this traffic and also cover the case of no open store. The list of HyperSearch
 * books takes another path, through a store that network users may share and that is opened on
 * demand and closed after use.
 */
#include "preferences/KrdUserPreferences.h"

#include <algorithm>
#include <string>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/config/KruServiceRoots.h"
#include "foundation/config/KruSettings.h"
#include "preferences/KrdLibraryStore.h"
#include "preferences/KrdUserPreferencesOwner.h"
#include "preferences/KreNetworkAccounts.h"

namespace {

// The product's settings file, as every settings read of the data layer asks for it.
constexpr int kProductSettings = 0;

// The fixed paths and query strings of the addresses; the words between double asterisks
// are filled in by the code that sends the request.
constexpr const char16_t* kSignInPath =
    u"/scripts/redirectcgi.exe?function=signin&RegistrationID=**aidee**&ProductID=**zavivo**"
    u"&SKU=**$SKU$**&EngineVersion=**girsa**";
// Open appends this path and the two after it to the script server's root, and the result counts
// only while the store holds no address under the matching key.
constexpr const char16_t* kDeliveryPath =
    u"/scripts/redirectcgi.exe?function=DeliverBook&TransID=**peula**&ProductID=**zavivo**"
    u"&RegistrationID=**aidee**&EngineVersion=**girsa**&Platform=**platforma**";
constexpr const char16_t* kBackupPath =
    u"/scripts/redirectcgi.exe?function=BackupPurchase&RegistrationID=**aidee**";
constexpr const char16_t* kRestorePath =
    u"/scripts/redirectcgi.exe?function=RestorePurchase&RegistrationID=**aidee**";
// This path and the two after it are joined to the update server's host instead. Mind the
// placeholders: here **aidee** fills ProductID and **regid** fills RegistrationID, while in the
// script server paths above **aidee** fills RegistrationID. The code that fills them in must know
// which kind of address it has.
constexpr const char16_t* kEngineStatusPath =
    u"/scripts/redirectcgi.exe?function=UpdateProduct&Action=EngineStatus&ProductID=**aidee**"
    u"&SKU=**$SKU$**&ProductVersion=**girsa**&RegistrationID=**regid**";
constexpr const char16_t* kConfigFilePath =
    u"/scripts/redirectcgi.exe?function=UpdateProduct&Action=GetConfigFile&ProductID=**aidee**"
    u"&SKU=**$SKU$**&RegistrationID=**regid**";
constexpr const char16_t* kUpdateFilePath =
    u"/scripts/redirectcgi.exe?function=UpdateProduct&Action=GetUpdateFile&ProductID=**aidee**"
    u"&SKU=**$SKU$**&RegistrationID=**regid**&FileID=**kovetzid**&Location=**mikum**"
    u"&Path=**shvil**";

constexpr const char16_t* kBinderTCEntryDefault =
    u"<H3>**QL_NUMBER_OF_ARTICLE**. **QL_NAME_OF_ITEM**.</H3>";
// Differs from kBinderTCEntryDefault only in adding the name of the item's parent.
constexpr const char16_t* kBindTCEntryWPDefault =
    u"<H3>**QL_NUMBER_OF_ARTICLE**. **QL_NAME_OF_ITEM** - **QL_NAME_OF_PARENT**.</H3>";
// Open copies this into its member without asking the store, so unlike the two entries above it
// cannot be replaced by a stored value.
constexpr const char16_t* kBuiltInContentsEntry =
    u"<BR>**QL_NUMBER_OF_ARTICLE**. **QL_NAME_OF_ITEM**.<BR>";

// The order is part of the interface: language number n uses entry n - 1 here and in
// m_SearchLanguages, so language 3 is SearchFrenchKey. Reordering the entries would attach the
// callers' language numbers to other keys.
const wstring* const kSearchLanguageKeys[KrdUserPreferences::kSearchLanguageCount] = {
    &SearchDutchKey,   &SearchEnglishKey,    &SearchFrenchKey, &SearchGermanKey,
    &SearchItalianKey, &SearchPortugueseKey, &SearchSpanishKey};

// A value of the product's settings file, widened; empty when missing.
wstring ProductSetting(const char* in_pSection, const char* in_pKey) {
    std::string value;
    // A missing setting and one that is present but empty both come out as an empty text, so
    // callers test for empty before they use their own default.
    if (!ReadSetting(in_pSection, in_pKey, value, kProductSettings, kDriveKindAny)) {
        return {};
    }
    return WidenText(value);
}

// A value of "Annotation.ini"; empty when the file or the value is missing.
bool AnnotationSetting(const wstring& in_File, const wstring& in_Section, const char* in_pKey,
                       wstring& io_Value) {
    std::string value;
    // An empty file path or section means there is nothing to look up, so the reader is not called
    // at all. LoadAnnotationDefaults counts on this when it has no file and therefore no language.
    if (in_File.empty() || in_Section.empty() ||
        !ReadIniValue(NarrowText(in_File), NarrowText(in_Section), in_pKey, value)) {
        // io_Value keeps what it held before, which is why LoadAnnotationDefaults clears each
        // member ahead of the call.
        return false;
    }
    io_Value = WidenText(value);
    return true;
}

}  // namespace

KrdUserPreferences::KrdUserPreferences() = default;

KrdUserPreferences::~KrdUserPreferences() = default;

// ---- store access with defaults --------------------------------------------------------------

bool KrdUserPreferences::ReadFlag(const wstring& in_Key, bool in_bDefault) {
    // The default goes in first and the result of GetBool is not looked at, so a missing key
    // depends on the getter leaving its argument alone. The number readers below work the same
    // way.
    bool bValue = in_bDefault;
    if (m_pStore) {
        m_pStore->GetBool(in_Key, bValue);
    }
    return bValue;
}

std::int32_t KrdUserPreferences::ReadLong(const wstring& in_Key, std::int32_t in_lDefault) {
    std::int32_t lValue = in_lDefault;
    if (m_pStore) {
        m_pStore->GetLong(in_Key, lValue);
    }
    return lValue;
}

std::int16_t KrdUserPreferences::ReadShort(const wstring& in_Key, std::int16_t in_sDefault) {
    std::int16_t sValue = in_sDefault;
    if (m_pStore) {
        m_pStore->GetShort(in_Key, sValue);
    }
    return sValue;
}

std::uint8_t KrdUserPreferences::ReadByte(const wstring& in_Key, std::uint8_t in_Default) {
    std::uint8_t value = in_Default;
    if (m_pStore) {
        m_pStore->GetByte(in_Key, value);
    }
    return value;
}

// Goes by GetString's result instead of a seeded variable. When the read succeeds with an empty
// text, that empty text is the answer and the default is not used.
wstring KrdUserPreferences::ReadText(const wstring& in_Key, const wstring& in_Default) {
    wstring text;
    if (m_pStore && m_pStore->GetString(in_Key, text)) {
        return text;
    }
    return in_Default;
}

// For preferences without a default: the result tells the caller whether a value was there. The
// text is cleared first, so a caller's old content cannot pass for a stored value, even with no
// store open.
bool KrdUserPreferences::ReadPresentText(const wstring& in_Key, wstring& io_Text) {
    io_Text.clear();
    return m_pStore && m_pStore->GetString(in_Key, io_Text);
}

// False covers both a store that is not open and a write that the store refused; callers cannot
// tell the two apart. The other Write helpers follow the same rule.
bool KrdUserPreferences::WriteFlag(const wstring& in_Key, bool in_bValue) {
    return m_pStore && m_pStore->SetBool(in_Key, in_bValue);
}

bool KrdUserPreferences::WriteLong(const wstring& in_Key, std::int32_t in_lValue) {
    return m_pStore && m_pStore->SetLong(in_Key, in_lValue);
}

bool KrdUserPreferences::WriteShort(const wstring& in_Key, std::int16_t in_sValue) {
    return m_pStore && m_pStore->SetShort(in_Key, in_sValue);
}

bool KrdUserPreferences::WriteByte(const wstring& in_Key, std::uint8_t in_Value) {
    return m_pStore && m_pStore->SetByte(in_Key, in_Value);
}

bool KrdUserPreferences::WriteText(const wstring& in_Key, const wstring& in_Text) {
    return m_pStore && m_pStore->SetString(in_Key, in_Text);
}

// The member changes before the write and is not put back if the write fails. A false result
// therefore means that the new value holds for this object but was not saved.
bool KrdUserPreferences::CacheFlag(bool& io_bMember, const wstring& in_Key, bool in_bValue) {
    io_bMember = in_bValue;
    return WriteFlag(in_Key, in_bValue);
}

bool KrdUserPreferences::CacheText(wstring& io_Member, const wstring& in_Key,
                                   const wstring& in_Text) {
    io_Member = in_Text;
    return WriteText(in_Key, in_Text);
}

// Reads a preference kept separately per suffix, such as one value for each place that searches.
// The member ends up with whichever suffix was read last, so reading suffix A and then B leaves
// B's value in it.
template <class T>
T KrdUserPreferences::ReadScoped(T& io_Member, const wstring& in_Key, const wstring& in_Suffix,
                                 T in_Default) {
    // The width of T picks the reader at compile time: two bytes use ReadShort and anything else
    // uses ReadLong. Use it with 16-bit and 32-bit integers; another type would need a branch of
    // its own.
    if constexpr (sizeof(T) == 2) {
        io_Member = ReadShort(in_Key + in_Suffix, in_Default);
    } else {
        io_Member = ReadLong(in_Key + in_Suffix, in_Default);
    }
    return io_Member;
}

// ---- open and the loaders ----------------------------------------------------------------

bool KrdUserPreferences::OnlineFeaturesOff() const {
    // Only the exact lower-case text "no" turns the online features off; a missing setting or any
    // other spelling leaves them on. The setting is read afresh at each call.
    std::string value;
    return ReadSetting("Features", "OnlineSite", value, kProductSettings, kDriveKindAny) &&
           value == "no";
}

// Returns false for a null library or a store that does not open, and then no preference has been
// loaded. The library pointer is kept for GetSharedPreferences to use later, so the library has to
// outlive that use.
bool KrdUserPreferences::Open(KrdUserPreferencesOwner* in_pLibrary, std::int32_t /*in_lMode*/) {
    if (in_pLibrary == nullptr) {
        return false;
    }
    m_pLibrary = in_pLibrary;
    if (!OpenLibraryStore(*in_pLibrary, KrdLibraryKind::kPreferencesTable,
                          KrdPathLocation::kDataOrSecondary, m_pStore)) {
        return false;
    }

    // Both roots are needed before anything below builds an address: GetSignInURL, the purchase
    // and delivery defaults here, and the update getters later on.
    m_ScriptServerURL = GetScriptServerRoot();
    m_UpdateServerHost = GetUpdateServerHost();

    // Unlike the plain reads that follow, this can write to the store, because it saves the server
    // entries it had to supply or change.
    LoadServerSettings();
    m_bMediaHyperLinks = ReadFlag(MediaHyperLinksKey, false);
    m_bTextHyperLinks = ReadFlag(TextHyperLinksKey, true);
    m_bSubArticles = ReadFlag(SubArticlesKey, false);
    m_bPartMatSe = ReadFlag(PartMatSeKey, true);
    // The member's current value serves as the default, so a store without this key leaves the
    // member as it was.
    m_lHyperSSortOrder = ReadLong(HyperSSortOrderKey, m_lHyperSSortOrder);
    m_lScoMeth = ReadLong(ScoMethKey, 2);
    m_bSearchTips = ReadFlag(SearchTipsKey, true);
    m_bPalmDialogBox = ReadFlag(PalmDialogBoxKey, true);
    m_bWindowsCEDialogBox = ReadFlag(WindowsCEDialogBoxKey, true);
    m_lSearchMethodLanguage = ReadLong(SearchMethodLanguageKey, 2);
    m_bUseLongNames = ReadFlag(UseLongNamesKey, true);
    m_bAddToCurrentBinder = ReadFlag(AddToCurrentBinderKey, false);
    // Each language is off until its own key has been stored as on.
    for (int i = 0; i < kSearchLanguageCount; ++i) {
        m_SearchLanguages[i] = ReadFlag(*kSearchLanguageKeys[i], false);
    }
    m_LastBinder = ReadText(LastBinderKey, {});
    m_BinderTitle = ReadText(BinderTitleKey, {});
    m_BinderTitleiSilo = ReadText(BinderTitleiSiloKey, {});
    m_BinderArticleBegin = ReadText(BinderArticleBeginKey, {});
    m_BinderABeginWP = ReadText(BinderABeginWPKey, {});
    m_BinderAEnd = ReadText(BinderAEndKey, {});
    m_BinderTCEntry = ReadText(BinderTCEntryNEWKey, kBinderTCEntryDefault);
    m_BuiltInContentsEntry = kBuiltInContentsEntry;
    m_BindTCEntryWP = ReadText(BindTCEntryWPNEWKey, kBindTCEntryWPDefault);
    m_FlashpixHLink = ReadText(FlashpixHLinkKey, {});
    m_LinkFileContents = ReadText(LinkFileContentsKey, {});
    m_InternetMediaCGI = ReadText(InternetMediaCGIKey, {});
    m_DownloadsURL = ReadText(DownloadsURLKey, {});
    // GetString is called directly, not through ReadText, so that the fallback is fetched only
    // when the store has no name. The password below is handled in the same way.
    if (!m_pStore->GetString(SiteUserNameKey, m_SiteUserName)) {
        m_SiteUserName = GetServerUserName();
    }
    if (!m_pStore->GetString(SitePasswordKey, m_SitePassword)) {
        m_SitePassword = GetServerPassword();
    }
    LoadProductDefaults();
    m_bShowDnloadBooksDlg = ReadFlag(ShowDnloadBooksDlgKey, true);
    m_MaxUpdatePeriod = ReadText(MaxUpdatePeriodKey, u"03/00/00");
    m_UpdateProgramPeriod = ReadText(UpdateProgramPeriodKey, u"00/30/00");
    m_CheckedProgramUpdate = ReadText(CheckedProgramUpdateKey, {});
    m_bShowProgramUpdateDlg = ReadFlag(ShowProgramUpdateDlgKey, true);
    m_HyperSearchScript = ReadText(HyperSearchScriptKey, {});
    // A stored address replaces the whole default, server included, not just its path. The default
    // itself is not saved, so a changed script server root reaches these three addresses at the
    // next Open as long as their keys are unset.
    m_BackupPurchasesCGI = ReadText(BackupPurchasesCGIKey, m_ScriptServerURL + kBackupPath);
    m_RestorePurchasesCGI = ReadText(RestorePurchasesCGIKey, m_ScriptServerURL + kRestorePath);
    m_DeliverBookCGI = ReadText(DeliverBookCGIKey, m_ScriptServerURL + kDeliveryPath);
    // The settings file is asked first and overrules the store: with online features off the
    // member is false even if the stored flag is true. The stored flag itself is left alone.
    m_bProgUpdateAutoCheck = !OnlineFeaturesOff() && ReadFlag(ProgUpdateAutoCheckKey, true);
    LoadAnnotationDefaults();
    // Kept as a byte in the store but widened in the member; SetAnnotationPlace narrows it again
    // on the way back.
    m_lAnnotationPlace = ReadByte(AnnotationPlaceKey, 1);
    m_lAnnotationDisplayType = ReadByte(AnnotationDisplayTypeKey, 1);
    m_AnnotationAuthor = ReadText(AnnotationAuthorKey, {});
    m_bAnnotatDisplayInTree = ReadFlag(AnnotatDisplayInTreeKey, true);
    m_AnnotatPacketAuthor = ReadText(AnnotatPacketAuthorKey, {});
    // The tags in double asterisks match the words written in the default contents entries and the
    // page templates of this class. A default changed here needs the same change there, or the
    // replacing code will look for a word that the template lacks.
    m_ArticleNumberTag = ReadText(ArticleNumberTagKey, u"**QL_NUMBER_OF_ARTICLE**");
    m_ItemNameTag = ReadText(ItemNameTagKey, u"**QL_NAME_OF_ITEM**");
    m_BookNameTag = ReadText(BookNameTagKey, u"**QL_NAME_OF_BOOK**");
    m_ItemParentNameTag = ReadText(ItemParentNameTagKey, u"**QL_NAME_OF_PARENT**");
    m_BinderSubDirTag = ReadText(BinderSubDirTagKey, u"Binder");
    m_TOCTag = ReadText(TOCTagKey, u"**TOC**");
    m_PageBreakTag = ReadText(PageBreakTagKey, u"**PageBreak**");
    m_BinderTitleTag = ReadText(BinderTitleTagKey, u"**BinderTitle**");
    m_DescriptionTag = ReadText(DescriptionTagKey, u"**Description**");
    m_AuthorTag = ReadText(AuthorTagKey, u"**Author**");
    m_DateTag = ReadText(DateTagKey, u"**Date**");
    // These four are fixed and have no key, so the words in the appendix template can rely on
    // them.
    m_AppendixATag = u"**AppendixA**";
    m_AppendixBTag = u"**AppendixB**";
    m_OfflineURLsTag = u"**OfflineURLs**";
    m_OnlineURLsTag = u"**OnlineURLs**";
    m_HighlightColor = ReadText(HighlightColorKey, u"FFFF00");
    m_bPrintMedia = ReadFlag(PrintMediaKey, true);
    // The type comes from the first source that has one: the stored byte, then the product's
    // settings file, then 3. With nothing stored and a setting of "2" the result is 2; without the
    // setting it is 3.
    std::uint8_t srchType = 0;
    if (m_pStore->GetByte(HypersearchSrchTypeKey, srchType)) {
        m_lHypersearchSrchType = srchType;
    } else {
        const wstring setting = ProductSetting("UserOptions", "HypersearchType");
        m_lHypersearchSrchType = setting.empty() ? 3 : TextToLong(setting);
    }
    m_sPrintingApp = ReadShort(PrintingAppKey, 1);
    // Choice 0 depends on the path that HasWordWllPath looks for, and without it the member falls
    // back to 1. The stored 0 is not overwritten, so it takes effect again at an Open that finds
    // the path.
    if (m_sPrintingApp == 0 && !KruRegistryUser().HasWordWllPath()) {
        m_sPrintingApp = 1;
    }
    m_bPrintHighlights = ReadFlag(PrintHighlightsKey, true);
    LoadCustomFolders();
    return true;
}

// Uses m_pStore without a test, so it may run only after the store has been opened, as Open does.
// The name found in the settings file or built in is not saved, and a later change of that file
// still counts until SetLibrarian stores a name.
void KrdUserPreferences::LoadProductDefaults() {
    if (!m_pStore->GetString(LibrarianKey, m_Librarian)) {
        m_Librarian = ProductSetting("2DLibrary", "Librarian");
        if (m_Librarian.empty()) {
            m_Librarian = u"Pagemite";
        }
    }
}

// Needs an open store, like LoadProductDefaults. Stored values win for the title and the style,
// and the annotation file fills in only what the store lacks.
void KrdUserPreferences::LoadAnnotationDefaults() {
    const wstring file = GetAnnotationIniPath();
    wstring language;
    // The language only serves to pick a section of the file, so the registry is not asked when
    // there is no file.
    if (!file.empty()) {
        KruRegistryUser().GetLanguage(language);
    }
    if (!m_pStore->GetString(AnnotationMyTitleKey, m_AnnotationMyTitle)) {
        m_AnnotationMyTitle.clear();
        // The title is looked up in the section named after the user's language, whereas the style
        // below comes from the one fixed section "Default".
        AnnotationSetting(file, language, "default", m_AnnotationMyTitle);
    }
    if (!m_pStore->GetString(AnnotationStyleKey, m_AnnotationStyle)) {
        m_AnnotationStyle.clear();
        AnnotationSetting(file, u"Default", "Style", m_AnnotationStyle);
    }
    // The tool tip has no key in the store: it is taken from the file on each load and stays empty
    // when the file has none for the language.
    m_AnnotationIconToolTip.clear();
    AnnotationSetting(file, language, "IconToolTip", m_AnnotationIconToolTip);
}

// Before Open has filled m_ScriptServerURL the root is fetched directly, so the address is
// complete either way. LoadServerSettings also uses the result as the yardstick for telling a
// custom server address from the standard one.
wstring KrdUserPreferences::GetSignInURL() const {
    return (m_ScriptServerURL.empty() ? GetScriptServerRoot() : m_ScriptServerURL) + kSignInPath;
}

// Settles three things in turn: the server's name and URL, the active store's name and URL, and
// the parallel lists of bookstores. It first works everything out in the members and only then
// saves what differs, with the flags below recording what the store already had.
void KrdUserPreferences::LoadServerSettings() {
    const wstring signIn = GetSignInURL();
    // What the store held for each key, so that only a value the open changed or supplied is
    // written back: the write-back of an unchanged value would find it equal in the store and
    // write nothing, after a seek and a read of its own under the table's lock.
    wstring storedURL;
    // Whether a server name is stored decides which of the two branches below sets up the active
    // store.
    const bool bHasName =
        m_pStore && m_pStore->GetString(QuilloraServerNameKey, m_QuilloraServerName);
    const bool bHasURL = m_pStore && m_pStore->GetString(QuilloraServerURLKey, storedURL);
    // storedURL is kept apart from the member because the member may be reset to the sign-in
    // address below, and the comparison before the write-back needs the stored text.
    m_QuilloraServerURL = bHasURL ? storedURL : signIn;
    bool bHasStoreURL = false;
    bool bHasStoreName = false;
    if (bHasName) {
        bHasStoreURL = m_pStore->GetString(ActiveStoreURLKey, m_ActiveStoreURL);
        // Without a stored URL the server itself becomes the active store, name and URL together.
        // A stored active name is not even read in this case; bHasStoreName stays false, so the
        // name chosen here is saved over it.
        if (!bHasStoreURL) {
            m_ActiveStoreURL = m_QuilloraServerURL;
            m_ActiveStoreName = m_QuilloraServerName;
        } else {
            bHasStoreName = m_pStore->GetString(ActiveStoreNameKey, m_ActiveStoreName);
            if (!bHasStoreName) {
                // A store that is not the server is shown by its own URL, as no better name is
                // known; if the active URL equals the server's, the server's name is used.
                m_ActiveStoreName = m_ActiveStoreURL != m_QuilloraServerURL ? m_ActiveStoreURL
                                                                            : m_QuilloraServerName;
            }
        }
    } else {
        m_QuilloraServerName = QuilloraStoreName;
        // Has to be copied before the server URL is reset below, since this is how a custom
        // address is carried over to the active store.
        m_ActiveStoreURL = m_QuilloraServerURL;
        // A URL stored without a name and differing from the sign-in address is taken as the
        // active store's. With X stored and S as the sign-in address, the active URL and name both
        // become X and the server URL becomes S, which is then saved because it differs from X.
        if (m_QuilloraServerURL != signIn) {
            m_ActiveStoreName = m_QuilloraServerURL;
            m_QuilloraServerURL = signIn;
        } else {
            m_ActiveStoreName = m_QuilloraServerName;
        }
    }

    m_BookstoreURLs.clear();
    m_BookstoreNames.clear();
    if (m_pStore) {
        m_pStore->GetAllValues(BookstoreURLKey, m_BookstoreURLs);
    }
    // Whether each list differs from the records the store holds under its key; the names are
    // read only beside stored URLs.
    bool bURLsChanged = false;
    // Starts as true for the case of no stored URLs, where the names are supplied here and must be
    // saved. The other branch replaces it with a real comparison.
    bool bNamesChanged = true;
    // Also true when there is no store, as the list was just cleared. The server then becomes the
    // single entry of both lists.
    if (m_BookstoreURLs.empty()) {
        m_BookstoreURLs.push_back(m_QuilloraServerURL);
        m_BookstoreNames.push_back(m_QuilloraServerName);
        bURLsChanged = true;
    } else {
        // The store is known to be open here, because the URLs can only have come from it.
        m_pStore->GetAllValues(BookstoreNameKey, m_BookstoreNames);
        // Must be worked out before the loop below evens the lists up, or the added names would
        // not be noticed and saved.
        bNamesChanged = m_BookstoreNames.size() < m_BookstoreURLs.size();
        // The lists are parallel: a URL without a name is named by itself, as a URL list
        // without any names is.
        for (std::size_t i = m_BookstoreNames.size(); i < m_BookstoreURLs.size(); ++i) {
            // With three URLs and one stored name, the second and third URL are added as their own
            // names and both lists end with three entries.
            m_BookstoreNames.push_back(m_BookstoreURLs[i]);
        }
        // The server is looked for by name, so a server renamed since the last save counts as
        // missing even though its URL may well be listed.
        if (std::find(m_BookstoreNames.begin(), m_BookstoreNames.end(), m_QuilloraServerName) ==
            m_BookstoreNames.end()) {
            bNamesChanged = true;
            auto at =
                std::find(m_BookstoreURLs.begin(), m_BookstoreURLs.end(), m_QuilloraServerURL);
            if (at != m_BookstoreURLs.end()) {
                // The URL is listed under another name, so that entry is renamed in place and the
                // URL list stays unchanged. The index is valid because the names were padded to at
                // least the number of URLs.
                m_BookstoreNames[static_cast<std::size_t>(at - m_BookstoreURLs.begin())] =
                    m_QuilloraServerName;
            } else {
                // Neither name nor URL is known, so both are appended and both lists get saved.
                m_BookstoreURLs.push_back(m_QuilloraServerURL);
                m_BookstoreNames.push_back(m_QuilloraServerName);
                bURLsChanged = true;
            }
        }
    }

    // Written back through the setters when the open changed or supplied them.
    if (!bHasName) {
        // The member is passed to its own setter, which assigns it to itself and writes it. The
        // results of these writes are not checked: if one fails, the members are still usable and
        // the next Open works the missing value out again.
        SetQuilloraServerName(m_QuilloraServerName);
    }
    // Saved in two cases: no URL was stored, or the stored one was moved to the active store
    // above.
    if (!bHasURL || m_QuilloraServerURL != storedURL) {
        SetQuilloraServerURL(m_QuilloraServerURL);
    }
    // The flag is also false when no server name was stored, so in that case the active name
    // worked out above replaces any stored one.
    if (!bHasStoreName) {
        SetActiveStoreName(m_ActiveStoreName);
    }
    if (!bHasStoreURL) {
        SetActiveStoreURL(m_ActiveStoreURL);
    }
    if (bNamesChanged) {
        // Called without a list, the setter saves the member as it now stands.
        SetBookstoreNames();
    }
    if (bURLsChanged) {
        SetBookstoreURLs();
    }
}

// A null list saves the cached URLs as they are; otherwise the given list replaces them first.
// Entry i belongs to entry i of the names, and nothing here checks that, so a caller that changes
// the number or order of URLs has to set the names to match.
bool KrdUserPreferences::SetBookstoreURLs(const std::vector<wstring>* in_pList) {
    if (in_pList != nullptr) {
        m_BookstoreURLs = *in_pList;
    }
    return m_pStore && m_pStore->SetAllValues(BookstoreURLKey, m_BookstoreURLs);
}

// Works like SetBookstoreURLs, for the list that runs parallel to it.
bool KrdUserPreferences::SetBookstoreNames(const std::vector<wstring>* in_pList) {
    if (in_pList != nullptr) {
        m_BookstoreNames = *in_pList;
    }
    return m_pStore && m_pStore->SetAllValues(BookstoreNameKey, m_BookstoreNames);
}

// ---- shared store ------------------------------------------------------------------------

KrdPreferences* KrdUserPreferences::GetSharedPreferences(bool& io_bMustClose) {
    // Cleared before any return, so that callers who get the library's own store or null do not
    // try to close anything.
    io_bMustClose = false;
    // Outside the network case the library's own store is used, which is null if Open has not
    // succeeded.
    if (!GetNE2000Flag() || m_pLibrary == nullptr) {
        return m_pStore.get();
    }
    const wstring& user = m_pLibrary->GetNetworkUserName();
    // A user without a name and the administrator also work on the library's own store. Both names
    // are lowered first, so the case in which the administrator's name was typed does not matter.
    if (user.empty() || ToLowerText(user) == ToLowerText(GetAdminName())) {
        return m_pStore.get();
    }
    // A shared store that is still open is handed out again instead of being opened twice. Every
    // caller is then told to close it, so a pointer held across another call that closes the store
    // is no longer valid.
    if (!m_pSharedStore) {
        try {
            if (!OpenLibraryStore(*m_pLibrary, KrdLibraryKind::kSharedPreferencesTable,
                                  KrdPathLocation::kDataOnly, m_pSharedStore)) {
                // Drops whatever the failed open left behind, so that the next call tries again
                // and does not return a half-opened store.
                m_pSharedStore.reset();
                return nullptr;
            }
        } catch (const KruException& error) {
            // A shared table that cannot be opened (code 9) means no shared store: the null
            // answer tells the caller. Any other failure (a semaphore's, code 12) passes.
            m_pSharedStore.reset();
            if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
                // Passes the same exception on. The reset above has already run, so the object is
                // back to having no shared store when the caller sees the error.
                throw;
            }
            return nullptr;
        }
    }
    // Set only once the store is open, so a null result does not come with a request to close.
    io_bMustClose = true;
    return m_pSharedStore.get();
}

// Ends the life of the pointer that GetSharedPreferences returned, so finish with it first,
// including reading its last status. Calling this with no shared store open does nothing.
void KrdUserPreferences::CloseSharedPreferences() {
    m_pSharedStore.reset();
}

// Finds the length first, then allocates and reads. On success the caller owns the buffer; without
// a stored value the buffer is left as it was and the result is false.
bool KrdUserPreferences::GetHyperSearchBooks(std::unique_ptr<std::uint8_t[]>& io_pBuffer,
                                             std::int32_t& io_lLength) {
    io_lLength = 0;
    bool bMustClose = false;
    KrdPreferences* pStore = GetSharedPreferences(bMustClose);
    if (pStore == nullptr) {
        return false;
    }
    bool bRead = false;
    io_lLength = pStore->GetValueLength(HyperSearchBooksKey);
    // A negative length means there is nothing to read. It is passed on in io_lLength, so callers
    // should go by the result before they use the length.
    if (io_lLength >= 0) {
        // One byte more than the value, and make_unique zeroes them all, so the data is followed
        // by a zero that io_lLength does not count: 10 stored bytes give an 11-byte buffer. It
        // also gives an empty value a real buffer.
        io_pBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(io_lLength) + 1);
        bRead = pStore->GetBytes(HyperSearchBooksKey, io_pBuffer.get(),
                                 static_cast<std::uint32_t>(io_lLength));
    }
    if (bMustClose) {
        CloseSharedPreferences();
    }
    return bRead;
}

// Writes to whichever store GetSharedPreferences picks, so it agrees with GetHyperSearchBooks for
// the same user. io_pCause may be null, and it is filled only when the write itself fails, not
// when no store could be had.
bool KrdUserPreferences::SetHyperSearchBooks(const std::uint8_t* in_pBuffer,
                                             std::uint32_t in_lLength, plat::Status* io_pCause) {
    bool bMustClose = false;
    KrdPreferences* pStore = GetSharedPreferences(bMustClose);
    if (pStore == nullptr) {
        return false;
    }
    const bool bWritten = pStore->SetBytes(HyperSearchBooksKey, in_pBuffer, in_lLength);
    // The status belongs to the store object, so it has to be fetched before the close below
    // destroys a shared one.
    if (!bWritten && io_pCause != nullptr) {
        *io_pCause = pStore->GetLastStatus();
    }
    if (bMustClose) {
        CloseSharedPreferences();
    }
    return bWritten;
}

// ---- search languages and templates ------------------------------------------------------

bool KrdUserPreferences::SetSearchLanguage(std::int32_t in_lLanguage, bool in_bOn) {
    // Languages are numbered from 1, so 7 is the last entry, SearchSpanishKey, and both 0 and 8
    // are refused before the arrays are touched.
    if (in_lLanguage < 1 || in_lLanguage > kSearchLanguageCount) {
        return false;
    }
    return CacheFlag(m_SearchLanguages[in_lLanguage - 1], *kSearchLanguageKeys[in_lLanguage - 1],
                     in_bOn);
}

// A number out of range reads as a language that is off; the range is tested first so that the
// array is not read outside its bounds.
bool KrdUserPreferences::GetSearchLanguage(std::int32_t in_lLanguage) const {
    return in_lLanguage >= 1 && in_lLanguage <= kSearchLanguageCount &&
           m_SearchLanguages[in_lLanguage - 1];
}

// Returns the bare template with its tags still in place; the item and book names are not filled
// in here.
wstring KrdUserPreferences::GetItemHeadingTemplate() {
    return u"<H1>**QL_NAME_OF_ITEM**</H1><FONT SIZE=5>(**QL_NAME_OF_BOOK**)</FONT><BR><BR>\r\n";
}

wstring KrdUserPreferences::GetRuledItemHeadingTemplate() {
    // A rule of 38 hyphens stands above the same heading, and the blank lines that end the plain
    // template are left out.
    return wstring(38, u'-') +
           u"<BR><H1>**QL_NAME_OF_ITEM**</H1><FONT SIZE=5>(**QL_NAME_OF_BOOK**)</FONT>\r\n";
}

wstring KrdUserPreferences::GetPageBreakTemplate() {
    return u"**PageBreak**\r\n";
}

// Ends with the page break tag, so that what follows the contents starts on a page of its own.
wstring KrdUserPreferences::GetContentsPageTemplate() {
    return u"<CENTER><B><FONT SIZE=6>Table Of Contents</B></FONT></CENTER>\r\n"
           u"<BR><BR>\r\n"
           u"<P ALIGN=\"RIGHT\">Page</P>\r\n"
           u"**TOC**\r\n"
           u"**PageBreak**\r\n";
}

namespace {

// The first two lines of the title and appendix pages.
constexpr const char16_t* kTitleLines =
    u"<BR><BR><BR><BR>\r\n"
    u"<B><FONT SIZE=7><P ALIGN=\"CENTER\">**BinderTitle**</P></B></FONT>\r\n";

}  // namespace

wstring KrdUserPreferences::GetTitlePageTemplate() {
    wstring text = kTitleLines;
    text += u"<FONT SIZE=5><P ALIGN=\"CENTER\">**Description**</P></FONT>\r\n";
    // Twelve line breaks push the author and the date towards the lower part of the page.
    for (int i = 0; i < 12; ++i) {
        text += u"<BR>";
    }
    text +=
        u"\r\n"
        u"<FONT SIZE=4><P ALIGN=\"CENTER\">**Author**</P>\r\n"
        u"<P ALIGN=\"CENTER\">**Date**</P></FONT>\r\n"
        u"**PageBreak**\r\n";
    return text;
}

// Shares its opening lines with the title page but, unlike it, ends without a page break tag. The
// list of addresses goes in where the **OfflineURLs** tag stands.
wstring KrdUserPreferences::GetAppendixPageTemplate() {
    wstring text = kTitleLines;
    text +=
        u"<FONT SIZE=5><P ALIGN=\"CENTER\">**AppendixA**</P></FONT>\r\n"
        u"<BR><P ALIGN=\"CENTER\">**OfflineURLs**</P><BR><BR><BR><BR><BR>";
    return text;
}

// ---- general and display -----------------------------------------------------------------

bool KrdUserPreferences::GetFirstTimeInLibrary() {
    // True until false has been stored, so a new library, or one whose store is not open, counts
    // as being entered for the first time.
    return ReadFlag(FirstTimeInLibraryKey, true);
}
bool KrdUserPreferences::SetFirstTimeInLibrary(bool in_bValue) {
    return WriteFlag(FirstTimeInLibraryKey, in_bValue);
}
bool KrdUserPreferences::GetSaveArticle() {
    return ReadFlag(SaveArticleKey, false);
}
bool KrdUserPreferences::SetSaveArticle(bool in_bValue) {
    return WriteFlag(SaveArticleKey, in_bValue);
}
std::int16_t KrdUserPreferences::GetHistListSize() {
    return ReadShort(HistListSizeKey, 50);
}
bool KrdUserPreferences::SetHistListSize(std::int16_t in_sValue) {
    // A size outside 5 to 1000 is refused and the stored one stays. The false result looks the
    // same as that of a failed write.
    return in_sValue >= 5 && in_sValue <= 1000 && WriteShort(HistListSizeKey, in_sValue);
}
bool KrdUserPreferences::GetLibraryName(wstring& io_Text) {
    // Has no default: false with an empty text tells the caller that no name was stored.
    return ReadPresentText(LibraryNameKey, io_Text);
}
bool KrdUserPreferences::SetLibraryName(const wstring& in_Text) {
    return WriteText(LibraryNameKey, in_Text);
}
std::int32_t KrdUserPreferences::GetBrowserFontSize() {
    return ReadLong(BrowserFontSizeKey, 2);
}
bool KrdUserPreferences::SetBrowserFontSize(std::int32_t in_lValue) {
    // Sizes run from 0 to 4, and the getter's default of 2 is the middle one. The limit is applied
    // on writing only; the getter returns what is stored.
    return in_lValue >= 0 && in_lValue <= 4 && WriteLong(BrowserFontSizeKey, in_lValue);
}
bool KrdUserPreferences::SetMediaHyperLinks(bool in_bValue) {
    return CacheFlag(m_bMediaHyperLinks, MediaHyperLinksKey, in_bValue);
}
bool KrdUserPreferences::SetTextHyperLinks(bool in_bValue) {
    return CacheFlag(m_bTextHyperLinks, TextHyperLinksKey, in_bValue);
}
bool KrdUserPreferences::SetSubArticles(bool in_bValue) {
    return CacheFlag(m_bSubArticles, SubArticlesKey, in_bValue);
}
bool KrdUserPreferences::GetTipTextLabel() {
    return ReadFlag(TipTextLabelKey, true);
}
bool KrdUserPreferences::SetTipTextLabel(bool in_bValue) {
    return WriteFlag(TipTextLabelKey, in_bValue);
}
bool KrdUserPreferences::GetToolButtonSounds() {
    return ReadFlag(ToolButtonSoundsKey, true);
}
bool KrdUserPreferences::SetToolButtonSounds(bool in_bValue) {
    return WriteFlag(ToolButtonSoundsKey, in_bValue);
}
std::int32_t KrdUserPreferences::GetStartUpMode() {
    return ReadLong(StartUpModeKey, 2);
}
bool KrdUserPreferences::SetStartUpMode(std::int32_t in_lValue) {
    // Accepts 0 to 2; the getter's default is the highest of them.
    return in_lValue >= 0 && in_lValue <= 2 && WriteLong(StartUpModeKey, in_lValue);
}
bool KrdUserPreferences::SetUseLongNames(bool in_bValue) {
    return CacheFlag(m_bUseLongNames, UseLongNamesKey, in_bValue);
}
bool KrdUserPreferences::SetHighlightColor(const wstring& in_Text) {
    // The text is stored unchecked, so callers have to supply it in the same six-digit form as the
    // default in Open.
    return CacheText(m_HighlightColor, HighlightColorKey, in_Text);
}
bool KrdUserPreferences::SetLibrarian(const wstring& in_Text) {
    // Once a name is stored, LoadProductDefaults no longer consults the settings file for it.
    return CacheText(m_Librarian, LibrarianKey, in_Text);
}
std::int32_t KrdUserPreferences::GetExportNumber() {
    // Reading does not advance the number; that takes a call of SetExportNumber.
    return ReadLong(ExportNumberKey, 1);
}
bool KrdUserPreferences::SetExportNumber(std::int32_t in_lValue) {
    return WriteLong(ExportNumberKey, in_lValue);
}
wstring KrdUserPreferences::GetLastBookname() {
    return ReadText(LastBooknameKey, {});
}
bool KrdUserPreferences::SetLastBookname(const wstring& in_Text) {
    return WriteText(LastBooknameKey, in_Text);
}
std::uint8_t KrdUserPreferences::GetSaveProfile() {
    return ReadByte(SaveProfileKey, 1);
}
bool KrdUserPreferences::SetSaveProfile(std::uint8_t in_Value) {
    return WriteByte(SaveProfileKey, in_Value);
}
wstring KrdUserPreferences::GetLastDataEngineSync() {
    // The default is the text "0", not an empty text, so a caller that converts it gets a number
    // before the first sync too.
    return ReadText(LastDataEngineSyncKey, u"0");
}
bool KrdUserPreferences::SetLastDataEngineSync(const wstring& in_Text) {
    return WriteText(LastDataEngineSyncKey, in_Text);
}
std::int16_t KrdUserPreferences::GetBriefcaseVersion() {
    return ReadShort(BriefcaseVersionKey, 1);
}
bool KrdUserPreferences::SetBriefcaseVersion(std::int16_t in_sValue) {
    return WriteShort(BriefcaseVersionKey, in_sValue);
}
bool KrdUserPreferences::SetPalmDialogBox(bool in_bValue) {
    return CacheFlag(m_bPalmDialogBox, PalmDialogBoxKey, in_bValue);
}
bool KrdUserPreferences::SetWindowsCEDialogBox(bool in_bValue) {
    return CacheFlag(m_bWindowsCEDialogBox, WindowsCEDialogBoxKey, in_bValue);
}
bool KrdUserPreferences::GetShowIomegaDefaultDlgOnStartup() {
    return ReadFlag(ShowIomegaDefaultDlgOnStartupKey, true);
}
bool KrdUserPreferences::SetShowIomegaDefaultDlgOnStartup(bool in_bValue) {
    return WriteFlag(ShowIomegaDefaultDlgOnStartupKey, in_bValue);
}

// ---- search ------------------------------------------------------------------------------

std::uint8_t KrdUserPreferences::GetSearchEngineType() {
    return ReadByte(SearchEngineTypeKey, 1);
}
bool KrdUserPreferences::SetSearchEngineType(std::uint8_t in_Value) {
    return WriteByte(SearchEngineTypeKey, in_Value);
}
bool KrdUserPreferences::SetHypersearchSrchType(std::int32_t in_lValue) {
    // The member keeps the full number while the store keeps one byte, so the value should lie
    // within 0 to 255 for both to agree after the next Open.
    m_lHypersearchSrchType = in_lValue;
    return WriteByte(HypersearchSrchTypeKey, static_cast<std::uint8_t>(in_lValue));
}
bool KrdUserPreferences::SetSearchTips(bool in_bValue) {
    return CacheFlag(m_bSearchTips, SearchTipsKey, in_bValue);
}
std::int32_t KrdUserPreferences::GetSearchMeth(const wstring& in_Suffix) {
    // Every call reads the store again and refreshes the member, so the getter is not a plain look
    // at a cached value. The other getters with a suffix do the same.
    return ReadScoped(m_lSearchMeth, SearchMethKey, in_Suffix, 1);
}
bool KrdUserPreferences::SetSearchMeth(std::int32_t in_lValue, const wstring& in_Suffix) {
    // Zero is refused before the member or the store is touched, so the earlier choice stays in
    // force. The same test guards the similar search setters below.
    if (in_lValue == 0) {
        return false;
    }
    m_lSearchMeth = in_lValue;
    // The key must be built from the same suffix that the getter will be given, otherwise the
    // value is saved where that getter does not look.
    return WriteLong(SearchMethKey + in_Suffix, in_lValue);
}
bool KrdUserPreferences::SetSearchMethodLanguage(std::int32_t in_lValue) {
    if (in_lValue == 0) {
        return false;
    }
    // There is no suffix here: one value serves all searches, and Open loads it into the member.
    m_lSearchMethodLanguage = in_lValue;
    return WriteLong(SearchMethodLanguageKey, in_lValue);
}
std::int32_t KrdUserPreferences::GetSearchWithin(const wstring& in_Suffix) {
    return ReadScoped(m_lSearchWithin, SearchWithinKey, in_Suffix, 1);
}
bool KrdUserPreferences::SetSearchWithin(std::int32_t in_lValue, const wstring& in_Suffix) {
    if (in_lValue == 0) {
        return false;
    }
    m_lSearchWithin = in_lValue;
    return WriteLong(SearchWithinKey + in_Suffix, in_lValue);
}
bool KrdUserPreferences::SetPartMatSe(bool in_bValue) {
    return CacheFlag(m_bPartMatSe, PartMatSeKey, in_bValue);
}
std::int32_t KrdUserPreferences::GetSearchSortOrder(const wstring& in_Suffix) {
    return ReadScoped(m_lSearchSortOrder, SearchSortOrderKey, in_Suffix, 2);
}
bool KrdUserPreferences::SetSearchSortOrder(std::int32_t in_lValue, const wstring& in_Suffix) {
    if (in_lValue == 0) {
        return false;
    }
    m_lSearchSortOrder = in_lValue;
    return WriteLong(SearchSortOrderKey + in_Suffix, in_lValue);
}
bool KrdUserPreferences::SetHyperSSortOrder(std::int32_t in_lValue) {
    // Unlike SetSearchSortOrder this accepts zero and keeps a single value without a suffix.
    m_lHyperSSortOrder = in_lValue;
    return WriteLong(HyperSSortOrderKey, in_lValue);
}
std::int32_t KrdUserPreferences::GetMultWord(const wstring& in_Suffix) {
    return ReadScoped(m_lMultWord, MultWordKey, in_Suffix, 1);
}
bool KrdUserPreferences::SetMultWord(std::int32_t in_lValue, const wstring& in_Suffix) {
    if (in_lValue == 0) {
        return false;
    }
    m_lMultWord = in_lValue;
    return WriteLong(MultWordKey + in_Suffix, in_lValue);
}
std::int16_t KrdUserPreferences::GetMaxSeHits(const wstring& in_Suffix) {
    // The default is written as a std::int16_t because T is deduced from both the member and the
    // default; a plain 1000 is an int, the two would disagree and the call would not compile.
    return ReadScoped(m_sMaxSeHits, MaxSeHitsKey, in_Suffix, std::int16_t{1000});
}
bool KrdUserPreferences::SetMaxSeHits(std::int16_t in_sValue, const wstring& in_Suffix) {
    // The limits are 1 to 5000, checked before anything changes, so 0 or 5001 leaves both the
    // member and the stored value alone.
    if (in_sValue < 1 || in_sValue > 5000) {
        return false;
    }
    m_sMaxSeHits = in_sValue;
    return WriteShort(MaxSeHitsKey + in_Suffix, in_sValue);
}
bool KrdUserPreferences::SetScoMeth(std::int32_t in_lValue) {
    if (in_lValue == 0) {
        return false;
    }
    m_lScoMeth = in_lValue;
    return WriteLong(ScoMethKey, in_lValue);
}
std::int16_t KrdUserPreferences::GetTopNumHits(const wstring& in_Suffix) {
    return ReadScoped(m_sTopNumHits, TopNumHitsKey, in_Suffix, std::int16_t{100});
}
bool KrdUserPreferences::SetTopNumHits(std::int16_t in_sValue, const wstring& in_Suffix) {
    // Has the same limits as SetMaxSeHits, but the two are checked independently: nothing here
    // keeps this number below the other.
    if (in_sValue < 1 || in_sValue > 5000) {
        return false;
    }
    m_sTopNumHits = in_sValue;
    return WriteShort(TopNumHitsKey + in_Suffix, in_sValue);
}

// ---- book locations ----------------------------------------------------------------------

std::uint8_t KrdUserPreferences::GetDefaultBooksLocation() {
    return ReadByte(DefaultBooksLocationKey, 1);
}
bool KrdUserPreferences::SetDefaultBooksLocation(std::uint8_t in_Value) {
    return WriteByte(DefaultBooksLocationKey, in_Value);
}
wstring KrdUserPreferences::GetDfltBookCustomFolder() {
    // An empty text means that no custom folder was stored; there is no other default.
    return ReadText(DfltBookCustomFolderKey, {});
}
bool KrdUserPreferences::SetDfltBookCustomFolder(const wstring& in_Text) {
    return WriteText(DfltBookCustomFolderKey, in_Text);
}

// ---- binders, printing and annotations ---------------------------------------------------

bool KrdUserPreferences::SetLastBinder(const wstring& in_Text) {
    return CacheText(m_LastBinder, LastBinderKey, in_Text);
}
bool KrdUserPreferences::SetAddToCurrentBinder(bool in_bValue) {
    return CacheFlag(m_bAddToCurrentBinder, AddToCurrentBinderKey, in_bValue);
}
bool KrdUserPreferences::SetArticleNumberTag(const wstring& in_Text) {
    // Only the tag changes. The contents entries and the built-in page templates keep the words
    // they were written with, so a new tag is found only in templates that use it. This goes for
    // the other tag setters too.
    return CacheText(m_ArticleNumberTag, ArticleNumberTagKey, in_Text);
}
bool KrdUserPreferences::SetItemNameTag(const wstring& in_Text) {
    return CacheText(m_ItemNameTag, ItemNameTagKey, in_Text);
}
bool KrdUserPreferences::SetBookNameTag(const wstring& in_Text) {
    return CacheText(m_BookNameTag, BookNameTagKey, in_Text);
}
bool KrdUserPreferences::SetItemParentNameTag(const wstring& in_Text) {
    return CacheText(m_ItemParentNameTag, ItemParentNameTagKey, in_Text);
}
bool KrdUserPreferences::SetBinderSubDirTag(const wstring& in_Text) {
    return CacheText(m_BinderSubDirTag, BinderSubDirTagKey, in_Text);
}
bool KrdUserPreferences::SetTOCTag(const wstring& in_Text) {
    return CacheText(m_TOCTag, TOCTagKey, in_Text);
}
bool KrdUserPreferences::SetPageBreakTag(const wstring& in_Text) {
    return CacheText(m_PageBreakTag, PageBreakTagKey, in_Text);
}
bool KrdUserPreferences::SetBinderTitleTag(const wstring& in_Text) {
    return CacheText(m_BinderTitleTag, BinderTitleTagKey, in_Text);
}
bool KrdUserPreferences::SetDescriptionTag(const wstring& in_Text) {
    return CacheText(m_DescriptionTag, DescriptionTagKey, in_Text);
}
bool KrdUserPreferences::SetAuthorTag(const wstring& in_Text) {
    return CacheText(m_AuthorTag, AuthorTagKey, in_Text);
}
bool KrdUserPreferences::SetDateTag(const wstring& in_Text) {
    return CacheText(m_DateTag, DateTagKey, in_Text);
}
bool KrdUserPreferences::SetPrintingApp(std::int16_t in_sValue) {
    // Takes the value as given. The test that turns 0 into 1 is made in Open, so a 0 set here
    // stands in the member until then.
    m_sPrintingApp = in_sValue;
    return WriteShort(PrintingAppKey, in_sValue);
}
bool KrdUserPreferences::SetPrintHighlights(bool in_bValue) {
    return CacheFlag(m_bPrintHighlights, PrintHighlightsKey, in_bValue);
}
bool KrdUserPreferences::SetPrintMedia(bool in_bValue) {
    return CacheFlag(m_bPrintMedia, PrintMediaKey, in_bValue);
}
bool KrdUserPreferences::SetAnnotationMyTitle(const wstring& in_Text) {
    // A stored title takes precedence from then on, and LoadAnnotationDefaults stops looking for
    // one in the annotation file.
    return CacheText(m_AnnotationMyTitle, AnnotationMyTitleKey, in_Text);
}
bool KrdUserPreferences::SetAnnotationStyle(const wstring& in_Text) {
    return CacheText(m_AnnotationStyle, AnnotationStyleKey, in_Text);
}
bool KrdUserPreferences::SetAnnotationPlace(std::int32_t in_lValue) {
    // Stored as one byte, so keep the value within 0 to 255; the display type below has the same
    // limit.
    m_lAnnotationPlace = in_lValue;
    return WriteByte(AnnotationPlaceKey, static_cast<std::uint8_t>(in_lValue));
}
bool KrdUserPreferences::SetAnnotationDisplayType(std::int32_t in_lValue) {
    m_lAnnotationDisplayType = in_lValue;
    return WriteByte(AnnotationDisplayTypeKey, static_cast<std::uint8_t>(in_lValue));
}
bool KrdUserPreferences::SetAnnotationAuthor(const wstring& in_Text) {
    return CacheText(m_AnnotationAuthor, AnnotationAuthorKey, in_Text);
}
bool KrdUserPreferences::SetAnnotatDisplayInTree(bool in_bValue) {
    return CacheFlag(m_bAnnotatDisplayInTree, AnnotatDisplayInTreeKey, in_bValue);
}
bool KrdUserPreferences::SetAnnotatPacketAuthor(const wstring& in_Text) {
    return CacheText(m_AnnotatPacketAuthor, AnnotatPacketAuthorKey, in_Text);
}

// ---- online services, updates and connection ---------------------------------------------

bool KrdUserPreferences::SetQuilloraServerURL(const wstring& in_Text) {
    // LoadServerSettings uses this and the three setters after it for its write-back. None of them
    // touches the bookstore lists; the lists are matched to the server's name at the next Open.
    return CacheText(m_QuilloraServerURL, QuilloraServerURLKey, in_Text);
}
bool KrdUserPreferences::SetQuilloraServerName(const wstring& in_Text) {
    return CacheText(m_QuilloraServerName, QuilloraServerNameKey, in_Text);
}
bool KrdUserPreferences::SetActiveStoreURL(const wstring& in_Text) {
    // The URL and the name are saved under separate keys, so switching to another store takes a
    // call of SetActiveStoreName as well.
    return CacheText(m_ActiveStoreURL, ActiveStoreURLKey, in_Text);
}
bool KrdUserPreferences::SetActiveStoreName(const wstring& in_Text) {
    return CacheText(m_ActiveStoreName, ActiveStoreNameKey, in_Text);
}
bool KrdUserPreferences::GetExeDownloadCGI(wstring& io_Text) {
    // This address has no built-in default, unlike those for delivery, backup and restore, so
    // callers have to handle a false result.
    return ReadPresentText(ExeDownloadCGIKey, io_Text);
}
bool KrdUserPreferences::SetExeDownloadCGI(const wstring& in_Text) {
    return WriteText(ExeDownloadCGIKey, in_Text);
}
bool KrdUserPreferences::SetDeliverBookCGI(const wstring& in_Text) {
    // Expects a complete address, since a stored value is used as it stands and the script
    // server's root is not put in front of it.
    return CacheText(m_DeliverBookCGI, DeliverBookCGIKey, in_Text);
}
bool KrdUserPreferences::SetBackupPurchasesCGI(const wstring& in_Text) {
    return CacheText(m_BackupPurchasesCGI, BackupPurchasesCGIKey, in_Text);
}
bool KrdUserPreferences::SetRestorePurchasesCGI(const wstring& in_Text) {
    return CacheText(m_RestorePurchasesCGI, RestorePurchasesCGIKey, in_Text);
}
wstring KrdUserPreferences::GetEngineStatusCGI() {
    // Nothing is cached: the default is put together at each call from the host that Open fetched,
    // so Open has to run first. The two getters below work alike.
    return ReadText(EngineStatusCGIKey, m_UpdateServerHost + kEngineStatusPath);
}
wstring KrdUserPreferences::GetDnloadConfigCGI() {
    return ReadText(DnloadConfigCGIKey, m_UpdateServerHost + kConfigFilePath);
}
wstring KrdUserPreferences::GetDnloadEngUpdateCGI() {
    return ReadText(DnloadEngUpdateCGIKey, m_UpdateServerHost + kUpdateFilePath);
}
bool KrdUserPreferences::GetReadyForEngUpdate() {
    return ReadFlag(ReadyForEngUpdateKey, false);
}
bool KrdUserPreferences::SetReadyForEngUpdate(bool in_bValue) {
    return WriteFlag(ReadyForEngUpdateKey, in_bValue);
}
bool KrdUserPreferences::GetSiteUserID(wstring& io_Text) {
    return ReadPresentText(SiteUserIDKey, io_Text);
}
bool KrdUserPreferences::SetSiteUserID(const wstring& in_Text) {
    return WriteText(SiteUserIDKey, in_Text);
}
bool KrdUserPreferences::GetVersionNumber(wstring& io_Text) {
    return ReadPresentText(VersionNumberKey, io_Text);
}
bool KrdUserPreferences::SetVersionNumber(const wstring& in_Text) {
    return WriteText(VersionNumberKey, in_Text);
}
bool KrdUserPreferences::GetAutomaticUpdate() {
    // Online features being off overrules the stored flag, which is then not read.
    // SetAutomaticUpdate still saves its value in that state, and it counts again once the
    // features are on.
    return !OnlineFeaturesOff() && ReadFlag(AutomaticUpdateKey, true);
}
bool KrdUserPreferences::SetAutomaticUpdate(bool in_bValue) {
    return WriteFlag(AutomaticUpdateKey, in_bValue);
}
bool KrdUserPreferences::GetDisplayUpdateReport() {
    return ReadFlag(DisplayUpdateReportKey, false);
}
bool KrdUserPreferences::SetDisplayUpdateReport(bool in_bValue) {
    return WriteFlag(DisplayUpdateReportKey, in_bValue);
}
bool KrdUserPreferences::GetShowUpdatesFilterDlg() {
    return ReadFlag(ShowUpdatesFilterDlgKey, true);
}
bool KrdUserPreferences::SetShowUpdatesFilterDlg(bool in_bValue) {
    return WriteFlag(ShowUpdatesFilterDlgKey, in_bValue);
}
bool KrdUserPreferences::GetUpdateReportDate(wstring& io_Text) {
    return ReadPresentText(UpdateReportDateKey, io_Text);
}
bool KrdUserPreferences::SetUpdateReportDate(const wstring& in_Text) {
    return WriteText(UpdateReportDateKey, in_Text);
}
bool KrdUserPreferences::SetShowDnloadBooksDlg(bool in_bValue) {
    return CacheFlag(m_bShowDnloadBooksDlg, ShowDnloadBooksDlgKey, in_bValue);
}
bool KrdUserPreferences::SetMaxUpdatePeriod(const wstring& in_Text) {
    return CacheText(m_MaxUpdatePeriod, MaxUpdatePeriodKey, in_Text);
}
bool KrdUserPreferences::SetUpdateProgramPeriod(const wstring& in_Text) {
    return CacheText(m_UpdateProgramPeriod, UpdateProgramPeriodKey, in_Text);
}
bool KrdUserPreferences::SetCheckedProgramUpdate(const wstring& in_Text) {
    return CacheText(m_CheckedProgramUpdate, CheckedProgramUpdateKey, in_Text);
}
bool KrdUserPreferences::SetShowProgramUpdateDlg(bool in_bValue) {
    return CacheFlag(m_bShowProgramUpdateDlg, ShowProgramUpdateDlgKey, in_bValue);
}
bool KrdUserPreferences::SetProgUpdateAutoCheck(bool in_bValue) {
    // The member takes the value as given; the online features setting is applied to it in Open,
    // not here.
    return CacheFlag(m_bProgUpdateAutoCheck, ProgUpdateAutoCheckKey, in_bValue);
}
std::int16_t KrdUserPreferences::GetAlHapanim() {
    return ReadShort(AlHapanimKey, 0);
}
bool KrdUserPreferences::SetAlHapanim(std::int16_t in_sValue) {
    return WriteShort(AlHapanimKey, in_sValue);
}
bool KrdUserPreferences::GetMarketingRegistration() {
    // Stays false until a registration has been recorded, also when the store is not open.
    return ReadFlag(MarketingRegistrationKey, false);
}
bool KrdUserPreferences::SetMarketingRegistration(bool in_bValue) {
    return WriteFlag(MarketingRegistrationKey, in_bValue);
}
bool KrdUserPreferences::GetNextRegistNudge(wstring& io_Text) {
    return ReadPresentText(NextRegistNudgeKey, io_Text);
}
bool KrdUserPreferences::SetNextRegistNudge(const wstring& in_Text) {
    return WriteText(NextRegistNudgeKey, in_Text);
}
std::uint8_t KrdUserPreferences::GetConnectionType() {
    std::uint8_t value = 0;
    // Read directly and not through ReadByte, because the default depends on the settings file and
    // that file need only be read when nothing is stored.
    if (m_pStore && m_pStore->GetByte(ConnectionTypeKey, value)) {
        return value;
    }
    // With nothing stored the type is 3 if online features are off and 0 otherwise. Here a stored
    // value wins over the setting, the reverse of GetAutomaticUpdate: a stored 0 is returned even
    // with the features off.
    return OnlineFeaturesOff() ? 3 : 0;
}
bool KrdUserPreferences::SetConnectionType(std::uint8_t in_Value) {
    return WriteByte(ConnectionTypeKey, in_Value);
}
std::uint8_t KrdUserPreferences::GetWhenToConnect() {
    return ReadByte(WhenToConnectKey, 3);
}
bool KrdUserPreferences::SetWhenToConnect(std::uint8_t in_Value) {
    // Neither this nor the redial count below is checked for range; whatever fits in the byte is
    // saved.
    return WriteByte(WhenToConnectKey, in_Value);
}
std::uint8_t KrdUserPreferences::GetNumOfRedials() {
    return ReadByte(NumOfRedialsKey, 3);
}
bool KrdUserPreferences::SetNumOfRedials(std::uint8_t in_Value) {
    return WriteByte(NumOfRedialsKey, in_Value);
}
bool KrdUserPreferences::GetPromptOnConnect() {
    return ReadFlag(PromptOnConnectKey, true);
}
bool KrdUserPreferences::SetPromptOnConnect(bool in_bValue) {
    return WriteFlag(PromptOnConnectKey, in_bValue);
}
bool KrdUserPreferences::GetConnectionEntryNam(wstring& io_Text) {
    // False with an empty text means that no connection entry has been chosen yet.
    return ReadPresentText(ConnectionEntryNamKey, io_Text);
}
bool KrdUserPreferences::SetConnectionEntryNam(const wstring& in_Text) {
    return WriteText(ConnectionEntryNamKey, in_Text);
}
bool KrdUserPreferences::GetDisconnectAfterDwnld() {
    return ReadFlag(DisconnectAfterDwnldKey, false);
}
bool KrdUserPreferences::SetDisconnectAfterDwnld(bool in_bValue) {
    return WriteFlag(DisconnectAfterDwnldKey, in_bValue);
}
