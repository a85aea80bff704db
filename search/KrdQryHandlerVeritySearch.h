// The running search of the full-text handler, shared by the handler's source files.
#pragma once

#include <memory>

#include "platform/fulltext/FullText.h"
#include "search/KrdQryHandlerVerity.h"

struct KrdQryHandlerVerity::RunningSearch {
    std::unique_ptr<plat::fulltext::Search> m_pSearch;

    // One work step of the kit; whether work remains (a failed step leaves none).
    bool Work() {
        const plat::Result<bool> step = m_pSearch->Step();
        return step && *step;
    }
};
