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
#include "storage/tables/KrdTreeContent.h"

class KrdBookContent : public KrdTreeContent {
public:
    KrdBookContent();
    KrdBookContent(const KrdBookContent&) = delete;
    KrdBookContent& operator=(const KrdBookContent&) = delete;
    ~KrdBookContent() override;

    // ---- KrdTreeContent: the items, as the tree table's build reads them
    // Called once before the first item.
    void Start() override;
    // The current item's level in the tree (256 and above: outside it).
    std::uint16_t GetLevel() override;
    std::uint32_t GetId() override;
    std::uint8_t GetPlacement() override;
    std::uint8_t GetCategory() override;
    // The first medium's format.
    std::uint8_t GetFirstFormat() override;
    void GetName(wstring& io_Name) override;
    void GetCaption(wstring& io_Caption) override;
    std::uint8_t GetHtmlLevel() override;
    // The first medium: its text, location, file path and whether its content is the file at
    // that path rather than the text.
    void GetFirstText(wstring& io_Text) override;
    std::uint8_t GetFirstLocation() override;
    void GetFirstPath(wstring& io_Path) override;
    bool GetFirstIsFile() override;
    // Advances to the next item; false when there is none.
    bool HasNext() override;
    // The next further file the source links to (a path relative to the source folder, "/"
    // between its folders); false when none is left. This base links to none.
    virtual bool GetNextFile(wstring& io_Name);

    // The folder of the book source (as set, without a final "\").
    void SetSourceFolder(const wstring& in_Folder) { m_SourceFolder = in_Folder; }
    const wstring& GetSourceFolder() const { return m_SourceFolder; }
    // The source's tree file: source folder + "\" + "Tree.txt".
    void GetTreeFilePath(wstring& io_Path) const;

private:
    wstring m_SourceFolder;
};
