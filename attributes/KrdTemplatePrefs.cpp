/*
 * Turns a template set stored in two key/value tables into members that answer without further
 * table access, and writes single settings back. Init works out the two table paths, and
 * OpenAndLoad opens both stores, lets LoadTemplates copy the values and closes them again; Reload
 * repeats this from the kept paths or the kept owner. The per-format getters go through HasEntry
 * and EntryOf, so a code without an entry gives an empty value instead of an index past the end.
 * One member holds the open template store for both the raw Open/Close session and the single
 * operations, so an operation that opens the template table in the middle of a raw session also
 * ends that session.
 */
#include "attributes/KrdTemplatePrefs.h"

#include <string>

#include "attributes/KrdTemplateFormats.h"
#include "attributes/KrdTemplateKeys.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruException.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "preferences/KrdLibraryPaths.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"

// The adjacent literals join into one EMBED tag, so the space that ends the first piece is what
// separates HEIGHT and CONTROLLER from LOOP. GetFsMediaHtml returns this text when the loaded
// QuickTime entry is empty.
const wstring KrdTemplatePrefs::kBuiltInQuickTimeFsHtml =
    u"<EMBED SRC=\"**Kovetz**\" WIDTH=\"**rochav**\" HEIGHT=\"**gova**\" CONTROLLER=TRUE "
    u"LOOP=FALSE AUTOPLAY=FALSE SCALE=\"TOFIT\">";

namespace {

// The language folder every set has.
const wstring kEnglishFolder = u"English";

// Opens a new store on the path; null when the table cannot be opened (the store's open
// throws code 9 for a table that is missing or cannot be opened, which the set answers with
// false). Any other failure, a semaphore's (code 12) among them, passes to the caller.
std::unique_ptr<KrdPreferences> OpenStore(const wstring& in_Path) {
    // Paths stay empty until Init has set them, so an operation on a set that was not initialised
    // ends here and answers false without creating a store.
    if (in_Path.empty()) {
        return nullptr;
    }
    auto pStore = std::make_unique<KrdPreferences>();
    try {
        // Failure can arrive in two ways, a false result or an exception with the table-open code.
        // Both become null, so the callers need just one test.
        if (!pStore->Open(in_Path)) {
            return nullptr;
        }
    } catch (const KruException& error) {
        // The plain rethrow passes the original exception on unchanged. Since the store is still a
        // local here, it is destroyed on the way out and no half-opened store reaches a member.
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        return nullptr;
    }
    return pStore;
}

// A per-format list's entry, or the empty answer.
template <class List>
typename List::value_type EntryOf(const List& in_List, bool in_bHasEntry,
                                  std::uint16_t in_wFormat) {
    // The list is indexed only when the caller has already found the entry, so the flag must come
    // from HasEntry with the size of this same list. Both branches build the list's value type: ""
    // for texts, 0 for numbers and false for flags.
    return in_bHasEntry ? typename List::value_type(in_List[in_wFormat])
                        : typename List::value_type();
}

}  // namespace

// The constructor and destructor are defined here because the header only forward-declares
// KrdPreferences. The unique_ptr members need the complete type to delete a store, and this file
// includes it.
KrdTemplatePrefs::KrdTemplatePrefs() = default;
KrdTemplatePrefs::~KrdTemplatePrefs() = default;

// ---- opening and closing the two tables

bool KrdTemplatePrefs::OpenTemplateTable() {
    // The old store is released before the new one opens, so this object does not hold two stores
    // on the same table. It also leaves the pointer null if OpenStore throws.
    m_pTemplateTable.reset();
    m_pTemplateTable = OpenStore(m_TemplateTablePath);
    return m_pTemplateTable != nullptr;
}

// Closing means destroying the store. Calling this with no store open does nothing.
void KrdTemplatePrefs::CloseTemplateTable() {
    m_pTemplateTable.reset();
}

