// The page text passes of KrdQLMediaDO that read the owner book's texts and the media flags:
// each hands the object's book and flags to the pass of its own file.
#include "library/KrdBook.h"
#include "pages/KrdHeadingMarkup.h"
#include "pages/KrdParagraphMarkers.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "pages/KrdTableAttributes.h"

// Binds the page builder's text steps to free functions of the same names, supplying the owner
// book or its texts and, where needed, the media flags. The leading :: matters: without it, name
// lookup would stop at the member. The heading functions take a caller's string and return a
// reference, so BuildHeading can append a result directly.
void KrdQLMediaPageBuilder::ApplyTableAttributes(wstring& io_Text) const {
    ::ApplyTableAttributes(io_Text, GetTableTexts(m_Media.GetOwnerBook()), m_Media.GetMediaFlags(),
                           [this](const wstring& in_Text, TextPosition in_lPos) {
                               // The callback holds a bare this, so it is valid only while this
                               // builder lives.
                               return GetBeforeEmbeddedText(in_Text, in_lPos);
                           });
}

void KrdQLMediaPageBuilder::InsertBeforeParagraphText(wstring& io_Text) const {
    KrdBook* pBook = m_Media.GetOwnerBook();
    // Without an owner book the text stays as it is.
    if (pBook) {
        ::InsertBeforeParagraphText(io_Text, pBook->GetBeforeParagraph());
    }
}

// AppendHeadingTitle asks for the closing tag in every case, but for the opening one only below
// top level.
wstring& KrdQLMediaPageBuilder::MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level,
                                               bool in_bClosing) const {
    return ::MakeHeadingTag(io_Out, in_Level, in_bClosing, m_Media.GetOwnerBook(),
                            m_Media.GetMediaFlags());
}

wstring& KrdQLMediaPageBuilder::GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const {
    return ::GetHeadingAttributes(io_Out, in_Level, m_Media.GetOwnerBook());
}

wstring& KrdQLMediaPageBuilder::GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level,
                                                 bool in_bTopHeading) const {
    return ::GetBeforeHeading(io_Out, in_Level, in_bTopHeading, m_Media.GetOwnerBook());
}

// MakeTextAfterHeading passes the medium's HTML level with true, or the article's level with
// false.
wstring& KrdQLMediaPageBuilder::GetAfterHeading(wstring& io_Out, std::uint8_t in_Level,
                                                bool in_bTopHeading) const {
    return ::GetAfterHeading(io_Out, in_Level, in_bTopHeading, m_Media.GetOwnerBook());
}

wstring& KrdQLMediaPageBuilder::GetEndHeading(wstring& io_Out, std::uint8_t in_Level,
                                              bool in_bTopHeading) const {
    return ::GetEndHeading(io_Out, in_Level, in_bTopHeading, m_Media.GetOwnerBook());
}

wstring& KrdQLMediaPageBuilder::MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const {
    // Outlives the MakeAnchor call, so a result referring to it stays valid there.
    wstring id;
    return ::MakeAnchor(io_Out, m_Media.FormatObjectID(id, in_lID), m_Media.GetMediaFlags());
}
