#include "tools/shelf_list/PagePictures.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string_view>
#include <utility>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/InsideFolder.h"
#include "platform/fs/PathMap.h"

namespace {

constexpr char kTool[] = "shelf_pages";
constexpr char kPicturesFolder[] = "pictures";
constexpr std::string_view kFileScheme = "file:///";
constexpr char kNotOurs[] = "not a file of the book or the library";

// A name for an address: each byte of its UTF-8 form other than a letter, a digit, "-", ".",
// "_" and "~" written as "%XX".
std::string AddressName(const std::string& in_Utf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : in_Utf8) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', kDigits[c >> 4], kDigits[c & 0xF]};
        }
    }
    return out;
}

bool StartsWithNoCase(std::string_view in_Text, std::string_view in_Start) {
    return in_Text.size() >= in_Start.size() &&
           std::equal(in_Start.begin(), in_Start.end(), in_Text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The text with its "%XX" escapes decoded.
std::string Unescaped(std::string_view in_Text) {
    std::string decoded;
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        const bool bEscape = in_Text[i] == '%' && i + 2 < in_Text.size() &&
                             std::isxdigit(static_cast<unsigned char>(in_Text[i + 1])) &&
                             std::isxdigit(static_cast<unsigned char>(in_Text[i + 2]));
        if (bEscape) {
            decoded.push_back(
                static_cast<char>(std::stoi(std::string(in_Text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(in_Text[i]);
        }
    }
    return decoded;
}

}  // namespace

PagePictures::PagePictures(wstring in_Folder, std::vector<wstring> in_Allowed,
                           std::set<std::string>& io_Listed, std::FILE* out_pList)
    : m_Folder(std::move(in_Folder)),
      m_Allowed(std::move(in_Allowed)),
      m_Listed(io_Listed),
      m_pList(out_pList) {
    for (wstring& folder : m_Allowed) {
        AppendBackslash(folder);
    }
}

bool PagePictures::PicturePath(const std::string& in_Value, const wstring& in_PageFolder,
                               wstring& io_Path, std::string& io_Reason) const {
    if (StartsWithNoCase(in_Value, kFileScheme)) {
        // The address's path: from the "/" after "file://" on.
        const plat::Result<std::string> windows =
            plat::fs::ToWindowsPath(Unescaped(in_Value.substr(kFileScheme.size() - 1)));
        if (!windows) {
            io_Reason = "no path of the system: " + windows.Message();
            return false;
        }
        io_Path = WidenText(*windows);
        return true;
    }
    if (in_Value.find(':') != std::string::npos) {
        io_Reason = std::string("an address, ") + kNotOurs;
        return false;
    }
    if (in_Value[0] == '/' || in_Value[0] == '\\') {
        io_Reason = std::string("an absolute path, ") + kNotOurs;
        return false;
    }
    std::string decoded = Unescaped(in_Value);
    std::replace(decoded.begin(), decoded.end(), '/', '\\');
    io_Path = in_PageFolder + WidenText(decoded);
    return true;
}

int PagePictures::CopyPicture(const wstring& in_Source, std::string& io_Name,
                              std::string& io_Reason) {
    if (const auto found = m_Copied.find(in_Source); found != m_Copied.end()) {
        io_Name = found->second;
        return 0;
    }
    const auto folder =
        std::find_if(m_Allowed.begin(), m_Allowed.end(), [&in_Source](const wstring& in_Folder) {
            return in_Source.size() > in_Folder.size() &&
                   ToUpperText(in_Source.substr(0, in_Folder.size())) == ToUpperText(in_Folder);
        });
    if (folder == m_Allowed.end()) {
        io_Reason = kNotOurs;
        return 1;
    }
    plat::Result<plat::fs::File> source =
        OpenEntryInsideFolder(*folder, in_Source.substr(folder->size()));
    if (!source && plat::fs::LeadsOutside(source.GetStatus())) {
        io_Reason = "leads outside the book's and the library's folders: " + source.Message();
        return 1;
    }
    const std::string sourceText = NarrowText(in_Source);
    std::string base = sourceText.substr(sourceText.rfind('\\') + 1);
    std::string name = base;
    for (int lTaken = 1; m_Names.count(ToUpperText(WidenText(name))) != 0; ++lTaken) {
        name = std::to_string(lTaken) + "-" + base;
    }
    const wstring pictures = m_Folder + WidenText(std::string(kPicturesFolder));
    plat::Status cause;
    if (!source || !CreateFolderPath(pictures, &cause) ||
        !CopyFileTo(*source, pictures + u"\\" + WidenText(name), false, &cause)) {
        std::fprintf(stderr, "%s: the picture %s cannot be copied: %s\n", kTool,
                     plat::fs::DisplayPath(sourceText).c_str(),
                     (source ? cause : source.GetStatus()).Message().c_str());
        return -1;
    }
    m_Names.insert(ToUpperText(WidenText(name)));
    io_Name = std::string(kPicturesFolder) + "/" + AddressName(plat::fs::Cp1252ToUtf8(name));
    m_Copied.emplace(in_Source, io_Name);
    return 0;
}

void PagePictures::ListNotCopied(const std::string& in_Name, const std::string& in_Reason) {
    if (m_Listed.insert(in_Name).second) {
        std::fprintf(m_pList, "not copied: %s: %s\n", plat::fs::Cp1252ToUtf8(in_Name).c_str(),
                     in_Reason.c_str());
    }
}

bool PagePictures::Copy(const std::string& in_Text, const wstring& in_PageFolder,
                        std::string& io_Written, std::vector<std::string>& io_Pictures) {
    // An attribute "src" or "background" with its value (quoted or not), or a style's
    // "url(...)" with its value.
    static const std::regex kPictureName(
        R"re((\s(src|background)\s*=\s*)("([^"]*)"|'([^']*)'|([^\s>"']+))|(url\(\s*)("([^"]*)"|'([^']*)'|([^\s)"']*))\s*\))re",
        std::regex::icase);
    std::string written;
    std::size_t lDone = 0;
    for (std::sregex_iterator it(in_Text.begin(), in_Text.end(), kPictureName), end; it != end;
         ++it) {
        const std::smatch& match = *it;
        const bool bStyle = match[7].matched;
        std::string value;
        for (const int lGroup : bStyle ? std::vector<int>{9, 10, 11} : std::vector<int>{4, 5, 6}) {
            if (match[lGroup].matched) {
                value = match[lGroup].str();
            }
        }
        if (value.empty() || value[0] == '#' || StartsWithNoCase(value, "data:")) {
            continue;
        }
        wstring source;
        std::string reason;
        std::string copy;
        const int lCopied = PicturePath(value, in_PageFolder, source, reason)
                                ? CopyPicture(source, copy, reason)
                                : 1;
        if (lCopied < 0) {
            return false;
        }
        if (lCopied > 0) {
            ListNotCopied(value, reason);
            continue;
        }
        // The index shows the pictures of the text, not the page's background or styles.
        if (!bStyle && ToUpperText(WidenText(match[2].str())) == u"SRC" &&
            std::find(io_Pictures.begin(), io_Pictures.end(), copy) == io_Pictures.end()) {
            io_Pictures.push_back(copy);
        }
        written.append(in_Text, lDone, static_cast<std::size_t>(match.position(0)) - lDone);
        written += bStyle ? "url(" + copy + ")" : match[1].str() + "\"" + copy + "\"";
        lDone = static_cast<std::size_t>(match.position(0) + match.length(0));
    }
    written.append(in_Text, lDone, std::string::npos);
    io_Written = std::move(written);
    return true;
}
