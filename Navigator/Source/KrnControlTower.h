// KrnControlTower: the one control tower of an open library. Every navigator is built on it;
// it keeps the change lists through which a change made by one navigator reaches every node
// container (and from there every navigator) that shows such objects. The facade owns its
// implementation (KrnImpControlTower), which the navigator code reaches through GetImp.
//
// Every container must have left the lists before the tower is deleted.
// Checks report with the unit "Navigator\Source\KrnControlTower" (see KrnCheck.h).
#pragma once

#include <memory>

class KrdDSFactory;
class KrnImpControlTower;

class KrnControlTower {
public:
    // Makes the implementation over the library (which must be a KrdLibrary).
    explicit KrnControlTower(KrdDSFactory* in_pDSFactory);
    virtual ~KrnControlTower();
    KrnControlTower(const KrnControlTower&) = delete;
    KrnControlTower& operator=(const KrnControlTower&) = delete;

    KrdDSFactory* GetDSFactory() const;
    KrnImpControlTower* GetImp() const { return m_pImp.get(); }

private:
    std::unique_ptr<KrnImpControlTower> m_pImp;
};
