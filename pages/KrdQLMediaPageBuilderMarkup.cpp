// The markup of one medium of a KrdQLMediaDO: the template of its format from the book's
// template set, completed with the medium's values. Pictures get their size and border
// attributes here; every other medium is handed to the player markup, which sizes the player
// and fills the placeholders that only players have (one builder for template sets with
// "FlexibleFormats", one for the built-in formats).
//
// A placeholder that a template lacks is simply not replaced; a format without a template or
// player gives the empty markup. Nothing here throws or reports an error.
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/files/KruPathText.h"
#include "foundation/net/KruRegistration.h"
#include "html/KrdMediaTokens.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdMediaFormatCodes.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaCodes.h"

namespace {

// It serves two purposes: the set of separators that ends an attribute value, and the text put in
// front of an attribute that is inserted into a tag.
const char16_t kBlank[] = u" ";
// The capitals matter for the size attributes: RemoveAttribute compares letter for letter, so a
// "width=" in small letters is not found. BORDER is looked up in an upper-cased copy instead, so
// its spelling in the template is free.
const char16_t kWidthAttribute[] = u"WIDTH=";
const char16_t kHeightAttribute[] = u"HEIGHT=";
const char16_t kBorderAttribute[] = u"BORDER=";
const char16_t kCommentStart[] = u"<!--";
const char16_t kCommentEnd[] = u"-->";
// The two modes name subfolders of the icons folder. They become part of a path in
// GetIconsModeFolder, so they have to match the folder names on disk.
const char16_t kModeOwnPage[] = u"ami";
const char16_t kModeEmbedded[] = u"emb";

// A size asked for by the article counts when it is a number other than 0.
bool IsValidSize(const wstring& in_Size) {
    // Text of zeros does not count either, and callers rely on that: AskedOr turns a template
    // value of 0 into "0000000000", which this function then rejects.
    return !in_Size.empty() && ParseDecimal(in_Size) != 0;
}

// The asked size when it counts, else the template's number in ten digits.
wstring AskedOr(const wstring& in_Asked, std::int32_t in_lTemplateValue) {
    // The asked text is passed on as written, without padding: "320" stays "320", while a 320 from
    // the template comes out as "0000000320". Code that compares sizes therefore has to parse them
    // first.
    if (IsValidSize(in_Asked)) {
        return in_Asked;
    }
    wstring text;
    FormatULong(text, static_cast<std::uint32_t>(in_lTemplateValue), true);
    return text;
}

// Where an attribute value that starts at in_lFrom ends: at the first blank or ">", whichever
// comes first (the end of the text when neither follows). Stopping at ">" keeps a value that
// ends its tag from taking the tag's end and what follows it.
std::size_t AttributeValueEnd(const wstring& in_Html, std::size_t in_lFrom,
                              const wstring& in_Separators) {
    // For "<IMG BORDER=0>" the value starts at 12 and the ">" at 13 ends it, so the value is the
    // single character "0". The result is the position of the ending character itself, which is
    // not part of the value.
    const std::size_t lEnd = in_Html.find_first_of(in_Separators + u">", in_lFrom);
    return lEnd == wstring::npos ? in_Html.size() : lEnd;
}

// Removes the first in_Attribute (case counts) with its value.
void RemoveAttribute(wstring& io_Html, const wstring& in_Attribute) {
    // The blank after the value stays, so neighbouring attributes never run together: "<IMG
    // WIDTH=300 SRC=x>" becomes "<IMG  SRC=x>". Text without the attribute is left unchanged.
    const std::size_t lStart = io_Html.find(in_Attribute);
    if (lStart != wstring::npos) {
        io_Html.erase(lStart,
                      AttributeValueEnd(io_Html, lStart + in_Attribute.size(), kBlank) - lStart);
    }
}

// Takes out the first "<!--" and the first "-->", so that the part of a template that is
// commented out for other uses becomes active.
void UncommentFirst(wstring& io_Html) {
    // The two markers are looked for independently, and the text between them is kept. On a text
    // without comments both calls do nothing.
    ReplaceFirst(io_Html, kCommentStart, u"");
    ReplaceFirst(io_Html, kCommentEnd, u"");
}

// The value after "name=" in a size comment's body, up to ";" or the end, blanks around it
// ignored.
std::int32_t CommentValue(const wstring& in_Body, std::size_t in_lAt, std::size_t in_lNameLength) {
    // In the body " width=320;height=240 " the width's name is at 1 and has 6 characters, so its
    // value runs from 7 up to the ";" at 10. The height's value starts at 18 and, with no ";"
    // after it, runs to the end, where the last blank is trimmed.
    const std::size_t lStart = in_lAt + in_lNameLength;
    const std::size_t lEnd = in_Body.find(u';', lStart);
    wstring value;
    TrimSeparators(
        wstring_view(in_Body).substr(lStart, lEnd == wstring::npos ? wstring::npos : lEnd - lStart),
        value);
    return ParseDecimal(value);
}

}  // namespace

