#include "foundation/config/KruLanguageName.h"

bool LookUpLanguageName(std::string& /*io_Name*/) {
    return false;
}
