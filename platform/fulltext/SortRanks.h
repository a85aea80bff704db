// The order of a database's documents by a sort slot, shared by the searches of one state of a
// collection. Internal to the kit: it names Xapian types.
//
// A search ordered by one slot ascending compares each hit's value with others; reading every
// hit's value from the slot's stream costs more than matching it. The values of one state of a
// database never change, so they are read once per slot, for every document, and each
// document's value is kept as its place among the slot's distinct values (byte order): a hit's
// place is then one array read and its comparisons are of numbers.
#pragma once

#include <xapian.h>

#include <cstdint>
#include <map>
#include <vector>

namespace plat::fulltext {

class SortRanks {
public:
    // in_Database: the state whose documents are ranked; kept for the reads.
    explicit SortRanks(Xapian::Database in_Database);

    // By document number (0 to the state's last): the place of the document's value of the slot
    // among the slot's distinct values, 1 for the lowest; 0 for a document without one (an
    // empty key sorts before every other). Equal values share a place, so that comparing
    // places orders as comparing the values does. Read on the slot's first use; throws what
    // Xapian throws for a failed read (then nothing is kept for the slot).
    const std::vector<std::uint32_t>& Of(Xapian::valueno in_lSlot);

private:
    std::vector<std::uint32_t> Read(Xapian::valueno in_lSlot) const;

    Xapian::Database m_Database;
    std::map<Xapian::valueno, std::vector<std::uint32_t>> m_Ranks;  // by slot, once read
};

}  // namespace plat::fulltext