// Works on its own pointer, so the language operations can run during a raw Open/Close session
// without disturbing the template store.
bool KrdTemplatePrefs::OpenLanguageTable() {
    m_pLanguageTable.reset();
    m_pLanguageTable = OpenStore(m_LanguageTablePath);
    return m_pLanguageTable != nullptr;
}

void KrdTemplatePrefs::CloseLanguageTable() {
    m_pLanguageTable.reset();
}

// Replaces whatever template store is held and leaves none behind. During a raw session, a call
// such as GetVersion therefore closes the session's store, and the raw calls after it answer false
// until Open is called again.
template <class Work>
bool KrdTemplatePrefs::WithTemplateTable(Work in_Work) {
    if (!OpenTemplateTable()) {
        return false;
    }
    // The answer is taken while the store is still open, because closing destroys the object the
    // work was given.
    const bool bDone = in_Work(*m_pTemplateTable);
    CloseTemplateTable();
    return bDone;
}

// ---- the whole set

bool KrdTemplatePrefs::Init(KrdLibraryPaths* in_pOwner, const wstring& in_Name,
                            const wstring* in_pRootFolder, bool in_bSkipLoad) {
    // The owner is required even when a root folder is given, although in that case it is not
    // kept.
    if (in_pOwner == nullptr) {
        return false;
    }
    m_Name = in_Name;
    // A null owner marks a set under a root folder, and Reload relies on this to reuse the paths
    // found here. Clearing it first also drops the owner of an earlier Init.
    m_pOwner = nullptr;
    if (in_pRootFolder != nullptr) {
        wstring root = *in_pRootFolder;
        AppendBackslash(root);
        m_TemplateTablePath = root + PreferencesTableName;
        wstring language;
        KruRegistryUser().GetLanguage(language);
        // The registry's language is joined into a path: only one plain folder name may be.
        if (!IsSingleName(language) || !FolderExists(root + language, false)) {
            // The fallback folder is not itself tested here. If it is missing too, opening the
            // language table fails and Init answers false.
            language = kEnglishFolder;
        }
        m_LanguageTablePath = root + language;
        AppendBackslash(m_LanguageTablePath);
        m_LanguageTablePath += PreferencesTableName;
    } else {
        // The owner is kept before the lookup and stays set if the lookup fails, so a later Reload
        // can search again. It is a plain pointer that this class does not delete, and it must
        // outlive the set for as long as Reload may be called.
        m_pOwner = in_pOwner;
        if (!LocateInLibrary()) {
            return false;
        }
    }
    return OpenAndLoad(in_bSkipLoad);
}

// Needs a non-null owner, which both callers make sure of. The language lookup is skipped when the
// template lookup fails.
bool KrdTemplatePrefs::LocateInLibrary() {
    return m_pOwner->GetBookKindPath(m_TemplateTablePath, KrdLibraryKind::kTemplatePreferences,
                                     m_Name, KrdPathLocation::kDataOrSecondary, false) &&
           m_pOwner->GetBookKindPath(m_LanguageTablePath,
                                     KrdLibraryKind::kTemplateLanguagePreferences, m_Name,
                                     KrdPathLocation::kDataOrSecondary, false);
}

// A set under a root folder has no owner and goes straight to the paths that Init stored. Its
// language folder is therefore not chosen again, even if the user's language has changed since.
bool KrdTemplatePrefs::Reload() {
    if (m_pOwner != nullptr && !LocateInLibrary()) {
        return false;
    }
    return OpenAndLoad(false);
}

bool KrdTemplatePrefs::OpenAndLoad(bool in_bSkipLoad) {
    if (!OpenTemplateTable()) {
        return false;
    }
    if (!OpenLanguageTable()) {
        // Without this close, the template store would stay open after a failed call, and the raw
        // calls would then answer as if Open had been called.
        CloseTemplateTable();
        return false;
    }
    // With the load skipped, both tables are still opened, so the result still tells whether the
    // set can be used. The members keep the values they had.
    if (!in_bSkipLoad) {
        LoadTemplates();
    }
    CloseTemplateTable();
    CloseLanguageTable();
    return true;
}

