#include "platform/html/Charset.h"

#include <iconv.h>

#include <cerrno>

namespace plat::html {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

class Converter {
public:
    explicit Converter(iconv_t in_Handle) : m_Handle(in_Handle) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(m_Handle); }
    iconv_t Handle() const { return m_Handle; }

private:
    iconv_t m_Handle;
};

}  // namespace

Result<std::string> DecodeToUtf8(std::string_view in_Bytes, std::string_view in_Charset) {
    const std::string charset(in_Charset);
    const iconv_t handle = iconv_open("UTF-8", charset.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return Status::Failure(ErrorCode::Unsupported,
                               "the character set \"" + charset + "\" cannot be decoded");
    }
    const Converter converter(handle);
    std::string out;
    out.reserve(in_Bytes.size() + in_Bytes.size() / 2 + 16);
    char buffer[16384];
    // iconv takes a non-const input pointer but never writes through it.
    char* pIn = const_cast<char*>(in_Bytes.data());
    std::size_t lInLeft = in_Bytes.size();
    bool bFlushed = false;
    while (!bFlushed) {
        char* pOut = buffer;
        std::size_t lOutLeft = sizeof buffer;
        std::size_t lResult = 0;
        if (lInLeft > 0) {
            lResult = iconv(converter.Handle(), &pIn, &lInLeft, &pOut, &lOutLeft);
        } else {
            // The end of the text: a stateful set returns to its initial state.
            lResult = iconv(converter.Handle(), nullptr, nullptr, &pOut, &lOutLeft);
            bFlushed = lResult != static_cast<std::size_t>(-1) || errno != E2BIG;
        }
        const int lError = lResult == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(buffer, static_cast<std::size_t>(pOut - buffer));
        if (lError == EILSEQ || lError == EINVAL) {
            // No character of the set here, or one cut off by the end: one byte is replaced.
            out.append(kReplacement);
            ++pIn;
            --lInLeft;
        } else if (lError != 0 && lError != E2BIG) {
            return Status::Failure(ErrorCode::Corrupt,
                                   "text in \"" + charset + "\" cannot be decoded");
        }
    }
    return out;
}

}  // namespace plat::html
