// KrdQuery: a search request. The data layer reads four of its fields: whether it is a media
// search (the book's media search engine then runs it), its sort kind (3: media order), its
// scope mode and its maximum number of hits. The query text and conditions belong to the
// search code.
#pragma once

#include <cstdint>

// Which levels of the library a search covers.
struct KrdQueryScope {
    static constexpr int kLibraryAndBooks = 1;
    static constexpr int kBooks = 2;
    static constexpr int kLibraryOnly = 3;
};

class KrdQuery {
public:
    bool IsMediaSearch() const { return m_bMediaSearch != 0; }
    void SetMediaSearch(bool in_bMedia) { m_bMediaSearch = in_bMedia ? 1 : 0; }
    int GetSortKind() const { return m_lSortKind; }
    void SetSortKind(int in_lKind) { m_lSortKind = in_lKind; }
    int GetScopeMode() const { return m_lScopeMode; }
    void SetScopeMode(int in_lMode) { m_lScopeMode = in_lMode; }
    // 0: no limit.
    std::int16_t GetMaxHits() const { return m_sMaxHits; }
    void SetMaxHits(std::int16_t in_sMax) { m_sMaxHits = in_sMax; }

private:
    std::uint8_t m_bMediaSearch = 0;
    int m_lSortKind = 0;
    int m_lScopeMode = KrdQueryScope::kBooks;
    std::int16_t m_sMaxHits = 0;
};
