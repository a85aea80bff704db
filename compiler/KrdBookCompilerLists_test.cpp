// The book compiler's list pass on the media fixture book: each option of UpdateLists turns on
// its own check, and the pass walks every object of the compiled book.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"

namespace {

using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

class BookCompilerListsTest : public MediaFixtureBookTest {
protected:
    // A compiler over the fixture book's folder, recording its messages and progress.
    std::unique_ptr<KrdBookCompiler> MakeListCompiler() {
        auto pCompiler = std::make_unique<KrdBookCompiler>();
        pCompiler->SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_pText1, const wstring* in_pText2,
                                             const wstring*, KrdMessageKind) {
            std::string texts = in_pText1 != nullptr ? NarrowText(*in_pText1) : "";
            if (in_pText2 != nullptr) {
                texts += "|" + NarrowText(*in_pText2);
            }
            m_ListMessages.push_back(std::to_string(in_lNumber) + " " + texts);
            return 0;
        });
        pCompiler->SetProgressCallback([this](std::int32_t in_lCurrent, std::int32_t in_lTotal,
                                              std::int32_t in_lPhase, std::int32_t, std::int32_t) {
            m_ListProgress.push_back({in_lCurrent, in_lTotal, in_lPhase});
            return true;
        });
        const wstring folder = WinPath(BookFolder());
        pCompiler->SetFolders(wstring(), folder, folder, 1);
        EXPECT_TRUE(pCompiler->CreateBook(WinPath(ProgramFolder()), &m_Library, -1, true, false));
        m_ListMessages.clear();
        m_ListProgress.clear();
        return pCompiler;
    }

    std::vector<std::string> m_ListMessages;
    std::vector<std::vector<std::int32_t>> m_ListProgress;
};

// The fixture book's objects 1 to 19 in record order: 8 to 12 have view data only on the
// distribution disk, which is not in the drive, so their texts cannot be read (40) and they have
// no view-data record (41). 5 and 7 hold their first medium in the media table as records 501
// (in the library's media table, with a format) and 502 (only on the disk): 42 for 7 alone.
// Each option of UpdateLists turns on its own check and no other.
TEST_F(BookCompilerListsTest, EachOptionRunsItsOwnCheckOverEveryObject) {
    std::unique_ptr<KrdBookCompiler> pCompiler = MakeListCompiler();
    ASSERT_NE(pCompiler->GetBook(), nullptr);
    const std::vector<std::string> unreadable = {"40 0000000008", "40 0000000009", "40 0000000010",
                                                 "40 0000000011", "40 0000000012"};
    const std::vector<std::string> viewdata = {"42 0000000007|0000000502",
                                               "41 0000000008",
                                               "41 0000000009",
                                               "41 0000000010",
                                               "41 0000000011",
                                               "41 0000000012"};
    struct Case {
        const char* m_pWhat;
        bool m_bOptions[7];
        const std::vector<std::string>* m_pProblems;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"nothing", {}, &none},
        {"all lists", {true, false, false, false, false, false, false}, &unreadable},
        {"embedded list", {false, true, false, false, false, false, false}, &unreadable},
        {"children", {false, false, true, false, false, false, false}, &none},
        {"texts", {false, false, false, true, false, false, false}, &unreadable},
        {"embedded links", {false, false, false, false, true, false, false}, &unreadable},
        {"article links", {false, false, false, false, false, true, false}, &unreadable},
        {"view data", {false, false, false, false, false, false, true}, &viewdata},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.m_pWhat);
        m_ListMessages.clear();
        m_ListProgress.clear();
        const bool* pOptions = item.m_bOptions;
        EXPECT_TRUE(pCompiler->UpdateLists(pOptions[0], pOptions[1], pOptions[2], pOptions[3],
                                           pOptions[4], pOptions[5], pOptions[6]));
        std::vector<std::string> expected = {"37 "};
        expected.insert(expected.end(), item.m_pProblems->begin(), item.m_pProblems->end());
        expected.push_back("150 ");
        EXPECT_EQ(expected, m_ListMessages);
        ASSERT_EQ(20u, m_ListProgress.size());
        EXPECT_EQ((std::vector<std::int32_t>{1, 19, 8}), m_ListProgress.front());
        EXPECT_EQ((std::vector<std::int32_t>{19, 19, 0}), m_ListProgress.back());
    }
}

}  // namespace
