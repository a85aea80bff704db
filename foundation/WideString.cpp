#include "foundation/WideString.h"
