#include "top/testsupport/TopSupport.h"
