// KrdTemplatePrefs: one media template set, the named collection of HTML snippets and
// media-format settings from which a book's article and media pages are generated, and the
// test of whether a media format can be played on this computer.
//
// A set lives in two NAME/VALUE tables (KrdPreferences) under the keys of KrdTemplateKeys.h:
// the template table (the set's own "preferences") and the language table (the "preferences"
// of the set's folder for the user's interface language, "English" when the set has none),
// which holds the translated texts: the not-playable messages, the tool tips, a language
// variant of the default bookshelf and two pictures.
//
// Init and Reload read every value the set keeps (the load); the getters answer what was
// loaded. Everything else opens the table it needs for the call and frees it before it
// answers, so between operations no table is open and both store pointers are null, except
// between the raw Open and Close of the book compiler.
//
// Per-format lists hold one entry per media format code 0 to GetMaxMediaFormat(). A code
// above the maximum, or one for which a list holds no entry (a set never loaded), gives the
// empty answer: "", 0 or false, and is never written.
//
// Plug-in detection (IsPlayable, DetectPlayable, ReadRegistrySpec) asks the template table's
// per-format rules "MediaDLLDirType #", "MediaDLL #" and "MediaDLLVersion #", with built-in
// rules for the formats that need a player; each answer is kept per format until the next load.
//
// Failures are false results; nothing is thrown (a table that cannot be opened is a false
// answer) and nothing is logged. One thread uses a set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"

class KrdLibraryPaths;
class KrdPreferences;

class KrdTemplatePrefs {
public:
    // The built-in full-screen page of QuickTime movies (code 4), used when the set's entry
    // is empty; the page code fills the tokens between double asterisks.
    static const wstring kBuiltInQuickTimeFsHtml;

    KrdTemplatePrefs();
    virtual ~KrdTemplatePrefs();
    KrdTemplatePrefs(const KrdTemplatePrefs&) = delete;
    KrdTemplatePrefs& operator=(const KrdTemplatePrefs&) = delete;

    // ---- the whole set
    // Locates the two tables (under in_pRootFolder when given: root\preferences and
    // root\<language>\preferences, the language falling back to "English" when its folder is
    // missing; otherwise through the owner's per-book paths of kinds 4 and 5 for the set
    // name), opens both, loads the set unless in_bSkipLoad, and closes them again. False for
    // a null owner (nothing changes), when a table cannot be located or opened.
    bool Init(KrdLibraryPaths* in_pOwner, const wstring& in_Name, const wstring* in_pRootFolder,
              bool in_bSkipLoad);
    // Reads the whole set again; false when a table cannot be located or opened. A set of the
    // library (Init without a root folder) is located again first: the set may have been
    // installed or replaced since, and a set that was not there when the object was made has
    // its tables only now.
    bool Reload();
    wstring GetName() const { return m_Name; }

    // "version" of the template table; false (output untouched) when the table cannot be
    // opened or the key is absent.
    bool GetVersion(std::int32_t& io_lVersion);
    // "Default Bookshelf" of the template table, of the language table; and its writer into
    // the language table. Each opens its table for the call.
    bool GetDefaultBookshelf(wstring& io_Shelf);
    bool GetLanguageDefaultBookshelf(wstring& io_Shelf);
    bool SetLanguageDefaultBookshelf(const wstring& in_Shelf);
    // True when "CompileForMAC" holds any text ("0" included).
    bool IsCompileForMac();
    // Write the stored picture "No connection Gif" or "No Swap Gif" of the language table to
    // the file; false when the table cannot be opened, the key is absent or the write fails.
    bool ExportNoConnectionGif(const wstring& in_Path);
    bool ExportNoSwapGif(const wstring& in_Path);

    // ---- raw access of the book compiler: Open, then any of the three, then Close. The three
    // answer false while the template table is not open.
    bool Open();
    bool GetAllKeyNames(std::vector<wstring>& io_Names);
    bool GetString(const wstring& in_Key, wstring& io_Value);
    bool SetString(const wstring& in_Key, const wstring& in_Value);
    bool Close();

