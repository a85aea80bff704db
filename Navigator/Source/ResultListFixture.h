// The result tables of a merged list for the navigator's tests and benchmarks: three books'
// result tables, written through the table layer once (in a prefix and folder of their own),
// whose records are hits named "Item 000000", "Item 000001", ... spread
// unevenly over the three tables. Merged, they give the items in name order.
//
// Shared by the navigator's tests and bench/scroller_bench (failures are reported through gtest
// and, for the benchmark, by IsWritten). Each user copies the tables into a folder of its own
// (AddSources) and reads them through
// KrdTagListDS sources of DS type 3 (in the order of the name tag) added to a merged list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListCursor.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruText.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTableCodebase.h"
#include "storage/TableTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace krn::testing {

class ResultTables {
public:
    static constexpr int kBooks = 3;

    ResultTables(const std::string& in_Name, int in_lCount) : m_Name(in_Name) {
        quillora::testing::ScopedPrefix prefix;
        EXPECT_TRUE(plat::fs::DriveMapFolder());
        // Tables of their own on this thread while they are written: whatever tables an
        // earlier test of this process left on the thread are ended first (dropping them
        // would leak the thread's engine context).
        krd::testing::EndThreadTables();
        // One table at a time, under one lock for all its writes (a lock held by one table
        // object must not meet another's operations).
        for (int lBook = 0; lBook < kBooks; ++lBook) {
            KrdTableCodebase table;
            EXPECT_EQ(0, table.AddField("ID", 'C', 4, 0));
            EXPECT_EQ(0, table.AddField("NAME", 'C', 20, 0));
            EXPECT_EQ(0, table.AddField("NAMESORT", 'C', 20, 0));
            EXPECT_EQ(0, table.AddField("DOTYPE", 'C', 1, 0));
            EXPECT_EQ(0, table.AddField("PARENTID", 'C', 4, 0));
            EXPECT_EQ(0, table.AddField("CHILDNUM", 'C', 4, 0));
            EXPECT_EQ(0, table.AddField("NUMCHILD", 'C', 4, 0));
            EXPECT_EQ(0, table.Open(WindowsPath(m_Folder.Path(), lBook), 1, 0, 0, 0));
            EXPECT_TRUE(table.HoldLock());
            for (int lIndex = 0; lIndex < in_lCount; ++lIndex) {
                if (BookOf(lIndex) != lBook) {
                    continue;
                }
                const wstring name = WidenText(ItemName(lIndex));
                const bool bAppended =
                    table.AppendStart() == 0 && table.Blank() == 0 &&
                    table.AssignUInt32("ID", static_cast<std::uint32_t>(lIndex + 1)) == 0 &&
                    table.AssignString("NAME", name) == 0 &&
                    table.AssignString("NAMESORT", name) == 0 &&
                    table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQryHierarchical)) == 0 &&
                    table.Append() == 0;
                EXPECT_TRUE(bAppended) << lIndex;
                m_bWritten = m_bWritten && bAppended;
            }
            // The name tag is built over all the records at once: far cheaper than keeping it
            // up to date through every append.
            EXPECT_EQ(0, table.AddTag("NAME", "NAMESORT", nullptr, false, false, true));
            const bool bIndexed = table.CreateIndex(u"") == 0;
            EXPECT_TRUE(bIndexed);
            m_bWritten = m_bWritten && bIndexed;
            EXPECT_TRUE(table.ReleaseLock());
        }
        for (int lIndex = 0; lIndex < in_lCount; ++lIndex) {
            m_Names.push_back(WidenText(ItemName(lIndex)));
        }
        krd::testing::EndThreadTables();
    }

    const std::string& Name() const { return m_Name; }
    // Whether every record was written.
    bool IsWritten() const { return m_bWritten; }
    // The names of the list's items, in order.
    const std::vector<wstring>& Names() const { return m_Names; }

    // Copies the tables into in_Folder (once) and adds a source over each to the list (which
    // owns them); the sources, in the order of the tables.
    std::vector<KrdTagListDS*> AddSources(KrdDSListCursor& io_List,
                                          const std::filesystem::path& in_Folder) const {
        std::vector<KrdTagListDS*> sources;
        if (!std::filesystem::exists(in_Folder)) {
            std::filesystem::copy(m_Folder.Path(), in_Folder,
                                  std::filesystem::copy_options::recursive);
        }
        for (int lBook = 0; lBook < kBooks; ++lBook) {
            auto* pSource = new KrdTagListDS(KrdDSType::kQuery);
            EXPECT_TRUE(pSource->Open(WindowsPath(in_Folder, lBook), 1, 0,
                                      KrdDOType::kQryHierarchical, true));
            pSource->SetTagName("NAME");
            io_List.AddSource(pSource);
            sources.push_back(pSource);
        }
        io_List.Rebuild(false);
        return sources;
    }

    // The record number of an item in its book's table (records are appended in item order).
    static std::int32_t RecordOf(int in_lIndex) {
        std::int32_t lRecord = 0;
        for (int lIndex = 0; lIndex <= in_lIndex; ++lIndex) {
            lRecord += BookOf(lIndex) == BookOf(in_lIndex) ? 1 : 0;
        }
        return lRecord;
    }

    static std::string ItemName(int in_lIndex) {
        char name[32];
        std::snprintf(name, sizeof name, "Item %06d", in_lIndex);
        return name;
    }

    // The book of an item: spread by a multiplicative hash, so that runs of one book are short
    // and of uneven length.
    static int BookOf(int in_lIndex) {
        return static_cast<int>((static_cast<std::uint32_t>(in_lIndex) * 2654435761u >> 16) %
                                kBooks);
    }

private:
    static wstring WindowsPath(const std::filesystem::path& in_Folder, int in_lBook) {
        auto path =
            plat::fs::ToWindowsPath((in_Folder / ("hits" + std::to_string(in_lBook))).string());
        EXPECT_TRUE(path) << path.Message();
        return path ? WidenText(*path) : wstring();
    }

    std::string m_Name;
    quillora::testing::TempFolder m_Folder;
    std::vector<wstring> m_Names;
    bool m_bWritten = true;
};

}  // namespace krn::testing
