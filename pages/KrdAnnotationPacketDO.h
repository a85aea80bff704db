// KrdAnnotationPacketDO: a packet of annotations of one book (DO type 15, its children the
// annotations of the packet, data-source type 16): a named group with an author, a
// description and creation and modification dates. It is a record of the book's packet table
// ("anpackets"), or of an export table, where it also names its book by ISBN and book name.
//
// Packet 1 is the default packet: the user's own annotations of the book. It is shown under
// the user's chosen title (the preference "AnnotationMyTitle"), whatever its record's NAME,
// and sorts first: a packet without a sort key of its own gets the key U+0001, so that it
// comes after the default packet (empty key) and before every named one.
//
// A packet read from a table other than "anpackets" is marked exported: its annotations then
// lie in the user's export table, not in the book's annotation table. The mark is kept by
// copies and written nowhere.
//
// Ownership: the packet owns its packet id and its book id; the library and the book are
// borrowed from the owner (the factory, the book record or the data source that made it).
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdHierarchicalDO.h"
#include "foundation/KruDate.h"
#include "library/KrdBookAnnotationPacket.h"

class KrdBook;
class KrdBookDO;
class KrdLibrary;

class KrdAnnotationPacketDO : public KrdHierarchicalDO, public KrdBookAnnotationPacket {
public:
    // A packet of no book: dates cleared, texts empty, no packet id.
    KrdAnnotationPacketDO();
    // A packet of the book of that library record (null: of no book): the ISBN is the
    // record's, the book name its display name; the book is the record's loaded book, and
    // with one the library is the book's and the book id a copy of the book's.
    explicit KrdAnnotationPacketDO(const KrdBookDO* in_pBookRecord);
    explicit KrdAnnotationPacketDO(const KrdBookDO& in_BookRecord);
    KrdAnnotationPacketDO(const KrdAnnotationPacketDO& in_Other);
    ~KrdAnnotationPacketDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    // The default packet: the library's "AnnotationMyTitle" (empty without library). Every
    // other packet: its name's display form.
    wstring& GetDisplayName(wstring& io_Out, int in_lFlags) const override;
    // Sets the name; a packet other than the default one whose sort key comes out empty gets
    // the key U+0001.
    void SetName(const wstring& in_Name) override;
    // Both are packets with packet ids of one value; never without ids.
    bool IsSame(const KrdDO& in_Other) const override;
    // A library becomes the library; a book becomes the book, with its library and a copy of
    // its id. Any other owner changes nothing.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "anpackets": "ID" into the packet id, "MODDATE", and the exported mark cleared. Any
    // other table: "ISBN" and "BOOKNAME", and the exported mark set. Both: "CREATDATE",
    // "DESCRIPT", "AUTHOR" and the name. Dates are "MM/DD/YYYY" texts; one that does not read
    // leaves the date cleared. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // "anpackets": "MODDATE". Any other table: "ISBN" and "BOOKNAME". Both: "CREATDATE",
    // "DESCRIPT", "AUTHOR", then "NAME" (and "NAMESORT" and "DOTYPE" where the table has
    // them). "ID" is never written here: whoever appends the record gives it its id. True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The packet id; with in_bCreate and none held, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of the id's value (any id class); true.
    bool SetID(const KrdDOID& in_ID) override;
    // The id of the packet's book; null without book.
    KrdDOID* GetBookID() override;

    // ---- KrdBookAnnotationPacket
    // Makes this the default packet (packet id 1).
    void SetDefaultPacketID() override;
    // Whether the book lists at least one annotation in this packet (the book's data source
    // of type 16 for the packet yields a first object). False without book or source.
    bool HasAnnotations() override;
    bool IsExported() const override { return m_bExported; }

    bool IsDefaultPacket() const;
    // The packet id's value; 0 without id.
    std::uint32_t GetPacketIDValue() const;
    // For a book (not null): as SetOwner with that book.
    void SetBook(KrdBook* in_pBook);
    KrdBook* GetBook() const { return m_pBook; }
    KrdLibrary* GetLibrary() const { return m_pLibrary; }
    // The book's folder; empty without book.
    wstring& GetBookPath(wstring& io_Out) const;

    // Marks the packet as one of the export tables, of the book of that ISBN and name.
    void SetExported(const wstring& in_Isbn, const wstring& in_BookName);
    const wstring& GetISBN() const { return m_ISBN; }
    const wstring& GetBookName() const { return m_BookName; }
    const wstring& GetAuthor() const { return m_Author; }
    void SetAuthor(const wstring& in_Author) { m_Author = in_Author; }
    const wstring& GetDescription() const { return m_Description; }
    void SetDescription(const wstring& in_Description) { m_Description = in_Description; }
    const KruDate& GetCreationDate() const { return m_CreationDate; }
    void SetCreationDate(const KruDate& in_Date) { m_CreationDate = in_Date; }
    const KruDate& GetModificationDate() const { return m_ModificationDate; }
    void SetModificationDate(const KruDate& in_Date) { m_ModificationDate = in_Date; }

private:
    std::unique_ptr<KrdDOID> m_pPacketID;
    KrdLibrary* m_pLibrary = nullptr;
    KrdBook* m_pBook = nullptr;
    std::unique_ptr<KrdBookID> m_pBookID;
    KruDate m_CreationDate{false};
    KruDate m_ModificationDate{false};
    wstring m_Author;
    wstring m_Description;
    wstring m_ISBN;
    wstring m_BookName;
    bool m_bExported = false;
};
