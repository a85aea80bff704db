// KrdTreeRecordSource: what the tree table reads of an object that it appends as one of its
// records (KrdTreeTable::AppendFromDataObject): the object's own ID and its parent's ID, either
// of which may be missing, and whether the object is an embedded medium, whose record lies
// outside the tree. Every node of a tree kept in table records implements it; an object that
// is no such node is refused by the tree table.
#pragma once

#include <cstdint>

class KrdTreeRecordSource {
public:
    virtual ~KrdTreeRecordSource() = default;

    // The value of the object's own ID into io_lID; false, io_lID unchanged, when the object
    // has no ID.
    virtual bool GetTreeRecordID(std::uint32_t& io_lID) = 0;
    // The value of the parent's ID into io_lParentID; false, io_lParentID unchanged, when the
    // object has no parent ID.
    virtual bool GetTreeParentID(std::uint32_t& io_lParentID) const = 0;
    // Whether the object is an embedded medium (placement 4).
    virtual bool IsEmbeddedMedium() const = 0;
};