// ---- the medium's markup

wstring& KrdQLMediaPageBuilder::BuildMediaMarkup(wstring& io_Out, const wstring& in_Path,
                                                 bool in_bSecond, const wstring& in_WidthIn,
                                                 const wstring& in_HeightIn,
                                                 const wstring& in_ExtraAttributes,
                                                 wstring* out_pWidth, const wstring* in_pName) {
    // Templates() is read further down, so the set has to be loaded first. It can still be null
    // afterwards, which gives the empty markup, except for a bare page, which needs no template.
    m_Exporter.EnsureTemplatePrefs();
    const std::uint16_t wFormat = in_bSecond
                                      ? static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat())
                                      : m_Media.GetFirstMediumFormat();
    const bool bElsewhere = m_Media.IsMediumElsewhere(in_bSecond);
    wstring extra = in_ExtraAttributes;
    wstring html;
    wstring width;
    wstring height;
    // Set when the size attributes have been taken out of the markup. SubstituteMediaTokens then
    // leaves the size placeholders alone, and the width found below serves the caller alone.
    bool bSizeDone = false;

    // A bare page shows a placeholder in which SubstituteMediaTokens fills in the object's ID
    // instead of a file link. Its width and height stay empty, and so does the width reported to
    // the caller.
    if ((m_Media.GetMediaFlags() & kMediaFlagBarePage) != 0) {
        html = GetImagePlaceholder();
    } else {
        // This and the two other early returns below leave *out_pWidth as it was. A caller has to
        // give it a start value and must not read it as the width of this medium when the markup
        // comes back empty.
        if (Templates() == nullptr) {
            io_Out.clear();
            return io_Out;
        }
        // On a page of its own the medium prefers the gallery template. The plain media template
        // is used for embedded media and whenever the gallery has none for this format.
        if (!m_Media.IsEmbedded()) {
            html = Templates()->GetGalleryHtml(wFormat);
        }
        if (html.empty()) {
            html = Templates()->GetMediaHtml(wFormat);
        }
        // Only JPEG and GIF are treated as pictures here. The remaining kinds go to a player
        // builder, which also decides whether the format is supported at all.
        const int lKind = m_Locator.GetPresentationKind(wFormat);
        if (lKind != kPresentationJpeg && lKind != kPresentationGif) {
            // This comes before the player builders, which may replace the template altogether: a
            // medium that is its own player file never receives the extra attributes. With no
            // extra attributes the marker is simply removed.
            ReplaceFirst(html, ExtraAttributesMarker, extra);
            const bool bPlayer =
                Templates()->IsFlexibleFormats()
                    ? BuildFlexiblePlayerMarkup(wFormat, in_Path, in_WidthIn, in_HeightIn, width,
                                                height, html, in_pName)
                    : BuildPlayerMarkup(wFormat, in_Path, in_WidthIn, in_HeightIn, width, height,
                                        html, in_pName);
            if (!bPlayer) {
                io_Out.clear();
                return io_Out;
            }
        } else {
            // The border has to leave the extra attributes before they are inserted, or the tag
            // could end up with two BORDER attributes. It also has to happen before the tag's end
            // is located, because it can change the length of the template.
            MoveBorderAttribute(extra, html, kBlank);
            // The first ">" of the template counts as the end of the picture's tag, so a picture
            // template has to begin with that tag. An empty template has no ">" and ends here as
            // well.
            const std::size_t lTagEnd = html.find(u'>');
            if (lTagEnd == wstring::npos) {
                io_Out.clear();
                return io_Out;
            }
            // With the template "<IMG SRC=x BORDER=0>" and the extra text "BORDER=2 ALIGN=left",
            // the border is moved first and the result is "<IMG SRC=x BORDER=2  ALIGN=left>".
            html.insert(lTagEnd, kBlank + extra);
            // On the full-screen page the size attributes are kept and both sizes stay empty, so
            // SubstituteMediaTokens puts nothing in place of the size placeholders.
            if (!m_Exporter.IsFullScreenPage()) {
                bool bSized = false;
                // An asked size matters only for an embedded picture that is not kept elsewhere.
                // In the other cases the picture falls through to the unsized branch below.
                if (m_Media.IsEmbedded() && !bElsewhere) {
                    width = in_WidthIn;
                    height = in_HeightIn;
                    // A height of 0 means "not asked". Clearing it keeps a pair such as "300" and
                    // "0" from being taken as a complete size; it goes to SizeEmbeddedPicture
                    // instead.
                    if (ParseDecimal(height) == 0) {
                        height.clear();
                    }
                    // Two usable numbers are taken as they are, even if they change the picture's
                    // proportions. With one side missing, or a width of 0 beside a real height,
                    // SizeEmbeddedPicture settles both values from the file.
                    if (!width.empty() && !height.empty() && ParseDecimal(width) != 0) {
                        bSized = true;
                    } else if (!width.empty() || !height.empty()) {
                        SizeEmbeddedPicture(in_Path, width, height, wFormat);
                        bSized = true;
                    }
                }
                // Without size attributes a browser shows the picture in its natural size. The
                // attributes have to go completely, because an empty "WIDTH=" would be left once
                // its placeholder was replaced with nothing.
                if (!bSized) {
                    RemoveAttribute(html, kWidthAttribute);
                    RemoveAttribute(html, kHeightAttribute);
                    bSizeDone = true;
                    // The width is worked out only for a caller that asks for it, since the markup
                    // no longer contains it. A JPEG kept elsewhere gets the template set's default
                    // for embedded or own-page use; other pictures go through
                    // GetNaturalPictureWidth.
                    if (out_pWidth != nullptr) {
                        if (lKind == kPresentationJpeg && bElsewhere) {
                            FormatULong(
                                width,
                                static_cast<std::uint32_t>(m_Media.IsEmbedded()
                                                               ? Templates()->GetPrtrtDefWidEmb()
                                                               : Templates()->GetPrtrtDefWidAmi()),
                                false);
                        } else {
                            GetNaturalPictureWidth(width, in_Path, wFormat);
                        }
                    }
                }
            }
        }
    }

    // The general placeholders come last, so that they are also replaced in markup that the player
    // builders have put in, such as the Flash object or the text of a player file.
    SubstituteMediaTokens(html, in_Path, in_bSecond, width, height, bSizeDone);
    if (out_pWidth != nullptr) {
        *out_pWidth = width;
    }
    io_Out = html;
    return io_Out;
}

