#include "compiler/KrdOEBBookContent.h"

KrdOEBBookContent::KrdOEBBookContent() : KrdBookContent(kOpenEBookContent) {}

KrdOEBBookContent::~KrdOEBBookContent() = default;
