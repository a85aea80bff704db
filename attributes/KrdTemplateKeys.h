// The template keys: the NAME values under which a media template set keeps its templates and
// media-format settings in its two NAME/VALUE tables, the set's own "preferences" table (the
// template table) and the "preferences" table of the user's interface language (the language
// table). Each key is one wide-string constant, spelled exactly as it is stored, case and
// blanks included ("Prtrt  Def Wid Emb" has two blanks).
//
// Keys ending in " #" and the size keys "Width", "Height", "(Embd) width", "(Embd) height"
// are base keys: the set stores them once per media format code n, the decimal code written
// straight behind the key ("Media HTML #4", "Width4"). "Full Screen HLink #16" and
// "FullScreenHLink#18" are single keys whose names happen to end in a number.
//
// The keys with (MAC), (OnlNet) or (OnlIE) in their names, "MacSoundHeight",
// "OnlineFSJavaScript" and "OnlineFSLink" are defined with the others so that every name a
// set may hold is known, but nothing here reads or writes them; the book compiler copies them
// with the rest of a set through the set's raw operations.
#pragma once

#include "foundation/WideString.h"

// "version": template table, long.
extern const wstring TemplateVersionKey;
// "OnLoad Function": template table, text.
extern const wstring TemplateOnLoadFunctionKey;
// "Default Bookshelf": template and language tables, text.
extern const wstring TemplateDefaultBookshelfKey;
// "Prtrt  Def Wid Emb": template table, long.
extern const wstring TemplatePrtrtDefWidEmbKey;
// "Ldscpe Def Wid Emb": template table, long.
extern const wstring TemplateLdscpeDefWidEmbKey;
// "Square Def Wid Emb": template table, long.
extern const wstring TemplateSquareDefWidEmbKey;
// "Prtrt  Def Wid Ami": template table, long.
extern const wstring TemplatePrtrtDefWidAmiKey;
// "Ldscpe Def Wid Ami": template table, long.
extern const wstring TemplateLdscpeDefWidAmiKey;
// "Square Def Wid Ami": template table, long.
extern const wstring TemplateSquareDefWidAmiKey;
// "Min Jpg AMI Wid": template table, long.
extern const wstring TemplateMinJpgAmiWidKey;
// "Media HTML #": template table, text, per media format.
extern const wstring TemplateMediaHtmlKey;
// "Media HTML(MAC) #": defined only; no operation reads or writes it.
extern const wstring TemplateMediaHtmlMacKey;
// "Media HTML(OnlNet) #": defined only; no operation reads or writes it.
extern const wstring TemplateMediaHtmlOnlNetKey;
// "Media HTML(OnlIE) #": defined only; no operation reads or writes it.
extern const wstring TemplateMediaHtmlOnlIEKey;
// "Gallery HTML #": template table, text, per media format.
extern const wstring TemplateGalleryHtmlKey;
// "Gallery HTML(MAC) #": defined only; no operation reads or writes it.
extern const wstring TemplateGalleryHtmlMacKey;
// "Gallery HTML(OnlNet) #": defined only; no operation reads or writes it.
extern const wstring TemplateGalleryHtmlOnlNetKey;
// "Gallery HTML(OnlIE) #": defined only; no operation reads or writes it.
extern const wstring TemplateGalleryHtmlOnlIEKey;
// "FS Media HTML #": template table, text, per media format.
extern const wstring TemplateFsMediaHtmlKey;
// "FS Media HTML(MAC) #": defined only; no operation reads or writes it.
extern const wstring TemplateFsMediaHtmlMacKey;
// "FS Media HTML(OnlNet) #": defined only; no operation reads or writes it.
extern const wstring TemplateFsMediaHtmlOnlNetKey;
// "FS Media HTML(OnlIE) #": defined only; no operation reads or writes it.
extern const wstring TemplateFsMediaHtmlOnlIEKey;
// "Flash JavaScript": template table, text.
extern const wstring TemplateFlashJavaScriptKey;
// "Video width": template table, long.
extern const wstring TemplateVideoWidthKey;
// "Video height": template table, long.
extern const wstring TemplateVideoHeightKey;
// "Video (Embd) width": template table, long.
extern const wstring TemplateVideoEmbdWidthKey;
// "Video (Embd) height": template table, long.
extern const wstring TemplateVideoEmbdHeightKey;
// "CompileForMAC": template table, text.
extern const wstring TemplateCompileForMACKey;
// "Max Media Format": template table, u16.
extern const wstring TemplateMaxMediaFormatKey;
// "Width": template table, long, per media format.
extern const wstring TemplateWidthKey;
// "Height": template table, long, per media format.
extern const wstring TemplateHeightKey;
// "(Embd) width": template table, long, per media format.
extern const wstring TemplateEmbdWidthKey;
// "(Embd) height": template table, long, per media format.
extern const wstring TemplateEmbdHeightKey;
// "FlexibleFormats": template table, byte.
extern const wstring TemplateFlexibleFormatsKey;
// "SpecialFormat #": template table, u16, per media format.
extern const wstring TemplateSpecialFormatKey;
// "FormatExtension #": template table, text, per media format.
extern const wstring TemplateFormatExtensionKey;
// "NeedExtension #": template table, flag, per media format.
extern const wstring TemplateNeedExtensionKey;
// "FSCapable #": template table, flag, per media format.
extern const wstring TemplateFSCapableKey;
// "UsesToolBar #": template table, flag, per media format.
extern const wstring TemplateUsesToolBarKey;
// "FullScreenButton #": template table, flag, per media format.
extern const wstring TemplateFullScreenButtonKey;
// "FmtIEPrintable #": template table, flag, per media format.
extern const wstring TemplateFmtIEPrintableKey;
// "FmtWORDPrintable #": template table, flag, per media format.
extern const wstring TemplateFmtWORDPrintableKey;
// "MediaDLL #": template table, text, per media format.
extern const wstring TemplateMediaDLLKey;
// "MediaDLLVersion #": template table, text, per media format.
extern const wstring TemplateMediaDLLVersionKey;
// "MediaDLLDirType #": template table, byte 0 to 6, per media format.
extern const wstring TemplateMediaDLLDirTypeKey;
// "NotPlayableHTML #": language table, text, per media format.
extern const wstring TemplateNotPlayableHTMLKey;
// "MediaFormatText #": template table, text, per media format.
extern const wstring TemplateMediaFormatTextKey;
// "OverridePlayable #": template table, flag, per media format.
extern const wstring TemplateOverridePlayableKey;
// "Vob width": template table, long.
extern const wstring TemplateVobWidthKey;
// "Vob height": template table, long.
extern const wstring TemplateVobHeightKey;
// "Vob (Embd) width": template table, long.
extern const wstring TemplateVobEmbdWidthKey;
// "Vob (Embd) height": template table, long.
extern const wstring TemplateVobEmbdHeightKey;
// "Sound width": template table, long.
extern const wstring TemplateSoundWidthKey;
// "Sound height": template table, long.
extern const wstring TemplateSoundHeightKey;
// "FlPix VBScript": template table, text.
extern const wstring TemplateFlPixVBScriptKey;
// "Flash width": template table, long.
extern const wstring TemplateFlashWidthKey;
// "Flash height": template table, long.
extern const wstring TemplateFlashHeightKey;
// "Flash (Embd) width": template table, long.
extern const wstring TemplateFlashEmbdWidthKey;
// "Flash (Embd) height": template table, long.
extern const wstring TemplateFlashEmbdHeightKey;
// "Flash SFr width": template table, text.
extern const wstring TemplateFlashSFrWidthKey;
// "Flash SFr height": template table, text.
extern const wstring TemplateFlashSFrHeightKey;
// "FlashSF JavaScript": template table, text.
extern const wstring TemplateFlashSFJavaScriptKey;
// "Alignment default": template table, text.
extern const wstring TemplateAlignmentDefaultKey;
// "AMI html - 1 media": template table, text.
extern const wstring TemplateAmiHtml1MediaKey;
// "AMI html - 1 media(MAC)": defined only; no operation reads or writes it.
extern const wstring TemplateAmiHtml1MediaMacKey;
// "AMI html - 1 media(OnlNet)": defined only; no operation reads or writes it.
extern const wstring TemplateAmiHtml1MediaOnlNetKey;
// "AMI html - 1 media(OnlIE)": defined only; no operation reads or writes it.
extern const wstring TemplateAmiHtml1MediaOnlIEKey;
// "AMI html - 2 medias": template table, text.
extern const wstring TemplateAmiHtml2MediasKey;
// "AMI html - 2 medias(MAC)": defined only; no operation reads or writes it.
extern const wstring TemplateAmiHtml2MediasMacKey;
// "AMI html - 2 medias(OnlNet)": defined only; no operation reads or writes it.
extern const wstring TemplateAmiHtml2MediasOnlNetKey;
// "AMI html - 2 medias(OnlIE)": defined only; no operation reads or writes it.
extern const wstring TemplateAmiHtml2MediasOnlIEKey;
// "Embedded - 1 media": template table, text.
extern const wstring TemplateEmbedded1MediaKey;
// "Embedded - 1 media(MAC)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedded1MediaMacKey;
// "Embedded - 1 media(OnlNet)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedded1MediaOnlNetKey;
// "Embedded - 1 media(OnlIE)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedded1MediaOnlIEKey;
// "Embedded - 2 medias": template table, text.
extern const wstring TemplateEmbedded2MediasKey;
// "Embedded - 2 medias(MAC)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedded2MediasMacKey;
// "Embedded - 2 medias(OnlNet)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedded2MediasOnlNetKey;
// "Embedded - 2 medias(OnlIE)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedded2MediasOnlIEKey;
// "EmbedAMI - 1 media": template table, text.
extern const wstring TemplateEmbedAMI1MediaKey;
// "EmbedAMI - 1 media(MAC)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedAMI1MediaMacKey;
// "EmbedAMI - 1 media(OnlNet)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedAMI1MediaOnlNetKey;
// "EmbedAMI - 1 media(OnlIE)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedAMI1MediaOnlIEKey;
// "EmbedAMI - 2 medias": template table, text.
extern const wstring TemplateEmbedAMI2MediasKey;
// "EmbedAMI - 2 medias(MAC)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedAMI2MediasMacKey;
// "EmbedAMI - 2 medias(OnlNet)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedAMI2MediasOnlNetKey;
// "EmbedAMI - 2 medias(OnlIE)": defined only; no operation reads or writes it.
extern const wstring TemplateEmbedAMI2MediasOnlIEKey;
// "Embed- left wrap S": template table, text.
extern const wstring TemplateEmbedLeftWrapSKey;
// "Embed- left wrap E": template table, text.
extern const wstring TemplateEmbedLeftWrapEKey;
// "Before Embedded": template table, text.
extern const wstring TemplateBeforeEmbeddedKey;
// "After Embedded": template table, text.
extern const wstring TemplateAfterEmbeddedKey;
// "Copyright Text": template table, text.
extern const wstring TemplateCopyrightTextKey;
// "Copyright Hyperlink": template table, text.
extern const wstring TemplateCopyrightHyperlinkKey;
// "Full Screen HLink": template table, text.
extern const wstring TemplateFullScreenHLinkKey;
// "Full Screen HLink #16": template table, text.
extern const wstring TemplateFullScreenHLink16Key;
// "FullScreenHLink#18": template table, text.
extern const wstring TemplateFullScreenHLink18Key;
// "Not Connected HTML": template table, text.
extern const wstring TemplateNotConnectedHtmlKey;
// "MacSoundHeight": defined only; no operation reads or writes it.
extern const wstring TemplateMacSoundHeightKey;
// "OnlineFSJavaScript": defined only; no operation reads or writes it.
extern const wstring TemplateOnlineFSJavaScriptKey;
// "OnlineFSLink": defined only; no operation reads or writes it.
extern const wstring TemplateOnlineFSLinkKey;
// "Flash Obj Html": template table, text.
extern const wstring TemplateFlashObjHtmlKey;
// "No connection Gif": language table, picture bytes.
extern const wstring TemplateNoConnectionGifKey;
// "No Swap Gif": language table, picture bytes.
extern const wstring TemplateNoSwapGifKey;
// "Play TT": language table, text.
extern const wstring TemplatePlayTtKey;
// "Stop TT": language table, text.
extern const wstring TemplateStopTtKey;
// "Rewind TT": language table, text.
extern const wstring TemplateRewindTtKey;
// "FullScreen TT": language table, text.
extern const wstring TemplateFullScreenTtKey;
// "OrigSize TT": language table, text.
extern const wstring TemplateOrigSizeTtKey;
// "ZoomIn TT": language table, text.
extern const wstring TemplateZoomInTtKey;
// "ZoomOut TT": language table, text.
extern const wstring TemplateZoomOutTtKey;
