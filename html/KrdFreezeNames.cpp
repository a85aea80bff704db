#include "html/KrdFreezeNames.h"

#include "html/KruParseUtils.h"

namespace {

struct KindNames {
    const char* m_pPrefix;
    const char* m_pDefaultExtension;
};

KindNames NamesOf(KrdFreezeKind in_Kind) {
    switch (in_Kind) {
        case KrdFreezeKind::Link:
            return {"Link", ".html"};
        case KrdFreezeKind::Image:
            return {"Image", ".gif"};
        case KrdFreezeKind::Frame:
            return {"Frame", ".html"};
        case KrdFreezeKind::Stylesheet:
            return {"Stylesheet", ".css"};
    }
    return {"File", ".bin"};
}

// Extensions under which a browser opens a local file as a page, a script or a program.
constexpr const char* kActiveExtensions[] = {
    ".htm", ".html", ".xhtml", ".xhtm", ".xht",  ".shtml", ".shtm", ".mht", ".mhtml", ".hta",
    ".svg", ".svgz", ".xml",   ".xsl",  ".xslt", ".js",    ".mjs",  ".vbs", ".wsf",   ".url",
    ".lnk", ".exe",  ".com",   ".bat",  ".cmd",  ".scr",   ".pif",  ".jar", nullptr};

// Extensions under which a browser opens a file as an HTML page.
constexpr const char* kHtmlExtensions[] = {".htm", ".html", ".shtml", ".shtm", nullptr};

bool IsPlainExtension(std::string_view in_Extension) {
    if (in_Extension.size() < 2 || in_Extension.size() > 11) {
        return false;
    }
    for (const char c : in_Extension.substr(1)) {
        const bool bPlain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!bPlain) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FreezeUrlExtension(std::string_view in_Url) {
    std::string_view path = in_Url.substr(0, in_Url.find_first_of("?#"));
    const std::size_t lScheme = path.find("://");
    if (lScheme != std::string_view::npos) {
        // The server's name is no part of the path ("http://host.com" has no extension).
        const std::size_t lPath = path.find('/', lScheme + 3);
        path = lPath == std::string_view::npos ? std::string_view() : path.substr(lPath);
    }
    const std::string_view segment = path.substr(path.find_last_of('/') + 1);
    const std::size_t lDot = segment.rfind('.');
    if (lDot == std::string_view::npos) {
        return {};
    }
    const std::string_view extension = segment.substr(lDot);
    return IsPlainExtension(extension) ? std::string(extension) : std::string();
}

std::string MakeFreezeName(KrdFreezeKind in_Kind, int in_lNumber, std::string_view in_Url) {
    const KindNames names = NamesOf(in_Kind);
    std::string extension = FreezeUrlExtension(in_Url);
    const bool bKeptAsIs = in_Kind == KrdFreezeKind::Image || in_Kind == KrdFreezeKind::Stylesheet;
    // A page is saved cleaned, as HTML: under an extension a browser reads otherwise (".svg",
    // ".xhtml", ".xml", ...) it gets the kind's ".html".
    const bool bOtherPage = !bKeptAsIs && IsInList(extension, kActiveExtensions) &&
                            !IsInList(extension, kHtmlExtensions);
    if (extension.empty() || (bKeptAsIs && IsInList(extension, kActiveExtensions)) || bOtherPage) {
        extension = names.m_pDefaultExtension;
    }
    return names.m_pPrefix + NumberText(in_lNumber) + extension;
}