// Both store pointers must be set, because they are dereferenced without a test; OpenAndLoad sees
// to that. The order of the reads matters in one place: the maximum format has to be final before
// the per-format lists are read, since it sets their length.
void KrdTemplatePrefs::LoadTemplates() {
    KrdPreferences& table = *m_pTemplateTable;
    KrdPreferences& language = *m_pLanguageTable;

    table.GetString(TemplateOnLoadFunctionKey, m_OnLoadFunction);
    table.GetString(TemplateAlignmentDefaultKey, m_AlignmentDefault);
    table.GetString(TemplateFlashJavaScriptKey, m_FlashJavaScript);
    // Each row pairs a key with the member it fills. A new number setting needs a row here, and
    // its setter must use the same key and member, or a reload would not bring back what was
    // stored.
    const std::pair<const wstring*, std::int32_t*> sizes[] = {
        {&TemplateFlashHeightKey, &m_lFlashHeight},
        {&TemplateFlashWidthKey, &m_lFlashWidth},
        {&TemplateFlashEmbdHeightKey, &m_lFlashEmbdHeight},
        {&TemplateFlashEmbdWidthKey, &m_lFlashEmbdWidth},
        {&TemplateSoundHeightKey, &m_lSoundHeight},
        {&TemplateSoundWidthKey, &m_lSoundWidth},
        {&TemplateVideoHeightKey, &m_lVideoHeight},
        {&TemplateVideoWidthKey, &m_lVideoWidth},
        {&TemplateVideoEmbdHeightKey, &m_lVideoEmbdHeight},
        {&TemplateVideoEmbdWidthKey, &m_lVideoEmbdWidth},
        {&TemplateVobHeightKey, &m_lVobHeight},
        {&TemplateVobWidthKey, &m_lVobWidth},
        {&TemplateVobEmbdHeightKey, &m_lVobEmbdHeight},
        {&TemplateVobEmbdWidthKey, &m_lVobEmbdWidth},
    };
    for (const auto& [pKey, plValue] : sizes) {
        table.GetLong(*pKey, *plValue);
    }

    // An absent maximum keeps the value held (0 on a new set). A set without
    // "FlexibleFormats" describes the built-in formats: its maximum is at least the last one.
    std::int16_t sMaximum = static_cast<std::int16_t>(m_wMaxMediaFormat);
    // The table reads a signed 16-bit number, while the member is unsigned. The casts on either
    // side keep the bits, so a maximum of 40000 passes through as -25536 and comes back as 40000.
    table.GetShort(TemplateMaxMediaFormatKey, sMaximum);
    m_wMaxMediaFormat = static_cast<std::uint16_t>(sMaximum);
    std::uint8_t flexible = 0;
    // The flag records whether the key could be read; the byte itself is ignored, so a stored 0
    // still makes the set flexible.
    m_bFlexibleFormats = table.GetByte(TemplateFlexibleFormatsKey, flexible);
    if (!m_bFlexibleFormats && m_wMaxMediaFormat == 0) {
        m_wMaxMediaFormat = kMediaFormatLastBuiltIn;
    }

    table.GetString(TemplateFlPixVBScriptKey, m_FlPixVbScript);
    const std::pair<const wstring*, std::int32_t*> widths[] = {
        {&TemplateSquareDefWidEmbKey, &m_lSquareDefWidEmb},
        {&TemplateLdscpeDefWidEmbKey, &m_lLdscpeDefWidEmb},
        {&TemplatePrtrtDefWidEmbKey, &m_lPrtrtDefWidEmb},
        {&TemplateSquareDefWidAmiKey, &m_lSquareDefWidAmi},
        {&TemplateLdscpeDefWidAmiKey, &m_lLdscpeDefWidAmi},
        {&TemplatePrtrtDefWidAmiKey, &m_lPrtrtDefWidAmi},
        {&TemplateMinJpgAmiWidKey, &m_lMinJpgAmiWid},
    };
    for (const auto& [pKey, plValue] : widths) {
        table.GetLong(*pKey, *plValue);
    }
    const std::pair<const wstring*, wstring*> snippets[] = {
        {&TemplateFlashSFrHeightKey, &m_FlashSfrHeight},
        {&TemplateFlashSFrWidthKey, &m_FlashSfrWidth},
        {&TemplateFlashSFJavaScriptKey, &m_FlashSfJavaScript},
        {&TemplateEmbedded1MediaKey, &m_Embedded1Media},
        {&TemplateEmbedded2MediasKey, &m_Embedded2Medias},
        {&TemplateEmbedAMI1MediaKey, &m_EmbedAmi1Media},
        {&TemplateEmbedAMI2MediasKey, &m_EmbedAmi2Medias},
        {&TemplateEmbedLeftWrapSKey, &m_EmbedLeftWrapS},
        {&TemplateEmbedLeftWrapEKey, &m_EmbedLeftWrapE},
        {&TemplateBeforeEmbeddedKey, &m_BeforeEmbedded},
        {&TemplateAfterEmbeddedKey, &m_AfterEmbedded},
        {&TemplateAmiHtml1MediaKey, &m_AmiHtml1Media},
        {&TemplateAmiHtml2MediasKey, &m_AmiHtml2Medias},
        {&TemplateFlashObjHtmlKey, &m_FlashObjHtml},
        {&TemplateCopyrightTextKey, &m_CopyrightText},
        {&TemplateCopyrightHyperlinkKey, &m_CopyrightHyperlink},
        {&TemplateFullScreenHLinkKey, &m_FullScreenHLink},
        {&TemplateFullScreenHLink16Key, &m_FullScreenHLink16},
        {&TemplateFullScreenHLink18Key, &m_FullScreenHLink18},
        {&TemplateNotConnectedHtmlKey, &m_NotConnectedHtml},
    };
    for (const auto& [pKey, pValue] : snippets) {
        table.GetString(*pKey, *pValue);
    }

    // Every load asks the plug-in questions anew.
    m_PlayableCache.assign(static_cast<std::size_t>(m_wMaxMediaFormat) + 1, kUntested);

    // The highest format code, not the number of formats, is passed to the list readers.
    const std::uint32_t lCount = m_wMaxMediaFormat;
    table.GetStringList(TemplateMediaHtmlKey, m_MediaHtml, lCount);
    table.GetStringList(TemplateGalleryHtmlKey, m_GalleryHtml, lCount);
    table.GetStringList(TemplateFsMediaHtmlKey, m_FsMediaHtml, lCount);
    table.GetLongList(TemplateWidthKey, m_Width, lCount);
    table.GetLongList(TemplateHeightKey, m_Height, lCount);
    table.GetLongList(TemplateEmbdWidthKey, m_EmbdWidth, lCount);
    table.GetLongList(TemplateEmbdHeightKey, m_EmbdHeight, lCount);

    const std::pair<const wstring*, wstring*> toolTips[] = {
        {&TemplatePlayTtKey, &m_PlayToolTip},
        {&TemplateStopTtKey, &m_StopToolTip},
        {&TemplateRewindTtKey, &m_RewindToolTip},
        {&TemplateFullScreenTtKey, &m_FullScreenToolTip},
        {&TemplateOrigSizeTtKey, &m_OrigSizeToolTip},
        {&TemplateZoomInTtKey, &m_ZoomInToolTip},
        {&TemplateZoomOutTtKey, &m_ZoomOutToolTip},
    };
    // The tool tips are translated texts, so they come from the language table, unlike the
    // snippets above.
    for (const auto& [pKey, pValue] : toolTips) {
        language.GetString(*pKey, *pValue);
    }

    std::vector<std::int16_t> special;
    table.GetShortList(TemplateSpecialFormatKey, special, lCount);
    // The table delivers signed 16-bit numbers, so they go through a temporary list and are
    // converted one by one to the unsigned member type. A stored -1 would become 65535.
    m_SpecialFormat.assign(special.begin(), special.end());
    table.GetStringList(TemplateFormatExtensionKey, m_FormatExtension, lCount);
    for (std::size_t lFormat = 0; lFormat < m_FormatExtension.size(); ++lFormat) {
        // Null means that there are no built-in defaults for this code, and its entry then stays
        // empty. Testing the entry as well lets an extension given by the set win over the
        // built-in one.
        const KrdFormatDefaults* pDefaults = FormatDefaultsOf(lFormat);
        if (m_FormatExtension[lFormat].empty() && pDefaults != nullptr) {
            m_FormatExtension[lFormat] = pDefaults->m_pExtension;
        }
    }
    table.GetBoolList(TemplateNeedExtensionKey, m_NeedExtension, lCount, false);
    table.GetBoolList(TemplateFSCapableKey, m_FsCapable, lCount, false);
    table.GetBoolList(TemplateUsesToolBarKey, m_UsesToolBar, lCount, false);
    table.GetBoolList(TemplateFullScreenButtonKey, m_FullScreenButton, lCount, false);
    table.GetBoolList(TemplateFmtIEPrintableKey, m_FmtIePrintable, lCount, true);
    table.GetBoolList(TemplateFmtWORDPrintableKey, m_FmtWordPrintable, lCount, true);

    language.GetStringList(TemplateNotPlayableHTMLKey, m_NotPlayableHtml, lCount);
    for (std::size_t lFormat = 0; lFormat < m_NotPlayableHtml.size(); ++lFormat) {
        const KrdFormatDefaults* pDefaults = FormatDefaultsOf(lFormat);
        if (m_NotPlayableHtml[lFormat].empty() && pDefaults != nullptr) {
            // The built-in message is a string resource looked up by number and widened to the
            // set's text type. It fills only the entries the language table left empty, so
            // translated messages are kept.
            m_NotPlayableHtml[lFormat] = WidenText(KruRCString::Get(pDefaults->m_lNotPlayableText));
        }
    }

    table.GetStringList(TemplateMediaFormatTextKey, m_MediaFormatText, lCount);
    table.GetBoolList(TemplateOverridePlayableKey, m_OverridePlayable, lCount, false);
}

