#include "Navigator/Source/KrnFollowMeSupplier.h"

#include "Navigator/Source/KrnCheck.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdListDS.h"
#include "pages/KrdMediaDO.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnFollowMeSupplier"

namespace {

// The list's search by name answers the first key not below the one given, and the last object
// when every key is below it (the candidates then run out through the root's test).
constexpr bool kAllowLast = true;

}  // namespace

KrnFollowMeSupplier::KrnFollowMeSupplier(KrdDSFactory* in_pDSFactory)
    : m_pDSFactory(in_pDSFactory) {
    KRN_CHECK(m_pDSFactory);
}

KrnFollowMeSupplier::~KrnFollowMeSupplier() {
    KRN_CHECK(m_pDSFactory);
    Release();
}

void KrnFollowMeSupplier::Release() {
    if (m_pListDS && m_pDSFactory) {
        m_pDSFactory->ReleaseDS(m_pListDS);
    }
    m_pListDS = nullptr;
    m_pBookDO.reset();
}

std::unique_ptr<KrdDO> KrnFollowMeSupplier::FindMedia(const KrdDO* in_pRootDO,
                                                      const KrdDO* in_pBookDO,
                                                      const wstring& in_Key) {
    if (!KRN_CHECK(in_pBookDO) || !KRN_CHECK(in_pRootDO)) {
        return nullptr;
    }
    const auto* pRootMediaDO = dynamic_cast<const KrdMediaDO*>(in_pRootDO);
    if (!KRN_CHECK(pRootMediaDO) || in_Key.empty() || !m_pDSFactory) {
        return nullptr;
    }
    if (m_pBookDO && !m_pBookDO->IsSame(*in_pBookDO)) {
        Release();
    }
    if (!m_pBookDO) {
        m_pBookDO = in_pBookDO->Clone();
        if (!KRN_CHECK(m_pBookDO)) {
            return nullptr;
        }
    }
    if (!m_pListDS) {
        KrdDS* pSource = m_pDSFactory->CreateDS(KrdDSType::kBookTreeByName, m_pBookDO.get());
        m_pListDS = dynamic_cast<KrdListDS*>(pSource);
        if (!KRN_CHECK(m_pListDS)) {
            // A source of another kind still goes back to the factory that made it.
            if (pSource) {
                m_pDSFactory->ReleaseDS(pSource);
            }
            m_pBookDO.reset();
            return nullptr;
        }
    }
    std::unique_ptr<KrdDO> pCandidate = m_pListDS->FindByName(in_Key, 0, 0, kAllowLast);
    while (pCandidate) {
        const auto* pMedia = dynamic_cast<const KrdMediaDO*>(pCandidate.get());
        if (pMedia && pMedia->IsSameInBook(*pRootMediaDO)) {
            return pCandidate;
        }
        pCandidate = m_pListDS->Next(pCandidate.get());
    }
    return nullptr;
}

#undef KRN_CHECK_UNIT
