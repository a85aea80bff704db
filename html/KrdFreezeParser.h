// The parser of one page of a web-page freeze (KrdFreezeURL.h).
//
// It copies the page and, at the tags of the freeze list, downloads what the page uses and
// points the tag at the local copy, or removes the tag when the download fails:
//   a, area       only "mailto:" and "#..." links stay; other links are removed (their text
//                 stays): the freeze never follows them
//   base          removed (references resolve against the page's own address)
//   body, td, th  "background" downloaded as an image, else removed
//   form          "action" removed
//   picture       the first "source" a browser would choose (a "type" of a picture format a
//                 browser shows, or none; a "media" of "all" or "screen", or none) gives the
//                 picture of its "img": its "srcset" candidate at the usual density, downloaded
//                 as an image and set as the "img"'s "src" (or "srcset"); when that download
//                 fails, the "img" keeps its own
//   style         (an element, or any tag's attribute, read with its character references
//                 decoded) each picture named by "url(...)" downloaded as an image and pointed
//                 at (KrdFreezeStyle.h), "none" where the download fails; the rest of the style
//                 stays. A style inside a comment, as anything there, fetches nothing
//   frame, iframe the page downloaded and frozen as a frame, else the tag removed
//   img, image    "src" downloaded as an image, else the tag removed; with no "src", the
//                 "srcset" candidate a browser shows at its usual density, likewise (set
//                 as the "srcset", which the cleaning writes as the "src")
//   embed, bgsound, param   removed: the saved page plays nothing, so nothing is downloaded
//   link          a stylesheet downloaded, else the tag removed; other links stay
//   meta          a refresh target downloaded and frozen, else the tag removed
//   script        removed with its content
// A tag whose name a browser would read differently ("<svg/onload=...>": name "svg" and an
// attribute) is removed. Every tag, of the list or not, then loses each "on..." attribute and each
// attribute whose value is a "javascript:" or "vbscript:" address; the links that stay and the tags
// "body", "td", "th" and "form" also lose a "style" that can run script (an "expression", a
// behaviour or binding, an escape). Other values holding "(" or ")" ("rgb(0,128,0)", "calc(...)",
// "Price (EUR)") stay: the cleaning checks every style and address again. At depth 0 a title given
// to the freezer replaces the page's title, escaped as HTML text.
//
// The parser asks the freezer whether to go on (KrdFreezeURL::Proceed) every kParseAskEvery tags
// or kParseAskBytes bytes, and within each long style; answered false, it stops, and the rest of
// the page is copied unchanged (and cleaned all the same).
//
// References resolve against the address of the page being parsed, their character
// references ("&amp;") decoded first, as a browser reads them. Once the freeze is
// cancelled nothing more is downloaded, so the rest of the page loses every tag that would
// have needed a download, and is cleaned all the same: a page cut short by a cancel is as
// harmless as a whole one. The frozen page is collected in memory (GetPage) for the freezer to
// clean (KrdFreezeClean.h) and write. Attributes are removed in one edit per tag, so a tag of
// many attributes costs time linear in its length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "html/KrdFreezeNames.h"
#include "html/KruHTMLParse.h"

class KrdFreezeURL;

// Tags, or bytes of the page written, the parser goes through between two questions to the
// freezer, whichever comes first (a page of long tags takes long per tag).
inline constexpr std::uint32_t kParseAskEvery = 4096;
inline constexpr std::uint64_t kParseAskBytes = 64u << 10;

class KrdFreezeParser : public KruHTMLParse {
public:
    // The tags the freeze acts on, ended by a null entry.
    static const char* const kFreezeTags[];

    KrdFreezeParser(KrdFreezeURL* in_pFreezer, int in_lDepth, std::string in_PageUrl);
    ~KrdFreezeParser() override;

    bool OnStartTag(const std::string& in_Name, const std::string& in_TagText) override;
    void OnEndTag(const std::string& in_Name, std::string_view in_Content, bool in_bKept) override;
    // Collects the document output into the page instead of writing a file.
    void Flush() override;

    const std::string& GetPage() const { return m_Page; }
    // The page, handed over (the parser holds it no more).
    std::string TakePage() { return std::move(m_Page); }
    // The length of the page about to be parsed, reported to the freezer as the parse goes on.
    void SetPageBytes(std::uint64_t in_lBytes) { m_lPageBytes = in_lBytes; }

private:
    // The action of a tag of the freeze list; false only for "script" (left out whole).
    bool FreezeTag(const std::string& in_Name);
    void FreezeLink(bool in_bIsArea);
    void FreezeBackground();
    void FreezeRefresh();
    // Downloads what a reference of this page names, as a file of the kind; io_LocalName
    // receives its local name. False when it names no web address or the download fails.
    bool Download(KrdFreezeKind in_Kind, std::string_view in_Reference, int in_lDepth,
                  std::string& io_LocalName);
    // Points the attribute at the local copy of what it names, or removes the tag.
    void LocaliseOrDrop(KrdFreezeKind in_Kind, const char* in_pAttribute,
                        const std::string& in_Reference);
    // Removes a "style" that can run script.
    void RemoveScriptCalls();
    // Downloads the pictures a style names and points it at them; false when the freezer
    // stopped the rewrite (then the parse is stopped). in_Css is the style as a browser reads
    // it (an attribute's character references decoded).
    bool LocaliseStyle(std::string_view in_Css, std::string& io_Css);
    void FreezeStyleAttribute();
    // A "source" of a "picture", and the "img" that shows what its sources chose: true when it
    // was given the chosen picture (false: it keeps its own).
    void FreezeSource();
    bool FreezePictureImage();
    // Asks the freezer whether to go on, every kParseAskEvery calls or kParseAskBytes written;
    // stops the parse when not.
    void AskToGoOn();
    bool DownloadPicture(std::string_view in_Address, std::string& io_LocalName);
    // Removes every "on..." attribute and every script address.
    void RemoveScripts();
    // Removes the tag just matched.
    void Drop();
    std::string CurrentValue(const char* in_pAttribute) const;
    bool HasCurrentAttribute(const char* in_pAttribute) const;

    KrdFreezeURL* m_pFreezer;
    int m_lDepth;
    bool m_bLinkDropped = false;
    bool m_bTokenDropped = false;  // the tag just matched was removed  // the open "a" lost its
                                   // start tag, so its end tag goes too
    bool m_bInPicture = false;
    bool m_bSourceChosen = false;     // a "source" of the open "picture" was chosen
    std::string m_PictureSource;      // its address, as the page gives it
    std::uint32_t m_lSinceAsked = 0;  // tags read since the freezer was last asked
    std::uint64_t m_lAskedAt = 0;     // the page written when it was last asked
    std::uint64_t m_lPageBytes = 0;
    std::string m_PageUrl;
    std::string m_Page;
};
