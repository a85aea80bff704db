/*
 * Splits an article link in two steps: ExtractBetween cuts out raw parts with their markers still
 * attached, then ValueOf strips the markers and the set of values left decides the form returned.
 */
#include "html/KruArticleHyperlink.h"

#include "foundation/KruText.h"

namespace {

constexpr wstring_view kArticleMarker = u"ql:";
constexpr wstring_view kISBNMarker = u";isbn=";
constexpr wstring_view kTargetMarker = u";target=";
constexpr wstring_view kPartEnd = u";";

// The part after its marker; empty when the part is no longer than the marker.
wstring ValueOf(const wstring& in_Part, wstring_view in_Marker) {
    // A bare marker gives an empty value: "ql:" is as long as its marker, while "ql:7" gives "7".
    return in_Part.size() > in_Marker.size() ? in_Part.substr(in_Marker.size()) : wstring();
}

}  // namespace

KruArticleHyperlink::KruArticleHyperlink() = default;

KruArticleHyperlink::~KruArticleHyperlink() = default;

int KruArticleHyperlink::Parse(const wstring& in_Link) {
    m_ISBN.clear();
    m_ArticleID.clear();
    m_Target.clear();
    ExtractBetween(m_ISBNPart, in_Link, kISBNMarker, kPartEnd);
    ExtractBetween(m_ArticlePart, in_Link, kArticleMarker, kPartEnd);
    ExtractBetween(m_TargetPart, in_Link, kTargetMarker, kPartEnd);

    m_ArticleID = ValueOf(m_ArticlePart, kArticleMarker);
    // Checked before the other values are set, so "ql:;isbn=1" leaves the ISBN empty as well.
    if (m_ArticleID.empty()) {
        return kMalformed;
    }
    // An absent part is fine, a present one without a value is not. The target comes first, so
    // "ql:5;target=;isbn=3" returns with the ISBN still empty.
    if (!m_TargetPart.empty()) {
        m_Target = ValueOf(m_TargetPart, kTargetMarker);
        if (m_Target.empty()) {
            return kMalformed;
        }
    }
    if (!m_ISBNPart.empty()) {
        m_ISBN = ValueOf(m_ISBNPart, kISBNMarker);
        if (m_ISBN.empty()) {
            return kMalformed;
        }
    }
    if (!m_Target.empty()) {
        return m_ISBN.empty() ? kWithTarget : kWithISBNAndTarget;
    }
    return m_ISBN.empty() ? kArticleOnly : kWithISBN;
}
