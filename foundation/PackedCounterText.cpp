#include "foundation/PackedCounterText.h"

namespace {

// The value of in_lCount bytes of the text from in_lStart, low byte first.
std::uint32_t ReadBytes(const wstring& in_Text, std::size_t in_lStart, std::size_t in_lCount) {
    std::uint32_t lValue = 0;
    for (std::size_t i = 0; i < in_lCount; ++i) {
        const std::size_t lAt = in_lStart + i;
        const std::uint32_t lByte = lAt < in_Text.size() ? (in_Text[lAt] & 0xFFu) : 0u;
        lValue |= lByte << (8 * i);
    }
    return lValue;
}

void AppendBytes(wstring& io_Text, std::uint32_t in_lValue, std::size_t in_lCount) {
    for (std::size_t i = 0; i < in_lCount; ++i) {
        io_Text.push_back(static_cast<char16_t>((in_lValue >> (8 * i)) & 0xFFu));
    }
}

}  // namespace

void PackedCounterText::InitFromText(const wstring& in_Text) {
    m_Text = in_Text;
    Decode();
}

void PackedCounterText::Decode() {
    m_wCounter = static_cast<std::uint16_t>(ReadBytes(m_Text, 0, 2));
    m_lFirst = static_cast<std::int32_t>(ReadBytes(m_Text, 2, 4));
    m_lSecond = static_cast<std::int32_t>(ReadBytes(m_Text, 6, 4));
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
    wstring text;
    text.reserve(kPackedLength);
    AppendBytes(text, m_wCounter, 2);
    AppendBytes(text, static_cast<std::uint32_t>(m_lFirst), 4);
    AppendBytes(text, static_cast<std::uint32_t>(m_lSecond), 4);
    m_Text = std::move(text);
    return true;
}
