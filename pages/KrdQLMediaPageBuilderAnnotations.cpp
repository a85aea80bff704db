// The user's notes of an article placed into its page text.
//
// Each note has a place: the start of the article's text (before its start mark), its end
// (before its end mark) or a paragraph (before the paragraph's "<!p" marker); any other place
// stands for the first paragraph. A note whose place is missing from the text (a paragraph
// beyond the last one) is left out. Notes at the start are separated from each other, and from
// the article's text, by line breaks; a note at the end or at a paragraph after the first gets
// one before it.
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdTagValueListDS.h"
#include "html/KrdArticleMarkers.h"
#include "html/KrdMediaTokens.h"
#include "library/KrdBook.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdParagraphMarkers.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// The text before which a note of the place goes.
wstring PlaceAnchor(std::uint32_t in_lPlace, std::uint8_t in_Paragraph) {
    switch (in_lPlace) {
        case kAnnotationAtStart:
            return wstring(TextStartMark);
        case kAnnotationAtEnd:
            return wstring(TextEndMark);
        case kAnnotationAtParagraph:
            return MakeParagraphMarker(in_Paragraph);
        default:
            return MakeParagraphMarker(1);
    }
}

}  // namespace

bool KrdQLMediaPageBuilder::InsertAnnotations(wstring& io_Text, unsigned long in_ulID) {
    m_Media.EnsureUserPreferences();
    if (UserPrefs() != nullptr && UserPrefs()->GetAnnotationDisplayType() == kAnnotationHidden) {
        return false;
    }
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return false;
    }
    KrdTagValueListDS* pList = nullptr;
    {
        KrdQLMediaDO article(pBook, KrdLocalMOID(static_cast<std::uint32_t>(in_ulID)));
        KrdDS* pSource = pBook->CreateDS(KrdDSType::kArticleAnnotations, &article, nullptr);
        pList = dynamic_cast<KrdTagValueListDS*>(pSource);
        if (pList == nullptr) {
            if (pSource != nullptr) {
                pBook->ReleaseDS(pSource);
            }
            return false;
        }
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const bool bMarkAdded = (lFlags & kMediaFlagMarkAddedText) != 0;
    bool bPlaced = false;
    bool bJoinStart = false;
    std::uint32_t lLastPlace = 0;
    for (std::unique_ptr<KrdDO> pObject = pList->First(); pObject;
         pObject = pList->Next(pObject.get())) {
        auto* pNote = dynamic_cast<KrdAnnotationDO*>(pObject.get());
        if (pNote == nullptr) {
            continue;
        }
        pNote->SetMediaFlags(lFlags);
        const std::uint32_t lPlace = pNote->GetPlace();
        const std::size_t lAt = io_Text.find(PlaceAnchor(lPlace, pNote->GetParagraph()));
        if (lAt == wstring::npos) {
            continue;
        }
        wstring html;
        if (pNote->RenderHTML(html, false).empty()) {
            continue;
        }
        bPlaced = true;
        wstring piece;
        if (bMarkAdded) {
            piece += AddedTextOpen;
        }
        piece += AnnotationOpen;
        if (lPlace == kAnnotationAtEnd ||
            (lPlace == kAnnotationAtParagraph && pNote->GetParagraph() > 1)) {
            piece += kHtmlLineBreak;
        } else if (bJoinStart) {
            piece += kHtmlLineBreak;
        } else {
            bJoinStart = true;
        }
        piece += html;
        piece += AnnotationClose;
        if (bMarkAdded) {
            piece += AddedTextClose;
        }
        io_Text.insert(lAt, piece);
        lLastPlace = lPlace;
    }
    if (bPlaced && lLastPlace == kAnnotationAtStart) {
        const std::size_t lStart = io_Text.find(TextStartMark);
        if (lStart != wstring::npos) {
            wstring lineBreak(kHtmlLineBreak);
            if (bMarkAdded) {
                lineBreak = wstring(AddedTextOpen) + lineBreak + wstring(AddedTextClose);
            }
            io_Text.insert(lStart, lineBreak);
        }
    }
    pBook->ReleaseDS(pList);
    return true;
}
