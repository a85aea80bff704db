// KrdQLMediaExporter: the files of one KrdQLMediaDO's pages. It makes the object's medium
// reachable from the page folder (finds its file by location code, copies or exports it, or
// names its address), names and finds the page files (reused or new, with counter names),
// copies pictures into the page folder's "images" folder, writes the page that stands in for a
// medium that is not connected, and turns paths into the links a page writes (file URLs,
// relative and server paths) as the media flags ask.
//
// State: the exporter owns the names of the page's files: the page folder, the counter part
// of the page file name, the full-screen flag (a full-screen page's names take "fs"), and the
// whole caption of the medium last resolved. It stands below the page builder: it finds a
// medium's files and leaves the medium's page to the page builder (MediumPage). It reads the
// object's record (id, book, media flags, placement, formats) through the object's public
// operations, writes the medium's formats, connected flag and medium-elsewhere flags there as
// it resolves a medium, and looks records up through the object's locator, which it is given.
//
// Ownership: a member of its media object, made with it and never shared; a copy of the object
// gets an exporter of its own with empty names.
//
// Invariants: a "VIEWDATA" name that would lead outside its folder is refused before anything
// is read, copied, written or deleted; files are reached only through the file layer.
//
// Failure: a record that is missing, a medium not allowed for the output, a file that cannot
// be found, copied, exported or written answers false (or an empty text), as each operation
// says; nothing is thrown.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/WideString.h"

class KrdQLMediaDO;
class KrdQLMediaLocator;
class KrdTable;

class KrdQLMediaExporter {
public:
    // Works for io_Media, which owns it and outlives it, looking records up with io_Locator
    // (the object's own); every name empty.
    KrdQLMediaExporter(KrdQLMediaDO& io_Media, KrdQLMediaLocator& io_Locator);
    ~KrdQLMediaExporter();
    KrdQLMediaExporter(const KrdQLMediaExporter&) = delete;
    KrdQLMediaExporter& operator=(const KrdQLMediaExporter&) = delete;

    // ---- the names it keeps
    // The folder of the page being generated; EndPageFolder gives it the backslash the page
    // code relies on.
    const wstring& GetPageFolder() const { return m_PageFolder; }
    void SetPageFolder(const wstring& in_Folder) { m_PageFolder = in_Folder; }
    // Appends a backslash to a page folder that does not end in one.
    void EndPageFolder();
    // The object's template set and user preferences attached, then the page folder ended.
    void EnsureTemplatePrefs();
    // The counter part of the page file name: cleared at the start of every page, appended to
    // generated media file names.
    const wstring& GetPageCounterText() const { return m_PageCounterText; }
    void SetPageCounterText(const wstring& in_Text) { m_PageCounterText = in_Text; }
    // The whole caption of the media record ResolveMedia found last (kept by the page builder
    // for an embedded medium of an export).
    const wstring& GetFullCaption() const { return m_FullCaption; }
    void SetFullCaption(const wstring& in_Caption) { m_FullCaption = in_Caption; }
    // Set while the page builder writes a full-screen page: page names take the "fs" prefix
    // and the media markup is built for the full-screen page.
    bool IsFullScreenPage() const { return m_bFullScreenPage; }
    void SetFullScreenPage(bool in_bFullScreen) { m_bFullScreenPage = in_bFullScreen; }

