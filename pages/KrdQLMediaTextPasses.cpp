// The page text passes of KrdQLMediaDO that read the owner book's texts and the media flags:
// each hands the object's book and flags to the pass of its own file.
#include "library/KrdBook.h"
#include "pages/KrdHeadingMarkup.h"
#include "pages/KrdParagraphMarkers.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdTableAttributes.h"

// The leading :: is needed in each of these members: they share their names with the free
// functions, and an unqualified call would find the member instead. The lambda captures this, so
// the callback may run only while this object lives.
void KrdQLMediaDO::ApplyTableAttributes(wstring& io_Text) const {
    ::ApplyTableAttributes(io_Text, GetTableTexts(GetOwnerBook()), GetMediaFlags(),
                           [this](const wstring& in_Text, TextPosition in_lPos) {
                               return GetBeforeEmbeddedText(in_Text, in_lPos);
                           });
}

// Without an owner book the text stays as it is. The check is needed because the book is
// dereferenced here, whereas the heading passes hand the pointer on, null included.
void KrdQLMediaDO::InsertBeforeParagraphText(wstring& io_Text) const {
    KrdBook* pBook = GetOwnerBook();
    if (pBook) {
        ::InsertBeforeParagraphText(io_Text, pBook->GetBeforeParagraph());
    }
}

wstring& KrdQLMediaDO::MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level,
                                      bool in_bClosing) const {
    return ::MakeHeadingTag(io_Out, in_Level, in_bClosing, GetOwnerBook(), GetMediaFlags());
}

wstring& KrdQLMediaDO::GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const {
    return ::GetHeadingAttributes(io_Out, in_Level, GetOwnerBook());
}

wstring& KrdQLMediaDO::GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level,
                                        bool in_bTopHeading) const {
    return ::GetBeforeHeading(io_Out, in_Level, in_bTopHeading, GetOwnerBook());
}

wstring& KrdQLMediaDO::GetAfterHeading(wstring& io_Out, std::uint8_t in_Level,
                                       bool in_bTopHeading) const {
    return ::GetAfterHeading(io_Out, in_Level, in_bTopHeading, GetOwnerBook());
}

wstring& KrdQLMediaDO::GetEndHeading(wstring& io_Out, std::uint8_t in_Level,
                                     bool in_bTopHeading) const {
    return ::GetEndHeading(io_Out, in_Level, in_bTopHeading, GetOwnerBook());
}

// FormatObjectID works in the local id, which lives until the return statement has finished, so
// the formatted text can be handed straight to the free function that builds the anchor in io_Out.
wstring& KrdQLMediaDO::MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const {
    wstring id;
    return ::MakeAnchor(io_Out, FormatObjectID(id, in_lID), GetMediaFlags());
}
