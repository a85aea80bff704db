// KrdBriefCaseTable: the user's briefcase, a tree of binders and of references to books,
// articles of books and web pages, each entry with a name, a description and a URL. The tree
// lies in the tree fields that KrdHierarchicalDS maintains.
//
// Fields (numbers are raw big-endian bytes in character fields):
//   ID C4, NAME M10, PARENTID C4 (0 for the root), NUMCHILD C4, CHILDNUM C4 (from 1),
//   DOTYPE C1, BOOKID C4, MOID C4 (the article within that book), DESCRIPT M10, URL M10,
//   NAMESORT C80 (the sort key of NAME)
// Tags, keys compared as bytes: "NAME" on UPPER(NAMESORT), "ID" on ID (unique), "BOOKID" on
// BOOKID, "TREE" on PARENTID+CHILDNUM (unique), "FULLMOID" on BOOKID+MOID (unique),
// "BINDIMP" on DOTYPE+NAMESORT. A unique tag stores a second record of one key but leaves it
// out of the tag.
//
// A new briefcase holds its root record: ID 1, PARENTID 0, NUMCHILD 0, CHILDNUM 1, DOTYPE 2
// (a binder), the texts blank. While the briefcase is upgraded, the new table is created
// without it (CreateWithFields) and filled from the old one (CopyFromOldTable), whose root
// comes across with the other records.
//
// The text dump has the header "ID       ", "ParentID ", "ChildNum ", "NumOfChil", "DO",
// "BookID   ", "MOID     ", "URL", "Name" and then one line per record (DESCRIPT and
// NAMESORT are left out). No import of dump rows.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdBriefCaseTable : public KrdQLTable {
public:
    // The briefcase version whose tables CopyFromOldTable can copy.
    static constexpr std::uint16_t kCopyableVersion = 1;

    KrdBriefCaseTable() = default;
    ~KrdBriefCaseTable() override = default;

    // CreateWithFields, then the root record. False, and no root record, when the create
    // fails.
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // Creates the table with its fields and tags at the attached path (its files replaced),
    // leaving it open and empty.
    bool CreateWithFields();
    // Appends the root record; false when the table refuses it.
    bool AddRootRecord();
    // Fills this new, open table with every record of the briefcase table at the base path
    // in_Path, which is of briefcase version in_wVersion; each NAMESORT is computed anew from
    // NAME. The old table is opened through the object factory with this table's type key
    // and closed again. False when no table object is made, the old table reports a failure
    // on open, the version is not one this operation can copy (nothing is copied, so that
    // the caller keeps the old briefcase) or a record cannot be appended (the caller must not
    // take a part copy for the briefcase). An old table that does not open at all throws
    // KruException code 9 with its path.
    bool CopyFromOldTable(const wstring& in_Path, std::uint16_t in_wVersion);
};
