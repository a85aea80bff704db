#include "pages/KrdAnnotationPacketDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "library/KrdBookDO.h"
#include "storage/KrdTable.h"

namespace {

// The identifier of a book's own packet, the user's notes.
constexpr std::uint32_t kDefaultPacketID = 1;

}  // namespace

KrdAnnotationPacketDO::KrdAnnotationPacketDO() {
    m_lDOType = KrdDOType::kAnnotationPacket;
    m_lChildDSType = KrdDSType::kPacketEntries;
}

KrdAnnotationPacketDO::KrdAnnotationPacketDO(const KrdBookDO& in_Book) : KrdAnnotationPacketDO() {
    m_sISBN = in_Book.GetISBN();
}

KrdAnnotationPacketDO::KrdAnnotationPacketDO(const KrdAnnotationPacketDO& in_Other)
    : KrdMediaDO(in_Other),
      m_pPacketID(in_Other.m_pPacketID ? in_Other.m_pPacketID->Clone() : nullptr),
      m_bExported(in_Other.m_bExported),
      m_sISBN(in_Other.m_sISBN),
      m_sBookName(in_Other.m_sBookName) {}

KrdAnnotationPacketDO::~KrdAnnotationPacketDO() = default;

std::unique_ptr<KrdDO> KrdAnnotationPacketDO::Clone() const {
    return std::make_unique<KrdAnnotationPacketDO>(*this);
}

KrdDOID* KrdAnnotationPacketDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pPacketID && in_bCreate) {
        m_pPacketID = std::make_unique<KrdDOID>(kNoDOID);
    }
    return m_pPacketID.get();
}

bool KrdAnnotationPacketDO::SetID(const KrdDOID& in_ID) {
    m_pPacketID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}

void KrdAnnotationPacketDO::SetDefaultPacketID() {
    m_pPacketID = std::make_unique<KrdDOID>(kDefaultPacketID);
}

void KrdAnnotationPacketDO::SetExported(const wstring& in_Isbn, const wstring& in_BookName) {
    m_bExported = true;
    m_sISBN = in_Isbn;
    m_sBookName = in_BookName;
}

bool KrdAnnotationPacketDO::ReadRecord(KrdTable& io_Table) {
    KrdMediaDO::ReadRecord(io_Table);
    std::uint32_t lID = 0;
    if (io_Table.GetUInt32("ID", lID) == 0) {
        m_pPacketID = std::make_unique<KrdDOID>(lID);
    }
    return true;
}
