// What the full-text benchmarks share: the media fixture book set up as its tests set it up
// (outside a test), the library's full-text control opened over the book's query folder, and
// a table of query field types read back as a book's query-type table gives them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQueryType.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "platform/fs/PathMap.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdTableCodebase.h"

namespace bench {

class FullTextBenchBook : public quillora::testing::MediaFixtureBookTest {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}
    KrdBook* GetBook() const { return Book(); }
    KrdLibrary& GetLibrary() { return m_Library; }
    std::filesystem::path Temp(const char* in_pName) { return TempPath(in_pName); }
    wstring TempWindowsPath(const char* in_pName) {
        return WidenText(plat::fs::ToWindowsPath(Temp(in_pName).string()).Value());
    }

    // Opens the control over the book's query configuration folder (its English locale made);
    // false when it does not open.
    bool OpenControl(KrdQryControlVerity& io_Control) {
        KrdQryControlVerity::ResetForTest();
        std::filesystem::create_directories(Temp("QryConfig") / "Verity" / "english");
        return io_Control.Open(TempWindowsPath("QryConfig"), u"", nullptr);
    }
};

// A table of query field types (NAME, QRYNAME, QRYTYPE) whose rows are read back as field
// types.
class FieldTypeTable {
public:
    // False when the table cannot be made at the path.
    bool Open(const wstring& in_Path) {
        // A definition the table cannot take makes the create below fail, which is checked.
        static_cast<void>(m_Table.AddField("NAME", 'C', 20, 0));
        static_cast<void>(m_Table.AddField("QRYNAME", 'C', 35, 0));
        static_cast<void>(m_Table.AddField("QRYTYPE", 'C', 1, 0));
        return m_Table.Open(in_Path, 1, 0, 0, 0) == 0;
    }
    // A new row of that query name and type, read back.
    KrdQryTypeDO Add(const char16_t* in_pQueryName, KrdQueryType in_Type) {
        if (m_Table.AppendStart() != 0 || m_Table.Blank() != 0) {
            throw std::runtime_error("cannot start a row: " + m_Table.GetLastStatus().Message());
        }
        if (m_Table.AssignString("NAME", u"f") != 0 ||
            m_Table.AssignString("QRYNAME", in_pQueryName) != 0 ||
            m_Table.AssignByte("QRYTYPE", StoredQueryType(in_Type)) != 0 || m_Table.Append() != 0) {
            throw std::runtime_error("cannot write a row: " + m_Table.GetLastStatus().Message());
        }
        KrdQryTypeDO type;
        if (!type.ReadRecord(m_Table)) {
            throw std::runtime_error("cannot read a row back: " +
                                     m_Table.GetLastStatus().Message());
        }
        return type;
    }

private:
    KrdTableCodebase m_Table;
};

}  // namespace bench
