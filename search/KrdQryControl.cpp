#include "search/KrdQryControl.h"

KrdQryControl::KrdQryControl() = default;

KrdQryControl::~KrdQryControl() = default;
