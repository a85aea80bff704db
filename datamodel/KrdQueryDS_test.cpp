#include "datamodel/KrdQueryDS.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruText.h"
#include "pages/KrdQLMediaDO.h"
#include "search/KrdQryHandler.h"

namespace {

// A handler that serves a fixed list of hits, each a media object named by the hit, with its
// rank byte. Results are numbered from 1; the current one moves with every answer.
class FixedHitsHandler : public KrdQryHandler {
public:
    struct Hit {
        std::uint8_t m_Rank;
        const char16_t* m_pName;
    };

    explicit FixedHitsHandler(std::vector<Hit> in_Hits)
        : KrdQryHandler(nullptr, nullptr), m_Hits(std::move(in_Hits)) {}

    // Nothing to open, index or run: the hits are fixed.
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool AddAllDocuments() override { return false; }
    bool BeginIndexUpdate(std::uint32_t, std::int32_t, bool) override { return false; }
    bool AddDocument(KrdDO&) override { return false; }
    bool EndIndexUpdate(bool) override { return false; }
    bool RunQuery(KrdQuery&) override { return true; }
    bool FreeSearch() override { return true; }
    bool IsReady() override { return true; }

    std::unique_ptr<KrdDO> FirstResult(std::uint8_t& io_Rank) override { return At(1, io_Rank); }
    std::unique_ptr<KrdDO> NextResult(std::uint8_t& io_Rank) override {
        return At(m_lCurrent + 1, io_Rank);
    }
    std::unique_ptr<KrdDO> PreviousResult(std::uint8_t& io_Rank) override {
        return At(m_lCurrent - 1, io_Rank);
    }
    std::unique_ptr<KrdDO> LastResult(std::uint8_t& io_Rank) override {
        return At(m_Hits.size(), io_Rank);
    }
    std::unique_ptr<KrdDO> FetchResult(std::uint32_t in_lNumber, std::uint8_t& io_Rank) override {
        return At(in_lNumber, io_Rank);
    }
    std::uint32_t GetSearchCounts(int* io_pFirst, int* io_pSecond) override {
        *io_pFirst = 3;
        *io_pSecond = 4;
        return static_cast<std::uint32_t>(m_Hits.size());
    }
    std::uint32_t GetCurrentIndex() override { return static_cast<std::uint32_t>(m_lCurrent); }
    // The first hit of that exact name within the bounds.
    std::unique_ptr<KrdDO> FindResultByText(const wstring& in_Text, int in_lLow, int in_lHigh, bool,
                                            std::uint8_t& io_Rank) override {
        for (int l = in_lLow; l <= in_lHigh; ++l) {
            if (l >= 1 && static_cast<std::size_t>(l) <= m_Hits.size() &&
                in_Text == m_Hits[l - 1].m_pName) {
                return At(static_cast<std::size_t>(l), io_Rank);
            }
        }
        return nullptr;
    }

    int m_lFetches = 0;

private:
    std::unique_ptr<KrdDO> At(std::size_t in_lNumber, std::uint8_t& io_Rank) {
        if (in_lNumber < 1 || in_lNumber > m_Hits.size()) {
            return nullptr;
        }
        ++m_lFetches;
        m_lCurrent = in_lNumber;
        io_Rank = m_Hits[in_lNumber - 1].m_Rank;
        auto pHit = std::make_unique<KrdQLMediaDO>();
        pHit->SetName(m_Hits[in_lNumber - 1].m_pName);
        return pHit;
    }

