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
#include "storage/tables/KrdPreferencesList.h"

class KrdMetaData {
public:
    KrdMetaData();
    KrdMetaData(const KrdMetaData&) = delete;
    KrdMetaData& operator=(const KrdMetaData&) = delete;
    virtual ~KrdMetaData();

    // The folder of the book source, kept as given.
    virtual void SetSourceFolder(const wstring& in_Folder);
    const wstring& GetSourceFolder() const { return m_SourceFolder; }
    // Reads the book source's files. False when no source folder is set.
    virtual bool Load();

    // The book's name, template name, ISBN and type from its library record.
    virtual wstring& GetBookName(wstring& io_Name);
    virtual wstring& GetTemplateName(wstring& io_Name);
    virtual wstring& GetISBN(wstring& io_ISBN);
    virtual std::uint8_t GetBookType();

    // The book's attributes, one getter each.
    virtual wstring& GetBookVersion(wstring& io_Value);
    virtual wstring& GetTextDate(wstring& io_Value);
    virtual wstring& GetCompileDate(wstring& io_Value);
    virtual wstring& GetUserName(wstring& io_Value);
    virtual wstring& GetMergingLevel(wstring& io_Value);
    virtual wstring& GetOpenLevel(wstring& io_Value);
    virtual wstring& GetAuthor(wstring& io_Value);
    virtual wstring& GetCopyright(wstring& io_Value);
    virtual wstring& GetPublisher(wstring& io_Value);
    virtual wstring& GetRealIsbn(wstring& io_Value);
    virtual wstring& GetSearchLanguage(wstring& io_Value);
    virtual wstring& GetDeweyDecimal(wstring& io_Value);
    virtual wstring& GetLocNumber(wstring& io_Value);
    virtual wstring& GetHowOftenToCheck(wstring& io_Value);
    virtual wstring& GetUpdateNextExpected(wstring& io_Value);
    virtual wstring& GetCopyrightHLinkTxt(wstring& io_Value);
    virtual wstring& GetDefaultBookshelf(wstring& io_Value);
    virtual wstring& GetHyperQueryStatus(wstring& io_Value);
    virtual wstring& GetWebSiteAttached(wstring& io_Value);
    virtual wstring& GetWebSiteName(wstring& io_Value);
    virtual wstring& GetWebSiteUrl(wstring& io_Value);
    virtual wstring& GetBodyAttributes(wstring& io_Value);
    virtual wstring& GetBackground(wstring& io_Value);
    virtual wstring& GetOverviewPage(wstring& io_Value);

    // Takes the next further attribute off the front of the list into the outputs; false,
    // with the outputs unchanged, when none is left.
    virtual bool NextFurtherAttribute(wstring& io_Name, wstring& io_Value);

protected:
    // The attributes of the source that no getter above names, in the order read.
    KrdPreferencesList m_FurtherAttributes;

private:
    wstring m_SourceFolder;
};
