// Benchmark of a book's tree build against SQLite: a generated native book source ("Tree.txt"
// of N items over five levels, each item with a name, a caption and one medium, from the
// Internet or the media database) is built into its tree and viewdata tables; SQLite inserts
// the same rows (the final tree links already worked out) into two tables with the same
// indexes, in one transaction (synchronous=OFF): a batch build of new tables is one
// transaction, and ours waits for the disk no more than that. Our time includes reading and
// checking every line of the source.
//
// Usage: tree_build_bench [items...] (default 10000 100000). One line per size; the line of
// the last size is "tree-build", the others "tree-build-<items>", so that the growth from one
// size to the next shows.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "compiler/KrdQLBookContent.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdQlTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

using bench::BigEndian;
using bench::Clock;
using bench::Seconds;

// Runs of each side at each size.
constexpr int kRounds = 5;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("tree_build_bench", in_bOk, in_pWhat);
}

// One generated item with the links the build gives it.
struct Item {
    std::uint32_t m_lId = 0;
    std::uint16_t m_wLevel = 0;
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNumber = 0;
    std::uint32_t m_lChildren = 0;
    bool m_bInternet = false;
};

std::string NameOf(std::uint32_t in_lId) {
    return "Item " + std::to_string((in_lId * 2654435761u) % 1000003u) + " of the book";
}

std::string CaptionOf(std::uint32_t in_lId) {
    return "Caption of item " + std::to_string(in_lId);
}

// Items 1 .. N: one root, then levels going 1, 2, 3, 4, 3, 2, 1, ... below it.
std::vector<Item> MakeItems(std::uint32_t in_lCount) {
    std::vector<Item> items(in_lCount);
    std::vector<std::uint32_t> parents(8, 0);
    std::vector<std::uint32_t> counts(8, 0);
    for (std::uint32_t i = 0; i < in_lCount; ++i) {
        Item& item = items[i];
        item.m_lId = i + 1;
        const std::uint32_t lStep = i == 0 ? 0 : (i - 1) % 7;
        item.m_wLevel =
            i == 0 ? 0 : static_cast<std::uint16_t>(1 + (lStep < 4 ? lStep : 6 - lStep));
        item.m_bInternet = i % 2 == 0;
        const std::uint16_t w = item.m_wLevel;
        item.m_lParent = parents[w];
        counts[w] = (i == 0 || w > items[i - 1].m_wLevel) ? 1 : counts[w] + 1;
        item.m_lChildNumber = counts[w];
        if (w > 0) {
            ++items[parents[w] - 1].m_lChildren;
        }
        parents[w + 1] = item.m_lId;
    }
    return items;
}

void WriteSource(const std::filesystem::path& in_Folder, const std::vector<Item>& in_Items) {
    std::ofstream out(in_Folder / "Tree.txt", std::ios::binary);
    for (const Item& item : in_Items) {
        out << item.m_wLevel << '|' << item.m_lId << "|mc|text|"
            << (item.m_bInternet ? "internet|html|" : "mediadb|gif|") << item.m_lId << "|na|na||"
            << CaptionOf(item.m_lId) << "||0|1|english|1|" << NameOf(item.m_lId) << "\r\n";
    }
    Check(static_cast<bool>(out), "write the source");
}

double RunOurs(const std::filesystem::path& in_Folder, std::uint32_t in_lCount) {
    const auto source = plat::fs::ToWindowsPath((in_Folder / "src").string());
    const auto target = plat::fs::ToWindowsPath((in_Folder / "book").string());
    Check(source && target, "map the folders");
    const wstring sourceFolder = WidenText(*source);
    const wstring targetFolder = WidenText(*target);
    auto start = Clock::now();
    KrdQLBookContent content;
    content.SetSourceFolder(sourceFolder);
    KrdQlTreeTable tree;
    tree.Attach(targetFolder + u"\\tree", 1, nullptr);
    Check(tree.CreateTable(), "create the tree table");
    {
        KrdViewdataTable viewdata;
        viewdata.Attach(targetFolder + u"\\viewdata", 1, nullptr);
        Check(viewdata.CreateTable(), "create the viewdata table");
    }
    tree.SetBookContent(&content);
    Check(tree.Build(sourceFolder, targetFolder), "build");
    const double seconds = Seconds(start);
    Check(tree.GetTable()->GetRecordCount() == static_cast<std::int32_t>(in_lCount), "count");
    Check(tree.GetTable()->Close() == 0, "close the tree table");
    return seconds;
}

