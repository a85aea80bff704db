// Test support of the article pages: the media page fixture with articles added below the
// fixture book's tree, article texts of the user's view data, and the book's merging level and
// the user's "SubArticles" set for a case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "pages/MediaPageTestSupport.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"

namespace quillora::testing {

class ArticlePageTest : public MediaPageTest {
protected:
    static constexpr std::uint8_t kMergeablePlacement = 2;
    static constexpr std::uint8_t kHtmlFormat = 8;

    // Appends an article (a text of placement 2 unless told otherwise) as the last child of
    // its parent.
    void AddArticle(std::uint32_t in_lID, std::uint32_t in_lParent, const wstring& in_Name,
                    std::uint8_t in_Placement = kMergeablePlacement,
                    KrdMediaType in_MediaType = KrdMediaType::kText) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        ASSERT_NE(nullptr, pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(in_lParent, "ID", true));
        std::uint32_t lChildren = 0;
        ASSERT_EQ(0, pTree->GetUInt32("NUMCHILD", lChildren));
        ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", lChildren + 1));
        ASSERT_EQ(0, pTree->Flush());
        ASSERT_EQ(0, pTree->AppendStart());
        ASSERT_EQ(0, pTree->Blank());
        ASSERT_EQ(0, pTree->AssignUInt32("ID", in_lID));
        ASSERT_EQ(0, pTree->AssignUInt32("PARENTID", in_lParent));
        ASSERT_EQ(0, pTree->AssignUInt32("CHILDNUM", lChildren + 1));
        ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", 0));
        ASSERT_EQ(0, pTree->AssignString("NAME", in_Name));
        ASSERT_EQ(0, pTree->AssignByte("MOTYPE", in_Placement));
        ASSERT_EQ(0, pTree->AssignByte("MEDIATYP", StoredMediaType(in_MediaType)));
        ASSERT_EQ(0, pTree->AssignByte("HTMLLEVEL", 2));
        ASSERT_EQ(0, pTree->Append());
        ASSERT_EQ(0, pTree->Flush());
    }

    // The user's copy of an article's view-data record as an HTML text kept in the record
    // (location 3); appended when the copy lacks it.
    void WriteArticleText(std::uint32_t in_lID, const wstring& in_Html) {
        WriteViewDataRecord(in_lID, kHtmlFormat, in_Html, u"", 0, u"");
        wstring path;
        ASSERT_TRUE(Book()->GetKindPath(path, KrdLibraryKind::kViewdataTable, 1, false));
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        ASSERT_NE(nullptr, pTable);
        ASSERT_EQ(0, pTable->SeekUInt32(in_lID, "ID", true));
        ASSERT_EQ(0, pTable->AssignByte("LOCATION", 3));
        ASSERT_EQ(0, pTable->Flush());
    }

    static std::string ReadFile(const std::filesystem::path& in_Path) {
        std::ifstream stream(in_Path, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    void SetMergingLevel(std::uint16_t in_wLevel) { Book()->SetCachedMergingLevel(in_wLevel); }
    void SetSubArticles(bool in_bOn) { m_Library.GetUserPreferences().SetSubArticles(in_bOn); }
};

}  // namespace quillora::testing
