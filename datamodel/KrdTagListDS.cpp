/*
 * Walks, searches and edits a table in the order of an index tag. The moves that build an object
 * for the caller also remember the record number, and Next and Previous go on only if the table
 * still stands there. RemoveCurrent stores the IDs of both neighbours before the record goes, and
 * AfterRemoval uses them to resume the walk. The table object is shared state: a seek that does
 * not remember its record breaks off a walk in progress.
 */
#include "datamodel/KrdTagListDS.h"

#include <algorithm>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruException.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "storage/KrdTable.h"

namespace {

// The name tags index upper-cased sort keys; FindByName builds its key alike.
constexpr std::uint16_t kFindKeyOptions = 0x00BF;

}  // namespace

KrdTagListDS::KrdTagListDS(int in_lDSType) : KrdListDS(in_lDSType) {}

KrdTagListDS::~KrdTagListDS() = default;

// Null means record order. The flag keeps that apart from an empty name, and the string is never
// built from a null pointer.
bool KrdTagListDS::SetTagName(const char* in_pTag) {
    m_bHasTag = in_pTag != nullptr;
    m_TagName = m_bHasTag ? in_pTag : "";
    return true;
}

void KrdTagListDS::RememberPosition() {
    m_lCurrentRecord = GetTable()->GetRecordNumber();
}

std::uint32_t KrdTagListDS::CurrentRecordID() {
    std::uint32_t lID = kNoDOID;
    return GetTable()->GetUInt32("ID", lID) == 0 ? lID : kNoDOID;
}

std::unique_ptr<KrdDO> KrdTagListDS::TakeCurrent() {
    RememberPosition();
    return MakeCurrentDO();
}

bool KrdTagListDS::UpdateDO(KrdDO& io_Object) {
    // This seek moves the table without remembering the new place, so a later Next or Previous
    // answers null if the object was not the current one.
    KrdDOID* pID = io_Object.GetID(nullptr, false);
    if (pID == nullptr || GetTable() == nullptr ||
        GetTable()->SeekUInt32(pID->GetValue(), "ID", true) != 0) {
        return false;
    }
    return WriteObjectIntoCurrent(io_Object);
}

bool KrdTagListDS::Append(KrdDO& io_Object) {
    return AppendRecord(io_Object);
}

bool KrdTagListDS::Remove(KrdDO& io_Object) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    std::int32_t lRecord = pTable->GetRecordNumber();
    KrdDOID* pID = io_Object.GetID(nullptr, false);
    if (pID != nullptr && pTable->SeekUInt32(pID->GetValue(), "ID", true) == 0) {
        // The seek has put the table on the record of the object, which is the one RemoveCurrent
        // takes out.
        return RemoveCurrent(io_Object);
    }
    if (lRecord >= 1) {
        // Nothing was removed either way: a record gone meanwhile cannot be stood on again.
        static_cast<void>(pTable->GoTo(lRecord));
    }
    return false;
}

std::unique_ptr<KrdDO> KrdTagListDS::AfterRemoval(bool in_bForward, bool& io_bHandled) {
    io_bHandled = true;
    KrdTable* pTable = GetTable();
    // After a removal both numbers are -1, so the comparison lets that case through to the
    // neighbour IDs below.
    if (pTable == nullptr || m_lCurrentRecord != pTable->GetRecordNumber()) {
        return nullptr;  // someone else moved the table
    }
    if (m_lCurrentRecord != -1) {
        // An ordinary position: the caller makes the step itself. As it gets here only with a
        // table, StepToNeighbour need not check for one.
        io_bHandled = false;
        return nullptr;
    }
    std::uint32_t& lNeighbour = in_bForward ? m_lNextID : m_lPreviousID;
    std::uint32_t lTarget = lNeighbour;
    // The ID serves once. If the seek succeeds, TakeCurrent remembers a real record number and the
    // walk goes on by ordinary steps; if not, a repeated call answers null.
    lNeighbour = kNoDOID;
    if (lTarget == kNoDOID || pTable->SeekUInt32(lTarget, "ID", true) != 0) {
        return nullptr;
    }
    return TakeCurrent();
}

