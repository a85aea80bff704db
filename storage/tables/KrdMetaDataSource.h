// KrdMetaDataSource: the metadata of a book source (its name, identity and attributes) as the
// tables that are filled from it read it (the library entry and the attributes table). The
// readers of the book sources implement it, one per source format.
//
// Load reads the source's files; the getters then answer from what was read. Every text
// getter writes its answer into the caller's string and hands that string back; a value the
// source does not give is empty. The further attributes (those beyond the named getters) are
// taken one at a time, in the order read, by NextFurtherAttribute.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdMetaDataSource {
public:
    virtual ~KrdMetaDataSource() = default;

    // Reads the book source's files. False when the source cannot be read (the getters still
    // answer, with empty values).
    virtual bool Load() = 0;

    // The book's name, template name, ISBN and type from its library record.
    virtual wstring& GetBookName(wstring& io_Name) = 0;
    virtual wstring& GetTemplateName(wstring& io_Name) = 0;
    virtual wstring& GetISBN(wstring& io_ISBN) = 0;
    virtual std::uint8_t GetBookType() = 0;

    // The book's attributes, one getter each.
    virtual wstring& GetBookVersion(wstring& io_Value) = 0;
    virtual wstring& GetTextDate(wstring& io_Value) = 0;
    virtual wstring& GetCompileDate(wstring& io_Value) = 0;
    virtual wstring& GetUserName(wstring& io_Value) = 0;
    virtual wstring& GetMergingLevel(wstring& io_Value) = 0;
    virtual wstring& GetOpenLevel(wstring& io_Value) = 0;
    virtual wstring& GetAuthor(wstring& io_Value) = 0;
    virtual wstring& GetCopyright(wstring& io_Value) = 0;
    virtual wstring& GetPublisher(wstring& io_Value) = 0;
    virtual wstring& GetRealIsbn(wstring& io_Value) = 0;
    virtual wstring& GetSearchLanguage(wstring& io_Value) = 0;
    virtual wstring& GetDeweyDecimal(wstring& io_Value) = 0;
    virtual wstring& GetLocNumber(wstring& io_Value) = 0;
    virtual wstring& GetHowOftenToCheck(wstring& io_Value) = 0;
    virtual wstring& GetUpdateNextExpected(wstring& io_Value) = 0;
    virtual wstring& GetCopyrightHLinkTxt(wstring& io_Value) = 0;
    virtual wstring& GetDefaultBookshelf(wstring& io_Value) = 0;
    virtual wstring& GetHyperQueryStatus(wstring& io_Value) = 0;
    virtual wstring& GetWebSiteAttached(wstring& io_Value) = 0;
    virtual wstring& GetWebSiteName(wstring& io_Value) = 0;
    virtual wstring& GetWebSiteUrl(wstring& io_Value) = 0;
    virtual wstring& GetBodyAttributes(wstring& io_Value) = 0;
    virtual wstring& GetBackground(wstring& io_Value) = 0;
    virtual wstring& GetOverviewPage(wstring& io_Value) = 0;

    // Takes the next further attribute into the outputs; false, with the outputs unchanged,
    // when none is left.
    virtual bool NextFurtherAttribute(wstring& io_Name, wstring& io_Value) = 0;
};