bool KrdTemplatePrefs::GetVersion(std::int32_t& io_lVersion) {
    return WithTemplateTable([&](KrdPreferences& io_Table) {
        return io_Table.GetLong(TemplateVersionKey, io_lVersion);
    });
}

bool KrdTemplatePrefs::GetDefaultBookshelf(wstring& io_Shelf) {
    return WithTemplateTable([&](KrdPreferences& io_Table) {
        return io_Table.GetString(TemplateDefaultBookshelfKey, io_Shelf);
    });
}

// Reads the same key as GetDefaultBookshelf but from the language table, so the two can give
// different shelves for one set.
bool KrdTemplatePrefs::GetLanguageDefaultBookshelf(wstring& io_Shelf) {
    if (!OpenLanguageTable()) {
        return false;
    }
    const bool bFound = m_pLanguageTable->GetString(TemplateDefaultBookshelfKey, io_Shelf);
    CloseLanguageTable();
    return bFound;
}

bool KrdTemplatePrefs::SetLanguageDefaultBookshelf(const wstring& in_Shelf) {
    // The language table is open only within an operation; the writer opens it for its call.
    if (!OpenLanguageTable()) {
        return false;
    }
    const bool bWritten = m_pLanguageTable->SetString(TemplateDefaultBookshelfKey, in_Shelf);
    CloseLanguageTable();
    return bWritten;
}