// Moves a BORDER value out of the extra attributes and into the template, where it wins over the
// template's own value. Positions are found in upper-cased copies and used on the originals, which
// works as long as upper-casing keeps the length.
bool KrdQLMediaPageBuilder::MoveBorderAttribute(wstring& io_Extra, wstring& io_Html,
                                                const wstring& in_Separators) {
    const std::size_t lFound = ToUpperText(io_Extra).find(kBorderAttribute);
    if (lFound == wstring::npos) {
        return true;
    }
    const std::size_t lValueStart = lFound + std::char_traits<char16_t>::length(kBorderAttribute);
    // In the extra attributes only the given separators or the end of the text close the value.
    // They are a bare list of attributes, so no ">" is expected, unlike in the template below.
    std::size_t lValueEnd = io_Extra.find_first_of(in_Separators, lValueStart);
    if (lValueEnd == wstring::npos) {
        lValueEnd = io_Extra.size();
    }
    const wstring value = io_Extra.substr(lValueStart, lValueEnd - lValueStart);
    io_Extra.erase(lFound, lValueEnd - lFound);

    const std::size_t lOld = ToUpperText(io_Html).find(kBorderAttribute);
    // The template has no border yet, so a new attribute goes in before its first ">". If there is
    // no ">", the value is dropped, and BuildMediaMarkup then gives the empty markup anyway.
    if (lOld == wstring::npos) {
        const std::size_t lTagEnd = io_Html.find(u'>');
        if (lTagEnd != wstring::npos) {
            io_Html.insert(lTagEnd, kBlank + wstring(kBorderAttribute) + value);
        }
        return true;
    }
    const std::size_t lOldStart = lOld + std::char_traits<char16_t>::length(kBorderAttribute);
    // Only the value is exchanged and the name keeps the template's spelling: "border=1" with a
    // moved value of 2 becomes "border=2".
    io_Html.replace(lOldStart, AttributeValueEnd(io_Html, lOldStart, in_Separators) - lOldStart,
                    value);
    return true;
}

