// A plain record of the data-source tests' tree tables: its own identifier, its tree fields and
// its name, written and read as they are. The tests of the lists append and update it where any
// record will do (the objects of the product each add rules of their own to their records).
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "storage/KrdTable.h"

namespace krd::testing {

class TreeRecordDO : public KrdHierarchicalDO {
public:
    // DO type 14, the type the tests' tables carry.
    TreeRecordDO() { m_lDOType = KrdDOType::kAnnotation; }
    TreeRecordDO(const TreeRecordDO& in_Other)
        : KrdHierarchicalDO(in_Other), m_pID(in_Other.m_pID ? in_Other.m_pID->Clone() : nullptr) {}

    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<TreeRecordDO>(*this); }
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override {
        if (!KrdHierarchicalDO::ReadRecord(io_Table)) {
            return false;
        }
        std::uint32_t lID = 0;
        if (io_Table.GetUInt32("ID", lID) == 0) {
            m_pID = std::make_unique<KrdDOID>(lID);
        }
        return true;
    }
    KrdDOID* GetID(const wstring*, bool in_bCreate) override {
        if (!m_pID && in_bCreate) {
            m_pID = std::make_unique<KrdDOID>(kNoDOID);
        }
        return m_pID.get();
    }
    bool SetID(const KrdDOID& in_ID) override {
        m_pID = std::make_unique<KrdDOID>(in_ID.GetValue());
        return true;
    }

private:
    std::unique_ptr<KrdDOID> m_pID;
};

}  // namespace krd::testing