    // ---- loaded values
    std::int32_t GetPrtrtDefWidEmb() const { return m_lPrtrtDefWidEmb; }
    std::int32_t GetLdscpeDefWidEmb() const { return m_lLdscpeDefWidEmb; }
    std::int32_t GetSquareDefWidEmb() const { return m_lSquareDefWidEmb; }
    std::int32_t GetPrtrtDefWidAmi() const { return m_lPrtrtDefWidAmi; }
    std::int32_t GetLdscpeDefWidAmi() const { return m_lLdscpeDefWidAmi; }
    std::int32_t GetSquareDefWidAmi() const { return m_lSquareDefWidAmi; }
    std::int32_t GetMinJpgAmiWid() const { return m_lMinJpgAmiWid; }
    std::int32_t GetVideoWidth() const { return m_lVideoWidth; }
    std::int32_t GetVideoHeight() const { return m_lVideoHeight; }
    std::int32_t GetVideoEmbdWidth() const { return m_lVideoEmbdWidth; }
    std::int32_t GetVideoEmbdHeight() const { return m_lVideoEmbdHeight; }
    std::int32_t GetVobWidth() const { return m_lVobWidth; }
    std::int32_t GetVobHeight() const { return m_lVobHeight; }
    std::int32_t GetVobEmbdWidth() const { return m_lVobEmbdWidth; }
    std::int32_t GetVobEmbdHeight() const { return m_lVobEmbdHeight; }
    std::int32_t GetSoundWidth() const { return m_lSoundWidth; }
    std::int32_t GetSoundHeight() const { return m_lSoundHeight; }
    std::int32_t GetFlashWidth() const { return m_lFlashWidth; }
    std::int32_t GetFlashHeight() const { return m_lFlashHeight; }
    std::int32_t GetFlashEmbdWidth() const { return m_lFlashEmbdWidth; }
    std::int32_t GetFlashEmbdHeight() const { return m_lFlashEmbdHeight; }
    wstring GetFlashSfrWidth() const { return m_FlashSfrWidth; }
    wstring GetFlashSfrHeight() const { return m_FlashSfrHeight; }
    wstring GetFlPixVbScript() const { return m_FlPixVbScript; }
    wstring GetFlashObjHtml() const { return m_FlashObjHtml; }
    wstring GetAlignmentDefault() const { return m_AlignmentDefault; }
    wstring GetNotConnectedHtml() const { return m_NotConnectedHtml; }
    wstring GetOnLoadFunction() const { return m_OnLoadFunction; }
    wstring GetEmbedded1Media() const { return m_Embedded1Media; }
    wstring GetEmbedded2Medias() const { return m_Embedded2Medias; }
    wstring GetEmbedAmi1Media() const { return m_EmbedAmi1Media; }
    wstring GetEmbedAmi2Medias() const { return m_EmbedAmi2Medias; }
    wstring GetEmbedLeftWrapS() const { return m_EmbedLeftWrapS; }
    wstring GetEmbedLeftWrapE() const { return m_EmbedLeftWrapE; }
    wstring GetBeforeEmbedded() const { return m_BeforeEmbedded; }
    wstring GetAfterEmbedded() const { return m_AfterEmbedded; }
    wstring GetAmiHtml1Media() const { return m_AmiHtml1Media; }
    wstring GetAmiHtml2Medias() const { return m_AmiHtml2Medias; }
    wstring GetCopyrightHyperlink() const { return m_CopyrightHyperlink; }
    wstring GetPlayToolTip() const { return m_PlayToolTip; }
    wstring GetStopToolTip() const { return m_StopToolTip; }
    wstring GetRewindToolTip() const { return m_RewindToolTip; }
    wstring GetFullScreenToolTip() const { return m_FullScreenToolTip; }
    wstring GetOrigSizeToolTip() const { return m_OrigSizeToolTip; }
    wstring GetZoomInToolTip() const { return m_ZoomInToolTip; }
    wstring GetZoomOutToolTip() const { return m_ZoomOutToolTip; }
    std::uint16_t GetMaxMediaFormat() const { return m_wMaxMediaFormat; }
    bool IsFlexibleFormats() const { return m_bFlexibleFormats; }

