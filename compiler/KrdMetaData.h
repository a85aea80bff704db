// KrdMetaData: the metadata of a book source (its name, identity and attributes), reached
// through its virtual operations. One class per source format; the object factory makes them
// by format (0 the product's own, 1 Open eBook).
//
// The owner sets the source folder and calls Load, which reads the source's files; the
// getters then answer from what was read. Every text getter writes its answer into the
// caller's string and hands that string back; a value the source does not give is empty.
// The further attributes (those beyond the named getters) wait in a first-in first-out list
// that NextFurtherAttribute empties from the front.
//
// This base reads nothing: its getters answer empty texts and book type 1, and it has no
// further attributes unless a format puts them in its list.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "storage/tables/KrdMetaDataSource.h"
#include "storage/tables/KrdPreferencesList.h"

class KrdMetaData : public KrdMetaDataSource {
public:
    KrdMetaData();
    KrdMetaData(const KrdMetaData&) = delete;
    KrdMetaData& operator=(const KrdMetaData&) = delete;
    ~KrdMetaData() override;

    // The folder of the book source, kept as given.
    virtual void SetSourceFolder(const wstring& in_Folder);
    const wstring& GetSourceFolder() const { return m_SourceFolder; }
    // ---- KrdMetaDataSource: what the tables filled from the source read of it
    // Reads the book source's files. False when no source folder is set.
    bool Load() override;

    // The book's name, template name, ISBN and type from its library record.
    wstring& GetBookName(wstring& io_Name) override;
    wstring& GetTemplateName(wstring& io_Name) override;
    wstring& GetISBN(wstring& io_ISBN) override;
    std::uint8_t GetBookType() override;

    // The book's attributes, one getter each.
    wstring& GetBookVersion(wstring& io_Value) override;
    wstring& GetTextDate(wstring& io_Value) override;
    wstring& GetCompileDate(wstring& io_Value) override;
    wstring& GetUserName(wstring& io_Value) override;
    wstring& GetMergingLevel(wstring& io_Value) override;
    wstring& GetOpenLevel(wstring& io_Value) override;
    wstring& GetAuthor(wstring& io_Value) override;
    wstring& GetCopyright(wstring& io_Value) override;
    wstring& GetPublisher(wstring& io_Value) override;
    wstring& GetRealIsbn(wstring& io_Value) override;
    wstring& GetSearchLanguage(wstring& io_Value) override;
    wstring& GetDeweyDecimal(wstring& io_Value) override;
    wstring& GetLocNumber(wstring& io_Value) override;
    wstring& GetHowOftenToCheck(wstring& io_Value) override;
    wstring& GetUpdateNextExpected(wstring& io_Value) override;
    wstring& GetCopyrightHLinkTxt(wstring& io_Value) override;
    wstring& GetDefaultBookshelf(wstring& io_Value) override;
    wstring& GetHyperQueryStatus(wstring& io_Value) override;
    wstring& GetWebSiteAttached(wstring& io_Value) override;
    wstring& GetWebSiteName(wstring& io_Value) override;
    wstring& GetWebSiteUrl(wstring& io_Value) override;
    wstring& GetBodyAttributes(wstring& io_Value) override;
    wstring& GetBackground(wstring& io_Value) override;
    wstring& GetOverviewPage(wstring& io_Value) override;

    // Takes the next further attribute off the front of the list into the outputs; false,
    // with the outputs unchanged, when none is left.
    bool NextFurtherAttribute(wstring& io_Name, wstring& io_Value) override;

protected:
    // The attributes of the source that no getter above names, in the order read.
    KrdPreferencesList m_FurtherAttributes;

private:
    wstring m_SourceFolder;
};
