/*
 * Moves a purchase record between a table and memory and decides whether two records mean the same
 * purchase. ReadRecord and WriteRecord cover the same fields, so a field added to one belongs in
 * the other, in the copy constructor and, if it identifies a purchase, in Compare. Reading
 * tolerates absent fields except for the identity, while writing tries each field and reports a
 * refusal at the end. Dates pass through text in ReadDate and DateText. The identifier is an owned
 * object that is replaced, not changed in place, by reading or SetID.
 */
#include "datamodel/KrdBookRightsDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdIdentityField.h"
#include "foundation/KruText.h"
#include "storage/KrdTable.h"

namespace {

std::uint8_t ReadByte(KrdTable& io_Table, const char* in_pField) {
    char cValue = 0;
    // A failed read leaves the default: a field this table lacks reads as 0.
    static_cast<void>(io_Table.GetChar(in_pField, cValue));
    // The cast keeps high values positive: a stored byte 0xC8 gives 200, where a signed char would
    // give -56.
    return static_cast<std::uint8_t>(cValue);
}

// A date field's text read as a calendar date, or with in_bDuration as a duration.
void ReadDate(KrdTable& io_Table, const char* in_pField, std::uint8_t in_bDuration,
              KruDate& io_Date) {
    wstring text;
    // A failed read leaves the default: a field this table lacks reads as no date.
    static_cast<void>(io_Table.GetString(in_pField, text));
    // Runs for an empty text too, so the parser decides what the date becomes when the field is
    // absent.
    io_Date.ParseTextA(NarrowText(text), in_bDuration, 0, 0, 0);
}

wstring DateText(const KruDate& in_Date) {
    wstring text;
    in_Date.FormatText(text, 0);
    return text;
}

}  // namespace

KrdBookRightsDO::KrdBookRightsDO() = default;

// The identifier needs a new object of the same value, since a unique_ptr cannot be copied and the
// two records must not share one. A member left out of this list would silently take its initial
// value in copies and clones.
KrdBookRightsDO::KrdBookRightsDO(const KrdBookRightsDO& in_Other)
    : KrdDO(in_Other),
      m_pID(in_Other.m_pID ? std::make_unique<KrdDOID>(in_Other.m_pID->GetValue()) : nullptr),
      m_ISBN(in_Other.m_ISBN),
      m_lPurchaseType(in_Other.m_lPurchaseType),
      m_lBookSource(in_Other.m_lBookSource),
      m_PurchaseSiteID(in_Other.m_PurchaseSiteID),
      m_PurchaseSiteName(in_Other.m_PurchaseSiteName),
      m_PurchaseDate(in_Other.m_PurchaseDate),
      m_PurchaseNumber(in_Other.m_PurchaseNumber),
      m_bRedownload(in_Other.m_bRedownload),
      m_DownloadAddress(in_Other.m_DownloadAddress),
      m_lDownloadSize(in_Other.m_lDownloadSize),
      m_DownloadUser(in_Other.m_DownloadUser),
      m_DownloadPassword(in_Other.m_DownloadPassword),
      m_sNumberOfUpdates(in_Other.m_sNumberOfUpdates),
      m_UpdatePeriod(in_Other.m_UpdatePeriod),
      m_sMaxUpdateVersion(in_Other.m_sMaxUpdateVersion),
      m_LastUpdateDate(in_Other.m_LastUpdateDate),
      m_bBackedUp(in_Other.m_bBackedUp),
      m_bInstalled(in_Other.m_bInstalled) {}

KrdBookRightsDO::~KrdBookRightsDO() = default;

// Tells equal from different but gives no order: two different records each answer kDOAfter for
// the other, so the result cannot drive a sort. The identifier and the name play no part.
KrdDOCompareResult KrdBookRightsDO::Compare(const KrdDO& in_Other, bool) const {
    const auto* pOther = dynamic_cast<const KrdBookRightsDO*>(&in_Other);
    if (pOther == nullptr || pOther->m_lPurchaseType != m_lPurchaseType) {
        return kDOAfter;
    }
    bool bSame = false;
    // Two purchases of one ISBN with numbers "1" and "2" are different here, while for another
    // type the shared ISBN alone would make them equal.
    if (m_lPurchaseType == kNumberedPurchase) {
        bSame = m_ISBN == pOther->m_ISBN && m_PurchaseNumber == pOther->m_PurchaseNumber;
    } else if (!m_ISBN.empty() && !pOther->m_ISBN.empty()) {
        bSame = m_ISBN == pOther->m_ISBN;
    } else {
        // Reached when at least one ISBN is empty, so a record with an ISBN can still equal one
        // without if their addresses match.
        bSame = m_DownloadAddress == pOther->m_DownloadAddress;
    }
    return bSame ? kDOEqual : kDOAfter;
}

std::unique_ptr<KrdDO> KrdBookRightsDO::Clone() const {
    return std::make_unique<KrdBookRightsDO>(*this);
}

bool KrdBookRightsDO::IsSame(const KrdDO& in_Other) const {
    return Compare(in_Other, true) == kDOEqual;
}

// The owner is ignored; nothing in this class looks anything up through it.
void KrdBookRightsDO::SetOwner(KrdDSFactory*) {}