    // ---- per-format values (media format codes)
    wstring GetMediaHtml(std::uint16_t in_wFormat) const;
    wstring GetGalleryHtml(std::uint16_t in_wFormat) const;
    // For code 4 an empty entry gives kBuiltInQuickTimeFsHtml.
    wstring GetFsMediaHtml(std::uint16_t in_wFormat) const;
    std::int32_t GetWidth(std::uint16_t in_wFormat) const;
    std::int32_t GetHeight(std::uint16_t in_wFormat) const;
    std::int32_t GetEmbdWidth(std::uint16_t in_wFormat) const;
    std::int32_t GetEmbdHeight(std::uint16_t in_wFormat) const;
    std::uint16_t GetSpecialFormat(std::uint16_t in_wFormat) const;
    bool GetNeedExtension(std::uint16_t in_wFormat) const;
    bool GetFsCapable(std::uint16_t in_wFormat) const;
    bool GetUsesToolBar(std::uint16_t in_wFormat) const;
    bool GetFullScreenButton(std::uint16_t in_wFormat) const;
    bool GetFmtIePrintable(std::uint16_t in_wFormat) const;
    bool GetFmtWordPrintable(std::uint16_t in_wFormat) const;
    wstring GetNotPlayableHtml(std::uint16_t in_wFormat) const;
    wstring GetMediaFormatText(std::uint16_t in_wFormat) const;
    bool GetOverridePlayable(std::uint16_t in_wFormat) const;
    // The format's extensions when its "NeedExtension #" flag is set; true with an empty list
    // when it is not; false (list emptied) above the maximum.
    bool GetFormatExtensions(std::uint16_t in_wFormat, std::vector<wstring>& io_List) const;
    // The format's extension text split at ","; false (list as it was) above the maximum.
    bool SplitFormatExtensions(std::uint16_t in_wFormat, std::vector<wstring>& io_List) const;
    // Empties the list; false for an empty text. Otherwise the pieces between the delimiter's
    // first unit, in order: empty pieces at the start and between two delimiters stay, a
    // delimiter at the very end adds none; pieces are not trimmed.
    static bool SplitText(const wstring& in_Text, const wstring& in_Delimiter,
                          std::vector<wstring>& io_List);

    // ---- setters: the member takes the new value, then the key is written into the
    // template table (opened for the call); the answer is the write's. When the table cannot
    // be opened the answer is false and the member keeps the new value.
    bool SetAlignmentDefault(const wstring& in_Text);
    bool SetFlashJavaScript(const wstring& in_Text);
    bool SetVideoWidth(std::int32_t in_lValue);
    bool SetVideoHeight(std::int32_t in_lValue);
    bool SetSoundWidth(std::int32_t in_lValue);
    bool SetSoundHeight(std::int32_t in_lValue);
    bool SetFlashWidth(std::int32_t in_lValue);
    bool SetFlashHeight(std::int32_t in_lValue);
    // The user's "playable whatever the test says" flag of a format, written as
    // "OverridePlayable #" n. False above the maximum and when the table cannot be opened
    // (nothing changes then); otherwise the answer of the write.
    bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable);

    // ---- plug-in detection
    // Whether the format can be played here: the kept answer, else DetectPlayable, whose
    // answer is then kept until the next load. False above the maximum (nothing kept). The
    // override flag does not enter this answer.
    bool IsPlayable(std::uint16_t in_wFormat);
    // The test itself, without the kept answers; opens the template table and closes it
    // again on every road.
    bool DetectPlayable(std::uint16_t in_wFormat);
    // A registry lookup "hive;key path;value name" (an empty value name is the key's default
    // value): true when the value can be read, whatever it holds.
    static bool ReadRegistrySpec(const wstring& in_Lookup);

