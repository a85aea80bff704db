// Why a data source's table did not open reaches the caller of Open, beside its false.
#include <gtest/gtest.h>

#include <optional>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdSeqListDS.h"
#include "storage/TableHolderTestSupport.h"

namespace {

using krd::testing::DataSourceTest;
using krd::testing::ExclusiveFileHolder;

class KrdDSOpenFailureTest : public DataSourceTest {};

// Open answers false as it always did; GetLastStatus tells the caller why, in the table's own
// words: the host file and the cause the file layer gave. An Open that succeeds clears it.
TEST_F(KrdDSOpenFailureTest, TheTablesReasonReachesTheCallerOfOpen) {
    const wstring base = CreateTreeTable({{1, "Alpha"}, {2, "Bravo"}}, "held");
    const struct {
        const char* m_pWhat;
        const char* m_pName;
        int m_lTableKind;
        bool m_bHeld;  // another process keeps the data file to itself
        plat::ErrorCode m_Code;
        std::string m_Said;  // what the reason names
    } cases[] = {
        {"a missing table", "missing", 1, false, plat::ErrorCode::NotFound,
         TempPath("missing.dbf").string()},
        {"a table held by another program", "held", 1, true, plat::ErrorCode::InUse,
         TempPath("held.dbf").string() + ": the file is in use"},
        {"a table kind nobody makes", "held", 2, false, plat::ErrorCode::Unsupported,
         "no table of kind 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        std::optional<ExclusiveFileHolder> holder;
        if (test.m_bHeld) {
            holder.emplace(TempPath(test.m_pName + std::string(".dbf")));
        }
        KrdSeqListDS list(0);
        EXPECT_FALSE(
            list.Open(Base(test.m_pName), test.m_lTableKind, 0, KrdDOType::kAnnotation, true));
        const plat::Status& status = list.GetLastStatus();
        EXPECT_EQ(test.m_Code, status.Code()) << status.Message();
        EXPECT_NE(std::string::npos, status.Message().find(test.m_Said)) << status.Message();
        if (list.GetTable() != nullptr) {
            EXPECT_EQ(status.Message(), list.GetTable()->GetLastStatus().Message());
        }
    }
    KrdSeqListDS list(0);
    EXPECT_FALSE(list.Open(Base("missing"), 1, 0, KrdDOType::kAnnotation, true));
    ASSERT_TRUE(list.Open(base, 1, 0, KrdDOType::kAnnotation, true));
    EXPECT_TRUE(list.GetLastStatus().IsOk()) << list.GetLastStatus().Message();
    EXPECT_EQ(2u, list.KrdDS::GetCount());
}

}  // namespace
