// KrnSettingsKeeper: keeps a navigator's root visibility and maximum level while an operation
// walks the first level with settings of its own, and puts them back when it goes out of
// scope (root visibility first, then the maximum level). The settings belong to the shared
// node creator, so every navigator on the tree sees the temporary ones meanwhile.
//
// Single-threaded.
#pragma once

#include <cstdint>

class KrnImpDONav;

class KrnSettingsKeeper {
public:
    // Records both settings of the navigator (which must outlive the keeper).
    explicit KrnSettingsKeeper(KrnImpDONav& io_Navigator);
    ~KrnSettingsKeeper();
    KrnSettingsKeeper(const KrnSettingsKeeper&) = delete;
    KrnSettingsKeeper& operator=(const KrnSettingsKeeper&) = delete;

    // The settings of a walk over the first level only: maximum level 1, root hidden.
    void WalkFirstLevel();

private:
    KrnImpDONav* m_pNavigator;
    std::uint8_t m_bRootVisible = 0;
    std::int16_t m_sMaxLevel = 0;
};
