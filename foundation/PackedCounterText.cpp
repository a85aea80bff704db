#include "foundation/PackedCounterText.h"

#include <array>

#include "platform/ByteOrder.h"

namespace {

using PackedBytes = std::array<std::uint8_t, PackedCounterText::kPackedLength>;

// The packed bytes of a text: the low 8 bits of each character, 0 beyond its end.
PackedBytes BytesOfText(const wstring& in_Text) {
    PackedBytes bytes{};
    for (std::size_t i = 0; i < bytes.size() && i < in_Text.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(in_Text[i] & 0xFFu);
    }
    return bytes;
}

}  // namespace

void PackedCounterText::InitFromText(const wstring& in_Text) {
    m_Text = in_Text;
    Decode();
}

void PackedCounterText::Decode() {
    const PackedBytes bytes = BytesOfText(m_Text);
    m_wCounter = plat::LoadLe16(&bytes[0]);
    m_lFirst = static_cast<std::int32_t>(plat::LoadLe32(&bytes[2]));
    m_lSecond = static_cast<std::int32_t>(plat::LoadLe32(&bytes[6]));
}

bool PackedCounterText::Increment() {
    // The counter never wraps round to 0 (which Encode would then store).
    if (m_wCounter < UINT16_MAX) {
        ++m_wCounter;
    }
    return Encode();
}

bool PackedCounterText::Decrement() {
    if (m_wCounter > 0) {
        --m_wCounter;
    }
    return Encode();
}

bool PackedCounterText::SetValues(std::int32_t in_lFirst, std::int32_t in_lSecond) {
    m_lFirst = in_lFirst;
    m_lSecond = in_lSecond;
    return Encode();
}

std::int32_t PackedCounterText::GetValues(std::int32_t* io_plSecond) const {
    if (io_plSecond != nullptr) {
        *io_plSecond = m_lSecond;
    }
    return m_lFirst;
}

bool PackedCounterText::Encode() {
    if (m_wCounter > kMaxCounter) {
        return false;
    }
    PackedBytes bytes{};
    plat::StoreLe16(&bytes[0], m_wCounter);
    plat::StoreLe32(&bytes[2], static_cast<std::uint32_t>(m_lFirst));
    plat::StoreLe32(&bytes[6], static_cast<std::uint32_t>(m_lSecond));
    m_Text.assign(bytes.begin(), bytes.end());
    return true;
}