// Fills the placeholders that pictures and players have in common, for both BuildMediaMarkup and
// BuildFullScreenMarkup. The player name, icon and folder placeholders are not handled here, so
// they have to be filled before this call.
void KrdQLMediaPageBuilder::SubstituteMediaTokens(wstring& io_Html, const wstring& in_Path,
                                                  bool in_bSecond, const wstring& in_Width,
                                                  const wstring& in_Height, bool in_bSizeDone) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const bool bExport = (lFlags & kMediaFlagExport) != 0;
    const std::uint16_t wFormat = in_bSecond
                                      ? static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat())
                                      : m_Media.GetFirstMediumFormat();
    if ((lFlags & kMediaFlagBarePage) != 0) {
        wstring id;
        ReplaceAll(io_Html, IdToken, m_Media.FormatObjectID(id, m_Locator.GetLookedUpID()), false);
    } else {
        SubstituteMediaFile(io_Html, in_Path, in_bSecond);
    }
    // Skipped when the caller has removed the size attributes. Otherwise an empty size is valid
    // input and simply removes the placeholder.
    if (!in_bSizeDone) {
        ReplaceFirst(io_Html, WidthToken, in_Width);
        ReplaceFirst(io_Html, HeightToken, in_Height);
    }
    // An exported page gets the format's name, a page shown in the program its number in ten
    // digits. The search beforehand saves working out a value that no placeholder needs.
    if (io_Html.find(FormatToken) != wstring::npos) {
        wstring format;
        if (bExport) {
            MediaFormatName(format, wFormat);
            TrimSeparators(format, format);
        } else {
            format = TenDigits(wFormat);
        }
        ReplaceFirst(io_Html, FormatToken, format);
    }
    // For a second medium the category placeholder is filled only in an export. In the program it
    // keeps its placeholder here, while the first medium gets the number of its media type.
    if (!in_bSecond || bExport) {
        wstring type;
        if (bExport) {
            MediaTypeName(type, m_Locator.GetCategory());
            TrimSeparators(type, type);
        } else {
            type = TenDigits(KindNumber(m_Media.GetMediaType()));
        }
        ReplaceFirst(io_Html, CategoryToken, type);
    }
    if (io_Html.find(LanguageToken) != wstring::npos) {
        wstring language;
        KruRegistryUser().GetLanguage(language);
        ReplaceAll(io_Html, LanguageToken, language, false);
    }
    // Without a library the placeholder is replaced with nothing rather than left in the page.
    if (io_Html.find(ProgramFolderToken) != wstring::npos) {
        KrdLibrary* pLibrary = m_Media.GetLibrary();
        ReplaceAll(io_Html, ProgramFolderToken,
                   pLibrary != nullptr ? pLibrary->GetProgramFolder() : wstring(), false);
    }
    if (io_Html.find(ProductRootToken) != wstring::npos) {
        wstring root;
        GetProductRoot(root);
        ReplaceAll(io_Html, ProductRootToken, root, false);
    }
    LocalisePlayerTips(io_Html);
}

