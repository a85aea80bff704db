// The fixed HTML fragments of generated article pages: page generation writes them and later
// looks for them again (to insert annotations at the text and its ends, to find generated
// blocks), and the full-text search writes the hit marks. Each is matched exactly, unit for
// unit, so the blanks in them ("CLASS = ann_s", "NAME= \"") are part of the mark.
//
// Constants, fixed before any of the system's code runs and never changed.
#pragma once

#include "foundation/WideString.h"

// Around a search hit in an article's HTML.
inline constexpr wstring_view HitMarkOpen = u"<FONT COLOR=RED>";
inline constexpr wstring_view HitMarkClose = u"</FONT>";
// An anchor placed in a page: AnchorOpen, the anchor's name, AnchorClose.
inline constexpr wstring_view AnchorOpen = u"<A NAME= \"";
inline constexpr wstring_view AnchorClose = u"\"></A>";
// A user highlight: UserHighlightOpen, the colour, UserHighlightMiddle, the highlighted text,
// UserHighlightClose. Page generation turns it back into its template form by replacing the
// three parts with the template tokens below.
inline constexpr wstring_view UserHighlightOpen =
    u"<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:";
inline constexpr wstring_view UserHighlightMiddle = u"\"><HIGH>";
inline constexpr wstring_view UserHighlightClose = u"</HIGH></SPAN>";
// The template form of a user highlight, part for part.
inline constexpr wstring_view UserHighlightTemplateOpen = u"**START HIGH COLOR=";
inline constexpr wstring_view UserHighlightTemplateMiddle = u"**";
inline constexpr wstring_view UserHighlightTemplateClose = u"**END HIGH**";
// Around the HTML of an annotation inserted into a page.
inline constexpr wstring_view AnnotationOpen = u"<EM CLASS = ann_s></EM>";
inline constexpr wstring_view AnnotationClose = u"<EM CLASS = ann_e></EM>";
// Where an article's text begins and ends in a generated page; annotations placed at the
// start or the end of the article are inserted there.
inline constexpr wstring_view TextStartMark = u"<EM CLASS = dotxt_s></EM>";
inline constexpr wstring_view TextEndMark = u"<EM CLASS = dotxt_e></EM>";
// Around a block of generated placement HTML.
inline constexpr wstring_view PlacementOpen = u"<!**shibutz**>";
inline constexpr wstring_view PlacementClose = u"<!**sof_shibutz**>";
// Around the generated list of an item's children.
inline constexpr wstring_view ChildrenOpen = u"<!**yeladim**>";
inline constexpr wstring_view ChildrenClose = u"<!**sof_yeladim**>";