std::unique_ptr<KrdDO> KrdTagListDS::Next(KrdDO*) {
    bool bHandled = false;
    std::unique_ptr<KrdDO> pObject = AfterRemoval(true, bHandled);
    if (bHandled) {
        return pObject;
    }
    return StepToNeighbour(true) ? TakeCurrent() : nullptr;
}

std::unique_ptr<KrdDO> KrdTagListDS::Previous(KrdDO*) {
    bool bHandled = false;
    std::unique_ptr<KrdDO> pObject = AfterRemoval(false, bHandled);
    if (bHandled) {
        return pObject;
    }
    return StepToNeighbour(false) ? TakeCurrent() : nullptr;
}

bool KrdTagListDS::StepToNeighbour(bool in_bForward) {
    KrdTable* pTable = GetTable();
    // The end and the beginning are tested as well, so a step off the list counts as having no
    // neighbour.
    return pTable->Skip(GetTagName(), in_bForward ? 1 : -1) == 0 &&
           !(in_bForward ? pTable->IsEof() : pTable->IsBof());
}

std::unique_ptr<KrdDO> KrdTagListDS::FindByName(const wstring& in_Name, int, int,
                                                bool in_bAllowLast) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return nullptr;
    }
    // The key is changed in place, hence the copy. With the keys A, F and P, "m" lands on P; "z"
    // runs past the end and gives P only when in_bAllowLast is set, otherwise null.
    wstring key = in_Name;
    NormaliseText(key, kFindKeyOptions);
    key = ToUpperText(key);
    // A failed seek leaves the table on the first key after the searched one, or at the end.
    static_cast<void>(pTable->SeekString(key, GetTagName(), true));
    if (pTable->IsEof()) {
        if (!in_bAllowLast || pTable->Bottom(GetTagName()) != 0) {
            return nullptr;
        }
    } else if (pTable->IsBof() && pTable->Top(GetTagName()) != 0) {
        return nullptr;
    }
    return TakeCurrent();
}

std::unique_ptr<KrdDO> KrdTagListDS::GoTo(std::uint32_t in_lPosition) {
    std::uint32_t lCount = KrdDS::GetCount();
    // A count of 0 refuses every place before GetTable() is used.
    if (in_lPosition == 0 || in_lPosition > lCount ||
        GetTable()->SetPosition(PositionFraction(in_lPosition, lCount), GetTagName()) != 0) {
        return nullptr;
    }
    return TakeCurrent();
}

std::uint32_t KrdTagListDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (io_pFirst != nullptr) {
        *io_pFirst = 0;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = 0;
    }
    return KrdDS::GetCount();
}

std::unique_ptr<KrdDO> KrdTagListDS::First() {
    if (KrdDS::GetCount() == 0) {
        return nullptr;
    }
    if (GetTable()->Top(GetTagName()) != 0) {
        m_lCurrentRecord = -1;
        return nullptr;
    }
    return TakeCurrent();
}

std::unique_ptr<KrdDO> KrdTagListDS::Last() {
    if (KrdDS::GetCount() == 0 || GetTable()->Bottom(GetTagName()) != 0) {
        return nullptr;
    }
    return TakeCurrent();
}

