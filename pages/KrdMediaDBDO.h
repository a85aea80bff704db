// KrdMediaDBDO: one record of the library's media table (the media database's table "media",
// DO type 10) shown as a media object. A record describes a medium that the library holds for
// many books: its id ("ID"), the ids of its copyright holder ("CPYRGHTID") and photographer
// ("PHOTOGRID"), its format ("FORMAT"), where its data lies ("LOCATION") and the data itself
// ("VIEWDATA").
//
// The record wraps an inner media object, the book's medium that refers to it (AttachMediaDO),
// and passes most media operations on to it, so that lists show media-table records and book
// media side by side: its title, type, format, placement, texts, book and ancestors are the
// inner object's. A record may have no inner object (a list entry whose medium is missing, a
// record read from a damaged table): every operation that would pass on then answers as the
// media base does on the record itself, so nothing crashes and nothing is made up.
//
// Ownership: the record owns its id and its inner object; the media database is borrowed from
// the owner book's library.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdMediaDBRecord.h"
#include "pages/KrdMediaDO.h"
#include "preferences/KrdReadingPlace.h"

class KrdDOID;
class KrdMediaDB;

class KrdMediaDBDO : public KrdMediaDO, public KrdReadingPlace, public KrdMediaDBRecord {
public:
    // DO type 10, child data-source type 8, no id, no inner object.
    KrdMediaDBDO();
    // The record of that id (a copy is kept); DO type 10, child data-source type 0.
    explicit KrdMediaDBDO(const KrdDOID& in_ID);
    // Clones the id and the inner object (through its own Clone); copies the rest.
    KrdMediaDBDO(const KrdMediaDBDO& in_Other);
    ~KrdMediaDBDO() override;

    // 3 for an object that is no media object. Under the media sort mode 3 the media types
    // (CompareTypeKey) decide first and the names break a tie; under any other mode the names
    // decide first and the types break a tie; 1 when both tie. Scores play no part.
    KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // The inner object's title by the flags; the record's own display name without one.
    wstring& GetDisplayName(wstring& io_Out, int in_lFlags) const override;
    // Another record with an id of the same value.
    bool IsSame(const KrdDO& in_Other) const override;
    // An owner book gives the record its library's media database; other owners change
    // nothing.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The media table ("media"): "ID" (a new id), "CPYRGHTID", "PHOTOGRID", "FORMAT",
    // "LOCATION" and "VIEWDATA"; true. Any other table is read by the inner object; false
    // without one.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // The media table: the same fields written; true. Any other table is written by the inner
    // object; false without one (nothing is written).
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The record's id; with in_bCreate and none held, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of any kind of id; true.
    bool SetID(const KrdDOID& in_ID) override;
    KrdDOID* GetBookID() override;
    // Hands the inner object this record's media flags and alternate-page flag, asks it for
    // its page text and file name, and gives the file's reference (MakeFileReference, the
    // drive colon as "|"). A file already up to date is not written again; otherwise the text
    // is written into it. False without an inner object, without a file name, for an empty
    // text or when the write fails.
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                      bool in_bAllowFilter, bool* out_pbDiskRequested) override;
    bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                            int* io_plSpanOffset) override;
    std::uint16_t GetIndexFieldText(const wstring& in_FieldName,
                                    std::vector<wstring>& io_Texts) override;
    KrdMediaType GetMediaType() const override;
    std::uint16_t GetMediaFormat() const override;
    void SetMediaType(KrdMediaType in_lMediaType) override;
    void SetMediaFormat(std::uint16_t in_wFormat) override;
    std::uint8_t GetPlacement() const override;
    wstring& GetAuthor(wstring& io_Out) const override;
    wstring& GetCopyDate(wstring& io_Out) const override;
    wstring& GetCopyOwner(wstring& io_Out) const override;
    KrdBookDO* GetBookDO() override;
    std::unique_ptr<KrdDOPath> GetAncestors() override;
    std::unique_ptr<KrdDO> GetParent() const override;
    // Its own flag and the inner object's.
    void SetNumberedTitles(bool in_bNumbered) override;
    // True.
    bool IsMediaTableRecord() const override;
    // The inner object's answer; without one the media base's test on the record.
    int IsPrintable(std::uint16_t in_wFormat, bool in_bAskObject) override;
    // The inner object's answer; false without one.
    [[nodiscard]] bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) override;
    // The record's score and the inner object's, so that the score a search gives the record
    // is the one its titles and ordering read.
    void SetScore(std::uint8_t in_Score) override;
    // The inner object's score; the record's own without one.
    std::uint8_t GetScore() const override;
    wstring& GetNumberedTitle(wstring& io_Out, bool in_bFlag) const override;
    // The id's value; 0 without an id.
    std::uint32_t GetMediaDBID() const override;
    // A clone of the inner object (of its own class); a copy of the record without one.
    std::unique_ptr<KrdDO> CloneObject() const override;

    // KrdMediaDBRecord: replaces the inner object by the holder's clone when that is a media
    // object, and takes its title (flags 0) as the record's name. False, with no inner object,
    // otherwise.
    bool AttachMediaDO(const KrdDO& in_Holder) override;
    // The inner object, or null.
    const KrdMediaDO* GetAttachedMediaDO() const { return m_pInner.get(); }
    // Reads "CPYRGHTID" and "PHOTOGRID" of the record's row of the media table (sought by its
    // id through the tag "ID") and marks the credits loaded. False, with nothing changed,
    // without a media database, its table, an id or such a row.
    bool LoadCredits();
    // The inner object's page of its medium shown alone (WriteFullScreenPage with option 1); false
    // without an inner object.
    bool WriteInnerPage(const wstring& in_Name, wstring& io_Path);
    // The media types through MediaTypeSortKey: 0 this first, 2 the other first, 1 when the
    // keys are equal or either is 0.
    int CompareTypeKey(const KrdMediaDO& in_Other) const;

    std::uint32_t GetCopyrightHolderID() const { return m_lCopyrightHolderID; }
    std::uint32_t GetPhotographerID() const { return m_lPhotographerID; }
    std::uint8_t GetFormat() const { return m_Format; }
    std::uint8_t GetLocation() const { return m_Location; }
    const wstring& GetViewData() const { return m_ViewData; }
    bool IsCreditsLoaded() const { return m_bCreditsLoaded; }
    KrdMediaDB* GetMediaDB() const { return m_pMediaDB; }

    // ---- KrdReadingPlace
    KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                        wstring& io_Title) const override;

private:
    // Whether the table is the library's media table.
    static bool IsMediaTable(KrdTable& io_Table);

    std::unique_ptr<KrdDOID> m_pRecordID;
    KrdMediaDB* m_pMediaDB = nullptr;
    std::unique_ptr<KrdMediaDO> m_pInner;
    std::uint32_t m_lCopyrightHolderID = 0;
    std::uint32_t m_lPhotographerID = 0;
    std::uint8_t m_Format = 0;
    std::uint8_t m_Location = 0;
    wstring m_ViewData;
    wstring m_FurtherText1;
    wstring m_FurtherText2;
    bool m_bCreditsLoaded = false;
    std::uint8_t m_FurtherFlag1 = 0;
    std::uint8_t m_FurtherFlag2 = 0;
};
