#include "compiler/KrdMetaData.h"

KrdMetaData::KrdMetaData() = default;

KrdMetaData::~KrdMetaData() = default;
