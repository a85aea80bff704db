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
//
// Install status (INSTSTATUS): 0 not on the current disk set; 1 installed in full and up to
// date; 2 installed in full, the disk's version older than the installed book's original
// version; 3 installed in full, a newer version on the disk; 4 to 6 the same for a compact
// install; 7 not installed.
// Install action (INSTACTION): 0 not on the current disk set; 1 nothing to do; 2 install in
// full; 3 install in compact form; 4 remove the book; 5 reduce a full install to the compact
// form; 6 extend a compact install to the full form. Actions 1, 4 and 5 need no disk.
// Install levels as ApplyLevel takes them: 1 nothing, 2 full, 3 compact, 4 remove.
#pragma once

#include <cstdint>

#include "datamodel/KrdDO.h"
#include "engines/KreInstallRecord.h"

class KrdSwapDO : public KrdDO, public KreInstallRecord {
public:
    // Empty texts, every number 0.
    KrdSwapDO();
    KrdSwapDO(const KrdSwapDO& in_Other);
    ~KrdSwapDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    bool ReadRecord(KrdTable& io_Table) override;
    bool WriteRecord(KrdTable& io_Table) override;

    // ---- KreInstallRecord (the status and action values kStatus... and kAction... come
    // from it; the getters, StatusAfterAction and SetStatus below implement it)
    std::unique_ptr<KreInstallRecord> CloneInstallRecord() const override;
    wstring& GetDisplayName(wstring& io_Out, int in_lFlags) const override;

    // Above this many bytes of data folders a full install with the disk at hand leaves the
    // data folders on the disk (10 MiB).
    static constexpr std::uint32_t kDataFolderCopyLimit = 10485760;

    // The bytes a book takes with the status: the full size for 1 to 3, the compact size for
    // 4 to 6, 0 for any other status (a book that is not installed takes no space).
    std::uint32_t SizeForStatus(int in_lStatus) const;
    // The change of space the action makes by the record's own sizes alone, whatever the book's
    // status: + the full size for action 2, + the compact size for 3, - the compact size for 4,
    // the full size less the compact size for 5, 0 for any other action. It knows nothing of
    // what the book takes now, so the installer's sums do not use it: they take each book's
    // size before and after its action (SizeForStatus of GetStatus and StatusAfterAction).
    double SpaceForAction(int in_lAction) const;
    // The status the book will have once the recorded action is carried out: action 1 keeps
    // the status, 2 and 6 give 1, 3 and 5 give 4, 4 gives 7, any other action 0.
    int StatusAfterAction() const override;
    // Sets the action for an install level from the status. Level 1 always gives action 1.
    // Level 2 (full): status 1 -> 1, 2 and 3 -> 2, 4 -> 6, 5 and 6 -> 2, 7 -> 2. Level 3
    // (compact): 1 -> 5, 2 and 3 -> 3, 4 -> 1, 5 and 6 -> 3, 7 -> 3. Level 4 (remove): 1 to 6
    // -> 4, 7 -> 1 (a book that is not installed is not removed). Any other level, and levels
    // 2 to 4 with a status outside 1 to 7, leave the action as it is. So an outdated book is
    // installed again in the form asked for; the conversions serve up-to-date books only.
    void ApplyLevel(int in_lLevel);
    // The bytes to copy for a full install. With in_bCdless, or with at most
    // kDataFolderCopyLimit bytes of data folders, io_bWhole is set and the full size is the
    // answer; otherwise io_bWhole is cleared and the answer is the full size less the data
    // folders, which stay on the disk. The record is not changed, so every call answers alike.
    std::uint32_t GetCopySize(bool in_bCdless, bool& io_bWhole) const override;

    wstring GetISBN() const override { return m_ISBN; }
    wstring GetDiskName() const override { return m_DiskName; }
    std::uint8_t GetDiskNumber() const override { return m_DiskNumber; }
    std::uint32_t GetFullSize() const { return m_lFullSize; }
    std::uint32_t GetCompactSize() const override { return m_lCompactSize; }
    std::uint32_t GetViewDataSize() const override { return m_lViewDataSize; }
    std::uint32_t GetDataFolderSize() const { return m_lDataFolderSize; }
    std::uint32_t GetRowNumber() const { return m_lRowNumber; }
    std::int16_t GetVersion() const { return m_sVersion; }
    int GetStatus() const override { return m_lStatus; }
    int GetAction() const override { return m_lAction; }
    void SetAction(int in_lAction) { m_lAction = in_lAction; }
    void SetStatus(int in_lStatus) override { m_lStatus = in_lStatus; }
    void SetISBN(const wstring& in_ISBN) { m_ISBN = in_ISBN; }
    void SetDiskName(const wstring& in_DiskName) { m_DiskName = in_DiskName; }
    void SetDiskNumber(std::uint8_t in_Number) { m_DiskNumber = in_Number; }
    void SetRowNumber(std::uint32_t in_lRow) { m_lRowNumber = in_lRow; }
    void SetVersion(std::int16_t in_sVersion) { m_sVersion = in_sVersion; }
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
