#include "search/KrdQryControlVerity.h"

KrdQryControlVerity::KrdQryControlVerity() = default;

KrdQryControlVerity::~KrdQryControlVerity() = default;
