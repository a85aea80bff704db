// KrdBookContent: the content of a book source (its articles in tree order), reached through
// its virtual operations. One class per source format; the object factory makes them by
// kind (0 the product's own, 1 Open eBook).
//
// The importer sets the source folder and the working folder directly after construction,
// hands the object to the tree table, which walks it once (Open, then MoveNext and the field
// operations while MoveNext answers true, KrdTreeContent), and then to the files import,
// which asks GetNextFile until it answers false.
//
// This base holds no articles: Open, MoveNext and GetNextFile answer false; the field
// operations are the formats' own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/WideString.h"
#include "storage/tables/KrdTreeContent.h"

// A numbered message of the book compiler about a book source, with its one text.
struct KrdSourceMessage {
    KrdSourceMessage() = default;
    KrdSourceMessage(std::int32_t in_lNumber, wstring in_Text, wstring in_Text2 = {})
        : m_lNumber(in_lNumber), m_Text(std::move(in_Text)), m_Text2(std::move(in_Text2)) {}

    std::int32_t m_lNumber = 0;
    wstring m_Text;
    // The message's second text (the cause), when it has one.
    wstring m_Text2;

    bool operator==(const KrdSourceMessage&) const = default;
};

class KrdBookContent : public KrdTreeContent {
public:
    // The content kinds.
    static constexpr std::int32_t kNativeContent = 0;
    static constexpr std::int32_t kOpenEBookContent = 1;

    KrdBookContent(const KrdBookContent&) = delete;
    KrdBookContent& operator=(const KrdBookContent&) = delete;
    ~KrdBookContent() override;

    // ---- KrdTreeContent: the articles, as the tree table's build reads them
    bool Open() override;
    bool MoveNext() override;
    // The next further file of the source that goes with the book (a path relative to the
    // source folder); false when none is left. This base names none.
    virtual bool GetNextFile(wstring& io_Name);
    // What the walk could not take from the source, each as a numbered message of the book
    // compiler with its text, in the order met. This base has none.
    virtual std::vector<KrdSourceMessage> GetMessages() const;
    // Whether the walk took any article from the source's own documents, beyond the articles
    // a format always makes. This base: true.
    virtual bool HasSourceArticles() const;

    std::int32_t GetContentKind() const { return m_lContentKind; }
    // The book source's folder: the one that holds "Tree.txt" (native) or the package file
    // (Open eBook).
    void SetSourceFolder(const wstring& in_Folder) { m_SourceFolder = in_Folder; }
    const wstring& GetSourceFolder() const { return m_SourceFolder; }
    // The compiler's temporary working folder (an Open eBook content makes its anchors table
    // there).
    void SetWorkingFolder(const wstring& in_Folder) { m_WorkingFolder = in_Folder; }
    const wstring& GetWorkingFolder() const { return m_WorkingFolder; }
    // The source's tree file: the source folder, one "\" unless it is empty or ends with one,
    // and "Tree.txt".
    void GetTreeFilePath(wstring& io_Path) const;

protected:
    explicit KrdBookContent(std::int32_t in_lContentKind);

private:
    std::int32_t m_lContentKind;
    wstring m_WorkingFolder;
    wstring m_SourceFolder;
};
