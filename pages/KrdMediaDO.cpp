#include "pages/KrdMediaDO.h"

#include "storage/KrdTable.h"

KrdMediaDO::KrdMediaDO() = default;

KrdMediaDO::KrdMediaDO(const KrdMediaDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pOwner(in_Other.m_pOwner),
      m_pLocalID(in_Other.m_pLocalID ? in_Other.m_pLocalID->Clone() : nullptr),
      m_Placement(in_Other.m_Placement),
      m_lMediaType(in_Other.m_lMediaType),
      m_ResultRank(in_Other.m_ResultRank),
      m_lSortKind(in_Other.m_lSortKind),
      m_pQueryHandler(in_Other.m_pQueryHandler),
      m_wAnnotationCount(in_Other.m_wAnnotationCount) {}

KrdMediaDO::~KrdMediaDO() = default;

KrdDOID* KrdMediaDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pLocalID && in_bCreate) {
        m_pLocalID = std::make_unique<KrdLocalMOID>(kNoDOID);
    }
    return m_pLocalID.get();
}

bool KrdMediaDO::ReadRecord(KrdTable& io_Table) {
    KrdHierarchicalDO::ReadRecord(io_Table);
    m_wAnnotationCount = 0;
    std::int16_t sCount = 0;
    if (io_Table.HasField("USERNOTE") && io_Table.GetInt16("USERNOTE", sCount) == 0) {
        m_wAnnotationCount = static_cast<std::uint16_t>(sCount);
    }
    return true;
}

std::unique_ptr<KrdMediaDO> KrdMediaDO::GetParentMediaDO() const {
    return nullptr;
}
