// The running search of the full-text handler, shared by the handler's source files.
#pragma once

#include <memory>

#include "platform/fulltext/FullText.h"
#include "search/KrdQryHandlerVerity.h"

struct KrdQryHandlerVerity::RunningSearch {
    std::unique_ptr<plat::fulltext::Search> m_pSearch;
    // Whether the search has work left: the counts' polls give it further steps.
    bool m_bWorkLeft = false;

    // One work step of the kit; whether work remains (a failed step leaves none).
    bool Work() {
        const plat::Result<bool> step = m_pSearch->Step();
        return step && *step;
    }
};
