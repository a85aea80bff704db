// The hyperlink rewriter: turns the links of a generated page into what another output needs.
//
// A page of a book links to the book's other articles and media with "ql:" links ("ql:"
// followed by the object's id), which only the reader follows. When the page goes elsewhere
// (exported to files, turned into plain text, printed), Process looks at every "a" tag and,
// by its options, removes the link (its start and end tags; the linked text stays), keeps
// it, or rewrites its "href" from the book's "Hyperlink attributes" template.
//
// - A link is a "ql:" link when its "href" holds ":" and the part before the first ":" is
//   "ql" in any case; every other non-empty "href" is external (relative references too).
//   An "a" without an "href" value (an anchor such as "<a name=x>") is never touched.
// - Removing wins over resolving: with both options a "ql:" link goes.
// - Resolving fills the template's tokens, the first occurrence of each: "**FullPath**"
//   and "**RelativePath**" by the book's relative path to the target's page folder (without
//   and with the step up), "**FileName**" by the target's page file name. The target is the
//   page that the object is merged into, or the object itself when it has its own page; a
//   merged object is reached through an anchor of its id on that page.
// - Each link's end tag goes exactly when its own start tag went, also when "a" elements
//   nest.
// Everything else of the page is copied unchanged.
#pragma once

#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "html/KrdHyperlinkBook.h"
#include "html/KruHTMLParse.h"

class KrdProcessHyperlinks : public KruHTMLParse {
public:
    KrdProcessHyperlinks();
    ~KrdProcessHyperlinks() override;

    // Rewrites the links of io_Text in place. in_pBook is the page's book; "ql:" links are
    // resolved only when it is given (without a book they stay as they are). in_bPageFolder is
    // handed to the book's path function: whether the path names the target's page folder.
    // An object may serve several calls: each starts afresh.
    void Process(wstring& io_Text, bool in_bDropExternal, bool in_bDropQl, bool in_bResolveQl,
                 bool in_bPageFolder, KrdHyperlinkBook* in_pBook);

    bool OnStartTag(const std::string& in_Name, const std::string& in_TagText) override;
    void OnEndTag(const std::string& in_Name, std::string_view in_Content, bool in_bKept) override;
    // Appends the document output, widened, to the result; writes no file.
    void Flush() override;

private:
    // The template with its tokens filled for the link; in_Link is the "href" value.
    std::string ResolveLink(const std::string& in_Link) const;

    bool m_bDropExternal = false;
    bool m_bDropQl = false;
    bool m_bResolveQl = false;
    bool m_bPageFolder = false;
    KrdHyperlinkBook* m_pBook = nullptr;
    // One entry per open "a" element, innermost last: whether its start tag was removed.
    std::vector<bool> m_DroppedLinks;
    wstring m_Result;
};
