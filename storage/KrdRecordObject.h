// KrdRecordObject: an object kept as one record of a table, which fills the table's record
// buffer with its own fields. Every data object is one; the table layer reaches the object
// through this when it appends a record for it, without knowing the object's class.
#pragma once

class KrdTable;

class KrdRecordObject {
public:
    virtual ~KrdRecordObject() = default;

    // Writes the object's fields into the current record buffer of io_Table (which the caller
    // has started); the caller appends or writes the record. True when the fields were set.
    virtual bool WriteRecord(KrdTable& io_Table) = 0;
};
