/*
 * Holds one network user's names, password text and identifier, and moves them between the object
 * and the current record of a table. The identifier comes first in both directions: reading
 * replaces it, writing fetches it only when the object has none. A failure there ends the call
 * before any text is moved. The object owns its identifier, and copies get one of their own.
 */
#include "datamodel/KrdNetworkUserDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdIdentityField.h"
#include "foundation/KruText.h"
#include "storage/KrdTable.h"

KrdNetworkUserDO::KrdNetworkUserDO() {
    m_lDOType = KrdDOType::kNetworkUser;
    m_lChildDSType = KrdDSType::kNetworkUsers;
}

KrdNetworkUserDO::KrdNetworkUserDO(const KrdNetworkUserDO& in_Other)
    : KrdDO(in_Other),
      m_pID(in_Other.m_pID ? std::make_unique<KrdDOID>(in_Other.m_pID->GetValue()) : nullptr),
      m_LastName(in_Other.m_LastName),
      m_FirstName(in_Other.m_FirstName),
      m_Password(in_Other.m_Password) {}

KrdNetworkUserDO::~KrdNetworkUserDO() = default;

int KrdNetworkUserDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdNetworkUserDO::Clone() const {
    return std::make_unique<KrdNetworkUserDO>(*this);
}

// Compares the texts without regard to case; identifiers, first and last names and passwords take
// no part.
bool KrdNetworkUserDO::IsSame(const KrdDO& in_Other) const {
    if (in_Other.GetDOType() != GetDOType()) {
        return false;
    }
    wstring mine;
    wstring theirs;
    return ToLowerText(GetText(mine, 0)) == ToLowerText(in_Other.GetText(theirs, 0));
}

void KrdNetworkUserDO::SetOwner(KrdDSFactory*) {}

bool KrdNetworkUserDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    std::uint32_t lID = 0;
    if (!ReadIdentity(io_Table, "ID", lID)) {
        return false;
    }
    // Reached only with a readable identity, so a refused read leaves the former identifier and
    // texts in place.
    m_pID = std::make_unique<KrdDOID>(lID);
    static_cast<void>(io_Table.GetString("LASTNAME", m_LastName));
    static_cast<void>(io_Table.GetString("FIRSTNAME", m_FirstName));
    static_cast<void>(io_Table.GetString("PASSWORD", m_Password));
    return KrdDO::ReadRecord(io_Table);
}

bool KrdNetworkUserDO::WriteRecord(KrdTable& io_Table) {
    if (!m_pID) {
        // A table without an ID field gives the object ID 0; one that cannot be read fails.
        std::uint32_t lID = 0;
        if (!ReadIdentity(io_Table, "ID", lID)) {
            return false;
        }
        m_pID = std::make_unique<KrdDOID>(lID);
    }
    // The chain stops at the first field that cannot be stored, and the base fields are written
    // only after all three texts. The identifier itself is not written here.
    return StoreString(io_Table, "LASTNAME", m_LastName) &&
           StoreString(io_Table, "FIRSTNAME", m_FirstName) &&
           StoreString(io_Table, "PASSWORD", m_Password) && KrdDO::WriteRecord(io_Table);
}

KrdDOID* KrdNetworkUserDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pID && in_bCreate) {
        m_pID = std::make_unique<KrdDOID>(kNoDOID);
    }
    // The object keeps ownership; the pointer ends with the next SetID or successful ReadRecord,
    // which put a new identifier in its place.
    return m_pID.get();
}

bool KrdNetworkUserDO::SetID(const KrdDOID& in_ID) {
    m_pID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}

// A user offers no text to search for, so whatever the caller's string held is removed.
wstring& KrdNetworkUserDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}
