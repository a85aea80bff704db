/*
 * Edits the caller's strings in place to form URLs, file names and page pieces, and cuts marker
 * lists out of page text. MakeHostURL tries the drive map first and hands whatever that does not
 * settle to MakeURL. The one thing kept between calls is the page extension, guarded by a mutex.
 */
#include "html/KruHTMLUtils.h"

#include <mutex>

#include "foundation/KruText.h"
#include "html/KruParseUtils.h"
#include "platform/fs/PathMap.h"

namespace {

constexpr wstring_view kPageExtension = u".htm";
constexpr wstring_view kLongPageExtension = u".html";
constexpr wstring_view kUnderscore = u"_";
constexpr wstring_view kUnsafeFileNameChars[] = {u" ", u"/", u"\\", u"(",  u")", u"[", u"]",
                                                 u"{", u"}", u":",  u"\"", u"'", u"?", u"*"};

// The process-wide page extension; guarded, since any thread may read or change it.
std::mutex g_ExtensionMutex;
// Returns a reference to the shared string itself, so the caller must hold g_ExtensionMutex until
// it has finished reading or assigning.
wstring& PageExtension() {
    static wstring s_Extension(kPageExtension);
    return s_Extension;
}

}  // namespace

// in_Path must not view io_Out's own characters, since io_Out is cleared before the path is read.
void KruHTMLUtils::MakeURL(wstring& io_Out, wstring_view in_Path, bool in_bPipeForDrive) {
    io_Out.clear();
    if (in_Path.empty()) {
        return;
    }
    if (in_Path.find(u"http://") != wstring_view::npos ||
        in_Path.find(u"file://") != wstring_view::npos) {
        io_Out = in_Path;
        return;
    }
    if (in_Path[0] == u'.') {
        io_Out = in_Path;
    } else {
        io_Out = u"file:///";
        const std::size_t lPathStart = io_Out.size();
        io_Out += in_Path;
        // The prefix is 8 characters long, so for "C:\a" the colon at path index 1 sits at URL
        // index 9 and becomes "|".
        if (in_bPipeForDrive && in_Path.size() > 1 && in_Path[1] == u':') {
            io_Out[lPathStart + 1] = u'|';
        }
    }
    ReplaceAll(io_Out, u"\\", u"/", false);
}

void KruHTMLUtils::MakeHostURL(wstring& io_Out, wstring_view in_Path) {
    const auto IsSeparator = [](char16_t in_Char) { return in_Char == u'\\' || in_Char == u'/'; };
    const bool bDrivePath =
        in_Path.size() >= 3 && in_Path[1] == u':' && IsSeparator(in_Path[2]) &&
        ((in_Path[0] >= u'A' && in_Path[0] <= u'Z') || (in_Path[0] >= u'a' && in_Path[0] <= u'z'));
    const bool bNetworkPath = in_Path.size() >= 3 && in_Path[0] == u'\\' && in_Path[1] == u'\\';
    if (bDrivePath || bNetworkPath) {
        const plat::Result<std::string> url = plat::fs::ToFileUrl(NarrowText(in_Path));
        if (url) {
            io_Out = WidenText(*url);
            return;
        }
    }
    MakeURL(io_Out, in_Path, true);
}

bool KruHTMLUtils::GetMarkerList(std::vector<wstring>& io_List, wstring_view in_PageText,
                                 std::string_view in_MarkerName) {
    const wstring key = u"<!" + ToLowerText(NarrowToWide(in_MarkerName)) + u"=";
    const std::size_t lKey = in_PageText.find(key);
    if (lKey == wstring_view::npos) {
        return false;
    }
    const std::size_t lValueStart = lKey + key.size();
    const std::size_t lValueEnd = in_PageText.find(u'>', lValueStart);
    if (lValueEnd == wstring_view::npos) {
        return false;
    }
    const wstring_view value = in_PageText.substr(lValueStart, lValueEnd - lValueStart);
    std::size_t lPieceStart = 0;
    // With "<=", a value that is empty or ends in ";" gets one last pass over an empty piece,
    // which is skipped. For "a;;b" the starts are 0, 2 and 3; the piece at 2 is skipped, and 5
    // ends the loop.
    while (lPieceStart <= value.size()) {
        std::size_t lPieceEnd = value.find(u';', lPieceStart);
        if (lPieceEnd == wstring_view::npos) {
            lPieceEnd = value.size();
        }
        if (lPieceEnd > lPieceStart) {
            io_List.emplace_back(value.substr(lPieceStart, lPieceEnd - lPieceStart));
        }
        lPieceStart = lPieceEnd + 1;
    }
    return true;
}

void KruHTMLUtils::CleanFileName(wstring& io_Text) {
    for (const wstring_view unsafe : kUnsafeFileNameChars) {
        ReplaceWithUnderscore(io_Text, unsafe);
    }
}

void KruHTMLUtils::ReplaceWithUnderscore(wstring& io_Text, wstring_view in_Find) {
    ReplaceAll(io_Text, in_Find, kUnderscore, false);
}

wstring KruHTMLUtils::GetHtmExtension() {
    const std::lock_guard<std::mutex> lock(g_ExtensionMutex);
    // The copy is made before the lock is released, so the caller's string is independent of later
    // changes.
    return PageExtension();
}

void KruHTMLUtils::SetHtmExtension(wstring_view in_Extension) {
    const std::lock_guard<std::mutex> lock(g_ExtensionMutex);
    PageExtension() = in_Extension;
}

void KruHTMLUtils::AppendHtmExtension(wstring& io_Text) {
    io_Text += GetHtmExtension();
}

void KruHTMLUtils::AppendHtmlExtension(wstring& io_Text) {
    io_Text += kLongPageExtension;
}

// The text must bring its own opening BODY tag, because only the closing one is added here.
void KruHTMLUtils::WrapPage(wstring& io_Text) {
    io_Text.insert(0, u"<HTML>");
    io_Text += u"</BODY></HTML>";
}

wstring& KruHTMLUtils::GetPageBreak(wstring& io_Out) {
    // The class name must match the "DIV.page" selector in GetPageBreakStyle, or that style no
    // longer applies to the division.
    io_Out = u"\r\n<DIV CLASS=\"page\"></DIV>\r\n";
    return io_Out;
}

wstring& KruHTMLUtils::GetPageBreakStyle(wstring& io_Out) {
    io_Out = u"\r\n<STYLE>\r\n     DIV.page { page-break-before: always } \r\n</STYLE>\r\n";
    return io_Out;
}
