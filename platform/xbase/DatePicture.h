// Converts a date text laid out by a picture into the 8-character stored form CCYYMMDD.
// In the picture, C marks century digits, Y year digits, M month digits and D day digits;
// other picture characters are skipped over in the text. A year without century digits
// falls in the 1900s. An empty text, a text that lacks a digit the picture asks for, or a
// month or day out of range gives the blank date (8 blanks).
#pragma once

#include <string>
#include <string_view>

namespace plat::xbase {

std::string DateFromPicture(std::string_view in_Text, std::string_view in_Picture);

}  // namespace plat::xbase