// Works in two steps: first where the medium comes from (a page path, the media server's address
// or the path as given), then how the page refers to it, which differs only in an export.
void KrdQLMediaPageBuilder::SubstituteMediaFile(wstring& io_Html, const wstring& in_Path,
                                                bool in_bSecond) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const std::uint16_t wFormat = in_bSecond
                                      ? static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat())
                                      : m_Media.GetFirstMediumFormat();
    const bool bElsewhere = m_Media.IsMediumElsewhere(in_bSecond);
    wstring file;
    // The page path is also used for a medium kept elsewhere while there is no connection. The two
    // branches below therefore run only for a connected medium that is kept elsewhere.
    if (!bElsewhere || !m_Media.IsConnected()) {
        m_Exporter.MakePageLinkPath(file, in_Path);
    } else if (m_Media.IsSecondMediumLinked()) {
        // The medium comes from the product's media server: each value is escaped for its
        // place in the address.
        m_Media.EnsureUserPreferences();
        // Without user preferences the address stays empty, and the replacements that follow find
        // nothing to replace.
        if (UserPrefs() != nullptr) {
            file = UserPrefs()->GetInternetMediaCGI();
        }
        KruRegistration().SubstituteId(file);
        wstring id;
        ReplaceFirst(file, MediaDBIdToken,
                     EscapeURLValue(m_Media.FormatObjectID(id, m_Locator.GetViewDataMediaDBID())));
        ReplaceFirst(file, EmbeddingToken, m_Media.IsEmbedded() ? u"true" : u"false");
        wstring format;
        FormatULong(format, wFormat, false);
        ReplaceFirst(file, FormatToken, format);
    } else {
        file = in_Path;
    }

    wstring link;
    if ((lFlags & kMediaFlagExport) == 0) {
        // Outside an export the result of the first step goes into the page unchanged.
        link = file;
    } else if ((lFlags & kMediaFlagRelativeLinks) != 0) {
        // The flag for relative links is tested before the page folder, so it also decides for
        // files that lie below that folder.
        link = m_Exporter.MakeAspPath(file);
    } else if (file.starts_with(m_Exporter.GetPageFolder()) &&
               !m_Exporter.GetPageFolder().empty()) {
        // The copy lies next to the page: the link leads there from the page, whichever folder
        // the pages are opened from, and keeps the copy's name as it is written on disk.
        KruHTMLUtils::MakeURL(link, u".\\" + file.substr(m_Exporter.GetPageFolder().size()), true);
    } else {
        m_Media.MakePageFileReference(link, file);
    }
    ReplaceAll(io_Html, FileToken, link, false);
}

// Finds the first comment that contains "width=" and reads the size from it. Both results are 0
// when it returns false. A comment that has only a height is passed over.
bool KrdQLMediaPageBuilder::ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                            std::int32_t* out_plWidth, std::int32_t* out_plHeight) {
    *out_plWidth = 0;
    *out_plHeight = 0;
    // A comment without a size sends the search on to the next one: a loop, so that a file of
    // any number of comments is read in one pass.
    std::size_t lFrom = in_lFrom;
    for (;;) {
        const std::size_t lStart = in_Text.find(kCommentStart, lFrom);
        if (lStart == wstring::npos) {
            return false;
        }
        const std::size_t lBody = lStart + std::char_traits<char16_t>::length(kCommentStart);
        const std::size_t lEnd = in_Text.find(kCommentEnd, lBody);
        // A comment that is never closed ends the search, even if a width follows its opening.
        if (lEnd == wstring::npos) {
            return false;
        }
        // The body is lower-cased so that "Width=" and "WIDTH=" match as well: "<!-- Width=320;
        // Height=240 -->" gives 320 and 240.
        const wstring body = ToLowerText(wstring_view(in_Text).substr(lBody, lEnd - lBody));
        const std::size_t lWidth = body.find(u"width=");
        if (lWidth == wstring::npos) {
            // The search resumes behind the opening that was just read, so the start moves forward
            // on each round and the loop comes to an end.
            lFrom = lBody;
            continue;
        }
        *out_plWidth = CommentValue(body, lWidth, 6);
        const std::size_t lHeight = body.find(u"height=");
        if (lHeight != wstring::npos) {
            *out_plHeight = CommentValue(body, lHeight, 7);
        }
        // A width without a height is still a success with the height at 0. AskedOr in the caller
        // then uses the asked height, if there is one.
        return true;
    }
}