    // ---- media lookup and media file paths
    // What is left of a medium's page once ResolveMedia has found its files, for the page
    // builder to build (KrdQLMediaPageBuilder::ResolveMedia): when m_bToBuild is set, the page
    // of the medium of record m_lID (the full-screen page while one is written, else the media
    // page body, or for an embedded medium whether it plays), with its caption and the path of
    // its second medium.
    struct MediumPage {
        bool m_bToBuild = false;
        std::uint32_t m_lID = 0;
        wstring m_Caption;
        wstring m_SecondPath;
    };
    // Finds the view-data record of the object named by in_Name (its id as text) and makes its
    // medium reachable from the page folder: io_PagePath gets the page file path (an existing
    // page may be reused: *out_pbReused), io_MediaPath the medium's file path or URL,
    // io_pSecondPath (may be null) the second medium's, io_Html the text of an HTML medium, and
    // out_Page what is left of the medium's page. False when the record is missing, the medium
    // is not allowed for the output, or its file cannot be found, copied or exported.
    bool ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                      wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath,
                      MediumPage& out_Page);
    // The path of the medium (in_bSecond: the second medium) of the view-data record that
    // io_Table stands on, by location code: 1 a file generated into the page folder, 2 a file
    // of the book (primary folder, else secondary folder, else after a disk request; copied
    // into the page folder under media flag 0x10000000), 3 data of the table exported into the
    // page folder, 4 the book-media URL or the no-connection picture. A "VIEWDATA" name that
    // would lead outside its folder (an absolute path, a drive, a ".." step) is refused:
    // false, nothing read, copied or written. True at once under media flag 0x20000000.
    bool LocateMediaFile(KrdTable& io_Table, int in_lLocation, const wstring& in_PrimaryFolder,
                         const wstring& in_SecondaryFolder, const wstring& in_NameText,
                         wstring& io_Path, bool in_bSecond);
    // The path of the object's media file in in_Folder (location 3: exported there; other
    // locations: as LocateMediaFile finds it) and its format.
    bool GetMediaFilePath(const wstring& in_Folder, wstring& io_Path, std::int16_t* out_psFormat);
    // The extension of a copied or exported medium of the format, without the dot: with
    // "FlexibleFormats" the first of the format's extensions, else "mov" (4, 21), "pdb" (19),
    // "mol" (20); empty for the others.
    wstring& GetMediaFileExtension(wstring& io_Out, std::uint16_t in_wFormat);
    // The owner book's media database folder (in_bMediaDB) or book folder at the location,
    // with a trailing backslash; empty when the book has none.
    wstring& GetMediaFolderPath(wstring& io_Out, bool in_bMediaDB, int in_lLocation);
    // Deletes the book-folder files that the object's view-data record names (LOCATION 2,
    // LOCATION2 2) in the user's library; false when the record is missing or lies on the
    // distribution disk. A name that leads outside the book folder deletes nothing.
    bool CheckViewDataLocations();
    // The address of a medium kept on the product's server (the book-media URL) for the
    // object named in_IDText; says whether it is embedded.
    wstring& BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText, wstring& io_URL);

    // ---- page files
    // The folder of the object's generated page, from its identifier: the first six of its
    // nine digits, then "a" when the last three form a number below 500, else "b"
    // (123456789 gives "123456b", 1000 gives "000001a").
    wstring& GetPageFolderName(wstring& io_Out) const;
    // Object id text + book id text, + ".htm" for an HTML medium (format 8); empty without
    // an own id.
    wstring& GetPageFileName(wstring& io_Out) const;
    // Looks for an existing page file: in_Prefix + ("fs" for the full-screen page, "ra" for
    // the related-articles page, else nothing) + id text (in_pIDText, else the own) + book id
    // text + "*.htm"; io_FoundName gets the name found (cleared first).
    bool FindPageFile(const wstring& in_Prefix, wstring& io_FoundName, const wstring* in_pIDText);
    // The page file path for the object named in_IDText. Under media flag 0x4 an existing page
    // is reused (*out_pbReused unless 0x4000000; for a full-screen page of placement 1, 3 or 4
    // its medium is located again with io_pTable and in_lLocation into io_MediaPath and
    // out_bFullScreenMedium is set: the page builder builds its full-screen page); otherwise a
    // new path with a counter text. False only when the reused full-screen page's medium
    // cannot be located. An exported page (media flag 0x10000000) is named by the prefix and
    // the id text alone, as the exported pages' links name it.
    bool MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable, int in_lLocation,
                          bool* out_pbReused, bool& out_bFullScreenMedium, wstring& io_PagePath,
                          wstring& io_MediaPath);
    // The template's "Not Connected HTML" with in_IDText for "**aidee**", written to the page
    // folder as "NoConnection" + a new counter text + ".htm" (io_PagePath); false when the
    // file cannot be written.
    bool WriteNotConnectedPage(wstring& io_Html, wstring& io_PagePath, const wstring& in_IDText);

    // ---- pictures and link paths
    // Copies the picture io_Path into the page folder's "images" folder as its file name +
    // ".gif" (lower case) and turns io_Path into the page's link to the copy. Another picture
    // of the same name copied earlier from another source keeps its copy: this one gets a
    // suffix ("map_2.gif"). False, io_Path unchanged, when the copy fails.
    bool ExportImage(wstring& io_Path);
    // Exports every picture that io_Text names after "**shvil**" (in_FolderPrefix + the text
    // up to the next double quote) and puts its link in place of the token and the old path.
    void ExportPathImages(wstring& io_Text, const wstring& in_FolderPrefix);
    // in_Path with the page folder replaced by "..\" (or "..\..\" under media flag 0x20000).
    wstring MakeRelativeImagePath(const wstring& in_Path) const;
    // Under media flag 0x10000000 the path unchanged, else MakeFileReference of it.
    wstring& MakeLinkPath(wstring& io_Out, const wstring& in_Path, bool in_bBarForColon) const;
    // A file as the page's markup names it: under media flag 0x10000000 the path unchanged
    // (the export copies it and links the copy), else MakePageFileReference of it.
    wstring& MakePageLinkPath(wstring& io_Out, const wstring& in_Path) const;
    // The page folder replaced by the book's "asp prefix", then every backslash by "/".
    wstring MakeAspPath(const wstring& in_Path);
    // Fills "**gif2**" (the book's line page file name) and every "**ExtraGif#" token (the
    // book's background prefix as a link). True.
    bool ReplaceGifTokens(wstring& io_Text);
    // The owner book's line-view page file name (the page background with "-line"); empty
    // without an owner book.
    wstring& GetLinePageFileName(wstring& io_Out) const;
    // The library's program folder as a page names it (MakePageLinkPath); empty without an
    // owner book.
    wstring& GetLibraryFolderLink(wstring& io_Out) const;

