#include "storage/KrdTableHandle.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/AsciiCase.h"

KrdTableHandle::KrdTableHandle(std::shared_ptr<plat::xbase::Context> in_pContext,
                               std::unique_ptr<plat::xbase::DataFile> in_pFile)
    : m_pContext(std::move(in_pContext)), m_pFile(std::move(in_pFile)) {
    if (!m_pFile) {
        return;
    }
    // The identity of the file the engine opened, asked of the open file itself.
    m_Identity = m_pFile->DataIdentity();
}

namespace {

// Whether the field's name is the text, without regard to ASCII case (as the layout compares).
bool NamesField(const char* in_pName, const std::string& in_Field) {
    // Table code names fields as the layout holds them, in capitals: that is looked at first.
    if (std::strncmp(in_pName, in_Field.data(), in_Field.size()) == 0) {
        return in_pName[in_Field.size()] == '\0';
    }
    return plat::EqualsEntryIgnoreCase(in_Field, in_pName);
}

}  // namespace

const plat::xbase::FieldLayout* KrdTableHandle::Field(const char* in_pName) const {
    if (!m_pFile || in_pName == nullptr) {
        return nullptr;
    }
    // Fibonacci hashing of the address: its top bits pick the place.
    constexpr unsigned kPlaceBits = std::bit_width(kFoundFields - 1);
    const std::size_t lPlace = static_cast<std::size_t>(
        (reinterpret_cast<std::uintptr_t>(in_pName) * 0x9E3779B97F4A7C15ull) >> (64 - kPlaceBits));
    FoundField& found = m_Found[lPlace];
    // The first field of a name is the one found, so a remembered field that the text still
    // names is the one a lookup would find.
    if (found.m_pName == in_pName && NamesField(in_pName, found.m_pField->m_Name)) {
        return found.m_pField;
    }
    const plat::xbase::FieldLayout* pField = m_pFile->Field(in_pName);
    if (pField != nullptr) {
        found = {in_pName, pField};
    }
    return pField;
}
