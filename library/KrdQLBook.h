// KrdQLBook: the book of the product's own format, the one book kind the object factory makes.
#pragma once

#include "library/KrdBook.h"

class KrdQLBook : public KrdBook {
public:
    KrdQLBook();
    ~KrdQLBook() override;

    // The kind of the product's own format: 1.
    std::int32_t GetBookKind() const override;
};
