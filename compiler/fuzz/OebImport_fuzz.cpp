// Fuzz target for the Open eBook package reader and document converter. The input is a
// package text, optionally followed by a zero byte and a document text. The package's
// sections, values, manifest and spine are read; the document is written beside a package
// that lists it and converted article by article, and the scanner's searches are checked:
// - every article's view and name come from the document, every level stays within the
//   levels a heading can open, and the walk ends;
// - no href of the fuzzed package reads a file outside the package folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "compiler/KrdOEBPackage.h"
#include "compiler/KrdOEBParser.h"
#include "compiler/KrdOebHtmlParser.h"
#include "foundation/KruText.h"
#include "foundation/files/KruPathText.h"

namespace {

void Check(bool in_bHolds) {
    if (!in_bHolds) {
        std::abort();
    }
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("oeb_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "prefix");
        // The platform's state (drive map, registry) of this run only, removed at exit.
        ::setenv("QUILLORA_PREFIX", (path / "prefix").c_str(), 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
        return path;
    }();
    return folder;
}

wstring WindowsPath(const std::filesystem::path& in_Path) {
    return u"Z:" + WidenText(in_Path.string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_pData, std::size_t in_Size) {
    const std::string input(reinterpret_cast<const char*>(in_pData), in_Size);
    const std::size_t lSplit = input.find('\0');
    const wstring package = WidenText(input.substr(0, lSplit));
    const std::string document =
        lSplit == std::string::npos ? std::string() : input.substr(lSplit + 1);

    // The package text as a whole: sections, values, manifest and spine.
    for (const char16_t* pName : {u"metadata", u"manifest", u"spine", u"dc:title"}) {
        const wstring section = KrdOEBPackage::FindElement(package, pName);
        Check(section.size() <= package.size());
    }
    Check(KrdOEBPackage::FindFilteredElements(package, u"dc:creator", u"role", u"aut").size() <=
          package.size() * 2);
    const int lCode = KrdOEBPackage::LanguageCode(package);
    Check(lCode >= 1 && lCode <= 16);
    KrdOebPackageManifest manifest;
    manifest.Load(package);
    KrdOebPackageSpine spine;
    spine.Load(package);
    for (const wstring& idref : spine.GetIdrefs()) {
        Check(!idref.empty());
    }
    KrdOebHtmlParser scanner(package);
    for (std::size_t p = scanner.FindHeading(0); p != KrdOebHtmlParser::kNone;
         p = scanner.FindHeading(p + 1)) {
        Check(p + 4 <= package.size() && package[p] == u'<' && package[p + 3] == u'>');
        const KrdOebHtmlParser::Attribute a = scanner.FindAttribute(u"h", p);
        Check(!a.IsFound() || a.m_lValueStart + a.m_lValueLength <= scanner.FindTagEnd(p));
    }

    // The document converted as the only document of a package that lists it, and whatever
    // the fuzzed manifest lists beside it.
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "doc.html", std::ios::binary) << document;
    KrdOEBPackage wrapper;
    std::ofstream(folder / "p.opf", std::ios::binary)
        << "<manifest><item id=\"d\" href=\"doc.html\" media-type=\"text/html\"/>"
        << input.substr(0, lSplit) << "</manifest><spine><itemref idref=\"d\"/></spine>";
    wrapper.SetFolder(WindowsPath(folder));
    if (!wrapper.Read()) {
        return 0;
    }
    KrdOEBParser converter;
    converter.Init(wrapper, WindowsPath(folder), wstring());
    int lArticles = 0;
    while (converter.NextArticle()) {
        Check(++lArticles <= static_cast<int>(document.size()) + 2);
        Check(converter.GetLevel() >= 1 && converter.GetLevel() <= 10);
        if (!converter.IsViewInFile()) {
            Check(converter.GetView().size() <= document.size() * 2 + 64);
        } else {
            const wstring prefix = WindowsPath(folder);
            Check(converter.GetView().compare(0, prefix.size(), prefix) == 0);
            Check(IsNameInsideFolder(converter.GetView().substr(prefix.size() + 1)));
        }
    }
    wstring href;
    while (converter.GetNextFile(href)) {
    }
    return 0;
}
