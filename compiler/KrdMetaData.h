// KrdMetaData: the metadata of a book source (its title, identity and attributes), reached
// through its virtual operations. One class per source format; the object factory makes them
// by format (0 the product's own, 1 Open eBook).
//
// The owner sets the source folder and calls Open, which reads the source's files; the
// getters then answer copies of what was read and the setters replace it; Close writes the
// values back. Further attributes (those beyond the named values) are taken one at a time,
// oldest first, by PopExtraAttribute.
//
// The source folder also places the authoring folders beside it: the development root is the
// part of the folder before its last "\quillora\articles\BookCompiler" (the whole folder
// when that does not occur); the external files and the tools sit in
// root + "\quillora\articles\ExternalFiles" and root + "\quillora\articles\Tools".
//
// This base reads nothing: its getters answer empty texts and book type 1, its setters keep
// nothing and it has no further attributes.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/WideString.h"
#include "storage/tables/KrdMetaDataSource.h"

class KrdMetaData : public KrdMetaDataSource {
public:
    // The kinds of GetFileName and GetFilePath.
    enum FileKind : std::uint16_t {
        kNoFile = 0,
        kAttributesFile = 2,  // "attributes.txt"
        kLibraryFile = 4,     // "lib.txt"
        kTreeFile = 5,        // "tree.txt"
    };

    KrdMetaData();
    KrdMetaData(const KrdMetaData&) = delete;
    KrdMetaData& operator=(const KrdMetaData&) = delete;
    ~KrdMetaData() override;

    // Keeps the folder and derives the development root and the authoring folders from it.
    // A folder equal to the stored development root changes nothing.
    virtual void SetSourceFolder(const wstring& in_Folder);
    // Reads the source. False when no folder is set or the object is open already; this
    // base then opens.
    bool Open() override;
    // Writes the values back. True in this base (it holds nothing).
    virtual bool Close();
    // Gives the book of the folder a new title. False in this base.
    virtual bool RenameBook(const wstring& in_Folder, const wstring& in_Title);
    // The template name and the title of the book source in another folder; empty in this
    // base.
    virtual wstring ReadTemplateNameOf(const wstring& in_Folder);
    virtual wstring ReadTitleOf(const wstring& in_Folder);

#define KRD_METADATA_VALUE(Name)                      \
    wstring Get##Name() override {                    \
        return wstring();                             \
    }                                                 \
    virtual void Set##Name(const wstring& in_Value) { \
        (void)in_Value;                               \
    }
#define KRD_METADATA_EXTRA_VALUE(Name)                \
    virtual wstring Get##Name() {                     \
        return wstring();                             \
    }                                                 \
    virtual void Set##Name(const wstring& in_Value) { \
        (void)in_Value;                               \
    }
    KRD_METADATA_VALUE(Author)
    KRD_METADATA_VALUE(Copyright)
    KRD_METADATA_VALUE(Publisher)
    KRD_METADATA_VALUE(DeweyDecimal)
    KRD_METADATA_VALUE(LocNumber)
    KRD_METADATA_VALUE(BookVersion)
    KRD_METADATA_VALUE(TextDate)
    KRD_METADATA_VALUE(CompileDate)
    KRD_METADATA_VALUE(MergingLevel)
    KRD_METADATA_VALUE(OpenLevel)
    KRD_METADATA_VALUE(HowOftenToCheck)
    KRD_METADATA_VALUE(CopyrightHLinkTxt)
    KRD_METADATA_EXTRA_VALUE(CopyrightPageText)
    KRD_METADATA_EXTRA_VALUE(OverviewText)
    KRD_METADATA_VALUE(DefaultBookshelf)
    KRD_METADATA_VALUE(HyperQueryStatus)
    KRD_METADATA_VALUE(WebSiteAttached)
    KRD_METADATA_VALUE(WebSiteName)
    KRD_METADATA_VALUE(WebSiteUrl)
    KRD_METADATA_VALUE(SearchLanguage)
    KRD_METADATA_VALUE(UserName)
    KRD_METADATA_VALUE(RealIsbn)
    KRD_METADATA_VALUE(UpdateNextExpected)
    KRD_METADATA_VALUE(TemplateName)
    KRD_METADATA_VALUE(Isbn)
    KRD_METADATA_VALUE(Title)
    // The cover's media type name ("Shockwave Flash", "Single Frame SWF", "Jpeg", "Gif",
    // "Undefined").
    KRD_METADATA_EXTRA_VALUE(CoverType)
    // The last field of the tree's closing line.
    KRD_METADATA_EXTRA_VALUE(EndLineName)
#undef KRD_METADATA_VALUE
#undef KRD_METADATA_EXTRA_VALUE
    wstring GetBodyAttributes() override {
        return wstring();
    }
    wstring GetBackground() override {
        return wstring();
    }
    bool PopExtraAttribute(wstring& io_Name, wstring& io_Value) override;
    // The library record's book type (its low 8 bits); 1 in this base.
    std::uint8_t GetBookType() override;
    wstring GetOverviewPage() override {
        return wstring();
    }
    // The files of the source that Open refused to read because they lead outside the source
    // folder (IsEntryInsideFolder), by path. None in this base.
    virtual std::vector<wstring> GetRefusedFiles() const {
        return {};
    }
    // The file name of a kind; the folder is not used. Empty in this base.
    virtual wstring GetFileName(std::uint16_t in_wKind, const wstring& in_Folder);

    const wstring& GetSourceFolder() const {
        return m_SourceFolder;
    }
    const wstring& GetDevelopmentRoot() const {
        return m_DevelopmentRoot;
    }
    wstring GetExternalFilesFolder() const {
        return m_ExternalFilesFolder;
    }
    wstring GetToolsFolder() const {
        return m_ToolsFolder;
    }
    bool IsOpen() const {
        return m_bOpen;
    }
    // The path of the file of a kind in the folder (the source folder when in_pFolder is
    // null or empty). False for kind 0, a kind without a name and a missing folder (path
    // empty), and for a missing file (path set).
    bool GetFilePath(wstring& io_Path, std::uint16_t in_wKind, const wstring* in_pFolder = nullptr);

protected:
    void SetOpen(bool in_bOpen) {
        m_bOpen = in_bOpen;
    }
    // Sets the source folder only, keeping the derived folders.
    void SetSourceFolderOnly(const wstring& in_Folder) {
        m_SourceFolder = in_Folder;
    }
    // Sets the development root, the source folder and the two authoring folders as given.
    void SetFolders(const wstring& in_Root, const wstring& in_Source, const wstring& in_External,
                    const wstring& in_Tools) {
        m_DevelopmentRoot = in_Root;
        m_SourceFolder = in_Source;
        m_ExternalFilesFolder = in_External;
        m_ToolsFolder = in_Tools;
    }

private:
    wstring m_DevelopmentRoot;
    wstring m_SourceFolder;
    wstring m_ExternalFilesFolder;
    wstring m_ToolsFolder;
    bool m_bOpen = false;
};
