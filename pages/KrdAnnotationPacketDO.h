// KrdAnnotationPacketDO: a packet of annotations (DO type 15): the user's own notes or a set
// imported from elsewhere. Made with no owner.
//
// A packet read from the user's export tables is "exported": it then names the book it belongs
// to by ISBN and book name, and its annotations lie in the export table, not in the book's
// annotation table.
#pragma once

#include <memory>

#include "pages/KrdMediaDO.h"

class KrdBookDO;

class KrdAnnotationPacketDO : public KrdMediaDO {
public:
    KrdAnnotationPacketDO();
    // A packet of that book (the book's record; only the book's identity is taken).
    explicit KrdAnnotationPacketDO(const KrdBookDO& in_Book);
    KrdAnnotationPacketDO(const KrdAnnotationPacketDO& in_Other);
    ~KrdAnnotationPacketDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    // The packet identifier; made (value kNoDOID) when in_bCreate is set and there is none.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    bool SetID(const KrdDOID& in_ID) override;
    // The base read, and "ID" into the packet identifier.
    bool ReadRecord(KrdTable& io_Table) override;
    // Gives the packet the identifier 1, the book's own packet of the user's notes.
    void SetDefaultPacketID();

    bool IsExported() const { return m_bExported; }
    // Marks the packet as read from the export tables, with the book it names there.
    void SetExported(const wstring& in_Isbn, const wstring& in_BookName);
    const wstring& GetISBN() const { return m_sISBN; }
    const wstring& GetBookName() const { return m_sBookName; }

private:
    std::unique_ptr<KrdDOID> m_pPacketID;
    bool m_bExported = false;
    wstring m_sISBN;
    wstring m_sBookName;
};