double RunSqlite(const std::filesystem::path& in_Folder, const std::vector<Item>& in_Items) {
    auto start = Clock::now();
    sqlite3* pDb = nullptr;
    Check(sqlite3_open((in_Folder / "book.sqlite").c_str(), &pDb) == SQLITE_OK, "sqlite open");
    Check(sqlite3_exec(
              pDb,
              "PRAGMA synchronous=OFF;"
              "BEGIN;"
              "CREATE TABLE tree(id BLOB, namesort TEXT, name TEXT, parentid BLOB, childnum BLOB,"
              " numchild BLOB, motype BLOB, mediatyp BLOB, dotype BLOB, usernote TEXT,"
              " paragrphno BLOB, htmllevel BLOB, lang BLOB, version BLOB, embedlist TEXT,"
              " reflist TEXT, mediadbid BLOB, duplicat BLOB);"
              "CREATE UNIQUE INDEX tree_id ON tree(id);"
              "CREATE INDEX tree_tree ON tree(parentid, childnum);"
              "CREATE INDEX tree_name ON tree(upper(namesort));"
              "CREATE INDEX tree_umdbid ON tree(mediadbid) WHERE duplicat = '0';"
              "CREATE INDEX tree_media ON tree(mediatyp, namesort) WHERE duplicat = '0';"
              "CREATE TABLE viewdata(id BLOB, viewdata BLOB, caption TEXT, hotspot TEXT,"
              " format BLOB, location BLOB, viewdata2 BLOB, format2 BLOB, location2 BLOB);"
              "CREATE UNIQUE INDEX viewdata_id ON viewdata(id);",
              nullptr, nullptr, nullptr) == SQLITE_OK,
          "sqlite create");
    sqlite3_stmt* pTree = nullptr;
    sqlite3_prepare_v2(pDb, "INSERT INTO tree VALUES(?,?,?,?,?,?,?,?,?,'',?,?,?,?,'','',?,?)", -1,
                       &pTree, nullptr);
    sqlite3_stmt* pViewdata = nullptr;
    sqlite3_prepare_v2(pDb, "INSERT INTO viewdata VALUES(?,?,?,'',?,?,'',' ',?)", -1, &pViewdata,
                       nullptr);
    const std::string blankSort(80, ' ');
    auto blob = [](sqlite3_stmt* in_pStatement, int in_lColumn, const std::string& in_Bytes) {
        sqlite3_bind_blob(in_pStatement, in_lColumn, in_Bytes.data(),
                          static_cast<int>(in_Bytes.size()), SQLITE_TRANSIENT);
    };
    auto byte = [&blob](sqlite3_stmt* in_pStatement, int in_lColumn, int in_lValue) {
        blob(in_pStatement, in_lColumn, std::string(1, static_cast<char>(in_lValue)));
    };
    auto text = [](sqlite3_stmt* in_pStatement, int in_lColumn, const std::string& in_Text) {
        sqlite3_bind_text(in_pStatement, in_lColumn, in_Text.data(),
                          static_cast<int>(in_Text.size()), SQLITE_TRANSIENT);
    };
    for (const Item& item : in_Items) {
        const std::string id = BigEndian(item.m_lId);
        blob(pTree, 1, id);
        text(pTree, 2, blankSort);
        text(pTree, 3, NameOf(item.m_lId));
        blob(pTree, 4, BigEndian(item.m_lParent));
        blob(pTree, 5, BigEndian(item.m_lChildNumber));
        blob(pTree, 6, BigEndian(item.m_lChildren));
        byte(pTree, 7, 1);
        byte(pTree, 8, 9);
        byte(pTree, 9, 4);
        byte(pTree, 10, 0);
        byte(pTree, 11, 1);
        byte(pTree, 12, 1);
        blob(pTree, 13, std::string("\0\1", 2));
        blob(pTree, 14, BigEndian(item.m_bInternet ? 0 : item.m_lId));
        byte(pTree, 15, 1);
        Check(sqlite3_step(pTree) == SQLITE_DONE, "sqlite tree insert");
        sqlite3_reset(pTree);
        blob(pViewdata, 1, id);
        blob(pViewdata, 2, item.m_bInternet ? std::to_string(item.m_lId) : BigEndian(0));
        text(pViewdata, 3, CaptionOf(item.m_lId));
        byte(pViewdata, 4, item.m_bInternet ? 8 : 1);
        byte(pViewdata, 5, item.m_bInternet ? 4 : 1);
        byte(pViewdata, 6, 0);
        Check(sqlite3_step(pViewdata) == SQLITE_DONE, "sqlite viewdata insert");
        sqlite3_reset(pViewdata);
    }
    sqlite3_finalize(pTree);
    sqlite3_finalize(pViewdata);
    Check(sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "sqlite commit");
    sqlite3_close(pDb);
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    std::vector<std::uint32_t> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
        if (sizes.back() == 0) {
            std::fprintf(stderr, "usage: tree_build_bench [items...]\n");
            return 2;
        }
    }
    if (sizes.empty()) {
        sizes = {10000, 100000};
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tree_build_bench_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    // As the installer runs: tables of this thread are not kept open after they close.
    ResetThreadTableState(1);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const std::uint32_t lCount = sizes[s];
        const std::vector<Item> items = MakeItems(lCount);
        // The machine is shared: each side runs kRounds times, in turns; its best time counts.
        // Either side's time of one run swings by half and more with the machine's load (its
        // processor time with it: neither side waits for the disk), and the first build of the
        // process is slower still; more runs make a quiet one for each side likelier.
        double ours = 1e9;
        double sqlite = 1e9;
        for (int lRound = 0; lRound < kRounds; ++lRound) {
            const std::filesystem::path round = folder / std::to_string(lRound);
            std::filesystem::create_directories(round / "src");
            std::filesystem::create_directories(round / "book");
            WriteSource(round / "src", items);
            if (lRound % 2 == 0) {
                ours = std::min(ours, RunOurs(round, lCount));
                sqlite = std::min(sqlite, RunSqlite(round, items));
            } else {
                sqlite = std::min(sqlite, RunSqlite(round, items));
                ours = std::min(ours, RunOurs(round, lCount));
            }
            std::filesystem::remove_all(round);
        }
        const std::string measure =
            s + 1 == sizes.size() ? "tree-build" : "tree-build-" + std::to_string(lCount);
        std::printf("%s ours %.6f sqlite %.6f ratio %.2f\n", measure.c_str(), ours, sqlite,
                    ours / sqlite);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
