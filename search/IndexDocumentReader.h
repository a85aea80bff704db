// IndexDocumentReader: reads the fields of one document for the full-text kit: the media item
// that a document key names, in a book or in the briefcase. It owns the item (a KrdQLMediaDO of
// the book, or a KrdUrlMediaDO of the briefcase whose owner is the briefcase's library) and the
// reader of the field asked last; asking for a field of another kind replaces that reader, so
// one field's value is prepared once however often it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "search/IndexFieldReader.h"

class KrdBook;
class KrdMediaDO;
class KrdQLMediaDO;
class KrdUrlMediaDO;

class IndexDocumentReader {
public:
    // The item of that id in the book, or in the briefcase when the book is the library's
    // briefcase. The book is borrowed and must outlive the reader.
    IndexDocumentReader(KrdBook* in_pBook, std::uint32_t in_lID);
    ~IndexDocumentReader();
    IndexDocumentReader(const IndexDocumentReader&) = delete;
    IndexDocumentReader& operator=(const IndexDocumentReader&) = delete;

    // The reader of the field, prepared.
    IndexFieldReader& Select(std::string_view in_Field);
    std::size_t Length(std::string_view in_Field) { return Select(in_Field).Length(); }
    std::size_t Read(std::string_view in_Field, char* io_pBuffer, std::size_t in_lLength,
                     std::size_t in_lPosition) {
        return Select(in_Field).Read(io_pBuffer, in_lLength, in_lPosition);
    }
    std::size_t ReadChunk(std::string_view in_Field, char* io_pBuffer, std::size_t in_lMaximum) {
        return Select(in_Field).ReadChunk(io_pBuffer, in_lMaximum);
    }
    KrdMediaDO& Item() const;

private:
    IndexFieldKind m_Kind = IndexFieldKind::kNone;
    std::unique_ptr<IndexFieldReader> m_pField;
    std::unique_ptr<KrdQLMediaDO> m_pBookItem;
    std::unique_ptr<KrdUrlMediaDO> m_pBriefcaseItem;
};
