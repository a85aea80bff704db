// A test writes numbers outside the kinds on purpose: its bare numbers are left alone.
TEST(Fields, UnknownTypeGivesNoClause) {
    KrdQryTypeDO field;
    field.ReadRecord(TableWith("QRYTYPE", 77));
    EXPECT_EQ(0, Clause(field, 0));
}
