// A small library for the navigator's tests, written through the table classes over the
// sample library: three books of stored status 0, 1 and 2, a bookcase whose shelves (of every
// shelf type 1 to 4) come from the hierarchical bookcase source, and a briefcase with one
// binder. Tests that need another bookcase write their own with WriteBookcase.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdShelfType.h"
#include "foundation/KruNormalise.h"
#include "library/BookTestSupport.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "storage/tables/KrdBriefCaseTable.h"

namespace krn::testing {

// A bookcase shelf: its record ID and shelf type.
struct ShelfType {
    std::uint32_t m_lId;
    std::uint8_t m_Type;  // as stored
};

class NavigatorLibraryTest : public quillora::testing::SampleBookTest {
protected:
    void SetUp() override {
        SampleBookTest::SetUp();
        ReleaseSampleFiles(quillora::testing::WinPath(DataFolder()));
        WriteBooks();
        WriteBookcase(DefaultBookcase(), {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 2}});
        WriteBriefcase();
        ReleaseSampleFiles(quillora::testing::WinPath(DataFolder()));
        m_Library.ClearPathCache();
        m_pTower = std::make_unique<KrnControlTower>(&m_Library);
    }

    void TearDown() override {
        m_pTower.reset();
        SampleBookTest::TearDown();
    }

    // Books 2 ("Beta book", stored status 1) and 3 ("Gamma book", status 2) join the sample's
    // installed book 1 (status 0).
    void WriteBooks() {
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        AppendSampleLibraryRecord(*pTable, 2, {u"0-00-000002-7", u"Herbal", u"Beta book", {}});
        AppendSampleLibraryRecord(*pTable, 3, {u"0-00-000003-5", u"Basic", u"Gamma book", {}});
        for (const auto& [lId, status] : {std::pair<std::uint32_t, std::uint8_t>{2, 1}, {3, 2}}) {
            ASSERT_EQ(0, pTable->SeekUInt32(lId, "ID", true));
            ASSERT_EQ(0, pTable->AssignByte("BOOKSTAT", status));
        }
        ASSERT_EQ(0, pTable->Flush());
    }

    // Root "Bookcase" with the shelves Alpha (type 1), Beta (2), Gamma (3) and Delta (4).
    // Alpha holds book 1 and the shelf "Inner" (type 2); Beta holds book 2; Delta book 3.
    static std::vector<SampleBookcaseNode> DefaultBookcase() {
        return {
            {1, 0, 1, 4, KrdDOType::kBookShelf, u"Bookcase", 0},
            {2, 1, 1, 2, KrdDOType::kBookShelf, u"Alpha", 0},
            {3, 1, 2, 1, KrdDOType::kBookShelf, u"Beta", 0},
            {4, 1, 3, 0, KrdDOType::kBookShelf, u"Gamma", 0},
            {5, 1, 4, 1, KrdDOType::kBookShelf, u"Delta", 0},
            {6, 2, 1, 0, KrdDOType::kBook, u"Handbook", 1},
            {7, 2, 2, 0, KrdDOType::kBookShelf, u"Inner", 0},
            {8, 3, 1, 0, KrdDOType::kBook, u"Herbal", 2},
            {9, 5, 1, 0, KrdDOType::kBook, u"Gamma", 3},
        };
    }

    // Writes the bookcase table anew with these records and gives the shelves their types.
    void WriteBookcase(const std::vector<SampleBookcaseNode>& in_Nodes,
                       const std::vector<ShelfType>& in_ShelfTypes) {
        WriteSampleBookcase(quillora::testing::WinPath(DataFolder() / "bookcase"), in_Nodes);
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "bookcase.dbf");
        for (const ShelfType& shelf : in_ShelfTypes) {
            ASSERT_EQ(0, pTable->SeekUInt32(shelf.m_lId, "ID", true));
            ASSERT_EQ(0, pTable->AssignByte("SHELFTYP", KrdKindByte::Copied(shelf.m_Type)));
        }
        ASSERT_EQ(0, pTable->Flush());
    }

    // A record of the briefcase table.
    struct BriefcaseRecord {
        std::uint32_t m_lId, m_lParent, m_lChildNumber, m_lChildren;
        KrdDOType m_lType;
        std::uint32_t m_lBookId;
        wstring m_Name;
    };

    // The root binder holds the binder "Herbs", which holds a reference to book 1. A test
    // fixture may write other binders.
    virtual std::vector<BriefcaseRecord> BriefcaseRecords() const {
        return {{1, 0, 1, 1, KrdDOType::kBinder, 0, u"Briefcase"},
                {2, 1, 1, 1, KrdDOType::kBinder, 0, u"Herbs"},
                {3, 2, 1, 0, KrdDOType::kBook, 1, u"Handbook reference"}};
    }

    void WriteBriefcase() {
        KrdBriefCaseTable briefcase;
        briefcase.Attach(quillora::testing::WinPath(DataFolder() / "briefcase"), 1, nullptr);
        ASSERT_TRUE(briefcase.CreateWithFields());
        KrdTable& table = *briefcase.GetTable();
        for (const BriefcaseRecord& record : BriefcaseRecords()) {
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignUInt32("ID", record.m_lId) == 0 &&
                        table.AssignString("NAME", record.m_Name) == 0 &&
                        table.AssignUInt32("PARENTID", record.m_lParent) == 0 &&
                        table.AssignUInt32("NUMCHILD", record.m_lChildren) == 0 &&
                        table.AssignUInt32("CHILDNUM", record.m_lChildNumber) == 0 &&
                        table.AssignByte("DOTYPE", StoredDOType(record.m_lType)) == 0 &&
                        table.AssignUInt32("BOOKID", record.m_lBookId) == 0 &&
                        table.AssignString("NAMESORT", MakeCompareKey(record.m_Name)) == 0 &&
                        table.Append() == 0);
        }
    }

    std::unique_ptr<KrnContainer> MakeContainer(int in_lType, const KrdDO* in_pRoot = nullptr) {
        return std::make_unique<KrnContainer>(m_pTower.get(), in_lType, in_pRoot, nullptr, -1);
    }

    // Every created node below the root in depth-first order, "name" indented by level.
    static std::vector<std::string> Listing(const KrnContainer& in_Container) {
        std::vector<std::string> lines;
        for (KrnNode* pNode : Nodes(in_Container)) {
            lines.push_back(std::string(2 * (pNode->Level() - 1), ' ') + NameOf(pNode));
        }
        return lines;
    }

    static std::vector<KrnNode*> Nodes(const KrnContainer& in_Container) {
        std::vector<KrnNode*> nodes;
        KrnNode* pRoot = in_Container.GetRoot();
        for (KrnNode* pNode = pRoot ? pRoot->NextInTree() : nullptr; pNode;
             pNode = pNode->NextInTree()) {
            nodes.push_back(pNode);
        }
        return nodes;
    }

    static KrnNode* Find(const KrnContainer& in_Container, const std::string& in_Name) {
        for (KrnNode* pNode : Nodes(in_Container)) {
            if (NameOf(pNode) == in_Name) {
                return pNode;
            }
        }
        return nullptr;
    }

    int StoredStatus(std::uint32_t in_lId) {
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        EXPECT_EQ(0, pTable->SeekUInt32(in_lId, "ID", true));
        char c = 0;
        EXPECT_EQ(0, pTable->GetChar("BOOKSTAT", c));
        return static_cast<std::uint8_t>(c);
    }

    std::unique_ptr<KrnControlTower> m_pTower;
};

}  // namespace krn::testing
