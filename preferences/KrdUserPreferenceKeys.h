// The keys of the user's preferences: each is the NAME under which its value is kept in the
// library's "preferences" table, spelt exactly as stored (blanks and punctuation included).
// The store matches them without regard to letter case. Types, defaults and ranges are with
// the accessors in KrdUserPreferences.h.
#pragma once

#include "foundation/WideString.h"

// ---- general and display
inline const wstring FirstTimeInLibraryKey = u"FirstTimeInLibrary";
// The identifiers matter as well as the strings: the table macros in
// KrdUserPreferenceKeys_test.cpp paste Key onto an accessor name, so SaveArticle yields
// SaveArticleKey together with GetSaveArticle and SetSaveArticle. Rename a constant and its
// accessors together. The u prefix makes these 16-bit character strings, which the standard
// library's own std::wstring could not be built from.
inline const wstring SaveArticleKey = u"SaveArticle";
inline const wstring HistListSizeKey = u"HistListSize";
inline const wstring LibraryNameKey = u"LibraryName";
inline const wstring BrowserFontSizeKey = u"BrowserFontSize";
inline const wstring MediaHyperLinksKey = u"MediaHyperLinks";
inline const wstring TextHyperLinksKey = u"TextHyperLinks";
inline const wstring SubArticlesKey = u"SubArticles";
inline const wstring TipTextLabelKey = u"TipTextLabel";
inline const wstring ToolButtonSoundsKey = u"ToolButtonSounds";
inline const wstring StartUpModeKey = u"StartUpMode";
inline const wstring UseLongNamesKey = u"UseLongNames";
// The stored name has a blank that the constant cannot have. Matching ignores letter case but not
// blanks, so "HighlightColor" would name a different record and a value already saved would no
// longer be found.
inline const wstring HighlightColorKey = u"Highlight Color";
inline const wstring LibrarianKey = u"Librarian";
inline const wstring FlashpixHLinkKey = u"Flashpix HLink";
inline const wstring LinkFileContentsKey = u"Link File Contents";
inline const wstring ExportNumberKey = u"ExportNumber";
inline const wstring LastBooknameKey = u"LastBookname";
// Despite its wording this is not a flag: its setter takes an unsigned byte, and both 0 and 255
// are kept as given.
inline const wstring SaveProfileKey = u"SaveProfile";
// The value is a text whose default is the one character "0", not an empty text and not a number.
inline const wstring LastDataEngineSyncKey = u"LastDataEngineSync";
inline const wstring BriefcaseVersionKey = u"BriefcaseVersion";
inline const wstring PalmDialogBoxKey = u"PalmDialogBox";
inline const wstring WindowsCEDialogBoxKey = u"WindowsCEDialogBox";
inline const wstring ShowIomegaDefaultDlgOnStartupKey = u"ShowIomegaDefaultDlgOnStartup";

// ---- reading position (reached only through SaveReadingPosition and RestoreReadingPosition)
inline const wstring ArticleIDKey = u"ArticleID";
inline const wstring BookIDKey = u"BookID";
inline const wstring LastMDBIDKey = u"LastMDBID";
inline const wstring LastURLKey = u"LastURL";
inline const wstring LastURLTitleKey = u"LastURLTitle";
inline const wstring LastAnnotationIDKey = u"LastAnnotationID";

