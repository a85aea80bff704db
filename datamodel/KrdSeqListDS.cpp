/*
 * Walks a table in record order by moving the table itself and building an object from the record
 * it lands on. No position is kept here, so each call starts from wherever the last user of the
 * table left it, and the objects passed to Next, Previous and RemoveCurrent are not looked at.
 */
#include "datamodel/KrdSeqListDS.h"

#include "datamodel/KrdDO.h"
#include "storage/KrdTable.h"

KrdSeqListDS::KrdSeqListDS(int in_lDSType) : KrdListDS(in_lDSType) {}

KrdSeqListDS::~KrdSeqListDS() = default;

bool KrdSeqListDS::UpdateDO(KrdDO& io_Object) {
    return WriteObjectIntoCurrent(io_Object);
}

bool KrdSeqListDS::Append(KrdDO& io_Object) {
    return AppendRecord(io_Object);
}

std::unique_ptr<KrdDO> KrdSeqListDS::Next(KrdDO*) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || pTable->Skip(nullptr, 1) != 0 || pTable->IsEof()) {
        return nullptr;
    }
    return MakeCurrentDO();
}

std::unique_ptr<KrdDO> KrdSeqListDS::Previous(KrdDO*) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || pTable->Skip(nullptr, -1) != 0 || pTable->IsBof()) {
        return nullptr;
    }
    return MakeCurrentDO();
}

std::unique_ptr<KrdDO> KrdSeqListDS::GoTo(std::uint32_t in_lPosition) {
    std::uint32_t lCount = KrdDS::GetCount();
    // Places count from 1. The test against the count comes before GetTable() is used: with a
    // count of 0 no place passes.
    if (in_lPosition == 0 || in_lPosition > lCount ||
        GetTable()->SetPosition(PositionFraction(in_lPosition, lCount), nullptr) != 0) {
        return nullptr;
    }
    return MakeCurrentDO();
}

std::uint32_t KrdSeqListDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (io_pFirst != nullptr) {
        *io_pFirst = 0;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = 0;
    }
    return KrdDS::GetCount();
}

std::unique_ptr<KrdDO> KrdSeqListDS::First() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || pTable->Top(nullptr) != 0) {
        return nullptr;
    }
    return MakeCurrentDO();
}

std::unique_ptr<KrdDO> KrdSeqListDS::Last() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || pTable->Bottom(nullptr) != 0) {
        return nullptr;
    }
    return MakeCurrentDO();
}

bool KrdSeqListDS::RemoveCurrent(KrdDO&) {
    KrdTable* pTable = GetTable();
    // The record is not packed away, so the table keeps its place and a following Next can step on
    // from it.
    return pTable != nullptr && pTable->DeleteRecord(-1) == 0;
}

std::uint32_t KrdSeqListDS::GetPosition() {
    KrdTable* pTable = GetTable();
    std::int32_t lRecord = pTable != nullptr ? pTable->GetRecordNumber() : 0;
    // The record number is signed; 0 or a negative one means that the table stands on no record.
    return lRecord > 0 ? static_cast<std::uint32_t>(lRecord) : 0;
}
