#include "library/KrdDSFactory.h"

KrdDSFactory::~KrdDSFactory() = default;
