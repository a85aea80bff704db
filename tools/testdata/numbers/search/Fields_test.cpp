// A test makes numbers outside the kinds on purpose: its casts are left alone.
TEST(Fields, UnknownTypeGivesNoClause) {
    KrdQryTypeDO field;
    field.ReadRecord(TableWith("QRYTYPE", KrdKindByte::Copied(77)));
    EXPECT_FALSE(IsTitle(field, static_cast<KrdQueryType>(77)));
}
