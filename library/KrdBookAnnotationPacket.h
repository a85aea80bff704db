// KrdBookAnnotationPacket: what a book and its record need of an annotation packet (the data
// object of DO type 15, KrdAnnotationPacketDO): whether it is an exported packet, and whether
// the book holds annotations of it. The book record makes the default packet through the
// object factory to ask the book whether it holds annotation packets; the book's data source
// of a packet's annotations reads which table to list from the packet it is handed. The packet
// class answers with its own operations of the same names.
#pragma once

class KrdBookAnnotationPacket {
public:
    virtual ~KrdBookAnnotationPacket() = default;

    // The packet becomes the default packet of its book (packet id 1).
    virtual void SetDefaultPacketID() = 0;
    // Whether the packet's book lists at least one annotation of the packet; false without a
    // book.
    virtual bool HasAnnotations() = 0;
    // Whether the packet was imported from an exported packet file.
    virtual bool IsExported() const = 0;
};
