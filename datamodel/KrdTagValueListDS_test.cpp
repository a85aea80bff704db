// Tag-value lists: the records of a tag whose key equals one value, with a cached count.
#include "datamodel/KrdTagValueListDS.h"

#include <gtest/gtest.h>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/TreeRecordTestSupport.h"

namespace {

using krd::testing::DataSourceTest;
using krd::testing::SampleRecord;

class KrdTagValueListDSTest : public DataSourceTest {
protected:
    // Children 1-3 of parent 10 (stored out of order), two children of parent 20, and the
    // parents themselves under 0.
    wstring CreateFamilies() {
        return CreateTreeTable({{10, "Parent A", 0, 1},
                                {12, "A two", 10, 2},
                                {20, "Parent B", 0, 2},
                                {21, "B one", 20, 1},
                                {11, "A one", 10, 1},
                                {22, "B two", 20, 2},
                                {13, "A three", 10, 3}});
    }

    std::unique_ptr<KrdTagValueListDS> OpenChildren(const wstring& in_Base,
                                                    std::uint32_t in_lParent,
                                                    std::int32_t in_lSecond = kNoSecondKey,
                                                    int in_lKind = kKeyKind32) {
        auto pList = std::make_unique<KrdTagValueListDS>(12);
        pList->SetTagName("TREE");
        pList->SetKey(in_lParent, in_lSecond, in_lKind);
        EXPECT_TRUE(pList->Open(in_Base, 1, 0, KrdDOType::kAnnotation, true));
        return pList;
    }
};

TEST_F(KrdTagValueListDSTest, ListsOnlyTheRecordsWithTheKey) {
    wstring base = CreateFamilies();
    auto pA = OpenChildren(base, 10);
    EXPECT_EQ("A one A two A three", Walk(*pA));
    EXPECT_EQ("A three A two A one", Walk(*pA, true));
    EXPECT_EQ(3u, pA->GetCount(nullptr, nullptr));
    auto pRoots = OpenChildren(base, 0);
    EXPECT_EQ("Parent A Parent B", Walk(*pRoots));
    auto pNone = OpenChildren(base, 99);
    EXPECT_EQ("", Walk(*pNone));
    EXPECT_EQ(0u, pNone->GetCount(nullptr, nullptr));
    // With a second key: the one child at that place.
    auto pSecond = OpenChildren(base, 20, 2);
    EXPECT_EQ("B two", Walk(*pSecond));
    // A list without a key kind finds nothing.
    auto pNoKind = OpenChildren(base, 10, kNoSecondKey, 0);
    EXPECT_EQ("", Walk(*pNoKind));
    // The list stands on a match: its current record's ID.
    auto pFirst = pA->First();
    EXPECT_EQ(11u, pA->ReadCurrentID());
}

TEST_F(KrdTagValueListDSTest, TheCachedCountFollowsAppendsAndRemovals) {
    wstring base = CreateFamilies();
    auto pB = OpenChildren(base, 20);
    EXPECT_EQ(2u, pB->GetCount(nullptr, nullptr));
    // Appends elsewhere are not seen by the cached count; appends through the list are.
    KrdTableCodebase other;
    ASSERT_EQ(0, other.Open(base, 0, 0, 0, 1));
    ASSERT_TRUE(AppendTreeRecord(other, {23, "B three", 20, 3}));
    EXPECT_EQ(2u, pB->GetCount(nullptr, nullptr));
    krd::testing::TreeRecordDO child;
    child.SetName(u"B four");
    child.SetParentID(KrdDOID(20));
    ASSERT_TRUE(pB->Append(child));
    EXPECT_EQ(3u, pB->GetCount(nullptr, nullptr));
    EXPECT_EQ(24u, IdOf(child));

    // The appended child has CHILDNUM 0, so it is the first match. Removing it: the walk
    // carries on with the next match, and the cached first match is found anew (record
    // numbers changed at the pack).
    auto pFour = pB->First();
    ASSERT_EQ("B four", NameOf(pFour));
    ASSERT_TRUE(pB->RemoveCurrent(*pFour));
    EXPECT_EQ(2u, pB->GetCount(nullptr, nullptr));
    EXPECT_EQ("B one", NameOf(pB->Next(nullptr)));
    EXPECT_FALSE(pB->Previous(nullptr));  // B one is the first match now
    EXPECT_EQ("B two", NameOf(pB->Next(nullptr)));
    EXPECT_EQ("B one", NameOf(pB->Previous(nullptr)));
    auto pFresh = OpenChildren(base, 20);
    EXPECT_EQ("B one B two B three", Walk(*pFresh));
    EXPECT_EQ("B three B two B one", Walk(*pFresh, true));
    EXPECT_EQ(3u, pFresh->GetCount(nullptr, nullptr));
}

}  // namespace
