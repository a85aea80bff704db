// Where the product's language name comes from: the registry value "Language" of the
// product's key.
#pragma once

#include <string>

// The language name into io_Name; false (io_Name untouched) when there is none. The registry
// layer does not exist yet, so there is never a language name, and every language variant of
// a settings file is passed over.
bool LookUpLanguageName(std::string& io_Name);
