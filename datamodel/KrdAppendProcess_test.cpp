// Two processes appending through data sources to one table at once never store one ID twice.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "platform/module/Library.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::TableTest;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;

// The probe is looked up in the folder of the running test executable, so both must be placed
// together.
std::string Probe() {
    return (plat::module::ExecutableFolder().Value() / "datamodel_append_probe").string();
}

// Adds to io_lLines without resetting it, so one counter can total several outputs. The set drops
// repeated IDs while the counter keeps them.
std::set<std::uint32_t> AppendedIds(const std::string& in_Output, std::size_t& io_lLines) {
    std::set<std::uint32_t> ids;
    std::istringstream lines(in_Output);
    std::string word;
    std::uint32_t lId = 0;
    while (lines >> word) {
        // A failure line such as "append 5 failed" does not match, since its first word is
        // "append".
        if (word == "appended" && lines >> lId) {
            ids.insert(lId);
            ++io_lLines;
        }
    }
    return ids;
}

TEST_F(TableTest, TwoProcessesAppendingDrawDistinctIds) {
    {
        // The block ends this table object's life before the child processes open the table.
        KrdTableCodebase table;
        EXPECT_EQ(0, table.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("NAME", 'C', 10, 0));
        EXPECT_EQ(0, table.AddField("DOTYPE", 'C', 1, 0));
        EXPECT_EQ(0, table.AddTag("ID", "ID", nullptr, false, false, false));
        ASSERT_EQ(0, table.Open(Base("shared"), 1, 0, 0, 0));
    }
    std::string base = NarrowText(Base("shared"));
    constexpr int kEach = 300;
    CommandResult first;
    CommandResult second;
    // RunCommand hands back the exit code and output of a finished process, so each call needs its
    // own thread for the appends to overlap.
    std::thread one([&] { first = RunCommand({Probe(), base, std::to_string(kEach)}); });
    std::thread two([&] { second = RunCommand({Probe(), base, std::to_string(kEach)}); });
    one.join();
    two.join();
    ASSERT_EQ(0, first.m_lExitCode) << first.m_Output;
    ASSERT_EQ(0, second.m_lExitCode) << second.m_Output;

    std::size_t lLines = 0;
    std::set<std::uint32_t> ids = AppendedIds(first.m_Output, lLines);
    std::set<std::uint32_t> others = AppendedIds(second.m_Output, lLines);
    ids.insert(others.begin(), others.end());
    EXPECT_EQ(2u * kEach, lLines);
    // Had both processes drawn ID 5, there would still be 600 lines but at most 599 distinct IDs.
    EXPECT_EQ(2u * kEach, ids.size()) << "an ID was handed to both processes";

    // The table holds each ID once, and they are exactly 1 to 600.
    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(Base("shared"), 0, 0, 0, 0));
    ASSERT_EQ(2 * kEach, table.GetRecordCount());
    std::set<std::uint32_t> stored;
    // A failing step also ends the walk; the IDs it missed then show in the comparison with the
    // printed ones.
    for (std::int16_t lStep = table.Top("ID"); lStep == 0; lStep = table.Skip("ID", 1)) {
        std::uint32_t lId = 0;
        ASSERT_EQ(0, table.GetUInt32("ID", lId));
        EXPECT_TRUE(stored.insert(lId).second) << "ID " << lId << " stored twice";
    }
    EXPECT_EQ(ids, stored);
    // With 600 distinct IDs, a lowest of 1 and a highest of 600 leave no room for a gap.
    EXPECT_EQ(1u, *stored.begin());
    EXPECT_EQ(2u * kEach, *stored.rbegin());
}

}  // namespace
