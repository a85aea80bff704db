#include "pages/KrdUrlMediaDO.h"

#include "datamodel/KrdDOType.h"

KrdUrlMediaDO::KrdUrlMediaDO() {
    m_lDOType = KrdDOType::kUrlMedia;
    m_lChildDSType = KrdDSType::kNone;
}

KrdUrlMediaDO::KrdUrlMediaDO(const KrdUrlMediaDO& in_Other) = default;

KrdUrlMediaDO::~KrdUrlMediaDO() = default;

std::unique_ptr<KrdDO> KrdUrlMediaDO::Clone() const {
    return std::make_unique<KrdUrlMediaDO>(*this);
}

void KrdUrlMediaDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdUrlMediaDO::PrepareRemoval() {
    return GetDOType() != KrdDOType::kLocalUrlMedia;
}

void KrdUrlMediaDO::GetLocation(wstring& io_Location, bool, bool in_bLocalCopy) const {
    io_Location = in_bLocalCopy && !m_sLocalPath.empty() ? m_sLocalPath : m_sURL;
}

// ---- KrdReadingPlace

KrdReadingPlaceKind KrdUrlMediaDO::GetReadingPlace(const KrdDO*& /*io_pArticle*/, wstring& io_URL,
                                                   wstring& io_Title) const {
    GetLocation(io_URL, false, true);
    GetTitle(io_Title, 0, 0);
    return KrdReadingPlaceKind::kWebPage;
}
