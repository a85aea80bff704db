#include "datamodel/KrdListDS.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHeldTableLock.h"
#include "storage/KrdTable.h"

namespace {

// The step that an append failure names when the table gives no reason of its own.
const char kAppendStep[] = "append a record to";

}  // namespace

KrdListDS::KrdListDS(int in_lDSType) : KrdDS(in_lDSType) {}

KrdListDS::~KrdListDS() = default;

bool KrdListDS::Append(KrdDO&) {
    return true;
}

bool KrdListDS::Remove(KrdDO&) {
    return true;
}

std::unique_ptr<KrdDO> KrdListDS::FindByName(const wstring&, int, int, bool) {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdListDS::FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) {
    wstring name;
    return FindByName(in_Object.GetDisplayName(name, 0), in_lLow, in_lHigh, true);
}

std::unique_ptr<KrdDO> KrdListDS::OnEvent(int, KrdDO*) {
    return nullptr;
}

bool KrdListDS::HasCursor() {
    return false;
}

std::unique_ptr<KrdDO> KrdListDS::GetPending() {
    return nullptr;
}

std::unique_ptr<KrdDO> KrdListDS::Next() {
    std::unique_ptr<KrdDO> pShelf = KrdFactory().CreateDO(KrdDOType::kBookShelf);
    return Next(pShelf.get());
}

std::unique_ptr<KrdDO> KrdListDS::Previous() {
    std::unique_ptr<KrdDO> pShelf = KrdFactory().CreateDO(KrdDOType::kBookShelf);
    return Previous(pShelf.get());
}

bool KrdListDS::AppendRecord(KrdDO& io_Object) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !pTable->IsOpen()) {
        return KeepTableFailure(kAppendStep);
    }
    // Drawing the ID and appending its record are one step for every other table user.
    KrdHeldTableLock lock(*pTable);
    if (!lock) {
        return KeepTableFailure(kAppendStep);
    }
    bool bHasID = pTable->HasField("ID");
    std::uint32_t lID = 0;
    if (bHasID) {
        KrdDOID* pID = io_Object.GetID(nullptr, false);
        bool bDraw = pID == nullptr || pID->GetValue() == kNoDOID ||
                     pTable->SeekUInt32(pID->GetValue(), "ID", true) == 0;
        if (!bDraw) {
            lID = pID->GetValue();
        } else {
            if ((lID = NewID()) == 0) {
                return KeepTableFailure(kAppendStep);
            }
            if (pID != nullptr) {
                pID->SetValue(lID);
            } else {
                // A class that takes only its own kind of identifier refuses this one and
                // takes the number from the record when it writes itself.
                io_Object.SetID(KrdDOID(lID));
            }
        }
    }
    if (pTable->AppendStart() != 0 || pTable->Blank() != 0 ||
        (bHasID && pTable->AssignUInt32("ID", lID) != 0)) {
        return KeepTableFailure(kAppendStep);
    }
    // A record started but not appended is dropped by the table's next move.
    return (io_Object.WriteRecord(*pTable) && pTable->Append() == 0) ||
           KeepTableFailure(kAppendStep);
}

bool KrdListDS::WriteObjectIntoCurrent(KrdDO& io_Object) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return KeepTableFailure("write a record of");
    }
    // A value the table refuses (open read-only, standing on no record) is refused by the
    // record's write as well, whose reason is the one kept: the write is tried all the same.
    const bool bFields = io_Object.WriteRecord(*pTable);
    return (pTable->WriteRecord() == 0 && bFields) || KeepTableFailure("write a record of");
}

double KrdListDS::PositionFraction(std::uint32_t in_lPosition, std::uint32_t in_lCount) {
    return in_lCount > 1 ? static_cast<double>(in_lPosition - 1) / (in_lCount - 1) : 0.0;
}

void KrdListDS::ReportFurtherCounts(int* io_pFirst, int* io_pSecond, int in_lFirst,
                                    int in_lSecond) {
    if (io_pFirst != nullptr) {
        *io_pFirst = in_lFirst;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = in_lSecond;
    }
}
