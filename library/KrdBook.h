// KrdBook: the run-time object of one installed book: the book's data-source factory and the
// way to its tables, files and settings.
//
// A book learns where its files are and reads its settings once the library attaches it to its
// library record. A book that is not attached has no record (GetBookDO is null), its
// attributes are not loaded, it locates no file (GetKindPath answers false), opens no table
// and makes no data source: every such request answers none. ReleaseDS takes back sources as
// any factory does.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"
#include "library/KrdDSFactory.h"
#include "library/KrdLibraryKind.h"
#include "storage/KrdTable.h"

class KrdBookDO;

class KrdBook : public KrdDSFactory {
public:
    KrdBook();
    ~KrdBook() override;
    KrdBook(const KrdBook&) = delete;
    KrdBook& operator=(const KrdBook&) = delete;

    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) override;
    KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) override;
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) override;
    bool ReleaseDS(KrdDS* in_pSource) override;

    // The book's own library record, not owned by the caller; null until attached.
    virtual KrdBookDO* GetBookDO();
    virtual bool IsAttributesLoaded() const;
    // The attributes "Search Engine Type" and "Media Search Engine Type": the query-handler
    // kinds for text and media searches.
    virtual int GetSearchEngineType() const;
    virtual int GetMediaSearchEngineType() const;
    // The book's search-selection word: 0 when the book is chosen for searches across books.
    std::uint32_t GetSearchSelection() const { return m_lSearchSelection; }
    void SetSearchSelection(std::uint32_t in_lWord) { m_lSearchSelection = in_lWord; }
    // The attribute "Table Type": the table kind (object-factory key) of the book's tables.
    virtual int GetTableType() const;
    // The path of a per-book kind (KrdLibraryKind) in the chosen folder; false when the book
    // cannot locate it.
    virtual bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck);
    // The book's media table (the table that also holds its tree), opened shareable, owned by
    // the caller; null when the attributes are not loaded or the path or the open fails.
    std::unique_ptr<KrdTable> OpenMediaTable();
    // Whether the book has found itself current against its copy on the distribution disk;
    // cleared when the host says that the disk may have changed, so that it compares again.
    bool IsDiskVersionChecked() const { return m_bDiskVersionChecked; }
    void SetDiskVersionChecked(bool in_bChecked) { m_bDiskVersionChecked = in_bChecked; }

private:
    std::uint32_t m_lSearchSelection = 0;
    bool m_bDiskVersionChecked = false;
};
