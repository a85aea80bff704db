// The running search of the full-text handler, shared by the handler's source files.
#pragma once

#include <chrono>
#include <memory>

#include "platform/fulltext/FullText.h"
#include "search/KrdQryHandlerVerity.h"

struct KrdQryHandlerVerity::RunningSearch {
    std::unique_ptr<plat::fulltext::Search> m_pSearch;
    // Whether the search has work left: the counts' polls give it further steps.
    bool m_bWorkLeft = false;
    // Why the last step failed (the collection could not be read); success otherwise.
    plat::Status m_StepFailure;
    // The time the search's steps took together.
    std::chrono::nanoseconds m_Worked{0};

    // One work step of the kit, its time counted; whether work remains (a failed step leaves
    // none, and says why in m_StepFailure).
    bool Work() {
        const auto started = std::chrono::steady_clock::now();
        const plat::Result<bool> step = m_pSearch->Step();
        m_Worked += std::chrono::steady_clock::now() - started;
        if (!step) {
            m_StepFailure = step.GetStatus();
        }
        return step && *step;
    }
};
