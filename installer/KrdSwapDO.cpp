/*
 * Moves one swap-table record between a KrdTable and memory, and turns its sizes, status and
 * action into the figures and choices an install needs. Reading and writing both test the table
 * for "INSTACTION" to pick the layout, and both hand over to KrdDO last. The rules then work on
 * the held values: ApplyLevel derives the action from the status, StatusAfterAction derives the
 * resulting status from that action, and SizeForStatus prices either status in bytes. Set the
 * status before calling ApplyLevel, because a later status change does not recompute the action.
 */
#include "installer/KrdSwapDO.h"

#include "datamodel/KrdDOType.h"
#include "storage/KrdTable.h"

namespace {

// The value passes through char because GetChar fills one; the casts on both sides bring bytes
// above 127 back unchanged.
std::uint8_t ReadByte(KrdTable& io_Table, const char* in_pField, std::uint8_t in_Default) {
    char cValue = static_cast<char>(in_Default);
    // A failed read leaves the default: the value the record held before.
    static_cast<void>(io_Table.GetChar(in_pField, cValue));
    return static_cast<std::uint8_t>(cValue);
}

}  // namespace

KrdSwapDO::KrdSwapDO() {
    m_lDOType = KrdDOType::kSwap;
    m_lChildDSType = KrdDSType::kNoChildren;
}

KrdSwapDO::KrdSwapDO(const KrdSwapDO& in_Other) = default;

KrdSwapDO::~KrdSwapDO() = default;

std::unique_ptr<KrdDO> KrdSwapDO::Clone() const {
    return std::make_unique<KrdSwapDO>(*this);
}

// ---- KreInstallRecord

std::unique_ptr<KreInstallRecord> KrdSwapDO::CloneInstallRecord() const {
    return std::make_unique<KrdSwapDO>(*this);
}

// The qualified call is needed: an unqualified one would call this override again without end.
wstring& KrdSwapDO::GetDisplayName(wstring& io_Out, int in_lFlags) const {
    return KrdDO::GetDisplayName(io_Out, in_lFlags);
}

// Compact comes before full here. All four parameters share one type, so swapped arguments compile
// unnoticed.
void KrdSwapDO::SetSizes(std::uint32_t in_lCompact, std::uint32_t in_lFull,
                         std::uint32_t in_lViewData, std::uint32_t in_lDataFolder) {
    m_lCompactSize = in_lCompact;
    m_lFullSize = in_lFull;
    m_lViewDataSize = in_lViewData;
    m_lDataFolderSize = in_lDataFolder;
}

// The result is that of KrdDO::ReadRecord alone; a field that fails to read here does not make it
// false.
bool KrdSwapDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default: the value the record held before.
    static_cast<void>(io_Table.GetString("ISBN", m_ISBN));
    static_cast<void>(io_Table.GetString("DISKNAME", m_DiskName));
    m_DiskNumber = ReadByte(io_Table, "DISKNUM", m_DiskNumber);
    static_cast<void>(io_Table.GetUInt32("FULLSIZE", m_lFullSize));
    static_cast<void>(io_Table.GetUInt32("COMPCTSIZE", m_lCompactSize));
    // Fields of the other layout keep their old values. An object holding action 2 still holds it
    // after reading a disk-set record.
    if (io_Table.HasField("INSTACTION")) {
        m_lStatus = ReadByte(io_Table, "INSTSTATUS", static_cast<std::uint8_t>(m_lStatus));
        m_lAction = ReadByte(io_Table, "INSTACTION", static_cast<std::uint8_t>(m_lAction));
        static_cast<void>(io_Table.GetUInt32("ROWNUM", m_lRowNumber));
    } else {
        static_cast<void>(io_Table.GetInt16("VERSION", m_sVersion));
    }
    return KrdDO::ReadRecord(io_Table);
}

