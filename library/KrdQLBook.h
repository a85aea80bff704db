// KrdQLBook: the book of the product's own format, the one book kind the object factory makes.
#pragma once

#include "library/KrdBook.h"

class KrdQLBook : public KrdBook {
public:
    KrdQLBook();
    ~KrdQLBook() override;
};
