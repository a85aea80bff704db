// What the settings benchmarks share: the rows of a NAME/VALUE store and an SQLite copy of
// them (NAME indexed without regard to case), so that both sides read the same data.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchRows.h"
#include "foundation/KruText.h"
#include "preferences/KrdPreferences.h"

namespace bench {

using NameValueRows = std::vector<std::pair<std::string, std::string>>;

// Every value of every key of the store, the keys in order.
inline NameValueRows ReadNameValueRows(KrdPreferences& io_Store) {
    NameValueRows rows;
    std::vector<wstring> names;
    io_Store.GetAllNames(names);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const wstring& name : names) {
        std::vector<wstring> values;
        io_Store.GetAllValues(name, values);
        for (const wstring& value : values) {
            rows.emplace_back(NarrowText(name), NarrowText(value));
        }
    }
    return rows;
}

// Creates the database with one table of the given name holding the rows.
inline void WriteNameValueSqlite(const char* in_pProgram, const std::filesystem::path& in_Database,
                                 const std::string& in_Table, const NameValueRows& in_Rows) {
    const auto check = [in_pProgram](bool in_bOk, const char* in_pWhat) {
        CheckStep(in_pProgram, in_bOk, in_pWhat);
    };
    sqlite3* pDb = nullptr;
    check(sqlite3_open(in_Database.c_str(), &pDb) == SQLITE_OK, "sqlite open");
    // The copy is a fixture: written in one transaction without waiting for the disk, so that
    // writing many of them takes little time. The readers' settings are their own.
    const std::string create = "PRAGMA synchronous=OFF; BEGIN; CREATE TABLE " + in_Table +
                               "(name TEXT COLLATE NOCASE, value BLOB);"
                               "CREATE INDEX name_index ON " +
                               in_Table + "(name COLLATE NOCASE);";
    check(sqlite3_exec(pDb, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
          "sqlite create");
    const std::string insert = "INSERT INTO " + in_Table + " VALUES(?1, ?2)";
    sqlite3_stmt* pInsert = nullptr;
    sqlite3_prepare_v2(pDb, insert.c_str(), -1, &pInsert, nullptr);
    for (const auto& [name, value] : in_Rows) {
        sqlite3_bind_text(pInsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(pInsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        check(sqlite3_step(pInsert) == SQLITE_DONE, "sqlite insert");
        sqlite3_reset(pInsert);
    }
    sqlite3_finalize(pInsert);
    check(sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "sqlite commit");
    sqlite3_close(pDb);
}

}  // namespace bench