// ---- search
inline const wstring SearchEngineTypeKey = u"Search Engine Type";
inline const wstring HypersearchSrchTypeKey = u"HypersearchSrchType";
inline const wstring HyperSearchScriptKey = u"HyperSearchScript";
inline const wstring HyperSearchBooksKey = u"HyperSearchBooks";
inline const wstring SearchTipsKey = u"SearchTips";
inline const wstring SearchDutchKey = u"SearchDutch";
inline const wstring SearchEnglishKey = u"SearchEnglish";
inline const wstring SearchFrenchKey = u"SearchFrench";
inline const wstring SearchGermanKey = u"SearchGerman";
inline const wstring SearchItalianKey = u"SearchItalian";
inline const wstring SearchPortugueseKey = u"SearchPortuguese";
inline const wstring SearchSpanishKey = u"SearchSpanish";
// A scoped key: the caller's suffix is appended directly, with no separator, so scope "Scope1" is
// stored under "SearchMethScope1". The suffix therefore becomes part of the record's name, and
// "odLanguage" as a suffix would produce the name of the SearchMethodLanguage record.
inline const wstring SearchMethKey = u"SearchMeth";
inline const wstring SearchMethodLanguageKey = u"SearchMethodLanguage";
// Scoped in the same way as SearchMeth, as are SearchSortOrder, MultWord, MaxSeHits and
// TopNumHits. A value written under one suffix is not visible under another, and the bare name
// stays without a record.
inline const wstring SearchWithinKey = u"SearchWithin";
inline const wstring PartMatSeKey = u"PartMatSe";
// The stored name is just "SO", far shorter than the constant. With scope "A" the record is "SOA",
// so searching the table for "SearchSortOrder" finds nothing.
inline const wstring SearchSortOrderKey = u"SO";
inline const wstring HyperSSortOrderKey = u"HyperSSortOrder";
inline const wstring MultWordKey = u"MultWord";
inline const wstring MaxSeHitsKey = u"MaxSeHits";
inline const wstring ScoMethKey = u"ScoMeth";
inline const wstring TopNumHitsKey = u"TopNumHits";

// ---- book locations
inline const wstring DefaultBooksLocationKey = u"DefaultBooksLocation";
inline const wstring DfltBookCustomFolderKey = u"DfltBookCustomFolder";
inline const wstring TotalCustomFoldersKey = u"TotalCustomFolders";
// The # is a literal character at the end of the string, as it is in the key below. Dropping it
// would change the name of the record.
inline const wstring BookCustomFolderKey = u"BookCustomFolder#";
inline const wstring BkCustomFolderFlKey = u"BkCustomFolderFl#";

// ---- binders
inline const wstring LastBinderKey = u"LastBinder";
inline const wstring AddToCurrentBinderKey = u"AddToCurrentBinder";
inline const wstring BinderTitleKey = u"BinderTitle";
inline const wstring BinderTitleiSiloKey = u"BinderTitleiSilo";
inline const wstring BinderArticleBeginKey = u"BinderArticleBegin";
inline const wstring BinderABeginWPKey = u"BinderABeginWP";
inline const wstring BinderAEndKey = u"BinderAEnd";
// The hyphen belongs to the stored name but cannot appear in an identifier, so the constant runs
// the parts together. The same holds for the next key, whose stored name also begins with Bind and
// not Binder.
inline const wstring BinderTCEntryNEWKey = u"BinderTCEntry-NEW";
inline const wstring BindTCEntryWPNEWKey = u"BindTCEntryWP-NEW";
inline const wstring ArticleNumberTagKey = u"ArticleNumberTag";
inline const wstring ItemNameTagKey = u"ItemNameTag";
inline const wstring BookNameTagKey = u"BookNameTag";
inline const wstring ItemParentNameTagKey = u"ItemParentNameTag";
inline const wstring BinderSubDirTagKey = u"BinderSubDirTag";
inline const wstring TOCTagKey = u"TOCTag";
inline const wstring PageBreakTagKey = u"PageBreakTag";
inline const wstring BinderTitleTagKey = u"BinderTitleTag";
inline const wstring DescriptionTagKey = u"DescriptionTag";
inline const wstring AuthorTagKey = u"AuthorTag";
inline const wstring DateTagKey = u"DateTag";

// ---- printing and annotations
inline const wstring PrintingAppKey = u"PrintingApp";
inline const wstring PrintHighlightsKey = u"PrintHighlights";
inline const wstring PrintMediaKey = u"PrintMedia";
inline const wstring AnnotationMyTitleKey = u"AnnotationMyTitle";
inline const wstring AnnotationStyleKey = u"AnnotationStyle";
inline const wstring AnnotationPlaceKey = u"AnnotationPlace";
inline const wstring AnnotationDisplayTypeKey = u"AnnotationDisplayType";
inline const wstring AnnotationAuthorKey = u"AnnotationAuthor";
// The stored name is shortened to Annotat, here and in the next key, while the keys above spell
// out Annotation. Completing the word would look up another record.
inline const wstring AnnotatDisplayInTreeKey = u"AnnotatDisplayInTree";
inline const wstring AnnotatPacketAuthorKey = u"AnnotatPacketAuthor";

