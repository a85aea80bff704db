// The last pass over every page a freeze saves: the page is read as a browser reads it (an
// HTML5 parser, platform/html) and written out again holding only what an allow-list keeps,
// so that a page opened from the folder runs no script and loads nothing from the network.
//
// What is written:
// - "<meta http-equiv="Content-Security-Policy" ...>" (no script, no object, frames of the
//   folder only; styles of the folder and inline ones, which are cleaned) as the first element
//   of <head>, then "<meta charset="utf-8">": the page is
//   UTF-8 and says so within its first 1024 bytes.
// - Elements of the HTML namespace on the allow-list, with their allowed attributes. Script,
//   style sheets that cannot be checked, templates, objects, embeds, applets, SVG and MathML
//   (with all they hold) are left out; other unknown elements lose their tag and keep their
//   content; <noscript> keeps its content, as the page shows without script.
// - Addresses only where they stay harmless: links ("a", "area") to "http:", "https:",
//   "mailto:", "#..." or a page of the folder; frames and refresh targets to a page of the
//   folder; images, backgrounds and style sheets to a file of the folder; any other "link" to
//   a plain name inside the folder, unless a browser would fetch or open it on its own
//   ("prefetch", "preload", "next", "alternate", ...). Other addresses are removed (the
//   attribute, or the element where it has no use without it). An "img" with no "src" whose
//   "srcset" is the name of a saved picture is written with it as its "src".
// - "style" attributes and <style> blocks (their "@import" rules left out) only when they are
//   safe as KrdFreezeStyle.h says.
// - No comment, no "on..." attribute, no "srcdoc", "srcset", "formaction", "action".
//
// Writing the tree out, rather than editing the text, is what keeps text as text: nothing that
// the parser read as text or as an attribute becomes a tag.
//
// The work is one linear pass that bounds the page's shape (KrdFreezeBounds.h), one parse and
// one walk, each linear in the page. The caller's m_Continue is asked during the parse (every
// few milliseconds), every few thousand nodes of the walk and within each long <style>;
// answering false stops the cleaning: stopped in the walk, the page written so far is left,
// cut short but as clean as a whole one. Memory: the parser and the tree it hands over may hold
// at most kParserBytesPerPageByte times the page and kParserBytesBase, counted as the allocator
// holds them (a page that needs more fails TooLong, before the tree is made); the page written
// is within a few times the page. The densest page in nodes, closed paragraphs of one word
// ("<p>w</p>"), needs nearly all of it; ordinary markup about half. A whole freeze stays within
// the bound KrdFreezeURL.h states (kFreezeBytesPerPageByte), which bench/freeze_shapes_bench
// checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Status.h"

// What the cleaning knows of the freeze's folder.
struct KrdFreezeCleanContext {
    // True when the name is a saved page of the folder (a frame or refresh target, cleaned).
    std::function<bool(std::string_view)> m_IsSavedPage;
    // True when the name is a saved file of the folder (an image or a style sheet).
    std::function<bool(std::string_view)> m_IsSavedFile;
    // Asked as the cleaning goes on, with the nodes done and the nodes in all; false stops.
    std::function<bool(std::uint64_t, std::uint64_t)> m_Continue;
    // The most the parser may hold (counted as below); 0 for the allowance of the page's own
    // size (kParserBytesPerPageByte times the page, and kParserBytesBase).
    std::uint64_t m_lMaxParserBytes = 0;
};

// The content security policy every cleaned page carries.
extern const char* const kFreezeContentPolicy;

// The parser's memory allowance for a page: this many bytes a byte of the page, and a base.
inline constexpr std::uint64_t kParserBytesPerPageByte = 84;
inline constexpr std::uint64_t kParserBytesBase = 64u << 20;

// Cleans a page given in UTF-8 into io_Out. Fails Cancelled when m_Continue stopped it (io_Out
// holds the page cut short, or nothing when it stopped during the parse), TooLong when the
// page needs more than the parser's memory allowance (io_Out empty).
plat::Status CleanFrozenPage(std::string_view in_Utf8, const KrdFreezeCleanContext& in_Context,
                             std::string& io_Out);

// The charset label of the page's first <meta> that declares one (outside comments and
// scripts), in lower case; empty when none does.
std::string MetaCharset(std::string_view in_Bytes);

// The character set of a downloaded page, as a browser finds it: a byte-order mark, else the
// label in_Declared (the "charset" of its Content-Type answer), else a <meta> declaration in
// the page (the first, outside comments and scripts), else windows-1252. The answer is a name for
// the decoder; "" for a label that names no character set a browser knows.
std::string FrozenPageCharset(std::string_view in_Bytes, std::string_view in_Declared);

// The page decoded into UTF-8 (its byte-order mark left out). False when its character set
// cannot be decoded; io_Utf8 is then empty.
bool DecodeFrozenPage(std::string_view in_Bytes, std::string_view in_Declared,
                      std::string& io_Utf8);

// A page whose character set cannot be decoded, kept as text: its bytes shown in a <pre>
// (those beyond ASCII as U+FFFD), with the policy and charset of every cleaned page.
std::string FrozenPageAsText(std::string_view in_Bytes);

// The "charset" parameter of a Content-Type value ("text/html; charset=ISO-2022-JP"); "" when
// none.
std::string CharsetOfContentType(std::string_view in_ContentType);
