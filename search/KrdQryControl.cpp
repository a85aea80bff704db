#include "search/KrdQryControl.h"

KrdQryControl::KrdQryControl() = default;

KrdQryControl::~KrdQryControl() = default;

bool KrdQryControl::PatchStyleZones(KrdBook*) {
    return true;
}
