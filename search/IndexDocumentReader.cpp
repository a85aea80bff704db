#include "search/IndexDocumentReader.h"

#include "datamodel/KrdDOID.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "storage/KrdTable.h"

IndexDocumentReader::IndexDocumentReader(KrdBook* in_pBook, std::uint32_t in_lID) {
    if (auto* pBriefcase = dynamic_cast<KrdBriefCase*>(in_pBook)) {
        m_pBriefcaseItem = std::make_unique<KrdUrlMediaDO>();
        // The item as its record holds it (its name), then placed as the briefcase's.
        if (std::unique_ptr<KrdTable> pTable = pBriefcase->OpenTable();
            pTable != nullptr && pTable->SeekUInt32(in_lID, "ID", true) == 0) {
            // An item that cannot be read is indexed by its id alone, as one not found.
            static_cast<void>(m_pBriefcaseItem->ReadRecord(*pTable));
        }
        m_pBriefcaseItem->SetID(KrdBinderID(in_lID));
        m_pBriefcaseItem->SetOwner(pBriefcase->GetLibrary());
        // Only a page saved in the briefcase has a document: it is a frozen page, though its
        // record may still say web address while the freeze that indexes it runs.
        wstring folder;
        if (m_pBriefcaseItem->GetLocalCopyFolder(folder) && FolderExists(folder, true)) {
            const wstring name = m_pBriefcaseItem->GetName();
            m_pBriefcaseItem->MarkFrozen(pBriefcase->GetLibrary(), name);
        }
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
