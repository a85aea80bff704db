// The vocabulary of the media and article page templates: the placeholders that page
// generation replaces by values of the object shown, the comment markers that delimit the
// parts of a page that later steps find, replace or strip again, and the fixed texts that the
// page code looks for.
//
// A placeholder is a name between two pairs of asterisks ("**aidee**"); a template that lacks
// one is simply not changed, and a placeholder for which the page has no value is replaced by
// an empty text. A marker is an HTML comment of the page's own making ("<!**" name "**>" or
// another "<!" form): a browser ignores it. Every text is matched exactly, unit for unit.
//
// Constants, fixed before any of the system's code runs and never changed (constant
// initialisation, so they are usable from the constructors of other globals). The markers that
// the full-text search and the book compiler share with the page code are in
// pages/KrdArticleMarkers.h, the embedded-object marker "<!EMBEDDED=" is the library's
// (library/KrdLibraryNames.h) and the binder-imports folder name is in
// pages/KrdBinderImportsName.h.
#pragma once

#include "foundation/WideString.h"
#include "html/KrdArticleMarkers.h"

// ---- Placeholders

// An id of the object concerned (nine digits in headings and anchors, ten in the first
// medium's markup of a media page, the embedded object's name in its HTML, ...).
inline constexpr wstring_view IdToken = u"**aidee**";
// The nine-digit media database id of the object's view-data record.
inline constexpr wstring_view MediaDBIdToken = u"**MediaDBaidee**";
// The id of the book's media item in the book-media URL.
inline constexpr wstring_view BookMediaIdToken = u"**bookmediaaidee**";
// The owner book's id text in the book-media URL.
inline constexpr wstring_view IsbnToken = u"**isbn**";
// "true" or "false": whether the object is being embedded.
inline constexpr wstring_view EmbeddingToken = u"**kenOlo**";
// The media format (number or name).
inline constexpr wstring_view FormatToken = u"**Sug**";
// The media category (name or number).
inline constexpr wstring_view CategoryToken = u"**SugIcon**";
// The icon picture of the medium.
inline constexpr wstring_view IconToken = u"**icon**";
// The HTML of the first medium.
inline constexpr wstring_view MediaToken = u"**media**";
// The HTML of the second medium; left in place when there is none.
inline constexpr wstring_view SecondMediaToken = u"**media2**";
// The caption, between the book's "Before Caption" and "After Caption" texts.
inline constexpr wstring_view CaptionToken = u"**koteret**";
// The whole caption of the media record.
inline constexpr wstring_view FullCaptionToken = u"**koteretShleima**";
// The name of the medium.
inline constexpr wstring_view MediaNameToken = u"**ShemHaSeret**";
// The medium's name in player and full-screen markup, and the parent link's title in a media
// page: two uses of one text, kept as two constants so that each use can be found by name.
inline constexpr wstring_view PlayerNameToken = u"**shem**";
inline constexpr wstring_view ParentTitleToken = u"**shem**";
// The parent link's target in a media page.
inline constexpr wstring_view ParentTargetToken = u"**aba**";
// A folder or path (the player's icons folder, an exported picture's link).
inline constexpr wstring_view PathToken = u"**shvil**";
// The media file's link path.
inline constexpr wstring_view FileToken = u"**Kovetz**";
// The link of the owner book's folder of external files.
inline constexpr wstring_view ExternalFilesToken = u"**KovetzChizoni**";
// A width and a height in pixels.
inline constexpr wstring_view WidthToken = u"**rochav**";
inline constexpr wstring_view HeightToken = u"**gova**";
// The alignment of an embedded object.
inline constexpr wstring_view AlignmentToken = u"**yishur**";
// The caption's background and text colours.
inline constexpr wstring_view CaptionBackgroundToken = u"**tzeva**";
inline constexpr wstring_view CaptionColorToken = u"**tzeva2**";
// The book's "Border" and "Cell Spacing" attributes.
inline constexpr wstring_view BorderToken = u"**safa**";
inline constexpr wstring_view CellSpacingToken = u"**RevachBeTa**";
// The media-page icon of an embedded object whose article has a media page of its own.
inline constexpr wstring_view MediaPageIconToken = u"**laAMI**";
// The product's language, the library's program folder and the product root folder.
inline constexpr wstring_view LanguageToken = u"**Lashon**";
inline constexpr wstring_view ProgramFolderToken = u"**ExePath**";
inline constexpr wstring_view ProductRootToken = u"**CDPath**";
// The second picture of a page, in double quotes, or empty.
inline constexpr wstring_view SecondPictureToken = u"**gif2**";
// The start of a numbered extra-picture placeholder: this, a number, "**".
inline constexpr wstring_view ExtraPictureTokenPrefix = u"**ExtraGif#";
// The full path, the relative path and the file name of a linked file, when hyperlinks are
// rewritten.
inline constexpr wstring_view FullPathToken = u"**FullPath**";
inline constexpr wstring_view RelativePathToken = u"**RelativePath**";
inline constexpr wstring_view FileNameToken = u"**FileName**";

