// KrdBookRightsTable: the purchase records of the user's books: how and where a book was
// bought, how it can be downloaded again and its update rights. KrdBookRightsDO reads and
// writes its records; the table has no "DOTYPE".
//
// Fields (numbers are raw big-endian bytes in character fields; dates are texts):
//   ID C4, ISBN C30, PURCHTYPE C1, NAME C200 (the title), BOOKSOURCE C1, PRSITEID M10,
//   PRSITENAME M10, PURCHDATE C10, PURCHNUM M10, REDOWNLOAD C1, DNLOADURL M10,
//   DNLOADSIZE C4, DNLOADUSER M10, DNLOADPWD M10, NBRUPDATES C2, UPDPERIOD C10,
//   MAXUPDVERS C2, MAXUPDDATE C10, BACKEDUP C1, INSTALLED C1
// Tag: "ID" on ID (unique), keys compared as bytes.
//
// The text dump has the header "ID", "ISBN", "PT", "NAME", "BS", "PSiteID", "PSiteNm",
// "PDate", "PNum", "RD", "URL", "SIZE", "USER", "PASSWORD", "#OFUPDS", "PERIOD", "UPDVERS",
// "UPDDATE", "BU", "IN", each followed by a tab, and one empty line, then one line per
// record. The download credentials keep their columns ("USER" and "PASSWORD") but are
// written empty: a dump is a file anyone may read. No import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdBookRightsTable : public KrdQLTable {
public:
    KrdBookRightsTable() = default;
    ~KrdBookRightsTable() override = default;

    // Creates the table at the attached path (its files replaced), leaving it open; true
    // when the create succeeded.
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};