// ---- icon paths

wstring& KrdQLMediaPageBuilder::GetIconsFolder(wstring& io_Out) {
    io_Out.clear();
    if (KrdLibrary* pLibrary = m_Media.GetLibrary()) {
        pLibrary->GetKindPath(io_Out, KrdLibraryKind::kIconsFolder, 0, true);
    }
    // Callers append a file or folder name directly to the result, so the closing backslash is
    // part of what this method promises.
    AppendBackslash(io_Out);
    return io_Out;
}

wstring& KrdQLMediaPageBuilder::GetCategoryIconPath(wstring& io_Out) {
    wstring path;
    GetIconsFolder(path);
    wstring digits;
    FormatHexByte(digits, StoredMediaType(m_Locator.GetCategory()).GetValue());
    // The icon's file name is the stored number of the category in hexadecimal digits followed by
    // "B", without an extension.
    path += digits + u"B";
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        m_Exporter.ExportImage(path);
    }
    return m_Exporter.MakePageLinkPath(io_Out, path);
}

// Also called with an empty mode, for a medium that is its own player file. No subfolder is added
// then and the icons folder itself is meant.
wstring& KrdQLMediaPageBuilder::GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode) {
    wstring path;
    GetIconsFolder(path);
    path += in_Mode;
    AppendBackslash(path);
    return m_Exporter.MakePageLinkPath(io_Out, path);
}

// ---- player markup

void KrdQLMediaPageBuilder::FinishPlayerMarkup(wstring& io_Html, const wstring& in_Mode,
                                               const wstring* in_pName) {
    // Testing for the placeholder first matters in an export: GetCategoryIconPath hands the icon
    // to the exporter, and a template without an icon should not cause that.
    if (io_Html.find(IconToken) != wstring::npos) {
        wstring icon;
        ReplaceAll(io_Html, IconToken, GetCategoryIconPath(icon), false);
    }
    wstring folder;
    GetIconsModeFolder(folder, in_Mode);
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        m_Exporter.ExportPathImages(io_Html, folder);
    } else {
        ReplaceAll(io_Html, PathToken, folder, false);
    }
    // Without a name the placeholder stays in the markup. BuildMediaPageMarkup makes such a call
    // for the second medium of a page.
    if (in_pName != nullptr) {
        ReplaceAll(io_Html, PlayerNameToken, *in_pName, false);
    }
}

