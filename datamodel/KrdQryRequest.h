// KrdQryRequest: a search request as the data layer reads it. The search subsystem's request
// (KrdQuery) implements it; the query data source and the merged-list cursor read through it
// which search engine kind answers the request, the order of its hits, the levels of the
// library it covers and the largest number of hits it may give, and hand it on to the query
// handler that runs it (KrdQryHitSource::RunQuery).
//
// The values and their meanings are the request's own (KrdQueryScope, KrdQueryOrder); the
// request is borrowed by whoever reads it.
#pragma once

#include <cstdint>

class KrdQryRequest {
public:
    virtual ~KrdQryRequest() = default;

    // Set: the book's media search engine kind answers the request instead of its text
    // search engine kind.
    virtual bool IsMediaSearch() const = 0;
    // The order of the hits.
    virtual std::int32_t GetOrderMode() const = 0;
    // Which levels of the library the search covers.
    virtual std::int32_t GetScopeMode() const = 0;
    // The largest number of hits the search may return; 0: no limit.
    virtual std::int16_t GetMaxHits() const = 0;
};
