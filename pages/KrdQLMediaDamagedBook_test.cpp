// Article pages of a book whose media table or memos are damaged: the page says that the
// article cannot be shown (never a blank text, a blank title or the name of a file the damaged
// record gives), and the book is noted once as one that cannot give its pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"
#include "storage/KrdThreadTableState.h"

namespace quillora::testing {
namespace {

// One kind of damage to a file of the book folder.
struct DamageCase {
    const char* m_pName;
    const char* m_pFile;
    std::function<void(const std::filesystem::path&)> m_Damage;
};

void Empty(const std::filesystem::path& in_File) {
    std::filesystem::resize_file(in_File, 0);
}

void Zero(const std::filesystem::path& in_File) {
    WriteFileBytes(in_File, std::string(std::filesystem::file_size(in_File), '\0'));
}

// Keeps the header and the first block of the file.
void Cut(const std::filesystem::path& in_File) {
    constexpr std::uintmax_t kKept = 600;
    std::filesystem::resize_file(in_File, std::min(kKept, std::filesystem::file_size(in_File)));
}

// Overwrites everything after the header with bytes of no meaning.
void Garble(const std::filesystem::path& in_File) {
    constexpr std::size_t kHeader = 512;
    std::string bytes = ReadFileBytes(in_File);
    for (std::size_t l = kHeader; l < bytes.size(); ++l) {
        bytes[l] = static_cast<char>(0xA5 ^ (l * 7));
    }
    WriteFileBytes(in_File, bytes);
}

class DamagedBookPageTest : public MediaPageTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedBookPageTest, PageSaysTheArticleCannotBeShownAndTheBookIsNotedOnce) {
    const DamageCase& c = GetParam();
    const std::filesystem::path file = BookFolder() / c.m_pFile;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    c.m_Damage(file);
    NotifyFileReplaced(WinPath(file.parent_path() / file.stem()));
    // Article 4 is a text of the user's view data, article 2 a file of the book folder; each
    // page is given inline, and article 4's again as a page file.
    struct Ask {
        std::uint32_t m_lID;
        bool m_bInline;
    };
    for (const Ask ask : {Ask{4, true}, Ask{2, true}, Ask{4, false}}) {
        SCOPED_TRACE(ask.m_lID);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(ask.m_lID);
        pObject->SetMediaFlags(ask.m_bInline ? MediaFlagsDefault | kMediaFlagInlinePage
                                             : MediaFlagsDefault);
        wstring result;
        ASSERT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), result, 0, false, nullptr));
        std::string page = NarrowText(result);
        if (!ask.m_bInline) {
            ASSERT_EQ(1u, std::distance(std::filesystem::directory_iterator(PageFolder()),
                                        std::filesystem::directory_iterator()));
            page = ReadFileBytes(std::filesystem::directory_iterator(PageFolder())->path());
        }
        EXPECT_NE(std::string::npos, page.find("This article cannot be shown")) << page;
        EXPECT_EQ(std::string::npos, page.find("<H2></H2>")) << page;
        EXPECT_EQ(std::string::npos, page.find(".htm\"")) << page;
    }
    // Noted once, by the book's name and the damaged table.
    const std::vector<wstring>& notes = m_Library.GetUnreadableBooks();
    ASSERT_EQ(1u, notes.size());
    const std::string note = NarrowText(notes[0]);
    EXPECT_NE(std::string::npos, note.find("Handbook")) << note;
    EXPECT_NE(std::string::npos, note.find(file.stem().string())) << note;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedBookPageTest,
    ::testing::Values(DamageCase{"ViewDataMemosEmptied", "viewdata.fpt", Empty},
                      DamageCase{"ViewDataMemosZeroed", "viewdata.fpt", Zero},
                      DamageCase{"ViewDataMemosCut", "viewdata.fpt", Cut},
                      DamageCase{"ViewDataMemosGarbled", "viewdata.fpt", Garble},
                      DamageCase{"TreeMemosCut", "tree.fpt", Cut},
                      DamageCase{"TreeMemosGarbled", "tree.fpt", Garble},
                      DamageCase{"ViewDataIndexEmptied", "viewdata.cdx", Empty},
                      DamageCase{"ViewDataIndexGarbled", "viewdata.cdx", Garble},
                      DamageCase{"ViewDataTableCut", "viewdata.dbf", Cut}),
    [](const ::testing::TestParamInfo<DamageCase>& in_Info) { return in_Info.param.m_pName; });

}  // namespace
}  // namespace quillora::testing
