// KrdQLMetaData: the metadata of a native book source folder.
//
// The values live in four text files of the folder, each held by its reader: "attributes.txt"
// (KrdAttributesTxt, with its side files), "lib.txt" (title, ISBN, template name, book type),
// "line1.txt" (the tree's first line: cover and title) and "EndLines.txt" (the tree's last two
// lines). Open makes and reads the four; Close writes them back and then rewrites the tree
// file "Tree.txt" so that its first and last two lines agree with "line1.txt" and
// "EndLines.txt" where those changed.
//
// The tree is rewritten into "TreeTmp.txt", which is put over "Tree.txt" in one step only once
// it is complete: a failed write leaves "Tree.txt" as it was and answers false. Changed end
// lines that "EndLines.txt" holds fewer than two of are refused the same way: they would take
// the place of the tree's last two lines and drop one of its items.
//
// Nothing is written on destruction or when a new folder resets the object: values set after
// the last Close are dropped. GetStatus names the file and the cause of the last failure.
#pragma once

#include <memory>

#include "compiler/KrdMetaData.h"
#include "platform/Status.h"

class KrdAttributesTxt;
class KrdLibTxt;
class KrdLineOneTxt;
class KrdEndLinesTxt;

class KrdQLMetaData : public KrdMetaData {
public:
    KrdQLMetaData();
    ~KrdQLMetaData() override;

    // A folder other than the stored development root also drops the readers (nothing is
    // written) and closes the object.
    void SetSourceFolder(const wstring& in_Folder) override;
    // Makes the four readers and reads them all. False when no folder is set, when open
    // already, or when any file could not be read (the others keep what they read; the
    // object is open).
    bool Open() override;
    // Writes "attributes.txt" (and its side files), "lib.txt", "line1.txt" and "EndLines.txt",
    // then rewrites the tree. False when any of them failed; every one is attempted.
    bool Close() override;
    // Gives the book in the folder the title: "line1.txt" and the tree's first line, then
    // "lib.txt". The folder becomes the source folder. The object is left without its
    // library-record and first-line readers: open it again (after SetSourceFolder with
    // another folder) before using its values. False when any step failed.
    bool RenameBook(const wstring& in_Folder, const wstring& in_Title) override;
    // Read from that folder's "lib.txt" by a reader of their own: this object's values stay.
    wstring ReadTemplateNameOf(const wstring& in_Folder) override;
    wstring ReadTitleOf(const wstring& in_Folder) override;

#define KRD_QL_METADATA_VALUE(Name) \
    wstring Get##Name() override;   \
    void Set##Name(const wstring& in_Value) override;
    KRD_QL_METADATA_VALUE(Author)
    KRD_QL_METADATA_VALUE(Copyright)
    KRD_QL_METADATA_VALUE(Publisher)
    KRD_QL_METADATA_VALUE(DeweyDecimal)
    KRD_QL_METADATA_VALUE(LocNumber)
    KRD_QL_METADATA_VALUE(BookVersion)
    KRD_QL_METADATA_VALUE(TextDate)
    KRD_QL_METADATA_VALUE(CompileDate)
    KRD_QL_METADATA_VALUE(MergingLevel)
    KRD_QL_METADATA_VALUE(OpenLevel)
    KRD_QL_METADATA_VALUE(HowOftenToCheck)
    KRD_QL_METADATA_VALUE(CopyrightHLinkTxt)
    KRD_QL_METADATA_VALUE(CopyrightPageText)
    KRD_QL_METADATA_VALUE(OverviewText)
    KRD_QL_METADATA_VALUE(DefaultBookshelf)
    KRD_QL_METADATA_VALUE(HyperQueryStatus)
    KRD_QL_METADATA_VALUE(WebSiteAttached)
    KRD_QL_METADATA_VALUE(WebSiteName)
    KRD_QL_METADATA_VALUE(WebSiteUrl)
    KRD_QL_METADATA_VALUE(SearchLanguage)
    KRD_QL_METADATA_VALUE(UserName)
    KRD_QL_METADATA_VALUE(RealIsbn)
    KRD_QL_METADATA_VALUE(UpdateNextExpected)
    KRD_QL_METADATA_VALUE(TemplateName)
    KRD_QL_METADATA_VALUE(Isbn)
    KRD_QL_METADATA_VALUE(Title)
    KRD_QL_METADATA_VALUE(CoverType)
    KRD_QL_METADATA_VALUE(EndLineName)
#undef KRD_QL_METADATA_VALUE
    wstring GetBodyAttributes() override;
    wstring GetBackground() override;
    wstring GetOverviewPage() override;
    bool PopExtraAttribute(wstring& io_Name, wstring& io_Value) override;
    // "lib.txt" field 4 read as a decimal number (its leading digits; 0 when none), low 8 bits.
    std::uint8_t GetBookType() override;
    // The files the last Open refused for leading outside the source folder: "attributes.txt"
    // or its side files, "lib.txt", "line1.txt", "EndLines.txt".
    std::vector<wstring> GetRefusedFiles() const override;
    // 2 "attributes.txt", 4 "lib.txt", 5 "tree.txt"; empty for any other kind.
    wstring GetFileName(std::uint16_t in_wKind, const wstring& in_Folder) override;

    const plat::Status& GetStatus() const {
        return m_Status;
    }

private:
    void ResetReaders();
    bool RewriteTree();
    void Fail(const std::string& in_Message);

    std::unique_ptr<KrdAttributesTxt> m_pAttributes;
    std::unique_ptr<KrdEndLinesTxt> m_pEndLines;
    // "lib.txt", "line1.txt" and "EndLines.txt" when the last Open refused them for leading
    // outside the source folder.
    std::vector<wstring> m_RefusedFiles;
    std::unique_ptr<KrdLineOneTxt> m_pLineOne;
    std::unique_ptr<KrdLibTxt> m_pLib;
    plat::Status m_Status;
};
