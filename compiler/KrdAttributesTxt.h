// KrdAttributesTxt: "attributes.txt" of a native book source folder, the book's attribute
// records, with its side files.
//
// Each record line is  key | kind | value : a kind of "file" (any letter case) makes the value
// the name of a side file in the folder whose whole content is the value (a picture such as
// "Background.jpg" passes through unchanged, one character per byte); any other kind makes
// the value the text itself. 25 keys are known (the book attribute keys); a record of any
// other key is kept as read, handed out by PopExtraAttribute and written back after the known
// ones. "Overview.txt" and "CopyrightPage.txt" are side files without a record.
//
// Write puts the known records in a fixed order, each followed by an empty line, in four
// groups each followed by one more empty line, then the unknown records as read:
//
//   Book Version #, Text Date, Compile Date, User Name, Dewey Decimal, LOC Number,
//   Merging Level, How Often To Check, Update Next Expected, Copyright HLink Txt,
//   Default Bookshelf, Def Shelf Internal, Hyper-Query Status, Open Level, Body attributes,
//   Overview Page #                                                  ("Field")
//   Copyright, Author, Publisher                                     ("File", <key>.txt)
//   WebSiteAttached, Web Site Name, Web Site URL ("Field"), RealISBN ("File", RealIsbn.txt),
//   Background ("File", Background.jpg)
//   Search Language                                                  ("Field")
//
// Values are not escaped (authoring tools read this format), so a "Field" value that holds
// "|", CR or LF cannot be written: Write then refuses, naming the key, and changes no file.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/File.h"
#include "storage/tables/KrdPreferencesList.h"

class KrdInputFile;

class KrdAttributesTxt {
public:
    // The values held, one per known key (Default Bookshelf and Def Shelf Internal share
    // one), plus the texts of "CopyrightPage.txt" and "Overview.txt".
    enum Value : std::size_t {
        DeweyDecimal,
        LocNumber,
        BookVersion,
        TextDate,
        CompileDate,
        HowOftenToCheck,
        UpdateNextExpected,
        CopyrightHLinkTxt,
        DefaultBookshelf,
        MergingLevel,
        OpenLevel,
        HyperQueryStatus,
        SearchLanguage,
        UserName,
        BodyAttributes,
        OverviewPage,
        Author,
        Copyright,
        Publisher,
        CopyrightPageText,
        OverviewText,
        WebSiteAttached,
        WebSiteName,
        WebSiteUrl,
        RealIsbn,
        Background,
        kValueCount
    };

    // Every value empty except Open Level "2" and WebSiteAttached "0".
    KrdAttributesTxt();
    KrdAttributesTxt(const KrdAttributesTxt&) = delete;
    KrdAttributesTxt& operator=(const KrdAttributesTxt&) = delete;
    virtual ~KrdAttributesTxt();

    // path := folder (with "\" appended unless present) + "attributes.txt".
    void SetFolder(const wstring& in_Folder);
    // Reads the records. False, with every value as it was, when the file is missing or
    // cannot be read. After a read the compile date is today's ("MM/DD/YYYY") and the
    // overview and copyright page texts come from their side files (when present). A side
    // file whose name or link leads outside the folder (OpenEntryInsideFolder) is not read: its
    // value is empty (as for a missing one) and its path goes to GetRefusedFiles. So does
    // "attributes.txt" itself when it is a link leading outside: nothing is read then (false).
    bool Read();
    // The files the last Read refused, by path, in the order met.
    const std::vector<wstring>& GetRefusedFiles() const { return m_RefusedFiles; }
    // Writes "attributes.txt", its side files, "Overview.txt" and "CopyrightPage.txt".
    // False when a "Field" value cannot be written (nothing is changed then), or when any of
    // the files cannot be written (the others are still written). GetStatus tells why.
    bool Write();
    // Takes the oldest unknown record off the list; false when none is left. The record is
    // still written back by Write.
    bool PopExtraAttribute(wstring& io_Key, wstring& io_Value);

    wstring Get(Value in_Value) const { return m_Values[in_Value]; }
    void Set(Value in_Value, const wstring& in_Text) { m_Values[in_Value] = in_Text; }
    const wstring& GetPath() const { return m_Path; }
    // The reason of the last failure of Read or Write (OK when none).
    const plat::Status& GetStatus() const { return m_Status; }

#define KRD_ATTRIBUTES_TXT_VALUE(Name)       \
    wstring Get##Name() const {              \
        return m_Values[Name];               \
    }                                        \
    void Set##Name(const wstring& in_Text) { \
        m_Values[Name] = in_Text;            \
    }
    KRD_ATTRIBUTES_TXT_VALUE(DeweyDecimal)
    KRD_ATTRIBUTES_TXT_VALUE(LocNumber)
    KRD_ATTRIBUTES_TXT_VALUE(BookVersion)
    KRD_ATTRIBUTES_TXT_VALUE(TextDate)
    KRD_ATTRIBUTES_TXT_VALUE(CompileDate)
    KRD_ATTRIBUTES_TXT_VALUE(HowOftenToCheck)
    KRD_ATTRIBUTES_TXT_VALUE(UpdateNextExpected)
    KRD_ATTRIBUTES_TXT_VALUE(CopyrightHLinkTxt)
    KRD_ATTRIBUTES_TXT_VALUE(DefaultBookshelf)
    KRD_ATTRIBUTES_TXT_VALUE(MergingLevel)
    KRD_ATTRIBUTES_TXT_VALUE(OpenLevel)
    KRD_ATTRIBUTES_TXT_VALUE(HyperQueryStatus)
    KRD_ATTRIBUTES_TXT_VALUE(SearchLanguage)
    KRD_ATTRIBUTES_TXT_VALUE(UserName)
    KRD_ATTRIBUTES_TXT_VALUE(BodyAttributes)
    KRD_ATTRIBUTES_TXT_VALUE(OverviewPage)
    KRD_ATTRIBUTES_TXT_VALUE(Author)
    KRD_ATTRIBUTES_TXT_VALUE(Copyright)
    KRD_ATTRIBUTES_TXT_VALUE(Publisher)
    KRD_ATTRIBUTES_TXT_VALUE(CopyrightPageText)
    KRD_ATTRIBUTES_TXT_VALUE(OverviewText)
    KRD_ATTRIBUTES_TXT_VALUE(WebSiteAttached)
    KRD_ATTRIBUTES_TXT_VALUE(WebSiteName)
    KRD_ATTRIBUTES_TXT_VALUE(WebSiteUrl)
    KRD_ATTRIBUTES_TXT_VALUE(RealIsbn)
    KRD_ATTRIBUTES_TXT_VALUE(Background)
#undef KRD_ATTRIBUTES_TXT_VALUE

private:
    void ParseRecord(KrdInputFile& io_Input);
    wstring SidePath(const wstring& in_Name) const;
    // The side file opened for reading below the folder (OpenEntryInsideFolder); one that
    // leads outside is listed in m_RefusedFiles.
    plat::Result<plat::fs::File> OpenSideFile(const wstring& in_Name);
    bool WriteSideFile(const wstring& in_Name, const wstring& in_Text);

    wstring m_Folder;
    wstring m_Path;
    wstring m_Values[kValueCount];
    // The unknown records as read, each followed by LF.
    wstring m_ExtraLines;
    KrdPreferencesList m_ExtraAttributes;
    std::vector<wstring> m_RefusedFiles;
    plat::Status m_Status;
};