bool KrdQLMediaPageBuilder::BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat,
                                                      const wstring& in_Path,
                                                      const wstring& in_WidthIn,
                                                      const wstring& in_HeightIn,
                                                      wstring& io_WidthOut, wstring& io_HeightOut,
                                                      wstring& io_Html, const wstring* in_pName) {
    m_Exporter.EnsureTemplatePrefs();
    KrdTemplatePrefs* pSet = Templates();
    // Valid format numbers run from 1 to the set's maximum. This has to be checked before the
    // per-format getters below are called with the number.
    if (pSet == nullptr || in_wFormat == 0 || in_wFormat > pSet->GetMaxMediaFormat()) {
        return false;
    }
    // A format that cannot fill the screen counts as built: the template stays as it is and both
    // sizes stay empty.
    if (m_Exporter.IsFullScreenPage() && !pSet->GetFsCapable(in_wFormat)) {
        return true;
    }
    const int lKind = m_Locator.GetPresentationKind(in_wFormat);
    if (lKind == kPresentationOwnPlayerFile) {
        // The medium's file is its own player HTML and may carry its size in a comment.
        io_Html.clear();
        m_Media.ReadTextFile(in_Path, io_Html);
        std::int32_t lWidth = 0;
        std::int32_t lHeight = 0;
        ReadCommentSize(io_Html, 0, &lWidth, &lHeight);
        // An asked size wins over the one in the file's comment. With nothing asked and a comment
        // width of 320 the result is "0000000320".
        io_WidthOut = AskedOr(in_WidthIn, lWidth);
        io_HeightOut = AskedOr(in_HeightIn, lHeight);
        // If neither the caller nor the comment gives a width, the code goes on below with the
        // file's HTML but with the size and icon folder of the template set.
        if (IsValidSize(io_WidthOut)) {
            FinishPlayerMarkup(io_Html, wstring(), in_pName);
            return true;
        }
    }
    wstring mode;
    // An embedded width of 0 means that the set has just one size for the format. The asked size
    // then counts on the medium's own page too, unlike in the last branch, which ignores it.
    if (pSet->GetEmbdWidth(in_wFormat) == 0) {
        io_WidthOut = AskedOr(in_WidthIn, pSet->GetWidth(in_wFormat));
        io_HeightOut = AskedOr(in_HeightIn, pSet->GetHeight(in_wFormat));
        mode = m_Media.IsEmbedded() ? kModeEmbedded : kModeOwnPage;
    } else if (m_Media.IsEmbedded()) {
        io_WidthOut = AskedOr(in_WidthIn, pSet->GetEmbdWidth(in_wFormat));
        io_HeightOut = AskedOr(in_HeightIn, pSet->GetEmbdHeight(in_wFormat));
        mode = kModeEmbedded;
    } else {
        io_WidthOut = TenDigits(static_cast<std::uint32_t>(pSet->GetWidth(in_wFormat)));
        io_HeightOut = TenDigits(static_cast<std::uint32_t>(pSet->GetHeight(in_wFormat)));
        mode = kModeOwnPage;
    }
    // The text of a player file is not a template, and its first comment may be the very one that
    // was searched for a size, so its comment marks have to stay.
    if (lKind != kPresentationOwnPlayerFile) {
        UncommentFirst(io_Html);
    }
    FinishPlayerMarkup(io_Html, mode, in_pName);
    return true;
}

