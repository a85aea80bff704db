// KrdMetaDataSource: the metadata of a book source (its name, identity and attributes) as the
// tables that are filled from it read it (the library entry and the attributes table). The
// readers of the book sources implement it, one per source format.
//
// Open reads the source's files; the getters then answer from what was read, each with a copy
// of its value; a value the source does not give is empty. The attributes beyond the named
// getters are taken one at a time, in the order read, by PopExtraAttribute.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdMetaDataSource {
public:
    virtual ~KrdMetaDataSource() = default;

    // Reads the book source's files. False when the source cannot be read whole, or was
    // opened before (the getters still answer, with what was read).
    virtual bool Open() = 0;

    // The book's title, template name, ISBN and type from its library record.
    virtual wstring GetTitle() = 0;
    virtual wstring GetTemplateName() = 0;
    virtual wstring GetIsbn() = 0;
    virtual std::uint8_t GetBookType() = 0;

    // The book's attributes, one getter each.
    virtual wstring GetBookVersion() = 0;
    virtual wstring GetTextDate() = 0;
    virtual wstring GetCompileDate() = 0;
    virtual wstring GetUserName() = 0;
    virtual wstring GetMergingLevel() = 0;
    virtual wstring GetOpenLevel() = 0;
    virtual wstring GetAuthor() = 0;
    virtual wstring GetCopyright() = 0;
    virtual wstring GetPublisher() = 0;
    virtual wstring GetRealIsbn() = 0;
    virtual wstring GetSearchLanguage() = 0;
    virtual wstring GetDeweyDecimal() = 0;
    virtual wstring GetLocNumber() = 0;
    virtual wstring GetHowOftenToCheck() = 0;
    virtual wstring GetUpdateNextExpected() = 0;
    virtual wstring GetCopyrightHLinkTxt() = 0;
    virtual wstring GetDefaultBookshelf() = 0;
    virtual wstring GetHyperQueryStatus() = 0;
    virtual wstring GetWebSiteAttached() = 0;
    virtual wstring GetWebSiteName() = 0;
    virtual wstring GetWebSiteUrl() = 0;
    virtual wstring GetBodyAttributes() = 0;
    virtual wstring GetBackground() = 0;
    virtual wstring GetOverviewPage() = 0;

    // Takes the next further attribute into the outputs; false, with the outputs unchanged,
    // when none is left.
    virtual bool PopExtraAttribute(wstring& io_Name, wstring& io_Value) = 0;
};
