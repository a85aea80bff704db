// The nine-digit text of an object id: how ids appear in generated anchors, "ql:" links,
// page file names, markers and keys ("000000012" for 12).
//
// Ids below 1,000,000,000 are written as exactly nine decimal digits with leading zeros. An
// id of ten decimal digits is written with all ten: cutting its leading digit would give
// 1234567890 and 234567890 one file name, one anchor and one key.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

// Replaces io_Out by the text of the id and answers it.
wstring& FormatNineDigitID(wstring& io_Out, std::uint32_t in_lID);
// The same as a new text.
wstring FormatNineDigitID(std::uint32_t in_lID);
