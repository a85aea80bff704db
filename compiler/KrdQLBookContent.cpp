#include "compiler/KrdQLBookContent.h"

KrdQLBookContent::KrdQLBookContent() = default;

KrdQLBookContent::~KrdQLBookContent() = default;
