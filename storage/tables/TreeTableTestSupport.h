// Helpers of the tree build's tests: a book's folders in the test's temporary folder, the
// tree and viewdata tables created as the compiler creates them, the messages a build
// reports, and the records it wrote read back field by field.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace krd::testing {

// One numbered message: its number and texts (absent texts empty).
struct BuildMessage {
    std::int32_t m_lNumber = 0;
    std::string m_Text1;
    std::string m_Text2;
    std::string m_Text3;

    bool operator==(const BuildMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& io_Stream, const BuildMessage& in_Message) {
    return io_Stream << in_Message.m_lNumber << " [" << in_Message.m_Text1 << "|"
                     << in_Message.m_Text2 << "|" << in_Message.m_Text3 << "]";
}

// A message with the counter and ID in their ten-digit form, as the build's messages carry
// them.
inline BuildMessage ItemMessage(std::int32_t in_lNumber, std::uint32_t in_lCounter,
                                std::uint32_t in_lId, const std::string& in_Text3 = "") {
    return {in_lNumber, NarrowText(MessageNumberText(in_lCounter)),
            NarrowText(MessageNumberText(in_lId)), in_Text3};
}

struct TreeRecord {
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNumber = 0;
    std::uint32_t m_lChildren = 0;
    int m_lPlacement = 0;
    int m_lCategory = 0;
    int m_lObjectType = 0;
    int m_lParagraph = 0;
    int m_lHtmlLevel = 0;
    int m_lLanguage = 0;
    int m_lVersion = 0;
    std::uint32_t m_lMediaDBId = 0;
    int m_lDuplicate = 0;
    std::string m_Name;
};

struct ViewdataRecord {
    std::string m_Viewdata;
    std::string m_Caption;
    std::string m_Hotspot;
    int m_lFormat = 0;
    int m_lLocation = 0;
    std::string m_Viewdata2;
    int m_lFormat2 = 0;
    int m_lLocation2 = 0;
};

class TreeBuildTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        std::filesystem::create_directories(TempPath("src"));
        std::filesystem::create_directories(TempPath("book"));
    }

    wstring SourceFolder() const { return WindowsForm(TempPath("src")); }
    wstring TargetFolder() const { return WindowsForm(TempPath("book")); }

    // The tree table at book\tree and the viewdata table at book\viewdata (+ suffix), both
    // new; the tree table is left open for the build, as the compiler leaves it.
    void CreateTables(KrdTreeTable& io_Tree, bool in_bUpdate = false,
                      const wstring& in_Suffix = u"") {
        io_Tree.SetUpdateFlag(in_bUpdate);
        io_Tree.SetUpdateSuffix(in_Suffix);
        io_Tree.Attach(TargetFolder() + u"\\tree", 1, nullptr);
        ASSERT_TRUE(io_Tree.CreateTable());
        KrdViewdataTable viewdata;
        viewdata.Attach(TargetFolder() + u"\\viewdata" + (in_bUpdate ? in_Suffix : u""), 1,
                        nullptr);
        ASSERT_TRUE(viewdata.CreateTable());
        io_Tree.SetMessageCallback(
            0, [this](std::uint32_t, std::int32_t in_lNumber, const wstring* in_pText1,
                      const wstring* in_pText2, const wstring* in_pText3, KrdMessageKind in_Kind) {
                // Announcements of tables opened or created are no fault of the source.
                if (in_Kind == KrdMessageKind::kAsk) {
                    auto text = [](const wstring* in_pText) {
                        return in_pText != nullptr ? NarrowText(*in_pText) : std::string();
                    };
                    m_Messages.push_back(
                        {in_lNumber, text(in_pText1), text(in_pText2), text(in_pText3)});
                }
                return 0;
            });
    }

    static std::string Text(KrdTable& io_Table, const char* in_pField) {
        wstring value;
        EXPECT_EQ(0, io_Table.GetString(in_pField, value)) << in_pField;
        return NarrowText(value);
    }
    static std::uint32_t Number(KrdTable& io_Table, const char* in_pField) {
        std::uint32_t lValue = 0;
        EXPECT_EQ(0, io_Table.GetUInt32(in_pField, lValue)) << in_pField;
        return lValue;
    }
    static int Byte(KrdTable& io_Table, const char* in_pField) {
        char cValue = 0;
        EXPECT_EQ(0, io_Table.GetChar(in_pField, cValue)) << in_pField;
        return static_cast<unsigned char>(cValue);
    }

    // Every record of the tree table by ID, in record order.
    static std::map<std::uint32_t, TreeRecord> TreeRecords(KrdTreeTable& io_Tree) {
        std::map<std::uint32_t, TreeRecord> records;
        KrdTable& t = *io_Tree.GetTable();
        for (std::int16_t s = t.Top(nullptr); s == 0 && !t.IsEof(); s = t.Skip(nullptr, 1)) {
            std::int16_t sVersion = 0;
            EXPECT_EQ(0, t.GetInt16("VERSION", sVersion));
            records[Number(t, "ID")] = {
                Number(t, "PARENTID"),  Number(t, "CHILDNUM"),
                Number(t, "NUMCHILD"),  Byte(t, "MOTYPE"),
                Byte(t, "MEDIATYP"),    Byte(t, "DOTYPE"),
                Byte(t, "PARAGRPHNO"),  Byte(t, "HTMLLEVEL"),
                Byte(t, "LANG"),        static_cast<std::uint16_t>(sVersion),
                Number(t, "MEDIADBID"), Byte(t, "DUPLICAT"),
                Text(t, "NAME")};
        }
        return records;
    }

    // Every record of the viewdata table (+ suffix) by ID.
    std::map<std::uint32_t, ViewdataRecord> ViewdataRecords(const wstring& in_Suffix = u"") {
        std::map<std::uint32_t, ViewdataRecord> records;
        KrdTableCodebase t;
        EXPECT_EQ(0, t.Open(TargetFolder() + u"\\viewdata" + in_Suffix, 0, 0, 0, 0));
        for (std::int16_t s = t.Top(nullptr); s == 0 && !t.IsEof(); s = t.Skip(nullptr, 1)) {
            records[Number(t, "ID")] = {Text(t, "VIEWDATA"), Text(t, "CAPTION"),
                                        Text(t, "HOTSPOT"),  Byte(t, "FORMAT"),
                                        Byte(t, "LOCATION"), Text(t, "VIEWDATA2"),
                                        Byte(t, "FORMAT2"),  Byte(t, "LOCATION2")};
        }
        EXPECT_EQ(0, t.Close());
        return records;
    }

    std::vector<BuildMessage> m_Messages;
};

}  // namespace krd::testing
