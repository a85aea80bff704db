// KrdSwapDO: one record of a disk set's swap table (DO type 19): one book of the set, the disk
// that holds it, its sizes in full and compact form, its install status in the user's library
// and the install action chosen for it. The book's name is the record's "NAME".
//
// Swap tables come in two layouts, told apart by whether the table has "INSTACTION": the
// product layout (the product folder's copy) with "INSTSTATUS", "INSTACTION" and "ROWNUM", and
// the disk-set layout (on the distribution disks) with "VERSION" instead. Numbers are stored
// big-endian in character fields, bytes as one character.
//
// "VDATASIZE" and "DATADIRSIZ" are written when the table has them; a read looks them up but
// keeps the sizes the object had (0 for a new object), so that a record read back counts as
// copied whole.
#pragma once

#include <cstdint>

#include "datamodel/KrdDO.h"

class KrdSwapDO : public KrdDO {
public:
    // Empty texts, every number 0.
    KrdSwapDO();
    KrdSwapDO(const KrdSwapDO& in_Other);
    ~KrdSwapDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    bool ReadRecord(KrdTable& io_Table) override;
    bool WriteRecord(KrdTable& io_Table) override;

    wstring GetISBN() const { return m_ISBN; }
    wstring GetDiskName() const { return m_DiskName; }
    std::uint8_t GetDiskNumber() const { return m_DiskNumber; }
    std::uint32_t GetFullSize() const { return m_lFullSize; }
    std::uint32_t GetCompactSize() const { return m_lCompactSize; }
    std::uint32_t GetRowNumber() const { return m_lRowNumber; }
    std::int16_t GetVersion() const { return m_sVersion; }
    int GetStatus() const { return m_lStatus; }
    int GetAction() const { return m_lAction; }
    void SetAction(int in_lAction) { m_lAction = in_lAction; }
    void SetSizes(std::uint32_t in_lCompact, std::uint32_t in_lFull, std::uint32_t in_lViewData,
                  std::uint32_t in_lDataFolder);

private:
    wstring m_DiskName;
    wstring m_ISBN;
    std::uint32_t m_lFullSize = 0;
    std::uint32_t m_lCompactSize = 0;
    std::uint32_t m_lViewDataSize = 0;
    std::uint32_t m_lDataFolderSize = 0;
    std::uint8_t m_DiskNumber = 0;
    std::uint32_t m_lRowNumber = 0;
    std::int16_t m_sVersion = 0;
    int m_lStatus = 0;
    int m_lAction = 0;
};
