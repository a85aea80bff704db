/*
 * Builds the implementation over the given factory and answers the factory query through it,
 * giving null when the check on the implementation fails.
 */
#include "Navigator/Source/KrnControlTower.h"

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnImpControlTower.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnControlTower"

KrnControlTower::KrnControlTower(KrdDSFactory* in_pDSFactory)
    : m_pImp(std::make_unique<KrnImpControlTower>(in_pDSFactory)) {}

KrnControlTower::~KrnControlTower() {
    KRN_CHECK(m_pImp);
}

KrdDSFactory* KrnControlTower::GetDSFactory() const {
    return KRN_CHECK(m_pImp) ? m_pImp->GetDSFactory() : nullptr;
}

#undef KRN_CHECK_UNIT
