// KrdBookContent: the content of a book source (its items in tree order), reached through its
// virtual operations. One class per source format; the object factory makes them by format
// (0 the product's own, 1 Open eBook).
//
// The content is walked once per build: Start is called before the first item; the reading
// operations answer for the current item; HasNext advances to the next item and answers
// whether there is one. This base holds no items: it answers the empty values and HasNext is
// false at once.
//
// The codes it answers are the media codes of the table layer: a placement, a category, a
// format and a location are one byte each. A level of 256 or more puts the item outside the
// tree.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdBookContent {
public:
    KrdBookContent();
    KrdBookContent(const KrdBookContent&) = delete;
    KrdBookContent& operator=(const KrdBookContent&) = delete;
    virtual ~KrdBookContent();

    // Called once before the first item.
    virtual void Start();
    // The current item's level in the tree (256 and above: outside it).
    virtual std::uint16_t GetLevel();
    virtual std::uint32_t GetId();
    virtual std::uint8_t GetPlacement();
    virtual std::uint8_t GetCategory();
    // The first medium's format.
    virtual std::uint8_t GetFirstFormat();
    virtual void GetName(wstring& io_Name);
    virtual void GetCaption(wstring& io_Caption);
    virtual std::uint8_t GetHtmlLevel();
    // The first medium: its text, location, file path and whether its content is the file at
    // that path rather than the text.
    virtual void GetFirstText(wstring& io_Text);
    virtual std::uint8_t GetFirstLocation();
    virtual void GetFirstPath(wstring& io_Path);
    virtual bool GetFirstIsFile();
    // Advances to the next item; false when there is none.
    virtual bool HasNext();

    // The folder of the book source (as set, without a final "\").
    void SetSourceFolder(const wstring& in_Folder) { m_SourceFolder = in_Folder; }
    const wstring& GetSourceFolder() const { return m_SourceFolder; }
    // The source's tree file: source folder + "\" + "Tree.txt".
    void GetTreeFilePath(wstring& io_Path) const;

private:
    wstring m_SourceFolder;
};