bool KrdTemplatePrefs::IsCompileForMac() {
    wstring text;
    // The result is ignored on purpose: if the table cannot be opened, the text stays empty and
    // the answer below is false.
    WithTemplateTable([&](KrdPreferences& io_Table) {
        return io_Table.GetString(TemplateCompileForMACKey, text);
    });
    return !text.empty();
}

// Shared by the two picture exports, which differ only in the key. The store is closed whether or
// not the file could be written.
bool KrdTemplatePrefs::ExportLanguagePicture(const wstring& in_Key, const wstring& in_Path) {
    if (!OpenLanguageTable()) {
        return false;
    }
    const bool bWritten = m_pLanguageTable->ExportValueToFile(in_Key, in_Path);
    CloseLanguageTable();
    return bWritten;
}

bool KrdTemplatePrefs::ExportNoConnectionGif(const wstring& in_Path) {
    return ExportLanguagePicture(TemplateNoConnectionGifKey, in_Path);
}

bool KrdTemplatePrefs::ExportNoSwapGif(const wstring& in_Path) {
    return ExportLanguagePicture(TemplateNoSwapGifKey, in_Path);
}

// ---- raw access

bool KrdTemplatePrefs::Open() {
    return OpenTemplateTable();
}

// The null test comes first, so outside a raw session this and the next two methods answer false
// without touching the caller's output.
bool KrdTemplatePrefs::GetAllKeyNames(std::vector<wstring>& io_Names) {
    return m_pTemplateTable != nullptr && m_pTemplateTable->GetAllNames(io_Names);
}

