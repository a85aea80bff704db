// The annotation tables of a book: user notes attached to articles, grouped in packets.
//
//   KrdAnnotationsTable          the book's annotations ("annotation")
//   KrdAnnotationPacketTable     the book's packets ("anpackets"); a new one holds the user's
//                                own packet
//   KrdAnnotationsOfPacketTable  the annotations of one packet kept apart ("anofpackt")
//   KrdAnnotationPacketInfoTable the description of such a packet ("anpcktinfo")
//
// Numbers are raw big-endian bytes in character fields; dates are 10-character texts
// ("MM/DD/YYYY" where these classes write one).
//
// Annotations: ID C4, NAME M10, NAMESORT C80, PACKETID C4, MOID C4 (the article), CREATDATE
//   C10, MODDATE C10, CONTENT M10, PARAGRPHNO C1, RESERVED M10.
//   Tags: "ID" on ID (unique), "NAME" on UPPER(NAMESORT), "PACKTNAME" on PACKETID + NAMESORT,
//   "ARTCLENAME" on MOID + NAMESORT. "+" joins the raw contents, so the big-endian ids order
//   numerically and then by name.
// Packets: ID C4, NAME M10, NAMESORT C80, CREATDATE C10, MODDATE C10, DESCRIPT M10, AUTHOR
//   C80, RESERVED M10. Tags: "ID" on ID (unique), "NAMEAUTHOR" on UPPER(NAMESORT + AUTHOR).
// Annotations of a packet: ID C4, NAME M10, MOID C4, CREATDATE C10, MODDATE C10, CONTENT M10,
//   PARAGRPHNO C1. Tag: "ID" on ID (unique).
// Packet information: NAME M10, ISBN C30, BOOKNAME M10, CREATDATE C10, DESCRIPT M10, AUTHOR
//   M (declared width 80). No tags.
//
// All four are created with keys compared as bytes; a unique tag stores a second record of one
// key but leaves it out of the tag. CreateTable replaces files already at the base path and
// leaves the new table open. The text dumps write a header of column titles and one line per
// record, the values as stored, each followed by a tab and the last by a line feed: 32-bit
// numbers in ten zero-padded decimal digits, PARAGRPHNO in two lower-case hexadecimal digits.
// No import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"
#include "storage/tables/KrdAnnotationTitleSource.h"

class KrdAnnotationsTable : public KrdQLTable {
public:
    KrdAnnotationsTable() = default;
    ~KrdAnnotationsTable() override = default;

    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};

class KrdAnnotationPacketTable : public KrdQLTable {
public:
    KrdAnnotationPacketTable() = default;
    ~KrdAnnotationPacketTable() override = default;

    // Creates the table, then adds its first packet; false when the create fails (no record
    // is added) or when the first packet has no name because no source is set (the packet
    // is added all the same).
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // The library whose user preferences name the first packet; not owned, may be null.
    void SetSource(KrdAnnotationTitleSource* in_pLibrary) { m_pSource = in_pLibrary; }
    // Appends the user's own packet: ID 1, NAME the user's "AnnotationMyTitle", NAMESORT
    // empty, CREATDATE and MODDATE today. Without a source the NAME stays blank and the
    // answer is false; false also when the table refuses the record.
    bool AddFirstPacket();

private:
    KrdAnnotationTitleSource* m_pSource = nullptr;
};

class KrdAnnotationsOfPacketTable : public KrdQLTable {
public:
    KrdAnnotationsOfPacketTable() = default;
    ~KrdAnnotationsOfPacketTable() override = default;

    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};

class KrdAnnotationPacketInfoTable : public KrdQLTable {
public:
    KrdAnnotationPacketInfoTable() = default;
    ~KrdAnnotationPacketInfoTable() override = default;

    bool CreateTable() override;
    // The table has no tags.
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};
