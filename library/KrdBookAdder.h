// KrdBookAdder: the book operator (KrdBookOperator.h) with which the installer adds each book
// of a disk set, and the keeper of the QXBsizes table, which records the expected size and
// the purchase record of each book archive by name.
//
// The installer's order for one swap record of actions 2 and 3: SetProgress, SetArchive
// (false), Begin (the disk's book folder), FindBookInLibrary (1), CopyBookFolder or
// CopyCompactBook, InstallFonts, CopyTemplates, UpdateTemplates, and for a book the library
// did not hold yet Register and the shelf; then CommitBookFolder, or DiscardBookFolder when
// any step failed. The adder lives for one record.
#pragma once

#include <cstdint>
#include <memory>

#include "library/KrdBookOperator.h"

class KrdTable;

class KrdBookAdder : public KrdBookOperator {
public:
    explicit KrdBookAdder(KrdLibrary* in_pLibrary);
    // Deletes the sizes table, then the base closes the other tables and removes the unpacked
    // library entry.
    ~KrdBookAdder() override;

    // Prepare (source), then OpenSizesTable; false as soon as either is false.
    bool Begin(const wstring* in_pSource);
    // TEMPNAME of the open library entry into m_sTemplateName; the suffix is not used. A
    // name that is not one plain name leaves m_sTemplateName empty.
    void ReadTemplateName(const wstring* in_pSuffix) override;
    // Closes the sizes table as well.
    void CloseTables() override;

    // ---- the sizes table
    // Opens (creating the table, and the Books folder, when missing) the Books folder's
    // "QXBsizes"; true without a table when in place.
    bool OpenSizesTable();
    void SetSource(const wstring& in_Path) { m_sSource = in_Path; }
    bool GetSourceSize(std::uint32_t& io_lSize, const wstring* in_pPath);
    bool SeekSizesRecord();
    bool GetRecordedSize(std::uint32_t& io_lSize);
    bool GetRecordedRightsId(std::uint32_t& io_lRightsId);
    void GetArchiveForRightsId(wstring& io_Path, std::uint32_t in_lRightsId);
    bool WriteSizesRecord(const wstring& in_Name, std::uint32_t in_lSize,
                          std::uint32_t in_lRightsId);
    bool DeleteSizesRecord();
    KrdTable* GetSizesTable() const { return m_pSizesTable.get(); }

private:
    std::unique_ptr<KrdTable> m_pSizesTable;
};