// ---- Markers

// Around text that the generator added to the article (headings, footers, table texts,
// annotations, embedded objects), so that it can be removed again.
inline constexpr wstring_view AddedTextOpen = u"<!**HOSAFA**>";
inline constexpr wstring_view AddedTextClose = u"<!**SOF_HOSAFA**>";
// The end of the article's heading; replaced by the child-article list or removed.
inline constexpr wstring_view HeadingEndMarker = u"<!**sofkoteret**>";
// The place of the heading's tag in the book's texts before and after a heading.
inline constexpr wstring_view HeadingTagMarker = u"<!HeadingTag>";
// The place of the caller's extra attributes in media markup.
inline constexpr wstring_view ExtraAttributesMarker = u"<!**TchunotNosafot**>";
// The place of the full-screen link of a media page.
inline constexpr wstring_view FullScreenLinkMarker = u"<!**KolHaMasach**>";
// The place of the copyright line on a media page.
inline constexpr wstring_view CopyrightMarker = u"<!**zchuyot yotzrim**>";
// The place of the FlashPix link of a picture on a media page.
inline constexpr wstring_view FlashPixMarker = u"<!**flashpix**>";
// Places in the page frame that the page completion fills or empties.
inline constexpr wstring_view PageTitleMarker = u"<!**tasrit**>";
inline constexpr wstring_view TopAdditionMarker = u"<!**HosafaElyona**>";
inline constexpr wstring_view AfterBodyMarker = u"<!**AchreiGuf**>";
// A paragraph marker: ParagraphMarkerOpen, the paragraph number in decimal, TagEnd.
inline constexpr wstring_view ParagraphMarkerOpen = u"<!p";

// ---- Fixed texts searched for or inserted

// The start of the body tag.
inline constexpr wstring_view BodyTagStart = u"<BODY";
// The tables of an article.
inline constexpr wstring_view TableStartTag = u"<TABLE";
inline constexpr wstring_view TableEndTag = u"</TABLE>";
// The table-type attribute of a table tag.
inline constexpr wstring_view TypeAttribute = u"TYPE=";
// The alignment attribute of a plain embedded object.
inline constexpr wstring_view AlignAttribute = u"ALIGN=";
// The ends of the six heading levels, level 1 first.
inline constexpr wstring_view HeadingEndTags[] = {u"</H1>", u"</H2>", u"</H3>",
                                                  u"</H4>", u"</H5>", u"</H6>"};
// A marker's start, a tag's end and the two stars after "<!" in a generated marker.
inline constexpr wstring_view MarkupStart = u"<!";
inline constexpr wstring_view TagEnd = u">";
inline constexpr wstring_view DoubleStar = u"**";
// An HTML comment's start and end.
inline constexpr wstring_view CommentStart = u"<!--";
inline constexpr wstring_view CommentEnd = u"-->";
// The line break after an embedded HTML object.
inline constexpr wstring_view ClearLineBreak = u"<BR CLEAR=\"ALL\">";
// Pictures of the library's icons folder: the media icon and the FlashPix viewer.
inline constexpr wstring_view MediaIconName = u"media";
inline constexpr wstring_view FlashPixPictureName = u"flashpix";
// The icon subfolders of the full media page and of the embedded form of a medium.
inline constexpr wstring_view MediaPageIconFolder = u"ami";
inline constexpr wstring_view EmbeddedIconFolder = u"emb";
// The parent link target of a media page in one of its forms.
inline constexpr wstring_view RelatedArticlesTarget = u"relatedarticles";
// The default tool-tip texts of the player buttons, each with its double quotes.
inline constexpr wstring_view PlayTip = u"\"Play\"";
inline constexpr wstring_view StopTip = u"\"Stop\"";
inline constexpr wstring_view RewindTip = u"\"Rewind\"";
inline constexpr wstring_view FullScreenTip = u"\"Full Screen\"";
inline constexpr wstring_view OriginalSizeTip = u"\"Original Size\"";
inline constexpr wstring_view ZoomInTip = u"\"Zoom In\"";
inline constexpr wstring_view ZoomOutTip = u"\"Zoom Out\"";

// ---- The link placeholders as texts, for the hyperlink rewriter

// Each answers one text that lives for the whole run ("**FullPath**", "**RelativePath**",
// "**FileName**").
const wstring& GetFullPathToken();
const wstring& GetRelativePathToken();
const wstring& GetFileNameToken();
