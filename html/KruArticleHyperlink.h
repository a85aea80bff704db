// Article hyperlinks: "ql:" followed by an article id, then optionally ";isbn=" and the ISBN
// of the book that holds the article and ";target=" and the name of the window to show it in,
// in either order ("ql:000123;isbn=0-12-345678-9;target=main").
//
// Parse takes such a text apart. The markers are found without regard to case and need not
// open the text; only the first occurrence of each counts; a part runs from its marker to the
// next ";" (or the end of the text); other ";"-parts are ignored. Values keep their case.
#pragma once

#include "foundation/WideString.h"

class KruArticleHyperlink {
public:
    // The forms Parse tells apart.
    static constexpr int kMalformed = 1;  // no article id, or an ISBN or target part left empty
    static constexpr int kArticleOnly = 2;
    static constexpr int kWithISBN = 3;
    static constexpr int kWithTarget = 4;
    static constexpr int kWithISBNAndTarget = 5;

    KruArticleHyperlink();
    virtual ~KruArticleHyperlink();

    // Fills the parts from the link and answers its form (kMalformed .. kWithISBNAndTarget).
    // Parts not found are empty afterwards.
    int Parse(const wstring& in_Link);

    wstring GetArticleID() const { return m_ArticleID; }
    wstring GetISBN() const { return m_ISBN; }
    wstring GetTarget() const { return m_Target; }

private:
    wstring m_ISBN;
    wstring m_ArticleID;
    wstring m_Target;
    // The raw parts found in the link, each with its marker.
    wstring m_ISBNPart;
    wstring m_ArticlePart;
    wstring m_TargetPart;
};
