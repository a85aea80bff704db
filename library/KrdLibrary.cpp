#include "library/KrdLibrary.h"

KrdLibrary::KrdLibrary() = default;

KrdLibrary::~KrdLibrary() = default;
