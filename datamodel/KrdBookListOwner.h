// KrdBookListOwner: the library as the list of book roots (KrdBookListDS) sees it beside its
// data-source factory: the size of its book vector, whose slot n holds the book of ID n. The
// library (KrdLibrary) implements it with its own operation.
#pragma once

#include <cstdint>

class KrdBookListOwner {
public:
    virtual ~KrdBookListOwner() = default;

    // The number of slots of the book vector (the highest loaded ID + 1); 0 before a load.
    virtual std::uint32_t GetBookCount() const = 0;
};
