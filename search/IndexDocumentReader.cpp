#include "search/IndexDocumentReader.h"

#include "datamodel/KrdDOID.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"

IndexDocumentReader::IndexDocumentReader(KrdBook* in_pBook, std::uint32_t in_lID) {
    if (auto* pBriefcase = dynamic_cast<KrdBriefCase*>(in_pBook)) {
        m_pBriefcaseItem = std::make_unique<KrdUrlMediaDO>();
        m_pBriefcaseItem->SetID(KrdBinderID(in_lID));
        m_pBriefcaseItem->SetOwner(pBriefcase->GetLibrary());
    } else {
        m_pBookItem = std::make_unique<KrdQLMediaDO>(in_pBook, KrdLocalMOID(in_lID));
    }
}

IndexDocumentReader::~IndexDocumentReader() = default;

IndexFieldReader& IndexDocumentReader::Select(std::string_view in_Field) {
    const IndexFieldKind kind = IndexFieldKindOf(in_Field);
    if (m_pField == nullptr || kind != m_Kind) {
        m_Kind = kind;
        m_pField = std::make_unique<IndexFieldReader>(m_pBookItem.get(), m_pBriefcaseItem.get());
        m_pField->Prepare(kind);
    }
    return *m_pField;
}

KrdMediaDO& IndexDocumentReader::Item() const {
    return m_pBookItem != nullptr ? static_cast<KrdMediaDO&>(*m_pBookItem)
                                  : static_cast<KrdMediaDO&>(*m_pBriefcaseItem);
}
