#include "html/KrdNineDigitID.h"

#include "foundation/KruText.h"

namespace {

// The first id that needs ten digits.
constexpr std::uint32_t kFirstTenDigitID = 1000000000;

}  // namespace

wstring& FormatNineDigitID(wstring& io_Out, std::uint32_t in_lID) {
    FormatULong(io_Out, in_lID, true);
    if (in_lID < kFirstTenDigitID) {
        // The ten-digit form starts with a zero here: drop it.
        io_Out.erase(0, 1);
    }
    return io_Out;
}

wstring FormatNineDigitID(std::uint32_t in_lID) {
    wstring text;
    return FormatNineDigitID(text, in_lID);
}
