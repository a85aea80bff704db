/*
 * Keeps one process-wide function pointer, atomic so that threads may replace and read it without
 * a data race.
 */
#include "preferences/KrdReadingPlaceMaker.h"

#include <atomic>

namespace {

std::atomic<KrdReadingPlaceMakerFn> g_pReadingPlaceMaker{nullptr};

}  // namespace

void SetReadingPlaceMaker(KrdReadingPlaceMakerFn in_pMaker) {
    g_pReadingPlaceMaker.store(in_pMaker);
}

KrdReadingPlaceMakerFn GetReadingPlaceMaker() {
    return g_pReadingPlaceMaker.load();
}