bool KrdBookRightsDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    if (!KrdDO::ReadRecord(io_Table)) {
        return false;
    }
    std::uint32_t lID = 0;
    // Read into a local first, so a failure leaves the identifier and the fields below as they
    // were.
    if (!ReadIdentity(io_Table, "ID", lID)) {
        return false;
    }
    m_pID = std::make_unique<KrdDOID>(lID);
    static_cast<void>(io_Table.GetString("ISBN", m_ISBN));
    m_lPurchaseType = ReadByte(io_Table, "PURCHTYPE");
    // ReadByte starts from 0, so a table without this field gives 0 and not the member's initial
    // 1. In the same way a missing "REDOWNLOAD" gives false, not the initial true.
    m_lBookSource = ReadByte(io_Table, "BOOKSOURCE");
    static_cast<void>(io_Table.GetString("PRSITEID", m_PurchaseSiteID));
    static_cast<void>(io_Table.GetString("PRSITENAME", m_PurchaseSiteName));
    ReadDate(io_Table, "PURCHDATE", 0, m_PurchaseDate);
    static_cast<void>(io_Table.GetString("PURCHNUM", m_PurchaseNumber));
    m_bRedownload = ReadByte(io_Table, "REDOWNLOAD") != 0;
    static_cast<void>(io_Table.GetString("DNLOADURL", m_DownloadAddress));
    static_cast<void>(io_Table.GetUInt32("DNLOADSIZE", m_lDownloadSize));
    static_cast<void>(io_Table.GetString("DNLOADUSER", m_DownloadUser));
    static_cast<void>(io_Table.GetString("DNLOADPWD", m_DownloadPassword));
    static_cast<void>(io_Table.GetInt16("NBRUPDATES", m_sNumberOfUpdates));
    // The 1 has the text parsed as a duration, unlike the two calendar dates.
    ReadDate(io_Table, "UPDPERIOD", 1, m_UpdatePeriod);
    static_cast<void>(io_Table.GetInt16("MAXUPDVERS", m_sMaxUpdateVersion));
    ReadDate(io_Table, "MAXUPDDATE", 0, m_LastUpdateDate);
    m_bBackedUp = ReadByte(io_Table, "BACKEDUP") != 0;
    m_bInstalled = ReadByte(io_Table, "INSTALLED") != 0;
    return true;
}

bool KrdBookRightsDO::WriteRecord(KrdTable& io_Table) {
    // Every value is assigned; the answer says whether one of them was refused.
    bool bOk = !m_pID || StoreUInt32(io_Table, "ID", m_pID->GetValue());
    // The store stands left of the && so that it runs even after an earlier refusal; with the
    // operands swapped, one refused field would skip those after it.
    bOk = StoreString(io_Table, "ISBN", m_ISBN) && bOk;
    // Only the low byte is stored: type 2 stays 2, but 258 would also be written as 2.
    bOk =
        StoreByte(io_Table, "PURCHTYPE", static_cast<std::uint8_t>(m_lPurchaseType & 0xFF)) && bOk;
    bOk = StoreByte(io_Table, "BOOKSOURCE", static_cast<std::uint8_t>(m_lBookSource & 0xFF)) && bOk;
    bOk = StoreString(io_Table, "PRSITEID", m_PurchaseSiteID) && bOk;
    bOk = StoreString(io_Table, "PRSITENAME", m_PurchaseSiteName) && bOk;
    bOk = StoreString(io_Table, "PURCHDATE", DateText(m_PurchaseDate)) && bOk;
    bOk = StoreString(io_Table, "PURCHNUM", m_PurchaseNumber) && bOk;
    bOk = StoreByte(io_Table, "REDOWNLOAD", m_bRedownload ? 1 : 0) && bOk;
    bOk = StoreString(io_Table, "DNLOADURL", m_DownloadAddress) && bOk;
    bOk = StoreUInt32(io_Table, "DNLOADSIZE", m_lDownloadSize) && bOk;
    bOk = StoreString(io_Table, "DNLOADUSER", m_DownloadUser) && bOk;
    bOk = StoreString(io_Table, "DNLOADPWD", m_DownloadPassword) && bOk;
    bOk = StoreInt16(io_Table, "NBRUPDATES", m_sNumberOfUpdates) && bOk;
    bOk = StoreString(io_Table, "UPDPERIOD", DateText(m_UpdatePeriod)) && bOk;
    bOk = StoreInt16(io_Table, "MAXUPDVERS", m_sMaxUpdateVersion) && bOk;
    bOk = StoreString(io_Table, "MAXUPDDATE", DateText(m_LastUpdateDate)) && bOk;
    bOk = StoreByte(io_Table, "BACKEDUP", m_bBackedUp ? 1 : 0) && bOk;
    bOk = StoreByte(io_Table, "INSTALLED", m_bInstalled ? 1 : 0) && bOk;
    // The base part is called first for the same reason: it is written even when a field above was
    // refused.
    return KrdDO::WriteRecord(io_Table) && bOk;
}

KrdDOID* KrdBookRightsDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pID && in_bCreate) {
        m_pID = std::make_unique<KrdDOID>(kNoDOID);
    }
    // The object keeps ownership. A later SetID or successful ReadRecord destroys the identifier
    // this points to, so callers must not hold it across them.
    return m_pID.get();
}

bool KrdBookRightsDO::SetID(const KrdDOID& in_ID) {
    // Only the value is taken, so the caller's identifier need not outlive the call and its
    // derived kind is not kept.
    m_pID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}
