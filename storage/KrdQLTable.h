// KrdQLTable: the base of every table class of the product.
//
// A table class gives one table its layout (CreateTable: fields and tags), its index tags
// (DefineTags) and its text dump (one header, one line per record). On those the base builds
// what every table shares: attaching to a base path, re-indexing, exporting the whole table as
// tab-separated text and importing records from a text file.
//
// The base holds one KrdTable, made by the object factory from the table type key when the
// object is attached (1: the xBase table), and owns it; a table class may make a secondary
// table with another layout. Messages and progress go to the owning compiler when there is
// one (KrdCompiler.h), else to the table's own callbacks.
//
// Text dumps: written in text mode, so each "\n" is stored as CR LF. Each line holds the
// values of one record in the class's column order, separated by one tab, written as they are
// (no quoting); the header line holds the column titles, each followed by a tab except the
// last. Import reads lines of any length, drops a CR before the LF and skips empty lines.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "foundation/files/KrdInputFile.h"
#include "storage/KrdCompiler.h"
#include "storage/KrdMediaCodes.h"

class KrdTable;

class KrdQLTable {
public:
    // Message number reported when the progress callback stops an import.
    static constexpr std::int32_t kImportCancelledMessage = 155;

    KrdQLTable();
    virtual ~KrdQLTable();
    KrdQLTable(const KrdQLTable&) = delete;
    KrdQLTable& operator=(const KrdQLTable&) = delete;

    // Sets the base path (no extension) and replaces the table by a new, unopened one made by
    // the object factory with the key; with an empty path (or a key the factory does not know)
    // the object holds no table. Keeps the key and the owning compiler (not owned, may be
    // null).
    virtual void Attach(const wstring& in_Path, std::int32_t in_lTableTypeKey,
                        KrdCompiler* in_pCompiler);
    // Replaces the attached input file by one opened on the path; false when the file cannot
    // be read.
    virtual bool OpenImportFile(const wstring& in_Path);
    // Adds the class's tags to the primary table's tag list. The base has none.
    virtual void DefineTags();
    // Defines the fields and tags and creates the table at the base path, leaving it open.
    virtual bool CreateTable() = 0;
    // The collation of the class's tags, as KrdTable::Open's creation option takes it: 0 key
    // bytes in machine order, 1 letters without regard to case. It belongs to the class: the
    // create and every re-index make the tags under it, whatever the thread's settings or an
    // old index file say. The base: 0.
    virtual std::uint8_t GetCreationOption() const;
    // The secondary layout of classes that have one; the base has none (false).
    virtual bool DefineSecondaryFields();
    virtual bool DefineSecondaryTags();
    // Rebuilds the production index (base + ".cdx") from the class's tags, on the secondary
    // table (DefineSecondaryTags) or the primary one (DefineTags): the table is opened
    // exclusively without its index, the old index file is deleted and a new one made under
    // the class's collation (GetCreationOption). A table that was open stays open
    // (exclusively); one that was closed is closed again. True when the index was made; false
    // also when the table cannot be closed or opened, its cause then in GetTable()'s status. A
    // table that cannot be opened throws KruException code 9.
    virtual bool Reindex(bool in_bUseSecondary);
    // Writes the whole table, in record order, as a text dump at the path (the alternate
    // header and rows when asked). The old file is replaced only by a complete new one. False
    // when the file cannot be written or no table is attached; a table that cannot be opened
    // throws KruException code 9. The table stays open.
    virtual bool ExportText(const wstring& in_Path, bool in_bAlternate);
    // Appends one record for each line of the attached input file (ReadImportRecord fills
    // it), reporting progress (0, 0, 7) first, (n, 0, 0) before line n and (n+1, n+1, 0)
    // after the n lines. When progress answers false: message 155, the input is closed, false
    // (the records appended before stay). False also when no input file is attached, the
    // primary table is not open, or an append fails. The input file is closed at the end.
    virtual bool ImportText();
    // Fills the record buffer from the input file's current line; false when the line gives
    // no record (the base reads nothing: a table without an import appends nothing).
    virtual bool ReadImportRecord();
    // Write the dump's header and the current record's line to the stream. The base writes
    // nothing (false).
    virtual bool WriteExportHeader(std::ostream& io_Stream);
    virtual bool WriteExportRow(std::ostream& io_Stream);
    virtual bool WriteAltExportHeader(std::ostream& io_Stream);
    virtual bool WriteAltExportRow(std::ostream& io_Stream);

    // Opens the table anew at the base path (a new table object of key 1, no create,
    // shareable, creation option 0, in_Reserved handed on). True when it opened.
    bool Reopen(std::uint8_t in_Reserved);

