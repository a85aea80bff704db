/*
 * Builds the local names of downloaded files and finds a picture's extension by comparing its
 * first bytes with a table of signatures. The two functions do not call each other: a caller
 * passes the extension found on to the naming.
 */
#include "html/KrdFreezeNames.h"

#include "html/KruParseUtils.h"

namespace {

struct KindNames {
    const char* m_pPrefix;
    const char* m_pExtension;
};

KindNames NamesOf(KrdFreezeKind in_Kind) {
    switch (in_Kind) {
        case KrdFreezeKind::Link:
            return {"Link", ".htm"};
        case KrdFreezeKind::Image:
            return {"Image", ".gif"};
        case KrdFreezeKind::Frame:
            return {"Frame", ".htm"};
        case KrdFreezeKind::Stylesheet:
            return {"Stylesheet", ".css"};
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {"File", ".bin"};
}

// The signatures of the picture types a page shows, at the start of their files.
struct PictureSignature {
    std::string_view m_Start;
    std::size_t m_lOffset;  // where m_Start stands
    const char* m_pExtension;
};

// The ".ico" entry states its length: a bare literal would end at its first zero byte, leaving an
// empty signature that matches every file.
constexpr PictureSignature kPictureSignatures[] = {
    {"GIF87a", 0, ".gif"},
    {"GIF89a", 0, ".gif"},
    {"\x89PNG\r\n\x1A\n", 0, ".png"},
    {"\xFF\xD8\xFF", 0, ".jpg"},
    {"BM", 0, ".bmp"},
    {"WEBP", 8, ".webp"},  // after "RIFF" and a length
    {std::string_view("\0\0\1\0", 4), 0, ".ico"},
};

}  // namespace

std::string FreezeImageExtension(std::string_view in_Start) {
    for (const PictureSignature& signature : kPictureSignatures) {
        // The size test must come first, as substr throws when the offset lies past the end. WEBP
        // needs 8 + 4 = 12 bytes.
        if (in_Start.size() >= signature.m_lOffset + signature.m_Start.size() &&
            in_Start.substr(signature.m_lOffset, signature.m_Start.size()) == signature.m_Start &&
            (signature.m_lOffset == 0 || in_Start.starts_with("RIFF"))) {
            return signature.m_pExtension;
        }
    }
    return {};
}

std::string MakeFreezeName(KrdFreezeKind in_Kind, int in_lNumber, std::string_view in_Extension) {
    const KindNames names = NamesOf(in_Kind);
    return names.m_pPrefix + NumberText(in_lNumber) +
           (in_Extension.empty() ? std::string(names.m_pExtension) : std::string(in_Extension));
}
