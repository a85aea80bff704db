// KrdRootDO: the hierarchical object that the navigator puts at the top of a tree whose data
// source gives none. It adds one 16-bit word that the navigator sets and reads.
#pragma once

#include <cstdint>

#include "datamodel/KrdHierarchicalDO.h"

class KrdRootDO : public KrdHierarchicalDO {
public:
    KrdRootDO();
    KrdRootDO(const KrdRootDO& in_Other);
    ~KrdRootDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    bool IsSame(const KrdDO& in_Other) const override;

    std::uint16_t GetRootWord() const { return m_wRootWord; }
    void SetRootWord(std::uint16_t in_wWord) { m_wRootWord = in_wWord; }

private:
    std::uint16_t m_wRootWord = 0;
};
