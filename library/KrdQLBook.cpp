#include "library/KrdQLBook.h"

KrdQLBook::KrdQLBook() = default;

KrdQLBook::~KrdQLBook() = default;
