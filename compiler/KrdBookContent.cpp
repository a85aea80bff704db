#include "compiler/KrdBookContent.h"

KrdBookContent::KrdBookContent() = default;

KrdBookContent::~KrdBookContent() = default;
