// IndexFieldReader: one field of one document that the full-text kit indexes, prepared once as
// the 8-bit (code page 1252) text the kit receives, then handed out whole or in chunks.
//
// Field kinds by name (compared exactly, case included): "TITLE", "MEDIA", "TEXT"; any other
// name has an empty value. The values:
//   TITLE  a book item's search title (KrdQLMediaDO::GetSearchTitle); a briefcase item's sort
//          key
//   MEDIA  the media type's low byte in decimal
//   TEXT   a book item's index document (IndexDocumentHtml.h) composed from the text the item
//          reads for indexing; for a briefcase item the head fields followed by the text of the
//          ".htm" and ".html" files of its folder under "BinderImports" (located from its id),
//          markup removed; empty when the folder holds no such file
//
// Invariants: the value is prepared at most once; 0 <= consumed <= length. The media object is
// borrowed from the document reader that owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class KrdQLMediaDO;
class KrdUrlMediaDO;

enum class IndexFieldKind : std::uint8_t {
    kTitle = 0,
    kMedia = 1,
    kText = 2,
    kOther = 3,
    kNone = 4
};

IndexFieldKind IndexFieldKindOf(std::string_view in_Name);

class IndexFieldReader {
public:
    // A field of a book item or of a briefcase item (exactly one is given).
    IndexFieldReader(KrdQLMediaDO* in_pBookItem, KrdUrlMediaDO* in_pBriefcaseItem);

    // Prepares the value of that kind; a reader prepares once, later calls change nothing.
    void Prepare(IndexFieldKind in_Kind);
    IndexFieldKind Kind() const { return m_Kind; }
    std::size_t Length() const { return m_Value.size(); }
    const std::string& Value() const { return m_Value; }
    // Copies min(in_lMaximum, length - in_lPosition) bytes from in_lPosition; that count (0 at
    // or beyond the end).
    std::size_t Read(char* io_pBuffer, std::size_t in_lMaximum, std::size_t in_lPosition) const;
    // Reads at the consumed position and advances it.
    std::size_t ReadChunk(char* io_pBuffer, std::size_t in_lMaximum);

private:
    KrdQLMediaDO* m_pBookItem;
    KrdUrlMediaDO* m_pBriefcaseItem;
    IndexFieldKind m_Kind = IndexFieldKind::kNone;
    bool m_bPrepared = false;
    std::string m_Value;
    std::size_t m_lConsumed = 0;
};
