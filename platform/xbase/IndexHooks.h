// What an index attached to a data file is told. The data file calls these from the one
// place where record bytes reach the file, after the bytes are written, so an index sees
// every append, every write-back of a changed record (deletion mark included) and every
// pack. Record bytes include the deletion flag byte and the memo references as stored.
#pragma once

#include <cstdint>
#include <span>

namespace plat::xbase {

class DataFile;

class IndexHooks {
public:
    virtual ~IndexHooks() = default;
    // Each returns false on a failure, after recording its text in the data file's context.
    virtual bool OnAppend(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) = 0;
    virtual bool OnWrite(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_OldRecord,
                         std::span<const std::uint8_t> in_NewRecord) = 0;
    // After a pack: the records were renumbered; rebuild from the data file's records.
    virtual bool OnRebuild(DataFile& io_Table) = 0;
};

// An order of the records other than record-number order (an index tag). Each step answers
// a record number, 0 when the order has no such record, or -1 on a failure (text in the
// context).
class RecordOrder {
public:
    virtual ~RecordOrder() = default;
    virtual std::int32_t First() = 0;
    virtual std::int32_t Last() = 0;
    virtual std::int32_t Next(std::int32_t in_lRecNo, std::span<const std::uint8_t> in_Record) = 0;
    virtual std::int32_t Previous(std::int32_t in_lRecNo,
                                  std::span<const std::uint8_t> in_Record) = 0;
};

}  // namespace plat::xbase
