#include "compiler/KrdOEBBookContent.h"

KrdOEBBookContent::KrdOEBBookContent() = default;

KrdOEBBookContent::~KrdOEBBookContent() = default;
