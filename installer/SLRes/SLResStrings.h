// The string table of the resource library (internal to the library and its test fixtures).
#pragma once

#include <span>

#include "installer/SLRes/SLResApi.h"

std::span<const SLResString> GetSLResStrings();
