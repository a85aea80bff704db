// PackedCounterText: a 16-bit counter and two signed 32-bit values kept in a ten-character
// wide string, one byte in each character, so that the record fits a text field of a table.
//
// Packed form (each value low byte first):
//   characters 0-1  counter
//   characters 2-5  first value
//   characters 6-9  second value
// The counter stored is at most 256: Encode refuses a larger counter and leaves the text as it
// was, so a caller that writes the text back never stores more than 256.
//
// Use: InitFromText with the field's value, one change, then write GetText back.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class PackedCounterText {
public:
    static constexpr std::uint16_t kMaxCounter = 256;
    static constexpr std::size_t kPackedLength = 10;

    // The text becomes a copy of in_Text, then Decode.
    void InitFromText(const wstring& in_Text);
    // The fields from the text: all 0 for an empty text; a character beyond the end of a
    // shorter text counts as 0, and only the low 8 bits of each character count.
    void Decode();
    // Counter + 1, then Encode.
    bool Increment();
    // Counter - 1 unless it is 0, then Encode.
    bool Decrement();
    bool SetValues(std::int32_t in_lFirst, std::int32_t in_lSecond);
    // The first value; the second goes to *io_plSecond when it is given.
    std::int32_t GetValues(std::int32_t* io_plSecond) const;
    // The text from the fields; false (text unchanged) when the counter is above 256.
    bool Encode();

    const wstring& GetText() const { return m_Text; }
    std::uint16_t GetCounter() const { return m_wCounter; }

private:
    wstring m_Text;
    std::uint16_t m_wCounter = 0;
    std::int32_t m_lSecond = 0;
    std::int32_t m_lFirst = 0;
};