bool KrdTemplatePrefs::GetString(const wstring& in_Key, wstring& io_Value) {
    return m_pTemplateTable != nullptr && m_pTemplateTable->GetString(in_Key, io_Value);
}

bool KrdTemplatePrefs::SetString(const wstring& in_Key, const wstring& in_Value) {
    return m_pTemplateTable != nullptr && m_pTemplateTable->SetString(in_Key, in_Value);
}

// Answers true even when no table was open, so the result does not tell whether a session existed.
bool KrdTemplatePrefs::Close() {
    CloseTemplateTable();
    return true;
}

// ---- per-format values

bool KrdTemplatePrefs::HasEntry(std::uint16_t in_wFormat, std::size_t in_lSize) const {
    // Both limits are needed. With a maximum of 6, code 7 is refused even if a list holds 10
    // entries, and code 3 is refused while a list is still empty because nothing was loaded.
    return in_wFormat <= m_wMaxMediaFormat && in_wFormat < in_lSize;
}

wstring KrdTemplatePrefs::GetMediaHtml(std::uint16_t in_wFormat) const {
    return EntryOf(m_MediaHtml, HasEntry(in_wFormat, m_MediaHtml.size()), in_wFormat);
}

wstring KrdTemplatePrefs::GetGalleryHtml(std::uint16_t in_wFormat) const {
    return EntryOf(m_GalleryHtml, HasEntry(in_wFormat, m_GalleryHtml.size()), in_wFormat);
}

wstring KrdTemplatePrefs::GetFsMediaHtml(std::uint16_t in_wFormat) const {
    if (!HasEntry(in_wFormat, m_FsMediaHtml.size())) {
        return wstring();
    }
    const wstring& html = m_FsMediaHtml[in_wFormat];
    // The built-in page replaces an entry that exists but is empty. Before a load there is no
    // entry at all, so even the QuickTime code gives "" through the test above.
    return html.empty() && in_wFormat == kMediaFormatQuickTime ? kBuiltInQuickTimeFsHtml : html;
}

std::int32_t KrdTemplatePrefs::GetWidth(std::uint16_t in_wFormat) const {
    return EntryOf(m_Width, HasEntry(in_wFormat, m_Width.size()), in_wFormat);
}

std::int32_t KrdTemplatePrefs::GetHeight(std::uint16_t in_wFormat) const {
    return EntryOf(m_Height, HasEntry(in_wFormat, m_Height.size()), in_wFormat);
}

