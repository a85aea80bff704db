// KrdAttributesTable: the NAME/VALUE table of one book's attributes (the kind "attributes"),
// filled from the book source's metadata while the book is compiled.
//
// Its import takes no text file: ImportText writes the book's attribute records from the
// source, which the owner sets after attaching the table and before the import, and keeps
// owning. The records are, in order: "Book Version #", "Text Date", "Compile Date",
// "User Name", "Merging Level", "Open Level", "Author", "Copyright", "Publisher", "RealISBN",
// "Search Language", "Dewey Decimal", "LOC Number", "How Often To Check",
// "Update Next Expected", "Copyright HLink Txt", "Default Bookshelf" ("Nonfiction" when the
// source gives none), "Def Shelf Internal" (the same value as "Default Bookshelf"),
// "Hyper-Query Status" ("0" when the source gives none), "WebSiteAttached", "Web Site Name",
// "Web Site URL", "Body attributes", "Background", "Overview Page #" (left out when empty),
// then each of the source's further attributes in the order it hands them out. Each record
// is written as an imported pair: an empty value is reported with message 45 and still
// written.
#pragma once

#include "storage/tables/KrdPreferencesTable.h"

class KrdMetaDataSource;

class KrdAttributesTable : public KrdPreferencesTable {
public:
    KrdAttributesTable() = default;
    ~KrdAttributesTable() override;

    // The ImportText of this table: lets the source open its files, then writes the records
    // above. False, writing nothing, when the table is not open or no source is set; false
    // when a record cannot be appended.
    bool FillFromSource();
    bool ImportText() override { return FillFromSource(); }

    // The book source's metadata (not owned; null for none).
    void SetSource(KrdMetaDataSource* in_pSource) { m_pSource = in_pSource; }
    KrdMetaDataSource* GetSource() const { return m_pSource; }

private:
    KrdMetaDataSource* m_pSource = nullptr;
};
