// KrdSeqListDS: the records of a table in record-number order, without a tag. Its position is
// the table's own: whatever record the table stands on. Removing marks the record deleted
// without packing (the table packs at the latest when it goes); walks pass over marked records.
#pragma once

#include "datamodel/KrdListDS.h"

class KrdSeqListDS : public KrdListDS {
public:
    explicit KrdSeqListDS(int in_lDSType);
    ~KrdSeqListDS() override;

    // The object writes itself into the record at which the table stands, which is written back.
    bool UpdateDO(KrdDO& io_Object) override;
    bool Append(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    using KrdListDS::Next;
    using KrdListDS::Previous;
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    // Marks the current record deleted; false when the table refuses.
    bool RemoveCurrent(KrdDO& io_Object) override;
    // The table's record number.
    std::uint32_t GetPosition() override;
};
