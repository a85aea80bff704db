// The running search of the full-text handler, shared by the handler's source files.
#pragma once

#include <memory>

#include "platform/fulltext/FullText.h"
#include "search/KrdQryHandlerVerity.h"

struct KrdQryHandlerVerity::RunningSearch {
    std::unique_ptr<plat::fulltext::Search> m_pSearch;
    // Whether the search has work left: the counts' polls give it further steps.
    bool m_bWorkLeft = false;
    // Why the last step failed (the collection could not be read); success otherwise.
    plat::Status m_StepFailure;

    // One work step of the kit; whether work remains (a failed step leaves none, and says
    // why in m_StepFailure).
    bool Work() {
        const plat::Result<bool> step = m_pSearch->Step();
        if (!step) {
            m_StepFailure = step.GetStatus();
        }
        return step && *step;
    }
};
