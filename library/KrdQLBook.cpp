/*
 * Answers kind 1, the key its maker is registered under.
 */
#include "library/KrdQLBook.h"

KrdQLBook::KrdQLBook() = default;

KrdQLBook::~KrdQLBook() = default;

std::int32_t KrdQLBook::GetBookKind() const {
    return 1;
}
