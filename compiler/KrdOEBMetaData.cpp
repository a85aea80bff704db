#include "compiler/KrdOEBMetaData.h"

KrdOEBMetaData::KrdOEBMetaData() = default;

KrdOEBMetaData::~KrdOEBMetaData() = default;
