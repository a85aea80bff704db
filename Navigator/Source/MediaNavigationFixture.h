// The media fixture book with one more chapter for the navigator's media tests, and a control
// tower over its library.
//
// "Reading room" is appended as the last son of the book's top article (1):
//   201 "Reading room"          MC
//     202 "Reading lamp photo"  AMI
//     203 "Reading desk"        MC
//       207 "Desk drawer"       MC
//         208 "Drawer key"      MC   (four levels below the top article)
//     204 "Reading chair photo" AMI
//     205 "Reading notes"       ME
//     206 "Reading clock photo" AMI
// so that the chapter holds three AMI media among other media, one of them below a son.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

namespace krn::testing {

class MediaNavigationTest : public quillora::testing::MediaFixtureBookTest {
protected:
    static constexpr std::uint32_t kTopArticle = 1;
    static constexpr std::uint32_t kReadingRoom = 201;
    static constexpr std::uint32_t kLampPhoto = 202;
    static constexpr std::uint32_t kReadingDesk = 203;
    static constexpr std::uint32_t kChairPhoto = 204;
    static constexpr std::uint32_t kReadingNotes = 205;
    static constexpr std::uint32_t kClockPhoto = 206;
    static constexpr std::uint32_t kDeskDrawer = 207;
    static constexpr std::uint32_t kDrawerKey = 208;

    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AppendReadingRoom();
        m_pTower = std::make_unique<KrnControlTower>(&m_Library);
    }

    void TearDown() override {
        m_pTower.reset();
        MediaFixtureBookTest::TearDown();
    }

    std::unique_ptr<KrdQLMediaDO> Article(std::uint32_t in_lID) {
        return std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
    }
    KrdBookDO* BookDO() { return Book()->GetBookDO(); }

    static std::string NameOf(const KrdDO* in_pDO) {
        return in_pDO ? NarrowText(in_pDO->GetName()) : "null";
    }

    // The book's tree table positioned on the article.
    std::unique_ptr<KrdTable> TreeAt(std::uint32_t in_lID) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        EXPECT_TRUE(pTree);
        if (pTree) {
            EXPECT_EQ(0, pTree->SeekUInt32(in_lID, "ID", true)) << in_lID;
        }
        return pTree;
    }

    void SetStoredNumber(std::uint32_t in_lID, const char* in_pField, std::uint32_t in_lValue) {
        std::unique_ptr<KrdTable> pTree = TreeAt(in_lID);
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->AssignUInt32(in_pField, in_lValue));
        ASSERT_EQ(0, pTree->Flush());
    }

    // One article of the tree table.
    struct Extra {
        std::uint32_t m_lID, m_lParent, m_lChildNumber, m_lChildren;
        std::uint8_t m_Placement, m_MediaType;
        const char16_t* m_pName;
    };

    // Appends the article to the tree table (its parent's count is the caller's).
    void AppendArticle(const Extra& in_Article) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        ASSERT_TRUE(pTree);
        Append(*pTree, in_Article);
        ASSERT_EQ(0, pTree->Flush());
    }

    std::unique_ptr<KrnControlTower> m_pTower;

private:
    static void Append(KrdTable& io_Tree, const Extra& in_Article) {
        ASSERT_TRUE(io_Tree.AppendStart() == 0 && io_Tree.Blank() == 0 &&
                    io_Tree.AssignUInt32("ID", in_Article.m_lID) == 0 &&
                    io_Tree.AssignString("NAME", in_Article.m_pName) == 0 &&
                    io_Tree.AssignString("NAMESORT", MakeCompareKey(in_Article.m_pName)) == 0 &&
                    io_Tree.AssignUInt32("PARENTID", in_Article.m_lParent) == 0 &&
                    io_Tree.AssignUInt32("CHILDNUM", in_Article.m_lChildNumber) == 0 &&
                    io_Tree.AssignUInt32("NUMCHILD", in_Article.m_lChildren) == 0 &&
                    io_Tree.AssignByte("MOTYPE", in_Article.m_Placement) == 0 &&
                    io_Tree.AssignByte("MEDIATYP", KrdKindByte::Copied(in_Article.m_MediaType)) ==
                        0 &&
                    io_Tree.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                    io_Tree.Append() == 0)
            << NarrowText(in_Article.m_pName);
    }

    void AppendReadingRoom() {
        constexpr std::uint8_t kMC = 1, kME = 2, kAMI = 3;
        std::uint32_t lTopSons = 0;
        {
            std::unique_ptr<KrdTable> pTree = TreeAt(kTopArticle);
            ASSERT_TRUE(pTree);
            ASSERT_EQ(0, pTree->GetUInt32("NUMCHILD", lTopSons));
        }
        const Extra extras[] = {
            {kReadingRoom, kTopArticle, lTopSons + 1, 5, kMC, 9, u"Reading room"},
            {kLampPhoto, kReadingRoom, 1, 0, kAMI, 101, u"Reading lamp photo"},
            {kReadingDesk, kReadingRoom, 2, 1, kMC, 9, u"Reading desk"},
            {kChairPhoto, kReadingRoom, 3, 0, kAMI, 101, u"Reading chair photo"},
            {kReadingNotes, kReadingRoom, 4, 0, kME, 1, u"Reading notes"},
            {kClockPhoto, kReadingRoom, 5, 0, kAMI, 101, u"Reading clock photo"},
            {kDeskDrawer, kReadingDesk, 1, 1, kMC, 9, u"Desk drawer"},
            {kDrawerKey, kDeskDrawer, 1, 0, kMC, 9, u"Drawer key"},
        };
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        ASSERT_TRUE(pTree);
        for (const Extra& extra : extras) {
            Append(*pTree, extra);
            if (HasFatalFailure()) {
                return;
            }
        }
        ASSERT_EQ(0, pTree->SeekUInt32(kTopArticle, "ID", true));
        ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", lTopSons + 1));
        ASSERT_EQ(0, pTree->Flush());
    }
};

}  // namespace krn::testing