    // Messages to the owning compiler, else to the table's own callback; 0 when neither.
    std::int32_t ReportMessage(std::int32_t in_lNumber, const wstring* in_pText1 = nullptr,
                               const wstring* in_pText2 = nullptr,
                               const wstring* in_pText3 = nullptr);
    bool ReportTwoNumbersAndText(std::int32_t in_lNumber, std::uint32_t in_lValue1,
                                 std::uint32_t in_lValue2, const wstring* in_pText3);
    bool ReportTwoNumbers(std::int32_t in_lNumber, std::uint32_t in_lValue1,
                          std::uint32_t in_lValue2);
    void NotifyMessage(std::int32_t in_lNumber, const wstring* in_pText1 = nullptr,
                       const wstring* in_pText2 = nullptr, const wstring* in_pText3 = nullptr);
    // Progress (current, total, phase, 0, 0) to the owning compiler, else the table's own
    // callback; true when neither is set.
    bool ReportProgress(std::int32_t in_lCurrent, std::int32_t in_lTotal, std::int32_t in_lPhase);

    // The table's own reporting links, used when it has no owning compiler.
    void SetMessageCallback(std::uint32_t in_lUserData, KrdMessageCallback in_Callback);
    void SetProgressCallback(KrdProgressCallback in_Callback);

    // ---- media codes (KrdMediaCodes.h; KrdMediaCodes.cpp)
    // Names are compared with the fixed names after lower-casing, exactly (same length, same
    // characters). A format or category name that is not fixed is looked up in the settings
    // file's list (loaded when empty); a name found nowhere gives 0. Placement, language and
    // update-action names have no list: an unknown one gives 0.
    MediaFormat MediaFormatFromName(wstring_view in_Name);
    MediaCategory MediaCategoryFromName(wstring_view in_Name);
    static MediaPlacement MediaPlacementFromName(wstring_view in_Name);
    static LanguageCode LanguageFromName(wstring_view in_Name);
    static UpdateAction UpdateActionFromName(wstring_view in_Name);
    // The code word of a code into io_Text. Formats 24 to 255 and categories 100 to 255 are
    // the list's entry, as written in the settings file; a code without a word is "CORUP"
    // ("COR" for placements and languages).
    void MediaFormatText(MediaFormat in_Code, wstring& io_Text);
    void MediaCategoryText(MediaCategory in_Code, wstring& io_Text);
    static void MediaPlacementText(MediaPlacement in_Code, wstring& io_Text);
    static void MediaLocationText(MediaLocation in_Code, wstring& io_Text);
    static void LanguageText(LanguageCode in_Code, wstring& io_Text);
    // The file extension (without a dot) of a format: fixed for QuickTime, MPEG-2 and the
    // Chime formats, else the format's key in section "MediaExtension" of settings file 4;
    // empty when none is known.
    static wstring DefaultMediaExtension(MediaFormat in_Code);
    // The list lookups: the code of a lower-case name (0 when it is not listed) and the entry
    // of a code (empty when the list has none).
    MediaFormat FindListedMediaFormat(wstring_view in_LowerName);
    MediaCategory FindListedMediaCategory(wstring_view in_LowerName);
    wstring ListedMediaFormatName(MediaFormat in_Code);
    wstring ListedMediaCategoryName(MediaCategory in_Code);
    // Fill the lists from the settings file. True.
    bool LoadMediaFormatList();
    bool LoadMediaCategoryList();

    // The primary table (null while none is attached) and the base path.
    KrdTable* GetTable() const { return m_pTable.get(); }
    const wstring& GetBasePath() const { return m_BasePath; }
    std::int32_t GetTableTypeKey() const { return m_lTableTypeKey; }

protected:
    // The input file of an import (null when none is attached).
    KrdInputFile* GetInputFile() const { return m_pInputFile.get(); }

    std::uint32_t m_lUserData = 0;
    KrdMessageCallback m_MessageCallback;
    std::unique_ptr<KrdTable> m_pTable;
    std::unique_ptr<KrdTable> m_pSecondaryTable;
    wstring m_BasePath;
    std::int32_t m_lTableTypeKey = 0;
    // Counters of the table classes' own import loops and their messages.
    std::int32_t m_lImportCount = 0;
    std::int32_t m_lImportMessageCount = 0;
    KrdProgressCallback m_ProgressCallback;
    // The words of the media codes, loaded by the media-code conversions.
    std::vector<wstring> m_MediaFormatNames;
    std::vector<wstring> m_MediaCategoryNames;
    std::unique_ptr<KrdInputFile> m_pInputFile;
    KrdCompiler* m_pCompiler = nullptr;
};