// The counterpart of BuildFlexiblePlayerMarkup for the built-in formats. True with empty sizes is
// a normal result, for instance on the full-screen page; false makes BuildMediaMarkup return the
// empty markup.
bool KrdQLMediaPageBuilder::BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                              const wstring& in_WidthIn, const wstring& in_HeightIn,
                                              wstring& io_WidthOut, wstring& io_HeightOut,
                                              wstring& io_Html, const wstring* in_pName) {
    m_Exporter.EnsureTemplatePrefs();
    KrdTemplatePrefs* pSet = Templates();
    if (pSet == nullptr) {
        return false;
    }
    // Sizes of a player: embedded, the asked size or the template's; on the medium's own page
    // the template's whatever was asked.
    const auto size = [&](std::int32_t in_lEmbeddedWidth, std::int32_t in_lEmbeddedHeight,
                          std::int32_t in_lWidth, std::int32_t in_lHeight) {
        if (m_Media.IsEmbedded()) {
            io_WidthOut = AskedOr(in_WidthIn, in_lEmbeddedWidth);
            io_HeightOut = AskedOr(in_HeightIn, in_lEmbeddedHeight);
        } else {
            io_WidthOut = TenDigits(static_cast<std::uint32_t>(in_lWidth));
            io_HeightOut = TenDigits(static_cast<std::uint32_t>(in_lHeight));
        }
    };
    const wstring mode = m_Media.IsEmbedded() ? kModeEmbedded : kModeOwnPage;
    switch (in_wFormat) {
        case kMediaFormatAvi:
        case kMediaFormatMpg1:
            if (!m_Exporter.IsFullScreenPage()) {
                size(pSet->GetVideoEmbdWidth(), pSet->GetVideoEmbdHeight(), pSet->GetVideoWidth(),
                     pSet->GetVideoHeight());
            }
            return true;
        case kMediaFormatQuick:
        case kMediaFormatQuickVR:
        case kMediaFormatRealAudio:
            if (!m_Exporter.IsFullScreenPage()) {
                size(pSet->GetEmbdWidth(in_wFormat), pSet->GetEmbdHeight(in_wFormat),
                     pSet->GetWidth(in_wFormat), pSet->GetHeight(in_wFormat));
                // RealAudio needs only the player name, so it is filled in here without the icon
                // and folder work of FinishPlayerMarkup.
                if (in_wFormat == kMediaFormatRealAudio && in_pName != nullptr) {
                    ReplaceAll(io_Html, PlayerNameToken, *in_pName, false);
                }
            }
            return true;
        case kMediaFormatMpg2:
            if (!m_Exporter.IsFullScreenPage()) {
                size(pSet->GetVobEmbdWidth(), pSet->GetVobEmbdHeight(), pSet->GetVobWidth(),
                     pSet->GetVobHeight());
            }
            return true;
        case kMediaFormatWav:
        case kMediaFormatAc3:
        case kMediaFormatMidi:
        case kMediaFormatWav16:
            // A sound keeps the asked size on its own page too.
            if (!m_Exporter.IsFullScreenPage()) {
                // The set has a single pair of sound sizes, so there is no choice between embedded
                // and own page as in the size helper.
                io_WidthOut = AskedOr(in_WidthIn, pSet->GetSoundWidth());
                io_HeightOut = AskedOr(in_HeightIn, pSet->GetSoundHeight());
            }
            return true;
        case kMediaFormatChimePdb:
        case kMediaFormatChimeMol:
            if (!m_Exporter.IsFullScreenPage()) {
                size(pSet->GetFlashEmbdWidth(), pSet->GetFlashEmbdHeight(), pSet->GetFlashWidth(),
                     pSet->GetFlashHeight());
            }
            return true;
        case kMediaFormatDShock:
            if (!m_Exporter.IsFullScreenPage()) {
                size(pSet->GetEmbdWidth(in_wFormat), pSet->GetEmbdHeight(in_wFormat),
                     pSet->GetWidth(in_wFormat), pSet->GetHeight(in_wFormat));
                FinishPlayerMarkup(io_Html, mode, in_pName);
            }
            return true;
        case kMediaFormatFlash:
        case kMediaFormatFlashSF:
        case kMediaFormatFlashHL:
            // Unlike most formats here, Flash gets its size on the full-screen page as well.
            size(pSet->GetFlashEmbdWidth(), pSet->GetFlashEmbdHeight(), pSet->GetFlashWidth(),
                 pSet->GetFlashHeight());
            // The two other Flash formats have sizes of their own on the medium's page. They
            // overwrite what the size helper has just set and are taken as the set gives them,
            // without padding to ten digits.
            if (in_wFormat != kMediaFormatFlash && !m_Media.IsEmbedded()) {
                io_WidthOut = pSet->GetFlashSfrWidth();
                io_HeightOut = pSet->GetFlashSfrHeight();
            }
            // The order counts: uncommenting after the object markup is inserted could remove
            // comment marks that belong to that markup, and FinishPlayerMarkup has to come last to
            // fill the placeholders the object brings along.
            UncommentFirst(io_Html);
            ReplaceFirst(io_Html, MediaToken, pSet->GetFlashObjHtml());
            FinishPlayerMarkup(io_Html, mode, in_pName);
            return true;
        case kMediaFormatFpix: {
            size(pSet->GetFlashEmbdWidth(), pSet->GetFlashEmbdHeight(), pSet->GetFlashWidth(),
                 pSet->GetFlashHeight());
            // Each FlashPix medium adds its own block to the page's script.
            wstring script = pSet->GetFlPixVbScript();
            ReplaceFirst(script, FileToken, in_Path);
            if (in_pName != nullptr) {
                ReplaceFirst(io_Html, PlayerNameToken, *in_pName);
                ReplaceFirst(script, PlayerNameToken, *in_pName);
            }
            // The text is appended, not assigned, so the blocks of several media on one page
            // collect in m_ScriptText in the order in which they were built.
            m_ScriptText += script + u"\r\n";
            return true;
        }
        case kMediaFormatIpix:
            return true;
        default:
            // Any format without a case above ends here, and BuildMediaMarkup turns that into the
            // empty markup.
            return false;
    }
}
