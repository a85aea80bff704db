/*
 * Copies and clones a root object together with its extra word, while IsSame compares through
 * KrdDO without that word.
 */
#include "datamodel/KrdRootDO.h"

KrdRootDO::KrdRootDO() = default;

KrdRootDO::KrdRootDO(const KrdRootDO& in_Other)
    : KrdHierarchicalDO(in_Other), m_wRootWord(in_Other.m_wRootWord) {}

KrdRootDO::~KrdRootDO() = default;

std::unique_ptr<KrdDO> KrdRootDO::Clone() const {
    return std::make_unique<KrdRootDO>(*this);
}

bool KrdRootDO::IsSame(const KrdDO& in_Other) const {
    return KrdDO::IsSame(in_Other);
}
