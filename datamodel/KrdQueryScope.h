// KrdQueryScope: which levels of the library a search request covers (KrdQryRequest::
// GetScopeMode). The search builds requests with them; the merged-list cursor chooses its
// sources by them.
#pragma once

struct KrdQueryScope {
    static constexpr int kLibraryAndBooks = 1;
    static constexpr int kBooks = 2;
    static constexpr int kLibraryOnly = 3;
};
