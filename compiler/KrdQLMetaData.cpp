#include "compiler/KrdQLMetaData.h"

KrdQLMetaData::KrdQLMetaData() = default;

KrdQLMetaData::~KrdQLMetaData() = default;
