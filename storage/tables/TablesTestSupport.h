// Helpers shared by the tests of the table classes: a table's layout and records as texts
// that compare in one expectation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/KruText.h"
#include "storage/KrdTable.h"

namespace krd::testing {

// "NAME C40" for each field of the open table, in order.
inline std::vector<std::string> FieldNames(KrdTable& io_Table) {
    std::vector<std::string> names;
    for (auto pField = io_Table.GetFieldInfo(); pField; pField = io_Table.GetNextFieldInfo()) {
        names.push_back(pField->m_Name + " " + pField->m_cType + std::to_string(pField->m_wLength));
    }
    return names;
}

// "NAME UPPER(NAME) 0" (name, expression, unique code, " filter" when it has one) for each
// tag of the open table.
inline std::vector<std::string> TagNames(KrdTable& io_Table) {
    std::vector<std::string> tags;
    for (auto pTag = io_Table.FirstTag(); pTag; pTag = io_Table.NextTag()) {
        tags.push_back(pTag->m_Name + " " + pTag->m_Expression + " " +
                       std::to_string(pTag->m_sUnique) + (pTag->m_Filter ? " filter" : ""));
    }
    return tags;
}

// The NAME and VALUE of each record of a name/value table, in the tag's order (record order
// without one).
inline std::vector<std::pair<std::string, std::string>> NameValueRecords(
    KrdTable& io_Table, const char* in_pTag = nullptr) {
    std::vector<std::pair<std::string, std::string>> records;
    wstring name;
    wstring value;
    for (std::int16_t s = io_Table.Top(in_pTag); s == 0 && !io_Table.IsEof();
         s = io_Table.Skip(in_pTag, 1)) {
        EXPECT_EQ(0, io_Table.GetString("NAME", name));
        EXPECT_EQ(0, io_Table.GetString("VALUE", value));
        records.emplace_back(NarrowText(name), NarrowText(value));
    }
    return records;
}

}  // namespace krd::testing
