/*
 * Serves data objects out of one storage table. Open or Attach installs the table together with
 * the DO type, a seek moves the table's current record, and MakeCurrentDO or MakeFoundDO builds an
 * object from the record it then stands on. That position lives in the table and is shared, so a
 * call that moves it, such as NewID, changes what the next MakeCurrentDO builds. TableFailure
 * words the reason for a failed table step, which Open and KeepTableFailure store in m_LastStatus.
 */
#include "datamodel/KrdDS.h"

#include <string>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "storage/KrdTable.h"

KrdDS::KrdDS(int in_lDSType) : m_lDSType(in_lDSType) {}

KrdDS::~KrdDS() = default;

void KrdDS::SetBookID(const KrdDOID* in_pBookID) {
    m_pBookID = in_pBookID != nullptr ? in_pBookID->Clone() : nullptr;
}

bool KrdDS::SetDOType(KrdDOType in_lDOType) {
    m_lDOType = in_lDOType;
    return true;
}

KrdDOType KrdDS::GetDOType() const {
    return m_lDOType;
}

bool KrdDS::Attach(std::unique_ptr<KrdTable> in_pTable, KrdDOType in_lDOType) {
    m_pTable = std::move(in_pTable);
    SetDOType(in_lDOType);
    // Runs last, so that an override of OnOpen finds the table and the DO type in place. Path,
    // table kind and last status keep their former values.
    OnOpen();
    return true;
}

bool KrdDS::Open(const wstring& in_Path, int in_lTableKind, int, KrdDOType in_lDOType,
                 bool in_bShareable) {
    // The DO type and the table kind are replaced even when the open then fails. The path changes
    // only once a table object exists, so an unknown kind leaves the former path.
    SetDOType(in_lDOType);
    // The former table goes before the new one is made, so the two are not open together.
    m_pTable.reset();
    m_LastStatus = plat::Status();
    m_lTableKind = in_lTableKind;
    m_pTable = KrdFactory().CreateTable(in_lTableKind);
    if (!m_pTable) {
        m_LastStatus = plat::Status::Failure(plat::ErrorCode::Unsupported,
                                             "no table of kind " + std::to_string(in_lTableKind) +
                                                 " can be made for " + NarrowText(in_Path));
        return false;
    }
    m_TablePath = in_Path;
    try {
        if (m_pTable->Open(in_Path, 0, 0, 0, in_bShareable ? 1 : 0) != 0) {
            m_LastStatus = TableFailure("open");
            return false;
        }
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        // The answer is false; the table object keeps why, and so does the source.
        m_LastStatus = TableFailure("open");
        return false;
    }
    OnOpen();
    return true;
}

plat::Status KrdDS::TableFailure(const char* in_pStep) const {
    if (m_pTable) {
        const plat::Status& cause = m_pTable->GetLastStatus();
        if (!cause.IsOk()) {
            return cause;
        }
    }
    std::string what = std::string("cannot ") + in_pStep + " the table";
    if (!m_pTable) {
        what += ": the source has none";
    } else {
        what += " " + NarrowText(m_TablePath);
    }
    return plat::Status::Failure(plat::ErrorCode::Io, what);
}

bool KrdDS::KeepTableFailure(const char* in_pStep) {
    m_LastStatus = TableFailure(in_pStep);
    return false;
}

void KrdDS::OnOpen() {}

void KrdDS::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

std::unique_ptr<KrdDO> KrdDS::MakeCurrentDO() {
    if (!m_pTable || m_pTable->GetRecordNumber() < 1) {
        return nullptr;
    }
    return MakeFoundDO();
}

std::unique_ptr<KrdDO> KrdDS::MakeFoundDO() {
    KrdDOType lType = m_lDOType;
    if (lType == KrdDOType::kPerRecord) {
        char cType = 0;
        if (m_pTable->GetChar("DOTYPE", cType) != 0) {
            return nullptr;
        }
        lType = DOTypeFromStored(static_cast<std::uint8_t>(cType));
    }
    std::unique_ptr<KrdDO> pObject = KrdFactory().CreateDO(lType);
    if (!pObject) {
        return nullptr;
    }
    // The owner is set before the read, so that it is already there when ReadRecord runs.
    pObject->SetOwner(m_pOwner);
    if (!pObject->ReadRecord(*m_pTable)) {
        return nullptr;
    }
    return pObject;
}

std::uint32_t KrdDS::NewID() {
    if (!m_pTable || !m_pTable->IsOpen()) {
        return 0;
    }
    std::int32_t lCount = m_pTable->GetRecordCount();
    if (lCount < 0) {
        return 0;
    }
    if (lCount == 0) {
        return 1;
    }
    std::uint32_t lLast = 0;
    // From here on the table leaves its current record; a caller that needs its old place must
    // seek again.
    if (m_pTable->Bottom("ID") != 0 || m_pTable->GetUInt32("ID", lLast) != 0) {
        return 0;
    }
    // One above the highest, unless that is (or passes) the no-identifier value.
    if (lLast < kNoDOID - 1) {
        return lLast + 1;
    }
    // The top of the number space is taken: the first gap from 1, in "ID" order. Each record
    // seen so far holds a number at most its place, so a place below the next record's number
    // is free.
    if (m_pTable->Top("ID") != 0 || m_pTable->IsEof()) {
        return 0;
    }
    // With IDs 1, 2 and 4, places 1 and 2 pass, then place 3 is below 4 and 3 is the answer.
    for (std::uint32_t lPlace = 1;; ++lPlace) {
        std::uint32_t lID = 0;
        if (m_pTable->GetUInt32("ID", lID) != 0) {
            return 0;
        }
        if (lPlace < lID) {
            return lPlace;
        }
        if (m_pTable->Skip("ID", 1) != 0 || m_pTable->IsEof()) {
            return 0;
        }
    }
}

bool KrdDS::SeekID(const KrdDOID* in_pID) {
    return in_pID != nullptr && m_pTable &&
           m_pTable->SeekUInt32(in_pID->GetValue(), "ID", true) == 0;
}

std::unique_ptr<KrdDO> KrdDS::GetDOByID(const KrdDOID& in_ID) {
    return SeekID(&in_ID) ? MakeCurrentDO() : nullptr;
}

std::uint32_t KrdDS::GetCount() {
    if (!m_pTable) {
        return 0;
    }
    std::int32_t lCount = m_pTable->GetRecordCount();
    // A negative count becomes 0 here, since the cast would turn it into a huge number.
    return lCount > 0 ? static_cast<std::uint32_t>(lCount) : 0;
}
