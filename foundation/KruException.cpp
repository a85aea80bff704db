#include "foundation/KruException.h"

#include <utility>

#include "foundation/KruText.h"

KruException::KruException(std::int32_t in_lCode, wstring in_Message, plat::Status in_Status)
    : m_lCode(in_lCode),
      m_Message(std::move(in_Message)),
      m_Status(std::move(in_Status)),
      m_What(m_Message.empty() ? "failure code " + std::to_string(in_lCode)
                               : NarrowText(m_Message)) {}

// Defined here so that the class's virtual table lives in one object file.
KruException::~KruException() = default;