// Stops at the first failed store and does not undo the fields already stored.
bool KrdSwapDO::WriteRecord(KrdTable& io_Table) {
    if (!StoreString(io_Table, "ISBN", m_ISBN) || !StoreString(io_Table, "DISKNAME", m_DiskName) ||
        !StoreByte(io_Table, "DISKNUM", m_DiskNumber)) {
        return false;
    }
    if (!StoreUInt32(io_Table, "FULLSIZE", m_lFullSize) ||
        !StoreUInt32(io_Table, "COMPCTSIZE", m_lCompactSize) ||
        !StoreUInt32(io_Table, "VDATASIZE", m_lViewDataSize) ||
        !StoreUInt32(io_Table, "DATADIRSIZ", m_lDataFolderSize)) {
        return false;
    }
    if (io_Table.HasField("INSTACTION")) {
        if (!StoreByte(io_Table, "INSTSTATUS", static_cast<std::uint8_t>(m_lStatus & 0xFF)) ||
            !StoreByte(io_Table, "INSTACTION", static_cast<std::uint8_t>(m_lAction & 0xFF)) ||
            !StoreUInt32(io_Table, "ROWNUM", m_lRowNumber)) {
            return false;
        }
    } else if (!StoreInt16(io_Table, "VERSION", m_sVersion)) {
        return false;
    }
    return KrdDO::WriteRecord(io_Table);
}

double KrdSwapDO::SpaceForAction(int in_lAction) const {
    const auto dFull = static_cast<double>(m_lFullSize);
    const auto dCompact = static_cast<double>(m_lCompactSize);
    switch (in_lAction) {
        case kActionFull:
            return dFull;
        case kActionCompact:
            return dCompact;
        case kActionRemove:
            return -dCompact;
        case kActionFullToCompact:
            return dFull - dCompact;
        default:
            return 0;
    }
}

// The status is a parameter so that a caller can price both sides of an action. With full 5000 and
// compact 300, status 4 and action 6 give 300 before and 5000 after, a growth of 4700.
std::uint32_t KrdSwapDO::SizeForStatus(int in_lStatus) const {
    switch (in_lStatus) {
        case kStatusFull:
        case kStatusFullOlderOnDisk:
        case kStatusFullNewerOnDisk:
            return m_lFullSize;
        case kStatusCompact:
        case kStatusCompactOlderOnDisk:
        case kStatusCompactNewerOnDisk:
            return m_lCompactSize;
        default:
            return 0;
    }
}

// Only computes: m_lStatus stays as it is until SetStatus is called.
int KrdSwapDO::StatusAfterAction() const {
    switch (m_lAction) {
        case kActionNone:
            return m_lStatus;
        case kActionFull:
        case kActionCompactToFull:
            return kStatusFull;
        case kActionCompact:
        case kActionFullToCompact:
            return kStatusCompact;
        case kActionRemove:
            return kStatusNotInstalled;
        default:
            return kStatusNotOnDisks;
    }
}

void KrdSwapDO::ApplyLevel(int in_lLevel) {
    // One row per level 2 to 4, one column per status 1 to 7.
    static constexpr int kActions[3][7] = {
        {kActionNone, kActionFull, kActionFull, kActionCompactToFull, kActionFull, kActionFull,
         kActionFull},
        {kActionFullToCompact, kActionCompact, kActionCompact, kActionNone, kActionCompact,
         kActionCompact, kActionCompact},
        {kActionRemove, kActionRemove, kActionRemove, kActionRemove, kActionRemove, kActionRemove,
         kActionNone},
    };
    if (in_lLevel == 1) {
        m_lAction = kActionNone;
    } else if (in_lLevel >= 2 && in_lLevel <= 4 && m_lStatus >= kStatusFull &&
               m_lStatus <= kStatusNotInstalled) {
        // The range checks above keep both indexes inside the table. Level 3 with status 1 reads
        // kActions[1][0], the conversion to compact. Renumbering the statuses means reordering the
        // columns.
        m_lAction = kActions[in_lLevel - 2][m_lStatus - 1];
    }
}

std::uint32_t KrdSwapDO::GetCopySize(bool in_bCdless, bool& io_bWhole) const {
    // The limit itself still counts as whole. With a full size of 50000000, folders of 10485760
    // bytes give 50000000, while one byte more gives 39514239. The incoming value of io_bWhole is
    // ignored.
    io_bWhole = in_bCdless || m_lDataFolderSize <= kDataFolderCopyLimit;
    if (io_bWhole) {
        return m_lFullSize;
    }
    // A record whose data folders exceed its full size is inconsistent; nothing is left then.
    return m_lFullSize > m_lDataFolderSize ? m_lFullSize - m_lDataFolderSize : 0;
}
