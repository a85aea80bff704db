#include "foundation/KruException.h"

#include <utility>

KruException::KruException(std::int32_t in_lCode, wstring in_Message)
    : m_lCode(in_lCode), m_Message(std::move(in_Message)) {}

// Defined here so that the class's virtual table lives in one object file.
KruException::~KruException() = default;
