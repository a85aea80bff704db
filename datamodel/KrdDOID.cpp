/*
 * Implements the 32-bit record identifier and its kinds. A comparison takes its own side straight
 * from the member and the other side through the virtual GetValue, so no class is looked at.
 * Assign stores through the virtual SetValue and changes nothing but the number.
 */
#include "datamodel/KrdDOID.h"

KrdDOID::~KrdDOID() = default;

bool KrdDOID::IsGreater(const KrdDOID& in_Other) const {
    return m_lValue > in_Other.GetValue();
}

bool KrdDOID::IsLess(const KrdDOID& in_Other) const {
    return m_lValue < in_Other.GetValue();
}

bool KrdDOID::IsEqual(const KrdDOID& in_Other) const {
    return m_lValue == in_Other.GetValue();
}

KrdDOID& KrdDOID::Assign(const KrdDOID& in_Other) {
    SetValue(in_Other.GetValue());
    return *this;
}

std::unique_ptr<KrdDOID> KrdDOID::Clone() const {
    return std::make_unique<KrdDOID>(*this);
}

std::uint32_t KrdDOID::GetValue() const {
    return m_lValue;
}

void KrdDOID::SetValue(std::uint32_t in_lValue) {
    m_lValue = in_lValue;
}

KrdBookID::~KrdBookID() = default;
// Each kind needs its own override: the inherited Clone would build a plain KrdDOID, and a later
// dynamic_cast to the kind would fail.
std::unique_ptr<KrdDOID> KrdBookID::Clone() const {
    return std::make_unique<KrdBookID>(*this);
}

KrdBinderID::~KrdBinderID() = default;
std::unique_ptr<KrdDOID> KrdBinderID::Clone() const {
    return std::make_unique<KrdBinderID>(*this);
}

KrdBookShelfID::~KrdBookShelfID() = default;
std::unique_ptr<KrdDOID> KrdBookShelfID::Clone() const {
    return std::make_unique<KrdBookShelfID>(*this);
}

KrdLocalMOID::~KrdLocalMOID() = default;
std::unique_ptr<KrdDOID> KrdLocalMOID::Clone() const {
    return std::make_unique<KrdLocalMOID>(*this);
}

KrdMediaTypeID::~KrdMediaTypeID() = default;
std::unique_ptr<KrdDOID> KrdMediaTypeID::Clone() const {
    return std::make_unique<KrdMediaTypeID>(*this);
}
