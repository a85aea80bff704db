// Numbers of the kinds defined outside their headers, under names the kinds do not use.
#pragma once

inline constexpr int kUserShelf = 1;
