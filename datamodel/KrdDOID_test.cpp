// Identifiers: unsigned comparisons by value whatever the class, clones that keep the class.
#include "datamodel/KrdDOID.h"

#include <gtest/gtest.h>

#include <functional>

#include "datamodel/KrdFactory.h"

namespace {

TEST(KrdDOIDTest, ComparisonsAreUnsignedAndLookOnlyAtValues) {
    struct Case {
        std::uint32_t m_lA;
        std::uint32_t m_lB;
        bool m_bGreater;
        bool m_bLess;
    };
    // The first two rows are pairs that a signed comparison would answer the wrong way round:
    // 0xFFFFFFFF would count as -1, below 1, and 0x80000000 as the lowest negative number, below
    // 0.
    const Case cases[] = {
        {0xFFFFFFFFu, 1, true, false},
        {0, 0x80000000u, false, true},
        {5, 9, false, true},
        {7, 7, false, false},
    };
    for (const Case& c : cases) {
        // Through base references, across classes: the class plays no part.
        KrdBookShelfID a(c.m_lA);
        KrdBookID b(c.m_lB);
        const KrdDOID& rA = a;
        const KrdDOID& rB = b;
        EXPECT_EQ(c.m_bGreater, rA.IsGreater(rB)) << c.m_lA << " " << c.m_lB;
        EXPECT_EQ(c.m_bLess, rA.IsLess(rB)) << c.m_lA << " " << c.m_lB;
        EXPECT_EQ(c.m_lA == c.m_lB, rA.IsEqual(rB)) << c.m_lA << " " << c.m_lB;
    }
}

TEST(KrdDOIDTest, EveryKindKeepsItsClassThroughCloneAssignAndTheFactory) {
    struct Kind {
        unsigned m_lFactoryKind;
        std::function<bool(const KrdDOID&)> m_IsKind;
    };
    // Kind 5 is tested with typeid because each subclass object would also pass a dynamic_cast to
    // KrdDOID.
    const Kind kinds[] = {
        {1, [](const KrdDOID& id) { return dynamic_cast<const KrdBookID*>(&id) != nullptr; }},
        {2, [](const KrdDOID& id) { return dynamic_cast<const KrdBinderID*>(&id) != nullptr; }},
        {3, [](const KrdDOID& id) { return dynamic_cast<const KrdBookShelfID*>(&id) != nullptr; }},
        {4, [](const KrdDOID& id) { return dynamic_cast<const KrdLocalMOID*>(&id) != nullptr; }},
        {5, [](const KrdDOID& id) { return typeid(id) == typeid(KrdDOID); }},
    };
    for (const Kind& kind : kinds) {
        std::unique_ptr<KrdDOID> pId = KrdFactory().CreateDOID(kind.m_lFactoryKind, 7);
        ASSERT_TRUE(pId) << kind.m_lFactoryKind;
        EXPECT_TRUE(kind.m_IsKind(*pId));
        EXPECT_EQ(7u, pId->GetValue());
        // Changed from 7 before cloning, so that the copy must show the current value and not the
        // one given at creation.
        pId->SetValue(42);
        std::unique_ptr<KrdDOID> pCopy = pId->Clone();
        EXPECT_TRUE(kind.m_IsKind(*pCopy)) << kind.m_lFactoryKind;
        EXPECT_EQ(42u, pCopy->GetValue());
        // Assign takes the value and keeps the target's class.
        pCopy->Assign(KrdMediaTypeID(9));
        // KrdMediaTypeID is none of the five kinds in the table, so a class taken over from the
        // source would fail in each row.
        EXPECT_TRUE(kind.m_IsKind(*pCopy));
        EXPECT_EQ(9u, pCopy->GetValue());
    }
    // 0 and 6 lie just outside the factory's kinds 1 to 5; the answer is then an empty pointer.
    EXPECT_FALSE(KrdFactory().CreateDOID(0, 1));
    EXPECT_FALSE(KrdFactory().CreateDOID(6, 1));

    // The media type has no number among the factory's kinds, so its Clone is checked on an object
    // made directly.
    std::unique_ptr<KrdDOID> pType = KrdMediaTypeID(3).Clone();
    EXPECT_NE(nullptr, dynamic_cast<KrdMediaTypeID*>(pType.get()));
    // A binder identifier may be made from an identifier of any kind.
    KrdBinderID binder{KrdBookID(11)};
    EXPECT_EQ(11u, binder.GetValue());
}

}  // namespace
