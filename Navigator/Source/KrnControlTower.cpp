#include "Navigator/Source/KrnControlTower.h"

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnImpControlTower.h"

namespace {

constexpr char kCheckUnit[] = "Navigator\\Source\\KrnControlTower";

}  // namespace

KrnControlTower::KrnControlTower(KrdDSFactory* in_pDSFactory)
    : m_pImp(std::make_unique<KrnImpControlTower>(in_pDSFactory)) {}

KrnControlTower::~KrnControlTower() {
    KRN_CHECK(m_pImp);
}

KrdDSFactory* KrnControlTower::GetDSFactory() const {
    return KRN_CHECK(m_pImp) ? m_pImp->GetDSFactory() : nullptr;
}
