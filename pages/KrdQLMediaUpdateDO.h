// KrdQLMediaUpdateDO: an article or medium of a native book as an update of that book gives it
// (DO type 11): the article object together with what the update says about it (its action
// and sequence, the user note, the lists of embedded objects and of references, its paragraph
// number) and the view data of its two media (caption, hot spot, format, location and data).
// The book updater reads these objects from the update's tables, compares them with the
// installed articles (Verify) and writes them into the book (WriteRecord).
//
// View-data tables, all reached through the owner book's paths:
//   - the update's own view data: the book's kind 15 table followed by the article's version
//     ("viewdata2" for version 2), or the plain kind 15 table;
//   - the view data of the book's update folder (kind 16), else the book's view data (kind 9).
// Reading and writing open the chosen table for the one record and close it again.
//
// File names in view data come from update packets, that is from outside: a name that would
// lead out of the book folder (an absolute path, a drive, a ".." step) names no file here.
//
// The object owns its two list buffers; a copy has its own copies of them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "pages/KrdQLMediaDO.h"

class KrdTable;

// The Verify codes of the update object (after those of the media object).
inline constexpr int kQLMediaUpdateVerifyNotUpdate = 88;
inline constexpr int kQLMediaUpdateVerifyUserNote = 89;
inline constexpr int kQLMediaUpdateVerifyText1 = 90;
inline constexpr int kQLMediaUpdateVerifyText2 = 91;
inline constexpr int kQLMediaUpdateVerifyText3 = 92;
inline constexpr int kQLMediaUpdateVerifyValue = 93;
inline constexpr int kQLMediaUpdateVerifyCaption = 94;
inline constexpr int kQLMediaUpdateVerifyHotSpot = 95;
inline constexpr int kQLMediaUpdateVerifyParagraph = 96;
inline constexpr int kQLMediaUpdateVerifyLocation = 97;
inline constexpr int kQLMediaUpdateVerifyFormat = 98;
inline constexpr int kQLMediaUpdateVerifyViewData = 99;
inline constexpr int kQLMediaUpdateVerifyLocation2 = 100;
inline constexpr int kQLMediaUpdateVerifyFormat2 = 101;
inline constexpr int kQLMediaUpdateVerifyViewData2 = 102;
inline constexpr int kQLMediaUpdateVerifyOnlyThisHasFile = 109;
inline constexpr int kQLMediaUpdateVerifyFilesDiffer = 110;
inline constexpr int kQLMediaUpdateVerifyOnlyOtherHasFile = 111;
inline constexpr int kQLMediaUpdateVerifyOnlyThisHasFile2 = 112;
inline constexpr int kQLMediaUpdateVerifyFiles2Differ = 113;
inline constexpr int kQLMediaUpdateVerifyOnlyOtherHasFile2 = 114;

// The format that matches any other in Verify when this object has it.
inline constexpr std::uint8_t kQLMediaUpdateAnyFormat = 32;

class KrdQLMediaUpdateDO : public KrdQLMediaDO {
public:
    // The media object's defaults, every update member empty or 0, DO type 11.
    KrdQLMediaUpdateDO();
    // A copy of the article (KrdQLMediaDO's copy), every update member empty or 0, DO type 11.
    explicit KrdQLMediaUpdateDO(const KrdQLMediaDO& in_Media);
    // The article's copy, then every update member, the lists duplicated byte for byte; the
    // disk-fallback flag starts clear.
    KrdQLMediaUpdateDO(const KrdQLMediaUpdateDO& in_Other);
    ~KrdQLMediaUpdateDO() override;

    std::unique_ptr<KrdDO> Clone() const override;

    // From the current record: "ID", "USERNOTE", "UPDTACTION" and "UPDTSEQ" (0 where the table
    // has no such field), "EMBEDLIST" and "REFLIST" as raw bytes, "PARAGRPHNO"; then the view
    // data of the record's id (see ReadViewData) and the article fields of KrdQLMediaDO, whose
    // answer is the answer.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // Into the current record: "USERNOTE", "UPDTACTION" and "UPDTSEQ" where the table has
    // them, "EMBEDLIST", "REFLIST", "PARAGRPHNO", "HTMLLEVEL"; the view data (WriteViewData);
    // the article fields of KrdQLMediaDO. A table without "UPDTACTION" (an installed tree)
    // gets "DOTYPE" 4, so the object is an ordinary article there. False when the article
    // fields or the view data could not be written.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // False without io_pError. The media object's check first (its code unchanged), then
    // kQLMediaUpdateVerify* in declaration order: the first difference ends the check. A
    // format of kQLMediaUpdateAnyFormat on this side matches any; HTML view data (format 8)
    // is compared normalised. Then the files behind each medium (GetViewDataFilePath): one
    // side only, or both with different contents.
    bool Verify(const KrdDO* in_pOther, int* io_pError) const override;

