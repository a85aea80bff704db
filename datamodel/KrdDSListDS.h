// KrdDSListDS: a merged list (KrdDSListCursor) behind the list protocol, so that it stands
// wherever a KrdListDS can, also as a source of another merged list. Positions are 1-based
// here as in every list. Next and Previous turn the walk round when it went the other way, so
// that Previous after Next gives the item before the one given last.
//
// The list holds no table records of its own: items cannot be updated or removed through it.
#pragma once

#include <memory>

#include "datamodel/KrdListDS.h"

class KrdDSFactory;
class KrdDSListCursor;

class KrdDSListDS : public KrdListDS {
public:
    // A cursor over the factory's sources of in_lDSType, without filter or duplicate skipping.
    KrdDSListDS(int in_lDSType, KrdDSFactory* in_pFactory);
    ~KrdDSListDS() override;

    // Adds a ready data source; the cursor hands it back to the factory in the end.
    void AddSource(KrdDS* in_pSource);
    KrdDSListCursor* GetCursor() const { return m_pCursor.get(); }

    bool UpdateDO(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
    std::unique_ptr<KrdDO> FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) override;
    std::unique_ptr<KrdDO> OnEvent(int in_lCode, KrdDO* in_pObject) override;
    bool HasCursor() override;
    std::unique_ptr<KrdDO> GetPending() override;
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    // The total; the sums of the sources' two progress figures into the outputs.
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    bool RemoveCurrent(KrdDO& io_Object) override;
    std::uint32_t GetPosition() override;
    using KrdListDS::GetCount;
    using KrdListDS::Next;
    using KrdListDS::Previous;

private:
    std::unique_ptr<KrdDSListCursor> m_pCursor;
};