// ---- online services
inline const wstring QuilloraServerURLKey = u"Quillora Server URL";
inline const wstring QuilloraServerNameKey = u"Quillora Server Name";
inline const wstring ActiveStoreURLKey = u"Active Store URL";
inline const wstring ActiveStoreNameKey = u"Active Store Name";
inline const wstring BookstoreURLKey = u"Bookstore URL";
inline const wstring BookstoreNameKey = u"Bookstore Name";
inline const wstring DownloadsURLKey = u"Downloads URL";
inline const wstring InternetMediaCGIKey = u"Internet Media CGI";
inline const wstring ExeDownloadCGIKey = u"Exe Download CGI";
// From here three CGI names are stored without blanks, whereas the CGI names before and after them
// contain blanks.
inline const wstring DeliverBookCGIKey = u"DeliverBookCGI";
inline const wstring BackupPurchasesCGIKey = u"BackupPurchasesCGI";
inline const wstring RestorePurchasesCGIKey = u"RestorePurchasesCGI";
inline const wstring EngineStatusCGIKey = u"Engine Status CGI";
inline const wstring DnloadConfigCGIKey = u"Dnload Config CGI";
inline const wstring DnloadEngUpdateCGIKey = u"Dnload EngUpdate CGI";
// The stored text has blanks and a small u in "update", while the constant has a capital. The
// difference in case is harmless because the store ignores case, but the blanks must stay.
inline const wstring ReadyForEngUpdateKey = u"Ready for Eng update";
inline const wstring SiteUserNameKey = u"Site User Name";
inline const wstring SitePasswordKey = u"Site Password";
// Stored without blanks, unlike "Site User Name" and "Site Password" just above.
inline const wstring SiteUserIDKey = u"SiteUserID";
inline const wstring VersionNumberKey = u"VersionNumber";

// ---- updates and reminders
inline const wstring AutomaticUpdateKey = u"AutomaticUpdate";
inline const wstring DisplayUpdateReportKey = u"DisplayUpdateReport";
inline const wstring ShowUpdatesFilterDlgKey = u"ShowUpdatesFilterDlg";
inline const wstring UpdateReportDateKey = u"UpdateReportDate";
inline const wstring ShowDnloadBooksDlgKey = u"ShowDnloadBooksDlg";
// The value is a text such as the default "03/00/00", not a count, and so is that of
// UpdateProgramPeriod. Both need the text accessors.
inline const wstring MaxUpdatePeriodKey = u"MaxUpdatePeriod";
inline const wstring UpdateProgramPeriodKey = u"UpdateProgramPeriod";
inline const wstring CheckedProgramUpdateKey = u"CheckedProgramUpdate";
inline const wstring ShowProgramUpdateDlgKey = u"ShowProgramUpdateDlg";
inline const wstring ProgUpdateAutoCheckKey = u"ProgUpdateAutoCheck";
// The value is a signed 16-bit number, not a flag: -1 and 300 are both stored and read back
// unchanged.
inline const wstring AlHapanimKey = u"Al Hapanim";
inline const wstring MarketingRegistrationKey = u"MarketingRegistration";
inline const wstring NextRegistNudgeKey = u"NextRegistNudge";

// ---- dial-up connection
inline const wstring ConnectionTypeKey = u"Connection Type";
inline const wstring WhenToConnectKey = u"WhenToConnect";
inline const wstring NumOfRedialsKey = u"Num of Redials";
inline const wstring PromptOnConnectKey = u"Prompt on Connect";
// The stored name ends in "Nam", and the constant repeats the short form. Adding the missing
// letter to the string would point at a different record.
inline const wstring ConnectionEntryNamKey = u"Connection Entry Nam";
inline const wstring DisconnectAfterDwnldKey = u"DisconnectAfterDwnld";

// The server name used when the store names none.
inline const wstring QuilloraStoreName = u"QuilloraStore";
