// What a data object's WriteRecord answers: the fields its table holds are written, a field the
// table lacks is passed over, and a value the table refuses makes the answer false with the
// table's reason.
#include <gtest/gtest.h>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdBinderDO.h"
#include "storage/KrdTableCodebase.h"

namespace {

using krd::testing::DataSourceTest;

class KrdDOWriteTest : public DataSourceTest {};

TEST_F(KrdDOWriteTest, FieldsTheTableLacksArePassedOverAndARefusalIsTheAnswer) {
    const wstring base = CreateTreeTable({{1, "Root", 0, 0, 11}});
    KrdBinderDO binder;  // writes DESCRIPT, which the tree table has not
    binder.SetName(u"Shelf");

    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(base, 0, 0, 0, 0));
    ASSERT_EQ(0, table.GoTo(1));
    EXPECT_TRUE(binder.WriteRecord(table)) << table.GetLastStatus().Message();
    ASSERT_EQ(0, table.WriteRecord());
    wstring name;
    ASSERT_EQ(0, table.GetString("NAME", name));
    EXPECT_EQ(u"Shelf", name.substr(0, 5));

    // A table that stands on no record takes no value: the answer says so, with the table.
    ASSERT_EQ(0, table.Close());
    const wstring empty = CreateTreeTable({}, "empty");
    ASSERT_EQ(0, table.Open(empty, 0, 0, 0, 0));
    EXPECT_FALSE(binder.WriteRecord(table));
    EXPECT_FALSE(table.GetLastStatus().IsOk());
    EXPECT_NE(table.GetLastStatus().Message().find("empty"), std::string::npos)
        << table.GetLastStatus().Message();
    ASSERT_EQ(0, table.Close());
}

}  // namespace