private:
    // The steps of ResolveMedia.
    // Whether the medium at the location may be shown in the output the media flags ask for
    // (none lying elsewhere on a bare page, only printable ones when printing).
    bool MayShowMedium(int in_lLocation);
    // The first (second) medium lies elsewhere; the object is not connected when the host's
    // idle callback does not answer.
    void NoteMediumElsewhere(bool in_bSecond);
    // The medium's folders in the library (primary) and on the disk (secondary).
    void GetMediaFolders(wstring& io_Primary, wstring& io_Secondary);
    // The medium's own page file (not for an inline page or an embedded medium): the answer of
    // ResolveMedia when the path cannot be made or an existing page is reused, else none;
    // out_Page asks for the full-screen page of a reused full-screen page's medium.
    std::optional<bool> MakeOwnPageFile(const wstring& in_Name, KrdTable& io_Table,
                                        int in_lLocation, bool* out_pbReused, MediumPage& out_Page,
                                        wstring& io_PagePath, wstring& io_MediaPath);
    // The text of an HTML medium with the closing texts the media flags ask for.
    void LoadHtmlMedium(KrdTable& io_Table, int in_lLocation, const wstring& in_Folder,
                        wstring& io_Html);
    // The path of the second medium of record in_lID (empty without one), also into
    // *io_pSecondPath when one was selected; its format 2 when its file cannot be found.
    wstring ResolveSecondMedium(std::uint32_t in_lID, const wstring& in_Name, KrdTable* io_pTable,
                                wstring* io_pSecondPath);

    // What the steps of LocateMediaFile know of the medium: the view-data field that names or
    // holds it, its format and the name of its generated or copied file (name text, book id,
    // page counter text).
    struct MediumFile {
        const char* m_pField = nullptr;
        std::uint16_t m_wFormat = 0;
        wstring m_GeneratedName;
    };
    MediumFile DescribeMediumFile(const wstring& in_NameText, bool in_bSecond);
    // The path of the medium's copy in the page folder: its media subfolder under
    // kMediaFlagMediaSubfolder (made when missing), the format's extension, else
    // in_SourceExtension.
    wstring MakeCopyPath(const MediumFile& in_Medium, const wstring& in_SourceExtension);
    // Location 1: the generated file in the page folder; false, with the stand-in picture
    // exported there (not for an embedded medium), when it is missing.
    bool LocateGeneratedFile(const MediumFile& in_Medium, wstring& io_Path);
    // Location 2: the book's file, copied into the page folder for an export.
    bool LocateBookFile(KrdTable& io_Table, const MediumFile& in_Medium,
                        const wstring& in_PrimaryFolder, const wstring& in_SecondaryFolder,
                        wstring& io_Path);
    // The book file in_Name in the primary, else the secondary folder, else on the disk the host
    // is asked for while may-load is set; false for a name leading outside its folder or a
    // refused disk.
    bool FindBookFile(const wstring& in_Name, const wstring& in_PrimaryFolder,
                      const wstring& in_SecondaryFolder, wstring& io_Source);
    // Location 3: the record's data exported into the page folder (again when stale).
    bool ExportRecordData(KrdTable& io_Table, const MediumFile& in_Medium, wstring& io_Path);
    // Location 4: the book-media URL while connected, else the generated file or the
    // no-connection picture.
    bool LocateMediumElsewhere(const MediumFile& in_Medium, bool in_bSecond,
                               const wstring& in_NameText, wstring& io_Path);

    KrdQLMediaDO& m_Media;
    KrdQLMediaLocator& m_Locator;
    wstring m_PageFolder;
    wstring m_PageCounterText;
    wstring m_FullCaption;
    bool m_bFullScreenPage = false;
};
