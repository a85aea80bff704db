// The small compiled book of the list tests: a tree of eight objects and three view-data
// tables in the test's folder, a compiler that records its messages, and readers of the lists
// kept in the tree.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "storage/KrdTable.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

using Kind = KrdLibraryKind;

// A compiled book whose tables lie in the test's folder: the tree, the view data of its
// update folder (kind 16), its own view data (kind 15) and that of its second location (kind
// 9, location 2). A kind without a path is one the book cannot name.
class ListBook : public KrdQLBook {
public:
    bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool) override {
        const int lKey = in_lKind == Kind::kViewdataTable ? in_lKind * 10 + in_lLocation : in_lKind;
        const auto found = m_Paths.find(lKey);
        io_Path = found != m_Paths.end() ? found->second : wstring();
        return found != m_Paths.end();
    }
    std::unique_ptr<KrdTable> OpenTreeTable(std::int32_t) override {
        return OpenExistingTable(1, m_Paths[Kind::kMediaTable]);
    }
    // The library whose per-book paths the book's objects and passes ask for (not owned).
    void UseLibrary(KrdLibrary* in_pLibrary) { SetLibrary(in_pLibrary); }

    std::map<int, wstring> m_Paths;
};

struct ListViewRow {
    std::uint32_t m_lID;
    std::u16string m_Text;
    std::u16string m_Caption = u"";
};

// One message as the compiler received it.
struct ListMessage {
    std::int32_t m_lNumber = 0;
    std::string m_Texts;
    bool operator==(const ListMessage&) const = default;
};

std::ostream& operator<<(std::ostream& io_Stream, const ListMessage& in_Message) {
    return io_Stream << in_Message.m_lNumber << " [" << in_Message.m_Texts << "]";
}

std::vector<std::uint8_t> ListIdBytes(std::initializer_list<std::uint32_t> in_IDs) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t lID : in_IDs) {
        for (int lShift = 0; lShift < 32; lShift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(lID >> lShift));
        }
    }
    return bytes;
}

// The tree: 1 the book, 10 to 15 its items, and an item of ten digits.
constexpr std::uint32_t kTreeIDs[] = {1, 10, 11, 12, 13, 14, 15, 1000000012};

class ListUpdaterTest : public krd::testing::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        m_Book.m_Paths[Kind::kMediaTable] = Base("tree");
        m_Book.m_Paths[Kind::kUpdateViewdataTable] = Base("updview");
        m_Book.m_Paths[Kind::kBookViewdataTable] = Base("viewdata");
        m_Book.m_Paths[Kind::kViewdataTable * 10 + KrdPathLocation::kSecondaryOnly] =
            Base("diskview");
        KrdTreeTable tree;
        tree.Attach(Base("tree"), 1, nullptr);
        ASSERT_TRUE(tree.CreateTable());
        KrdTable& rows = *tree.GetTable();
        for (std::uint32_t lID : kTreeIDs) {
            ASSERT_TRUE(rows.AppendStart() == 0 && rows.Blank() == 0 &&
                        rows.AssignUInt32("ID", lID) == 0 &&
                        rows.AssignUInt32("PARENTID", lID == 1 ? 0 : 1) == 0 &&
                        rows.AssignString("NAME", u"item") == 0 && rows.Append() == 0);
        }
        ASSERT_EQ(0, rows.Close());
        // The object 10 shows an anchor; 11 has no view data at all.
        WriteView("updview", {{12, u"<p>twelve</p>"}});
        WriteView("viewdata", {{10, u"<A NAME=\"ql:000000010;target=here\">Ten</A>", u"Ten"},
                               {13, u"<p>thirteen</p>", u"Thirteen"}});
        WriteView("diskview", {{14, u"<p>fourteen</p>", u"Fourteen"}});
        m_Compiler.SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_p1, const wstring* in_p2,
                                             const wstring* in_p3, KrdMessageKind) {
            std::string texts;
            for (const wstring* pText : {in_p1, in_p2, in_p3}) {
                if (pText != nullptr) {
                    texts += (texts.empty() ? "" : "|") + NarrowText(*pText);
                }
            }
            m_Messages.push_back({in_lNumber, texts});
            return 0;
        });
    }

    void WriteView(const std::string& in_Name, const std::vector<ListViewRow>& in_Rows) {
        KrdViewdataTable table;
        table.Attach(Base(in_Name), 1, nullptr);
        ASSERT_TRUE(table.CreateTable());
        KrdTable& rows = *table.GetTable();
        for (const ListViewRow& row : in_Rows) {
            ASSERT_TRUE(rows.AppendStart() == 0 && rows.Blank() == 0 &&
                        rows.AssignUInt32("ID", row.m_lID) == 0 &&
                        rows.AssignString("VIEWDATA", row.m_Text) == 0 &&
                        rows.AssignString("CAPTION", row.m_Caption) == 0 &&
                        rows.AssignByte("FORMAT", 8) == 0 && rows.AssignByte("LOCATION", 3) == 0 &&
                        rows.AssignString("VIEWDATA2", u"second") == 0 &&
                        rows.AssignByte("LOCATION2", 2) == 0 && rows.Append() == 0);
        }
        ASSERT_EQ(0, rows.Close());
    }

    // The ids of a list field of an item's tree record.
    std::vector<std::uint32_t> TreeList(std::uint32_t in_lID, const char* in_pField) {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, Base("tree"));
        std::vector<std::uint32_t> ids;
        if (!pTree || pTree->SeekUInt32(in_lID, "ID", true) != 0) {
            ADD_FAILURE() << "no item " << in_lID;
            return ids;
        }
        std::vector<std::uint8_t> bytes(pTree->GetFieldLength(in_pField));
        if (!bytes.empty()) {
            EXPECT_EQ(
                static_cast<std::int32_t>(bytes.size()),
                pTree->GetBytes(in_pField, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        }
        for (std::size_t lAt = 0; lAt + 4 <= bytes.size(); lAt += 4) {
            ids.push_back(bytes[lAt] | bytes[lAt + 1] << 8 | bytes[lAt + 2] << 16 |
                          static_cast<std::uint32_t>(bytes[lAt + 3]) << 24);
        }
        return ids;
    }

    // Sets a list field of an item's tree record.
    void SetTreeList(std::uint32_t in_lID, const char* in_pField,
                     const std::vector<std::uint8_t>& in_Bytes) {
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(1, Base("tree"));
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(in_lID, "ID", true));
        ASSERT_EQ(0, pTree->AssignBytes(in_pField, in_Bytes.data(),
                                        static_cast<std::uint32_t>(in_Bytes.size())));
        ASSERT_EQ(0, pTree->Flush());
    }

    // A field of a view-data record as text; "-" when the table holds no such record.
    std::string ViewField(const std::string& in_Table, std::uint32_t in_lID,
                          const char* in_pField) {
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, Base(in_Table));
        if (!pTable || pTable->SeekUInt32(in_lID, "ID", true) != 0) {
            return "-";
        }
        char cValue = 0;
        if (pTable->GetFieldLength(in_pField) == 1 && pTable->GetChar(in_pField, cValue) == 0) {
            return std::to_string(static_cast<int>(cValue));
        }
        wstring text;
        EXPECT_EQ(0, pTable->GetString(in_pField, text));
        return NarrowText(text);
    }

    static std::string Ten(std::uint32_t in_lValue) {
        return NarrowText(MessageNumberText(in_lValue));
    }

    ListBook m_Book;
    KrdBookCompiler m_Compiler;
    std::vector<ListMessage> m_Messages;
};

}  // namespace
