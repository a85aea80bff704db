// Support for the merged-list tests and benchmark: a list data source over objects held in
// memory, in KrdDO::Compare order, that keeps its own position like a table list (Next and
// Previous ignore the object passed in), and a data-source factory that serves such lists per
// book. Nothing here touches a table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdListDS.h"
#include "datamodel/KrdDSFactory.h"

namespace krd::testing {

class MemoryListDS : public KrdListDS {
public:
    // The objects are sorted here (deep compare, stable).
    MemoryListDS(int in_lDSType, std::vector<std::unique_ptr<KrdDO>> in_Objects)
        : KrdListDS(in_lDSType), m_Objects(std::move(in_Objects)) {
        std::stable_sort(m_Objects.begin(), m_Objects.end(), [](const auto& a, const auto& b) {
            return a->Compare(*b, true) == kDOBefore;
        });
    }

    bool UpdateDO(KrdDO&) override { return false; }
    std::unique_ptr<KrdDO> Next(KrdDO*) override { return At(m_lPosition + 1); }
    std::unique_ptr<KrdDO> Previous(KrdDO*) override {
        return m_lPosition > 1 ? At(m_lPosition - 1) : nullptr;
    }
    std::unique_ptr<KrdDO> FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) override {
        return FindFrom(in_Object, in_lLow, in_lHigh, true);
    }
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override {
        auto pKey = m_Objects.empty() ? nullptr : m_Objects.front()->Clone();
        if (!pKey) {
            return nullptr;
        }
        pKey->SetName(in_Name);
        return FindFrom(*pKey, in_lLow, in_lHigh, in_bAllowLast);
    }
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override {
        ++m_lGoTos;
        return At(in_lPosition);
    }
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override {
        if (io_pFirst != nullptr) {
            *io_pFirst = 0;
        }
        if (io_pSecond != nullptr) {
            *io_pSecond = 0;
        }
        return static_cast<std::uint32_t>(m_Objects.size());
    }
    std::unique_ptr<KrdDO> First() override { return At(1); }
    std::unique_ptr<KrdDO> Last() override { return At(m_Objects.size()); }
    bool RemoveCurrent(KrdDO&) override { return false; }
    std::uint32_t GetPosition() override { return static_cast<std::uint32_t>(m_lPosition); }
    using KrdListDS::GetCount;
    using KrdListDS::Next;
    using KrdListDS::Previous;

    // How many positions were asked for (GoTo) and how many objects were made.
    std::uint64_t m_lGoTos = 0;
    std::uint64_t m_lMade = 0;

private:
    // The object at the 1-based position, which becomes the current one; none outside.
    std::unique_ptr<KrdDO> At(std::size_t in_lPosition) {
        if (in_lPosition < 1 || in_lPosition > m_Objects.size()) {
            return nullptr;
        }
        m_lPosition = in_lPosition;
        ++m_lMade;
        return m_Objects[in_lPosition - 1]->Clone();
    }

    // The first object at or after in_Object within the 1-based bounds (0: open); with
    // in_bAllowLast the last object of the bounds when every one goes before it.
    std::unique_ptr<KrdDO> FindFrom(const KrdDO& in_Object, int in_lLow, int in_lHigh,
                                    bool in_bAllowLast) {
        std::size_t lLow = in_lLow > 0 ? static_cast<std::size_t>(in_lLow) : 1;
        std::size_t lHigh =
            in_lHigh > 0 ? std::min<std::size_t>(in_lHigh, m_Objects.size()) : m_Objects.size();
        if (lLow > lHigh) {
            return nullptr;
        }
        auto first = m_Objects.begin() + static_cast<std::ptrdiff_t>(lLow - 1);
        auto last = m_Objects.begin() + static_cast<std::ptrdiff_t>(lHigh);
        auto found = std::lower_bound(first, last, &in_Object, [](const auto& a, const KrdDO* b) {
            return a->Compare(*b, true) == kDOBefore;
        });
        if (found == last) {
            return in_bAllowLast ? At(lHigh) : nullptr;
        }
        return At(static_cast<std::size_t>(found - m_Objects.begin()) + 1);
    }

    std::vector<std::unique_ptr<KrdDO>> m_Objects;
    std::size_t m_lPosition = 0;
};

}  // namespace krd::testing
