// Where the product's language name comes from: the registry value "Language" of the
// product's key (HKEY_LOCAL_MACHINE, key 0 of KruRegistery.h).
#pragma once

#include <string>

// The language name into io_Name; false (io_Name untouched) when the key or the value is
// missing, empty, or longer than 259 characters.
bool LookUpLanguageName(std::string& io_Name);
