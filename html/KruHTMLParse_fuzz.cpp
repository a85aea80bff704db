// Fuzz target for the HTML parser: the input is a page (code page 1252 bytes).
// - With the base hooks the page is copied back byte for byte, parsed whole and parsed in
//   pieces whose sizes come from the page itself.
// - A parser whose hooks drop, edit and replace tokens, in accumulate mode, never crashes.
// - The cleaner and the plain-text walk never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "html/KruHTMLClean.h"
#include "html/KruHTMLParse.h"
#include "html/KruHTMLParseTestSupport.h"

namespace {

// A parser whose hooks change the page in every way the hook operations allow.
class EditingParser : public KruHTMLParse {
public:
    bool OnStartTag(const std::string& in_Name, const std::string& in_TagText) override {
        const std::size_t lChoice = (in_Name.size() + in_TagText.size() + m_lCount++) % 7;
        switch (lChoice) {
            case 0:
                DropToken();
                break;
            case 1:
                SetAttributeValue("href", "new value.htm", nullptr);
                break;
            case 2:
                RemoveAttribute("src", nullptr);
                DropToken();
                break;
            case 3:
                SetAttributeValue(in_Name.c_str(), "", "x");
                break;
            case 4:
                return false;
            default:
                break;
        }
        return true;
    }
    void OnEndTag(const std::string& in_Name, std::string_view in_Content, bool) override {
        switch ((in_Name.size() + in_Content.size() + m_lCount++) % 5) {
            case 0:
                ReplaceElementContent(in_Content.substr(0, in_Content.size() / 2));
                break;
            case 1:
                DropToken();
                ReplaceElementContent("replaced");
                break;
            case 2:
                SetAttributeValue("x", "y", nullptr);
                break;
            default:
                break;
        }
    }
    bool OnCommentStart() override { return (m_lCount++ & 1) == 0; }

private:
    std::size_t m_lCount = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);

    RecordingParser whole;
    whole.m_bRecordContent = false;
    whole.ParseText(page);
    if (whole.m_Written != page) {
        std::abort();
    }

    RecordingParser pieces;
    pieces.m_bRecordContent = false;
    std::size_t p = 0;
    std::uint32_t lSeed = static_cast<std::uint32_t>(size) * 2654435761u;
    while (p < page.size()) {
        lSeed = lSeed * 1103515245u + 12345u;
        const std::size_t lPiece = 1 + (lSeed >> 16) % 17;
        pieces.ParseMore(page.substr(p, lPiece));
        p += lPiece;
    }
    if (pieces.m_Written != page) {
        std::abort();
    }

    EditingParser editing;
    editing.ParseText(page);
    EditingParser editingPieces;
    editingPieces.ParseMore(page.substr(0, page.size() / 2));
    editingPieces.ParseMore(page.substr(page.size() / 2));

    const wstring wide = NarrowToWide(page);
    KruHTMLClean cleaner;
    wstring cleaned = wide;
    cleaner.Clean(cleaned, nullptr);
    static constexpr const char* kImages[] = {"img", "image", nullptr};
    KruHTMLClean imageCleaner;
    wstring withoutImages = wide;
    imageCleaner.Clean(withoutImages, kImages);
    KruHTMLClean plain;
    wstring text = wide;
    plain.GetPlainText(text);
    return 0;
}
