// KrdQLMediaExporter: the files of one KrdQLMediaDO's pages. It makes the object's medium
// reachable from the page folder (finds its file by location code, copies or exports it, or
// names its address), names and finds the page files (reused or new, with counter names),
// copies pictures into the page folder's "images" folder, writes the page that stands in for a
// medium that is not connected, and turns paths into the links a page writes (file URLs,
// relative and server paths) as the media flags ask.
//
// Ownership: owned by its media object, made in the object's constructor and never shared. It
// holds no state of its own: the page folder, counter text and media state it reads and writes
// are the object's.
//
// Invariants: a "VIEWDATA" name that would lead outside its folder is refused before anything
// is read, copied, written or deleted; files are reached only through the file layer.
//
// Failure: a record that is missing, a medium not allowed for the output, a file that cannot
// be found, copied, exported or written answers false (or an empty text), as each operation
// says; nothing is thrown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/KrdQLMediaDO.h"

class KrdQLMediaExporter {
public:
    // Works for io_Media, which owns it and outlives it.
    explicit KrdQLMediaExporter(KrdQLMediaDO& io_Media);
    ~KrdQLMediaExporter();
    KrdQLMediaExporter(const KrdQLMediaExporter&) = delete;
    KrdQLMediaExporter& operator=(const KrdQLMediaExporter&) = delete;

    // As KrdQLMediaDO::ResolveMedia (the contract stands there).
    bool ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                      wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath);
    // As KrdQLMediaDO::LocateMediaFile (the contract stands there).
    bool LocateMediaFile(KrdTable& io_Table, int in_lLocation, const wstring& in_PrimaryFolder,
                         const wstring& in_SecondaryFolder, const wstring& in_NameText,
                         wstring& io_Path, bool in_bSecond);
    // As KrdQLMediaDO::GetMediaFilePath (the contract stands there).
    bool GetMediaFilePath(const wstring& in_Folder, wstring& io_Path, std::int16_t* out_psFormat);
    // As KrdQLMediaDO::GetMediaFileExtension (the contract stands there).
    wstring& GetMediaFileExtension(wstring& io_Out, std::uint16_t in_wFormat);
    // As KrdQLMediaDO::GetPageFolderName (the contract stands there).
    wstring& GetPageFolderName(wstring& io_Out) const;
    // As KrdQLMediaDO::GetPageFileName (the contract stands there).
    wstring& GetPageFileName(wstring& io_Out) const;
    // The slot of the page-file search: FindPageFile.
    bool GenerateFullScreenPage(const wstring& in_Prefix, wstring& io_FoundName,
                                const wstring* in_pIDText);
    // As KrdQLMediaDO::FindPageFile (the contract stands there).
    bool FindPageFile(const wstring& in_Prefix, wstring& io_FoundName, const wstring* in_pIDText);
    // As KrdQLMediaDO::MakePageFilePath (the contract stands there).
    bool MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable, int in_lLocation,
                          bool* out_pbReused, wstring& io_FullScreenHtml, wstring& io_PagePath,
                          wstring& io_MediaPath);
    // As KrdQLMediaDO::ExportImage (the contract stands there).
    bool ExportImage(wstring& io_Path);
    // As KrdQLMediaDO::ExportPathImages (the contract stands there).
    void ExportPathImages(wstring& io_Text, const wstring& in_FolderPrefix);
    // in_Path with the page folder replaced by "..\" (or "..\..\" under media flag 0x20000).
    wstring MakeRelativeImagePath(const wstring& in_Path) const;
    // Under media flag 0x10000000 the path unchanged, else MakeFileReference of it.
    wstring& MakeLinkPath(wstring& io_Out, const wstring& in_Path, bool in_bBarForColon) const;
    // As KrdQLMediaDO::MakePageLinkPath (the contract stands there).
    wstring& MakePageLinkPath(wstring& io_Out, const wstring& in_Path) const;
    // The page folder replaced by the book's "asp prefix", then every backslash by "/".
    wstring MakeAspPath(const wstring& in_Path);
    // As KrdQLMediaDO::GetLinePageFileName (the contract stands there).
    wstring& GetLinePageFileName(wstring& io_Out) const;
    // As KrdQLMediaDO::GetLibraryFolderLink (the contract stands there).
    wstring& GetLibraryFolderLink(wstring& io_Out) const;
    // As KrdQLMediaDO::ReplaceGifTokens (the contract stands there).
    bool ReplaceGifTokens(wstring& io_Text);
    // As KrdQLMediaDO::WriteNotConnectedPage (the contract stands there).
    bool WriteNotConnectedPage(wstring& io_Html, wstring& io_PagePath, const wstring& in_IDText);
    // As KrdQLMediaDO::GetMediaFolderPath (the contract stands there).
    wstring& GetMediaFolderPath(wstring& io_Out, bool in_bMediaDB, int in_lLocation);
    // As KrdQLMediaDO::CheckViewDataLocations (the contract stands there).
    bool CheckViewDataLocations();
    wstring& BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText, wstring& io_URL);

private:
    KrdQLMediaDO& m_Media;
};
