// KrdQLMediaDO: a media object of a book (DO type 4): one record of the book's media table,
// owned by the book (its data-source factory).
#pragma once

#include <cstdint>
#include <vector>

#include "pages/KrdMediaDO.h"

class KrdBook;
class KrdBookDO;
class KrdLocalMOID;
class KrdTemplatePrefs;

class KrdQLMediaDO : public KrdMediaDO {
public:
    KrdQLMediaDO();
    // The media object of that identifier in the book's tree table, owned by the book. The
    // object exists (with the identifier and the owner) even when the book has no tree table
    // or no such record.
    KrdQLMediaDO(KrdBook* in_pBook, const KrdLocalMOID& in_ID);
    KrdQLMediaDO(const KrdQLMediaDO& in_Other);
    ~KrdQLMediaDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The tree fields and "NAME", "ID" into the local identifier, and where the table has them
    // "MOTYPE" into the placement, "MEDIATYP" into the media type and "MEDIADBID" into the
    // media-database number.
    bool ReadRecord(KrdTable& io_Table) override;
    // "MOTYPE" where the table has it, then the tree fields and "NAME".
    bool WriteRecord(KrdTable& io_Table) override;
    // Takes a copy of a KrdLocalMOID; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;

    // The library record of the owner book, not owned by the caller; null without a book or
    // while the book has none.
    KrdBookDO* GetBookDO() override;

    std::uint32_t GetMediaDBID() const override { return m_lMediaDBID; }
    // The object's depth in its book's tree: 1 for a root object, else the number of its
    // ancestors. The walk up the tree is bounded by the table's size, so a damaged tree that
    // links back on itself ends.
    std::uint16_t GetTreeLevel() const;
    // The nearest ancestor whose tree level is in_wLevel, read from the book's tree table as a
    // new object; null when the object has no book, no such ancestor or is itself at that
    // level or above.
    std::unique_ptr<KrdQLMediaDO> GetAncestorAtLevel(std::uint16_t in_wLevel) const;
    // The folder of the object's generated page, from its identifier: the first six of its
    // nine digits, then "a" when the last three form a number below 500, else "b"
    // (123456789 gives "123456b", 1000 gives "000001a").
    wstring& GetPageFolderName(wstring& io_Out) const;
    // Whether a media format can be played: the user's override flag of the format in the
    // template set of the object's book, else the set's own answer. False without a book or
    // template set.
    bool IsFormatPlayable(std::uint16_t in_wFormat);
    // Sets the user's override flag of the format in the book's template set; false without a
    // book or template set, else the set's answer.
    bool SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable);

private:
    KrdTemplatePrefs* GetTemplatePrefs() const;
    // The identifiers of the object's ancestors, nearest first.
    std::vector<std::uint32_t> GetAncestorIDs() const;

    std::uint32_t m_lMediaDBID = 0;
};
