// Decoding text of a named character set into UTF-8 (backed by iconv).
#pragma once

#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::html {

// Decodes in_Bytes, text in the character set in_Charset (a name iconv knows, such as
// "WINDOWS-1252", "ISO-2022-JP" or "UTF-16LE"), into UTF-8. A byte sequence that is no
// character of the set becomes U+FFFD and decoding goes on after its first byte, as a browser
// decodes. A character set that cannot be decoded here answers Unsupported with its name.
Result<std::string> DecodeToUtf8(std::string_view in_Bytes, std::string_view in_Charset);

}  // namespace plat::html
