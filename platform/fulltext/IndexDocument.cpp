/*
 * Cuts an index document into the named zones of its head and its body, and picks marked values or
 * the contents of named elements out of such pieces. The results are views into the caller's text,
 * which must outlive them. Tag names are matched without regard to ASCII case, markers exactly.
 * Incomplete markup is passed over and does not raise an error.
 */
#include "platform/fulltext/IndexDocument.h"

#include <string>

#include "platform/fulltext/IndexTerms.h"

namespace plat::fulltext {

namespace {

char LowerAscii(char in_Char) {
    return (in_Char >= 'A' && in_Char <= 'Z') ? static_cast<char>(in_Char - 'A' + 'a') : in_Char;
}

// The first place of in_Needle at or after in_lFrom, ASCII letters compared without case.
std::size_t FindNoCase(std::string_view in_Text, std::string_view in_Needle, std::size_t in_lFrom) {
    if (in_Needle.size() > in_Text.size()) {
        return std::string_view::npos;
    }
    // Adding on the left avoids an unsigned underflow, and a start past the end simply finds
    // nothing.
    for (std::size_t lAt = in_lFrom; lAt + in_Needle.size() <= in_Text.size(); ++lAt) {
        std::size_t lMatched = 0;
        while (lMatched < in_Needle.size() &&
               LowerAscii(in_Text[lAt + lMatched]) == LowerAscii(in_Needle[lMatched])) {
            ++lMatched;
        }
        if (lMatched == in_Needle.size()) {
            return lAt;
        }
    }
    return std::string_view::npos;
}

}  // namespace

IndexDocumentParts SplitIndexDocument(std::string_view in_Text) {
    IndexDocumentParts parts;
    const std::size_t lHead = FindNoCase(in_Text, "<HEAD>", 0);
    const std::size_t lHeadEnd =
        lHead == std::string_view::npos ? lHead : FindNoCase(in_Text, "</HEAD>", lHead);
    // Without a complete head the whole text is body and there are no zones.
    if (lHeadEnd == std::string_view::npos) {
        parts.m_Body = in_Text;
        return parts;
    }
    // 6 and 7 are the lengths of the two head tags. With the head tag at 0 and its end tag at 18,
    // the head is the 12 characters from 6 and the body starts at 25.
    const std::string_view head = in_Text.substr(lHead + 6, lHeadEnd - lHead - 6);
    parts.m_Body = in_Text.substr(lHeadEnd + 7);
    std::size_t lAt = 0;
    while ((lAt = head.find('<', lAt)) != std::string_view::npos) {
        const std::size_t lNameEnd = head.find('>', lAt + 1);
        if (lNameEnd == std::string_view::npos) {
            break;
        }
        const std::string_view name = head.substr(lAt + 1, lNameEnd - lAt - 1);
        const std::size_t lClose =
            name.empty() || name[0] == '/' || name[0] == '!'
                ? std::string_view::npos
                : FindNoCase(head, "</" + std::string(name) + ">", lNameEnd + 1);
        if (lClose == std::string_view::npos) {
            // Steps over this tag alone, so zones after it are still found.
            lAt = lNameEnd + 1;
            continue;
        }
        parts.m_Zones.push_back({name, head.substr(lNameEnd + 1, lClose - lNameEnd - 1)});
        // The 3 covers the closing tag's punctuation. Elements nested in a zone stay in its
        // content and are not listed as zones.
        lAt = lClose + name.size() + 3;
    }
    return parts;
}

std::vector<std::string_view> MarkedValues(std::string_view in_Content) {
    std::vector<std::string_view> values;
    const std::size_t lMarker = kFieldTokenMarker.size();
    std::size_t lAt = 0;
    while ((lAt = in_Content.find(kFieldTokenMarker, lAt)) != std::string_view::npos) {
        const std::size_t lEnd = in_Content.find(kFieldTokenMarker, lAt + lMarker);
        if (lEnd == std::string_view::npos) {
            break;
        }
        if (lEnd > lAt + lMarker) {
            values.push_back(in_Content.substr(lAt + lMarker, lEnd - lAt - lMarker));
        }
        // Markers pair up, so a closing one never opens the next value. With M as the marker,
        // MaM;MbM gives a and b, and the semicolon is dropped.
        lAt = lEnd + lMarker;
    }
    return values;
}

std::vector<std::string_view> ElementContents(std::string_view in_Text, std::string_view in_Name) {
    std::vector<std::string_view> contents;
    const std::string open = "<" + std::string(in_Name);
    const std::string close = "</" + std::string(in_Name) + ">";
    std::size_t lAt = 0;
    while ((lAt = FindNoCase(in_Text, open, lAt)) != std::string_view::npos) {
        const std::size_t lAfter = lAt + open.size();
        const char next = lAfter < in_Text.size() ? in_Text[lAfter] : '\0';
        // The name must end here, or a search for high would also match highlight; a blank lets
        // attributes follow.
        if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n') {
            lAt = lAfter;
            continue;
        }
        const std::size_t lStart = in_Text.find('>', lAfter);
        const std::size_t lEnd =
            lStart == std::string_view::npos ? lStart : FindNoCase(in_Text, close, lStart + 1);
        if (lEnd == std::string_view::npos) {
            lAt = lAfter;
            continue;
        }
        contents.push_back(in_Text.substr(lStart + 1, lEnd - lStart - 1));
        lAt = lEnd + close.size();
    }
    return contents;
}

}  // namespace plat::fulltext