std::int32_t KrdTemplatePrefs::GetEmbdWidth(std::uint16_t in_wFormat) const {
    return EntryOf(m_EmbdWidth, HasEntry(in_wFormat, m_EmbdWidth.size()), in_wFormat);
}

std::int32_t KrdTemplatePrefs::GetEmbdHeight(std::uint16_t in_wFormat) const {
    return EntryOf(m_EmbdHeight, HasEntry(in_wFormat, m_EmbdHeight.size()), in_wFormat);
}

std::uint16_t KrdTemplatePrefs::GetSpecialFormat(std::uint16_t in_wFormat) const {
    return EntryOf(m_SpecialFormat, HasEntry(in_wFormat, m_SpecialFormat.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetNeedExtension(std::uint16_t in_wFormat) const {
    return EntryOf(m_NeedExtension, HasEntry(in_wFormat, m_NeedExtension.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetFsCapable(std::uint16_t in_wFormat) const {
    return EntryOf(m_FsCapable, HasEntry(in_wFormat, m_FsCapable.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetUsesToolBar(std::uint16_t in_wFormat) const {
    return EntryOf(m_UsesToolBar, HasEntry(in_wFormat, m_UsesToolBar.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetFullScreenButton(std::uint16_t in_wFormat) const {
    return EntryOf(m_FullScreenButton, HasEntry(in_wFormat, m_FullScreenButton.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetFmtIePrintable(std::uint16_t in_wFormat) const {
    return EntryOf(m_FmtIePrintable, HasEntry(in_wFormat, m_FmtIePrintable.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetFmtWordPrintable(std::uint16_t in_wFormat) const {
    return EntryOf(m_FmtWordPrintable, HasEntry(in_wFormat, m_FmtWordPrintable.size()), in_wFormat);
}

wstring KrdTemplatePrefs::GetNotPlayableHtml(std::uint16_t in_wFormat) const {
    return EntryOf(m_NotPlayableHtml, HasEntry(in_wFormat, m_NotPlayableHtml.size()), in_wFormat);
}

wstring KrdTemplatePrefs::GetMediaFormatText(std::uint16_t in_wFormat) const {
    return EntryOf(m_MediaFormatText, HasEntry(in_wFormat, m_MediaFormatText.size()), in_wFormat);
}

bool KrdTemplatePrefs::GetOverridePlayable(std::uint16_t in_wFormat) const {
    return EntryOf(m_OverridePlayable, HasEntry(in_wFormat, m_OverridePlayable.size()), in_wFormat);
}

bool KrdTemplatePrefs::SplitText(const wstring& in_Text, const wstring& in_Delimiter,
                                 std::vector<wstring>& io_List) {
    // The list is emptied before the text is tested, so a false answer for an empty text does not
    // leave old pieces behind.
    io_List.clear();
    if (in_Text.empty()) {
        return false;
    }
    // The splitter gets a copy, so the caller's text stays unchanged and its last character can
    // still be tested below.
    wstring text = in_Text;
    ::SplitText(text, io_List, in_Delimiter);
    // The shared splitter ends every text with a piece; a delimiter at the very end adds none.
    if (!in_Delimiter.empty() && in_Text.back() == in_Delimiter.front() && !io_List.empty()) {
        // For "a,b," the splitter yields "a", "b" and "", and the last piece is dropped. For
        // "a,,b" the text does not end in the delimiter, so the empty middle piece stays and three
        // pieces are returned.
        io_List.pop_back();
    }
    return true;
}

bool KrdTemplatePrefs::SplitFormatExtensions(std::uint16_t in_wFormat,
                                             std::vector<wstring>& io_List) const {
    // Returns before SplitText is reached, which is why the list is left untouched here. Below the
    // maximum, a format without extension text still answers false, but with the list emptied.
    if (in_wFormat > m_wMaxMediaFormat) {
        return false;
    }
    return SplitText(
        EntryOf(m_FormatExtension, HasEntry(in_wFormat, m_FormatExtension.size()), in_wFormat),
        u",", io_List);
}

bool KrdTemplatePrefs::GetFormatExtensions(std::uint16_t in_wFormat,
                                           std::vector<wstring>& io_List) const {
    // Clearing first makes the list empty on both early returns, so only the result tells a code
    // above the maximum from a format that needs no extension.
    io_List.clear();
    if (in_wFormat > m_wMaxMediaFormat) {
        return false;
    }
    if (!GetNeedExtension(in_wFormat)) {
        return true;
    }
    // A format flagged as needing an extension but having no extension text answers false here,
    // with an empty list.
    return SplitFormatExtensions(in_wFormat, io_List);
}

// ---- setters

bool KrdTemplatePrefs::SetAlignmentDefault(const wstring& in_Text) {
    // The member is changed before the table is opened, so the getter gives the new text at once,
    // even when the write fails. A successful load later replaces it with what the table holds.
    m_AlignmentDefault = in_Text;
    return WithTemplateTable([&](KrdPreferences& io_Table) {
        return io_Table.SetString(TemplateAlignmentDefaultKey, in_Text);
    });
}

bool KrdTemplatePrefs::SetFlashJavaScript(const wstring& in_Text) {
    m_FlashJavaScript = in_Text;
    return WithTemplateTable([&](KrdPreferences& io_Table) {
        return io_Table.SetString(TemplateFlashJavaScriptKey, in_Text);
    });
}

// The member is passed by reference, and the key must be the one LoadTemplates reads into that
// same member. Mixing up a pair would store the value under another setting and show it only after
// a reload.
bool KrdTemplatePrefs::StoreLong(std::int32_t& io_lMember, std::int32_t in_lValue,
                                 const wstring& in_Key) {
    io_lMember = in_lValue;
    return WithTemplateTable(
        [&](KrdPreferences& io_Table) { return io_Table.SetLong(in_Key, in_lValue); });
}

bool KrdTemplatePrefs::SetVideoWidth(std::int32_t in_lValue) {
    return StoreLong(m_lVideoWidth, in_lValue, TemplateVideoWidthKey);
}

bool KrdTemplatePrefs::SetVideoHeight(std::int32_t in_lValue) {
    return StoreLong(m_lVideoHeight, in_lValue, TemplateVideoHeightKey);
}

bool KrdTemplatePrefs::SetSoundWidth(std::int32_t in_lValue) {
    return StoreLong(m_lSoundWidth, in_lValue, TemplateSoundWidthKey);
}

bool KrdTemplatePrefs::SetSoundHeight(std::int32_t in_lValue) {
    return StoreLong(m_lSoundHeight, in_lValue, TemplateSoundHeightKey);
}

bool KrdTemplatePrefs::SetFlashWidth(std::int32_t in_lValue) {
    return StoreLong(m_lFlashWidth, in_lValue, TemplateFlashWidthKey);
}

bool KrdTemplatePrefs::SetFlashHeight(std::int32_t in_lValue) {
    return StoreLong(m_lFlashHeight, in_lValue, TemplateFlashHeightKey);
}

bool KrdTemplatePrefs::SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    // The entry is tested first, so a code out of range does not open the table, and the
    // assignment below cannot index past the list. Unlike StoreLong, the member changes only after
    // the table has opened.
    if (!HasEntry(in_wFormat, m_OverridePlayable.size()) || !OpenTemplateTable()) {
        return false;
    }
    m_OverridePlayable[in_wFormat] = in_bPlayable;
    // The answer is the write's: a flag that did not reach the table is not reported stored.
    const bool bWritten = m_pTemplateTable->SetBool(
        TemplateOverridePlayableKey + WidenText(std::to_string(in_wFormat)), in_bPlayable);
    CloseTemplateTable();
    return bWritten;
}
