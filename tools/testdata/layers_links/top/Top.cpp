#include "top/Top.h"
#include "top/testsupport/TopSupport.h"
