#include "pages/KrdMediaDO.h"

KrdMediaDO::KrdMediaDO() = default;

KrdMediaDO::KrdMediaDO(const KrdMediaDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pOwner(in_Other.m_pOwner),
      m_pLocalID(in_Other.m_pLocalID ? in_Other.m_pLocalID->Clone() : nullptr),
      m_Placement(in_Other.m_Placement) {}

KrdMediaDO::~KrdMediaDO() = default;

KrdDOID* KrdMediaDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pLocalID && in_bCreate) {
        m_pLocalID = std::make_unique<KrdLocalMOID>(kNoDOID);
    }
    return m_pLocalID.get();
}
