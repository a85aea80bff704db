// Several processes opening one library's preferences at once.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KruText.h"
#include "platform/module/Library.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/UserPreferencesTestSupport.h"

namespace {

using quillora::testing::CommandResult;
using quillora::testing::RunCommand;

std::string Probe() {
    return (plat::module::ExecutableFolder().Value() / "preferences_probe").string();
}

// Every live record of a NAME/VALUE table as "NAME=<length>" lines, read by Debian's
// python3-dbf (an xBase reader that is not ours). A memo value is stored behind a 4-byte
// header that holds the value's length (0: the bytes follow as they are), so the memo's raw
// bytes are taken as Latin-1 and the length is read from the header.
constexpr const char* kReadRecords =
    "import codecs, dbf, sys\n"
    "t = dbf.Table(sys.argv[1])\n"
    "t.open(dbf.READ_ONLY)\n"
    "t._meta.decoder = codecs.getdecoder('latin1')\n"
    "for r in t:\n"
    "    if not dbf.is_deleted(r):\n"
    "        raw = r.value.encode('latin1')\n"
    "        n = int.from_bytes(raw[:4], 'big') or len(raw) - 4\n"
    "        print(r.name.rstrip() + '=' + str(n))\n"
    "t.close()\n";

class UserPreferencesProcessTest : public krd::testing::UserPreferencesFixture {};

// Eight processes open one library 50 times each: every key keeps one record and the
// bookstore lists stay whole.
TEST_F(UserPreferencesProcessTest, EightProcessesOpeningOneLibrary) {
    std::vector<CommandResult> results(8);
    std::vector<std::thread> threads;
    for (CommandResult& result : results) {
        threads.emplace_back([&result, this] {
            result = RunCommand({Probe(), NarrowText(Base("preferences")), "50"});
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const CommandResult& result : results) {
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        EXPECT_NE(result.m_Output.find("opened 50"), std::string::npos) << result.m_Output;
    }

    const CommandResult dump = RunCommand(
        {"/usr/bin/python3", "-c", kReadRecords, (TempPath("preferences.dbf")).string()});
    ASSERT_EQ(dump.m_lExitCode, 0) << dump.m_Output;
    // One live record per key, each value of the length our reader reads.
    KrdPreferences store;
    ASSERT_TRUE(store.Open(Base("preferences")));
    std::multiset<std::string> names;
    std::istringstream lines(dump.m_Output);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find('='));
        names.insert(name);
        EXPECT_EQ(std::to_string(store.GetValueLength(WidenText(name))),
                  line.substr(line.find('=') + 1))
            << name;
    }
    for (const char* pKey : {"Quillora Server Name", "Quillora Server URL", "Active Store Name",
                             "Active Store URL", "Bookstore URL", "Bookstore Name"}) {
        EXPECT_EQ(names.count(pKey), 1u) << pKey << "\n" << dump.m_Output;
    }
    EXPECT_EQ(names.size(), 6u) << dump.m_Output;
    // The bookstore lists are whole: the server's URL and name.
    std::vector<wstring> urls;
    std::vector<wstring> storeNames;
    ASSERT_TRUE(store.GetAllValues(BookstoreURLKey, urls));
    ASSERT_TRUE(store.GetAllValues(BookstoreNameKey, storeNames));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(
        urls[0].rfind(u"https://store.example.com/scripts/redirectcgi.exe?function=signin", 0), 0u);
    EXPECT_EQ(storeNames, std::vector<wstring>{u"QuilloraStore"});
}

}  // namespace