    std::vector<Hit> m_Hits;
    std::size_t m_lCurrent = 0;
};

std::unique_ptr<KrdQLMediaDO> Target(std::uint8_t in_Rank, const char16_t* in_pName) {
    auto pTarget = std::make_unique<KrdQLMediaDO>();
    pTarget->SetName(in_pName);
    pTarget->SetResultRank(in_Rank);
    return pTarget;
}

std::string FoundName(const KrdDO* in_pObject) {
    return in_pObject != nullptr ? NarrowText(in_pObject->GetName()) : "none";
}

std::uint8_t RankOf(const KrdDO* in_pObject) {
    const auto* pMedia = dynamic_cast<const KrdMediaDO*>(in_pObject);
    return pMedia != nullptr ? pMedia->GetResultRank() : 0;
}

// Ordered by rank, highest first, then by sort key ("Beta", "Beta!" and "beta" share one).
std::vector<FixedHitsHandler::Hit> SampleHits() {
    return {{9, u"Alpha"}, {6, u"Beta"}, {5, u"Beta!"}, {5, u"beta"}, {5, u"Gamma"}, {1, u"Delta"}};
}

TEST(QueryDSTest, FindLikeFindsTheVeryObjectAmongEqualHits) {
    struct Case {
        std::uint8_t m_Rank;
        const char16_t* m_pName;
        const char* m_pExpected;
        std::uint8_t m_ExpectedRank;
    };
    const Case cases[] = {
        {10, u"Zeta", "Alpha", 9},    // ranked above every hit: the first
        {5, u"beta", "beta", 5},      // the same one, found forward of the landing
        {5, u"Beta", "Beta", 6},      // the same one, found backward (another rank)
        {5, u"BETA?", "Beta", 6},     // equal to several, the same as none: the first equal
        {5, u"Epsilon", "Gamma", 5},  // equal to none: where it would stand
        {3, u"Zulu", "Delta", 1},     // below the ranks before the last
        {0, u"Gamma", "Gamma", 5},    // no rank byte: found by its text
        {0, u"Omega", "none", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pName));
        KrdQueryDS source(3, nullptr);
        source.SetHandler(std::make_unique<FixedHitsHandler>(SampleHits()));
        std::unique_ptr<KrdQLMediaDO> pTarget = Target(test.m_Rank, test.m_pName);
        std::unique_ptr<KrdDO> pFound = source.FindLike(*pTarget, 0, 0);
        EXPECT_EQ(FoundName(pFound.get()), test.m_pExpected);
        EXPECT_EQ(RankOf(pFound.get()), test.m_ExpectedRank);
    }
}

// The search bisects: a long list costs a few fetches, not one per hit.
TEST(QueryDSTest, FindInResultsBisects) {
    std::vector<FixedHitsHandler::Hit> hits;
    static const char16_t* const kNames[] = {u"a", u"b", u"c", u"d"};
    for (int l = 0; l < 1000; ++l) {
        hits.push_back({static_cast<std::uint8_t>(250 - l / 4), kNames[l % 4]});
    }
    auto pHandler = std::make_unique<FixedHitsHandler>(hits);
    FixedHitsHandler* pCounter = pHandler.get();
    KrdQueryDS source(3, nullptr);
    source.SetHandler(std::move(pHandler));
    std::unique_ptr<KrdDO> pFound = source.FindInResults(*Target(100, u"c"), 0, 0);
    ASSERT_NE(pFound, nullptr);
    EXPECT_EQ(FoundName(pFound.get()), "c");
    EXPECT_EQ(RankOf(pFound.get()), 100);
    EXPECT_EQ(source.GetPosition(), 603u);
    EXPECT_LT(pCounter->m_lFetches, 20);
    // Bounds narrow the search.
    pFound = source.FindInResults(*Target(100, u"c"), 700, 800);
    EXPECT_EQ(source.GetPosition(), 700u);
}

TEST(QueryDSTest, FindLikeWithoutMediaTargetOrHandlerGivesNone) {
    KrdQueryDS empty(3, nullptr);
    EXPECT_EQ(empty.FindLike(*Target(5, u"Beta"), 0, 0), nullptr);
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.GetCount(nullptr, nullptr), 0u);

    KrdQueryDS source(3, nullptr);
    source.SetHandler(std::make_unique<FixedHitsHandler>(SampleHits()));
    KrdQryStringDO criterion(u"Beta");
    EXPECT_EQ(source.FindLike(criterion, 0, 0), nullptr);
    int lFirst = 0;
    int lSecond = 0;
    EXPECT_EQ(source.GetCount(&lFirst, &lSecond), 6u);
    EXPECT_EQ(lFirst, 3);
    EXPECT_EQ(lSecond, 4);
}

}  // namespace
