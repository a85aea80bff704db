/*
 * Keeps one process-wide sink for failed checks and hands it each report. While the sink is empty,
 * reports go to stderr as one line. Swapping the sink answers the former one, so a test can
 * restore it.
 */
#include "Navigator/Source/KrnCheck.h"

#include <cstdio>
#include <utility>

namespace {

KrnCheckSink& Sink() {
    // Built on the first call, so a check that fails during static initialisation of another
    // source file still finds a constructed sink.
    static KrnCheckSink sink;
    return sink;
}

}  // namespace

void KrnReportCheck(const char* in_pExpression, const char* in_pUnit, int in_lLine) {
    KrnCheckReport report{in_pExpression, in_pUnit, in_lLine};
    if (Sink()) {
        Sink()(report);
        return;
    }
    std::fprintf(stderr, "navigator check failed: %s (%s, line %d)\n", in_pExpression, in_pUnit,
                 in_lLine);
}

KrnCheckSink KrnSetCheckSink(KrnCheckSink in_Sink) {
    return std::exchange(Sink(), std::move(in_Sink));
}
