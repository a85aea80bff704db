// Fuzz target for the small parsers that read texts books and pages carry: the embedded-object
// parser, article hyperlinks, and the web-page freeze's reference resolution and local naming.
// The first byte chooses a separator and splits the rest into a base address and a reference.
// Checked:
// - nothing crashes, and each parser answers what its header promises (a form of 1 to 5,
//   the name a prefix of the text);
// - a resolved reference is an absolute http or https address, resolves to itself again,
//   and holds no backslash, blank or fragment;
// - every local name is a plain file name: letters and digits, one "." and no separator, so
//   it stays inside the freeze's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "html/KrdFreezeNames.h"
#include "html/KruArticleHyperlink.h"
#include "html/KruEmbeddedParser.h"
#include "html/KruWebReference.h"

namespace {

void Check(bool in_bHolds) {
    if (!in_bHolds) {
        std::abort();
    }
}

wstring Widened(const std::string& in_Text) {
    wstring wide;
    for (const char c : in_Text) {
        wide.push_back(static_cast<unsigned char>(c));
    }
    return wide;
}

void CheckLocalName(const std::string& in_Name) {
    Check(!in_Name.empty() && in_Name.size() < 40);
    std::size_t lDots = 0;
    for (const char c : in_Name) {
        const bool bPlain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        lDots += c == '.' ? 1 : 0;
        Check(bPlain || c == '.');
    }
    Check(lDots == 1 && in_Name.front() != '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const wstring wide = Widened(text);

    const wstring separator(1, static_cast<char16_t>(data[0] % 4 == 0 ? u' ' : data[0]));
    const KruEmbeddedParser embedded(wide, separator);
    Check(wide.substr(0, embedded.GetName().size()) == embedded.GetName());
    Check(embedded.GetOtherAttributes().size() <= wide.size() + 1);

    KruArticleHyperlink link;
    const int lForm = link.Parse(wide);
    Check(lForm >= KruArticleHyperlink::kMalformed &&
          lForm <= KruArticleHyperlink::kWithISBNAndTarget);
    Check(lForm == KruArticleHyperlink::kMalformed || !link.GetArticleID().empty());

    const std::size_t lSplit = text.find('\n');
    const std::string base =
        lSplit == std::string::npos ? "http://a.test/d/p.html" : text.substr(0, lSplit);
    const std::string reference = lSplit == std::string::npos ? text : text.substr(lSplit + 1);
    const std::optional<std::string> resolved = ResolveWebReference(base, reference);
    if (resolved) {
        Check(resolved->starts_with("http://") || resolved->starts_with("https://"));
        Check(resolved->find_first_of("\\#\t\n\r") == std::string::npos);
        const std::optional<std::string> again = ResolveWebReference({}, *resolved);
        Check(again && *again == *resolved);
    }
    IsScriptURL(reference);
    for (const KrdFreezeKind kind : {KrdFreezeKind::Link, KrdFreezeKind::Image,
                                     KrdFreezeKind::Frame, KrdFreezeKind::Stylesheet}) {
        CheckLocalName(MakeFreezeName(kind, data[0], FreezeImageExtension(text)));
    }
    return 0;
}
