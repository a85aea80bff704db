// KrdNetworkUsersTable: the users of a library shared over a network, with their names and
// passwords. KrdNetworkUserDO reads and writes its records.
//
// Fields (numbers are raw big-endian bytes in character fields):
//   ID C4, NAME C40 (the user's name), NAMESORT C40 (its sort key), LASTNAME C40,
//   FIRSTNAME C40, PASSWORD C12 (no password: the check value that the network users'
//   service writes, ":" and 11 characters of base64; a value without ":" is a password that
//   an older version kept in the clear, replaced at the user's next login)
// Tags, keys compared as bytes: "ID" on ID (unique), "NAME" on UPPER(NAMESORT) (unique: a
// second user whose sort key differs only in letter case is stored but left out of it).
//
// The text dump has the header "ID", "User", "SortedUser", "LastName", "FirstName",
// "Password" and two empty lines, then one line per user. The dump keeps the "Password"
// column but leaves it empty: a dump is a file anyone may read and a password does not
// belong in it. No import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdNetworkUsersTable : public KrdQLTable {
public:
    KrdNetworkUsersTable() = default;
    ~KrdNetworkUsersTable() override = default;

    // Creates the table at the attached path (its files replaced), leaving it open; true
    // when the create succeeded.
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};
