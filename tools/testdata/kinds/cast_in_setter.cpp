// A number cast to another integer type in a setter.
#include "pages/KrdMediaDO.h"

void MakePhoto(KrdMediaDO& io_Media) {
    io_Media.SetMediaType(static_cast<std::uint32_t>(6));  // refused
}