private:
    friend class KrdTemplatePrefsTestPeer;

    // The kept answers of plug-in detection, per format.
    enum PlayableState : std::uint32_t { kUntested = 0, kPlayable = 1, kNotPlayable = 2 };

    // Frees a held template store object and opens a new one on the template table path;
    // false (pointer null) when it cannot be opened.
    bool OpenTemplateTable();
    void CloseTemplateTable();
    bool OpenLanguageTable();
    void CloseLanguageTable();
    // Steps of Init and Reload once the paths are known: open both, load, close both.
    bool OpenAndLoad(bool in_bSkipLoad);
    // Reads every kept value; both tables are open.
    void LoadTemplates();
    // Opens the template table, runs the work on it, closes the table; false when the
    // table cannot be opened, otherwise the work's answer.
    template <class Work>
    bool WithTemplateTable(Work in_Work);
    // A number setter: the member, then the key.
    bool StoreLong(std::int32_t& io_lMember, std::int32_t in_lValue, const wstring& in_Key);
    // Whether the code has an entry in a list of that size and lies within the maximum.
    bool HasEntry(std::uint16_t in_wFormat, std::size_t in_lSize) const;
    // The language table's picture under the key written to the file.
    bool ExportLanguagePicture(const wstring& in_Key, const wstring& in_Path);
    // DetectPlayable's work once the template table is open.
    bool DetectWithOpenTable(std::uint16_t in_wFormat);

    // Locates the two tables of the set through the owner's paths (Init without a root).
    bool LocateInLibrary();

    wstring m_Name;
    // The owner whose paths locate the set; null for a set under a root folder.
    KrdLibraryPaths* m_pOwner = nullptr;
    std::unique_ptr<KrdPreferences> m_pLanguageTable;
    wstring m_LanguageTablePath;
    std::unique_ptr<KrdPreferences> m_pTemplateTable;
    wstring m_TemplateTablePath;

    std::int32_t m_lPrtrtDefWidEmb = 0;
    std::int32_t m_lLdscpeDefWidEmb = 0;
    std::int32_t m_lSquareDefWidEmb = 0;
    std::int32_t m_lPrtrtDefWidAmi = 0;
    std::int32_t m_lLdscpeDefWidAmi = 0;
    std::int32_t m_lSquareDefWidAmi = 0;
    std::int32_t m_lMinJpgAmiWid = 0;
    std::vector<wstring> m_MediaHtml;
    std::vector<wstring> m_GalleryHtml;
    std::vector<wstring> m_FsMediaHtml;
    wstring m_NotConnectedHtml;
    wstring m_OnLoadFunction;
    wstring m_Embedded1Media;
    wstring m_Embedded2Medias;
    wstring m_EmbedAmi1Media;
    wstring m_EmbedAmi2Medias;
    wstring m_EmbedLeftWrapS;
    wstring m_EmbedLeftWrapE;
    wstring m_BeforeEmbedded;
    wstring m_AfterEmbedded;
    wstring m_AmiHtml1Media;
    wstring m_AmiHtml2Medias;
    wstring m_FlashObjHtml;
    wstring m_CopyrightText;
    wstring m_CopyrightHyperlink;
    wstring m_FullScreenHLink;
    wstring m_FullScreenHLink16;
    wstring m_FullScreenHLink18;
    wstring m_AlignmentDefault;
    std::uint16_t m_wMaxMediaFormat = 0;
    std::vector<std::int32_t> m_Width;
    std::vector<std::int32_t> m_Height;
    std::vector<std::int32_t> m_EmbdWidth;
    std::vector<std::int32_t> m_EmbdHeight;
    bool m_bFlexibleFormats = false;
    std::vector<std::uint16_t> m_SpecialFormat;
    std::vector<wstring> m_FormatExtension;
    std::vector<bool> m_NeedExtension;
    std::vector<bool> m_FsCapable;
    std::vector<bool> m_UsesToolBar;
    std::vector<bool> m_FullScreenButton;
    std::vector<bool> m_FmtIePrintable;
    std::vector<bool> m_FmtWordPrintable;
    std::vector<std::uint32_t> m_PlayableCache;
    std::vector<wstring> m_NotPlayableHtml;
    std::vector<wstring> m_MediaFormatText;
    std::vector<bool> m_OverridePlayable;
    std::int32_t m_lVideoWidth = 0;
    std::int32_t m_lVideoHeight = 0;
    std::int32_t m_lVideoEmbdWidth = 0;
    std::int32_t m_lVideoEmbdHeight = 0;
    std::int32_t m_lVobWidth = 0;
    std::int32_t m_lVobHeight = 0;
    std::int32_t m_lVobEmbdWidth = 0;
    std::int32_t m_lVobEmbdHeight = 0;
    std::int32_t m_lSoundWidth = 0;
    std::int32_t m_lSoundHeight = 0;
    wstring m_FlPixVbScript;
    std::int32_t m_lFlashWidth = 0;
    std::int32_t m_lFlashHeight = 0;
    std::int32_t m_lFlashEmbdWidth = 0;
    std::int32_t m_lFlashEmbdHeight = 0;
    wstring m_FlashJavaScript;
    wstring m_FlashSfrWidth;
    wstring m_FlashSfrHeight;
    wstring m_FlashSfJavaScript;
    wstring m_PlayToolTip;
    wstring m_StopToolTip;
    wstring m_RewindToolTip;
    wstring m_FullScreenToolTip;
    wstring m_OrigSizeToolTip;
    wstring m_ZoomInToolTip;
    wstring m_ZoomOutToolTip;
};