bool KrdTagListDS::RemoveCurrent(KrdDO& io_Object) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    std::int32_t lRecord = pTable->GetRecordNumber();
    if (lRecord < 1) {
        return false;
    }
    // The neighbours' IDs carry a walk on after the record is gone.
    // Each neighbour is found from the record itself: a step from elsewhere would carry the
    // walk to the wrong record.
    std::uint32_t lNext = StepToNeighbour(true) ? CurrentRecordID() : kNoDOID;
    // The step forward has left the record. With A, B and C and B being removed, a step back from
    // C would give B itself instead of A.
    if (pTable->GoTo(lRecord) != 0) {
        return false;  // the table keeps the cause
    }
    std::uint32_t lPrevious = StepToNeighbour(false) ? CurrentRecordID() : kNoDOID;
    // Back once more, so that PrepareRemoval runs while the table stands on the record that goes.
    if (pTable->GoTo(lRecord) != 0) {
        return false;
    }

    wstring tableName;
    if (pTable->GetTableName(tableName) && tableName == AnnotationTableName) {
        // The annotation tidies its packet; it reaches other tables, so no lock is held here.
        io_Object.PrepareRemoval();
    }
    if (pTable->DeleteRecord(lRecord) != 0) {
        return false;
    }
    // Stored only now, so a deletion that fails leaves the earlier neighbour IDs as they were.
    m_lNextID = lNext;
    m_lPreviousID = lPrevious;
    try {
        // A pack that fails leaves the record marked, which no walk or seek stands on: the
        // removal stands, and the next pack takes it out.
        static_cast<void>(pTable->Pack(1));
    } catch (const KruException& error) {
        // The pack reopens the table; a table that cannot be reopened ends the list's use.
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        m_lCurrentRecord = -1;
        return false;
    }
    // The pack has moved the table off its record. The number it now reports is the one
    // AfterRemoval compares and recognises as a removal.
    m_lCurrentRecord = pTable->GetRecordNumber();
    return true;
}

std::uint32_t KrdTagListDS::GetPosition() {
    std::uint32_t lCount = KrdDS::GetCount();
    double fraction = GetTable() != nullptr ? GetTable()->GetPosition(GetTagName()) : -1.0;
    if (fraction < 0) {
        return 0;
    }
    // Turns a fraction into a place from 1: with 4 records, 0.5 gives 4 * 0.5 + 1 = 3, while 1.0
    // gives 5 and is clamped to 4.
    auto lPosition = static_cast<std::uint32_t>(lCount * fraction + 1);
    // std::clamp needs a lower bound no greater than the upper one, so a count of 0 must leave
    // before it; the answer is then 1.
    if (lCount == 0) {
        return lPosition;
    }
    return std::clamp<std::uint32_t>(lPosition, 1, lCount);
}

bool KrdTagListDS::UpdateByKey(KrdDO& io_Object, std::uint32_t in_lKey) {
    // The key is sought in the tag of the list, not in "ID" as UpdateDO does, so it must be a
    // value that this tag indexes.
    return GetTable() != nullptr && GetTable()->SeekUInt32(in_lKey, GetTagName(), true) == 0 &&
           WriteObjectIntoCurrent(io_Object);
}

bool KrdTagListDS::UpdateByString(KrdDO& io_Object, const wstring* in_pKey) {
    if (GetTable() == nullptr ||
        (in_pKey != nullptr && GetTable()->SeekString(*in_pKey, GetTagName(), true) != 0)) {
        return false;
    }
    return WriteObjectIntoCurrent(io_Object);
}

bool KrdTagListDS::SeekKey(std::uint32_t in_lKey) {
    if (GetTable() == nullptr || GetTable()->SeekUInt32(in_lKey, GetTagName(), true) != 0) {
        return false;
    }
    // Makes the found record the position of the list, so Next and Previous go on from it.
    RememberPosition();
    return true;
}

std::unique_ptr<KrdDO> KrdTagListDS::GetDOByKey(const std::uint32_t* in_pKey) {
    // The null test comes first, so the key is read only when there is one. SeekKey has already
    // remembered the record, which is why MakeCurrentDO is enough here.
    return in_pKey != nullptr && SeekKey(*in_pKey) ? MakeCurrentDO() : nullptr;
}

std::unique_ptr<KrdDO> KrdTagListDS::GetDOByString(const wstring& in_Key) {
    if (GetTable() == nullptr || GetTable()->SeekString(in_Key, GetTagName(), true) != 0) {
        return nullptr;
    }
    return TakeCurrent();
}