    // Writes the view-data members into the record of in_lRecordID (appended when missing) of
    // the book's update-folder view data (kind 16), else of the book's view data (kind 15);
    // when io_RecordTable is an update table ("UPDTACTION") and the plain-view-data flag is
    // clear, the path carries the article's version. False when the table cannot be opened or
    // the record cannot be written.
    bool WriteViewData(std::uint32_t in_lRecordID, KrdTable& io_RecordTable);
    // The file of the first (in_bFirst) or second medium when its location is 2 (a file in the
    // book folder): the owner book's folder in the user's library, a backslash and the view
    // data text. False for another location, without an owner book, and for a name that would
    // lead out of the book folder.
    bool GetViewDataFilePath(bool in_bFirst, wstring& io_Path) const;
    // Sets the owner and the plain-view-data flag (view data written without the version).
    void SetOwnerPlainViewData(KrdDSFactory* in_pOwner);
    // False when an object of the reference list is a top-level article of the owner book
    // (its "PARENTID" is 1); true otherwise, also without a book or tree table.
    bool HasNoTopLevelReference() const;

    // ---- members
    std::uint32_t GetUpdateAction() const { return m_lUpdateAction; }
    void SetUpdateAction(std::uint32_t in_lAction) { m_lUpdateAction = in_lAction; }
    std::uint32_t GetUpdateSequence() const { return m_lUpdateSequence; }
    void SetUpdateSequence(std::uint32_t in_lSequence) { m_lUpdateSequence = in_lSequence; }
    const wstring& GetUserNote() const { return m_UserNote; }
    void SetUserNote(const wstring& in_Note) { m_UserNote = in_Note; }
    // The three further texts (1 to 3) and the further value, which only Verify and the copy
    // look at.
    const wstring& GetExtraText(int in_lWhich) const;
    void SetExtraText(int in_lWhich, const wstring& in_Text);
    std::uint32_t GetExtraValue() const { return m_lExtraValue; }
    void SetExtraValue(std::uint32_t in_lValue) { m_lExtraValue = in_lValue; }
    const wstring& GetCaption() const { return m_Caption; }
    void SetCaption(const wstring& in_Caption) { m_Caption = in_Caption; }
    const wstring& GetHotSpot() const { return m_HotSpot; }
    void SetHotSpot(const wstring& in_HotSpot) { m_HotSpot = in_HotSpot; }
    std::uint8_t GetParagraphNumber() const { return m_ParagraphNumber; }
    void SetParagraphNumber(std::uint8_t in_Number) { m_ParagraphNumber = in_Number; }
    // The first medium (in_bFirst) or the second.
    std::uint32_t GetLocation(bool in_bFirst) const {
        return in_bFirst ? m_lLocation : m_lLocation2;
    }
    void SetLocation(bool in_bFirst, std::uint32_t in_lLocation) {
        (in_bFirst ? m_lLocation : m_lLocation2) = in_lLocation;
    }
    std::uint8_t GetFormat(bool in_bFirst) const { return in_bFirst ? m_Format : m_Format2; }
    void SetFormat(bool in_bFirst, std::uint8_t in_Format) {
        (in_bFirst ? m_Format : m_Format2) = in_Format;
    }
    const wstring& GetViewData(bool in_bFirst) const {
        return in_bFirst ? m_ViewData : m_ViewData2;
    }
    void SetViewData(bool in_bFirst, const wstring& in_Text) {
        (in_bFirst ? m_ViewData : m_ViewData2) = in_Text;
    }
    // The lists as stored: 32-bit ids, 4 bytes each.
    std::span<const std::uint8_t> GetEmbedList() const {
        return {m_pEmbedList.get(), m_lEmbedListLength};
    }
    std::span<const std::uint8_t> GetRefList() const {
        return {m_pRefList.get(), m_lRefListLength};
    }
    void SetEmbedList(std::span<const std::uint8_t> in_Bytes);
    void SetRefList(std::span<const std::uint8_t> in_Bytes);
    bool IsPlainViewData() const { return m_bPlainViewData; }
    bool IsDiskFallback() const { return m_bDiskFallback; }
    // Lets the plain view data be taken from the distribution disk; only the factory's
    // CreateMediaUpdateDO sets it.
    void SetDiskFallback(bool in_bFallback) { m_bDiskFallback = in_bFallback; }

private:
    // Reads the view-data members from the record of in_lRecordID (see the header comment for
    // the table chosen by the update action); the members stay empty when no record is found.
    void ReadViewData(std::uint32_t in_lRecordID, std::uint16_t in_wVersion);
    // The view-data members from the current record of io_Table.
    void ReadViewDataFields(KrdTable& io_Table);

    wstring m_UserNote;
    wstring m_ExtraText1;
    wstring m_ExtraText2;
    wstring m_ExtraText3;
    std::uint32_t m_lUpdateAction = 0;
    std::uint32_t m_lExtraValue = 0;
    wstring m_Caption;
    wstring m_HotSpot;
    std::uint8_t m_ParagraphNumber = 0;
    std::uint32_t m_lLocation = 0;
    std::uint8_t m_Format = 0;
    wstring m_ViewData;
    std::uint32_t m_lLocation2 = 0;
    std::uint8_t m_Format2 = 0;
    wstring m_ViewData2;
    std::uint32_t m_lEmbedListLength = 0;
    std::uint32_t m_lUpdateSequence = 0;
    bool m_bPlainViewData = false;
    std::unique_ptr<std::uint8_t[]> m_pEmbedList;
    std::uint32_t m_lRefListLength = 0;
    std::unique_ptr<std::uint8_t[]> m_pRefList;
    bool m_bDiskFallback = false;
};
