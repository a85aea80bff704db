// KrdHierarchicalDS: a data source whose table's records form a tree (the bookcase, the
// briefcase, a book's table of contents, query results arranged as a tree).
//
// The tree lives entirely in the records: "ID" (the node's number), "PARENTID" (the parent's
// "ID"; 0 for the root record), "CHILDNUM" (the node's 1-based number among its brothers) and
// "NUMCHILD" (the number of its children), with the tag "TREE" on PARENTID+CHILDNUM, so that
// one seek of (parent, n) finds the n-th child of a parent, and the tag "ID". The root is the
// record at (0, 1).
//
// Invariant kept by every operation here: the children of a node are numbered 1..NUMCHILD
// without gaps or repeats. An operation that meets damage half-way (a record missing from the
// numbering) answers false or null and leaves the changes made so far.
//
// Walks are bounded: a walk up, down or through a subtree takes at most as many steps as the
// table has records, so a damaged table whose PARENTID links form a cycle gives failure
// instead of a walk that never ends.
//
// An object's number in the tree is the value of its identifier for this table,
// GetID(table name, false): an object that stands in several tables (a book in the library and
// on a shelf) answers with its record in the table so named. An object without one gives
// false or null. The source has no cursor of its own: every operation seeks what it needs.
//
// Ownership: every object and path answered is new and belongs to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdDS.h"

// A path: the object itself first, then its parent and so on up to and including the root
// record. It owns its objects.
using KrdDOPath = std::vector<std::unique_ptr<KrdDO>>;

class KrdHierarchicalDS : public KrdDS {
public:
    // The KrdDS defaults, an empty table name, pack after removal set.
    explicit KrdHierarchicalDS(int in_lDSType);
    ~KrdHierarchicalDS() override;

    // Reads the table's own name.
    void OnOpen() override;
    KrdHierarchicalDS* AsHierarchical() override { return this; }
    const KrdHierarchicalDS* AsHierarchical() const override { return this; }
    // Seeks the object's record in "ID" and lets the object write itself into it; the record's
    // tree fields stay as the tree has them (an object read before its brothers moved carries
    // stale ones). false when the object has no number or its record is not found.
    bool UpdateDO(KrdDO& io_Object) override;

    // Makes io_Child the in_lPosition-th child of io_Parent (1 to the parent's NUMCHILD + 1):
    // the brothers from that place on move one up, the parent counts one child more, and a
    // record is appended with the child's fields. The child's number is its identifier's value
    // when that is not yet in "ID"; otherwise a new one is drawn and given to the child's
    // identifier (made when it has none). The whole insert is one step under the table's lock,
    // so the child's WriteRecord must use no other table object. false, changing nothing,
    // for a parent without a record, a position outside that range or no number to draw;
    // false also when the table refuses a write.
    virtual bool InsertChild(KrdDO& io_Parent, KrdDO& io_Child, std::uint32_t in_lPosition);
    // Removes the in_lPosition-th child of io_Parent with everything below it, then packs the
    // table when pack after removal is set. The result of DeleteSubtree; false also when the
    // table cannot be reopened after the pack.
    virtual bool RemoveChild(KrdDO& io_Parent, std::uint32_t in_lPosition);
    // Removes the node with this "ID" and everything below it (children last first), and
    // closes the gap among its brothers. A URL media node kept as a local copy (DO type 16)
    // first releases what it keeps outside its record. false when a record of the subtree is
    // missing or the walk runs longer than the table has records.
    virtual bool DeleteSubtree(std::uint32_t in_lID);
    // The in_lNumber-th child of io_Parent, or null.
    virtual std::unique_ptr<KrdDO> GetChild(KrdDO& io_Parent, std::uint32_t in_lNumber);
    // The root record's object (the record at (0, 1)), or null.
    virtual std::unique_ptr<KrdDO> GetRoot();
    // The path from the object (a clone of it) up to the root, or null.
    virtual std::unique_ptr<KrdDOPath> GetPath(KrdDO& io_Object);
    // The path of the next leaf in tree order: a node with children leads to its own first
    // leaf; a leaf to the first leaf after it. Null after the last leaf.
    virtual std::unique_ptr<KrdDOPath> GetNextLeafPath(KrdDO& io_Object);
    // The mirror: a node with children leads to its own last leaf; a leaf to the last leaf
    // before it. Null before the first leaf.
    virtual std::unique_ptr<KrdDOPath> GetPreviousLeafPath(KrdDO& io_Object);
    // A fresh object built from the record of the object's number, or null.
    virtual std::unique_ptr<KrdDO> Reload(KrdDO& io_Object);
    // From the node with this "ID", descends always to the first child (or, with in_bLast,
    // the last) until a node without children; that node's object, or null.
    virtual std::unique_ptr<KrdDO> GetLeaf(std::uint32_t in_lID, bool in_bLast);

    // Moves the object among its brothers to in_lNewPosition (1 to their count); the brothers
    // between close up, and the object is read again from its record. One step under the
    // table's lock. false, changing nothing, when the object has no record, is there already
    // or the position has no brother.
    bool MoveEntry(KrdDO& io_Object, std::uint32_t in_lNewPosition);
    // Puts brothers into the given order at once: they take the positions 1 to their count in
    // the order listed, and their parent's other children follow in their present order. Each
    // record whose position changes is written once, plus one parking write per cycle of the
    // exchange, so that no two brothers ever share a position; the objects are not read
    // again (their tree fields go stale, as with UpdateDO). One step under the table's lock.
    // true when every
    // record was already in place or was written; false, changing nothing, when an object
    // has no record, the objects have different parents or one is listed twice; false also
    // when the table refuses a write (the positions written so far stay).
    bool SetChildOrder(const std::vector<KrdDO*>& in_Order);
    // Inserts io_Child under io_Parent for code that inserts several children in a row and
    // sets the parent's NUMCHILD itself when done: the brothers from *io_pCount - in_lOffset
    // - 1 (when *io_pCount is not 0; else from the parent's NUMCHILD) down to in_lPosition
    // move up by in_lOffset, and the child's record gets CHILDNUM in_lOffset + in_lPosition
    // - 1, which is also left in *io_pCount. A child without an identifier gets none (its new
    // number goes to the record only). false for a negative offset or count, a parent
    // without a record, or one that is not hierarchical when *io_pCount is 0.
    bool InsertChildBatch(KrdDO& io_Parent, KrdDO& io_Child, std::uint32_t in_lPosition,
                          int in_lOffset, int* io_pCount);

    const wstring& GetTableName() const { return m_TableName; }
    // Code that removes many nodes in a row clears it and packs once itself.
    void SetPackAfterRemoval(bool in_bPack) { m_bPackAfterRemoval = in_bPack ? 1 : 0; }
    bool GetPackAfterRemoval() const { return m_bPackAfterRemoval != 0; }

protected:
    // The object's identifier value for this table; false when it has none.
    bool NumberOf(KrdDO& io_Object, std::uint32_t& io_lNumber);
    bool SeekNode(std::uint32_t in_lID);
    bool SeekChildAt(std::uint32_t in_lParent, std::uint64_t in_lNumber);
    // Moves from child in_lNumber - 1 of the parent to child in_lNumber by the next record in
    // tree order; false when the table does not stand so or the next record is not that child.
    // Tried only when the child GetChild read last is that brother (children asked for in
    // turn): for children asked for at random, reading the tree fields first costs more than
    // the seek it could spare.
    bool StepToChild(std::uint32_t in_lParent, std::uint32_t in_lNumber);
    // A field of the current record; false when it cannot be read.
    bool ReadField(const char* in_pField, std::uint32_t& io_lValue);
    // The most steps a walk may take: the table's record count.
    std::uint64_t StepLimit() { return GetCount(); }

private:
    // The number a new child's record gets (see InsertChild); 0 when none can be drawn.
    std::uint32_t NumberForChild(KrdDO& io_Child, bool in_bMakeIdentifier);
    // Stores the four tree fields in the record buffer.
    bool AssignTreeFields(std::uint32_t in_lID, std::uint32_t in_lParent,
                          std::uint32_t in_lChildNum);
    // Appends a record for the child: tree fields, the child's own fields, and the tree fields
    // once more, so that a child whose WriteRecord also writes tree fields cannot change them.
    bool AppendChildRecord(KrdDO& io_Child, std::uint32_t in_lID, std::uint32_t in_lParent,
                           std::uint32_t in_lChildNum);
    // Removes the record at which the table stands and closes the gap among its brothers.
    bool RemoveNodeRecord(std::uint32_t in_lID);
    // The path of the leaf below in_lTarget (first or last), or null.
    std::unique_ptr<KrdDOPath> LeafPath(std::uint32_t in_lTarget, bool in_bLast);
    wstring m_TableName;
    // The parent and number of the child GetChild read last (none: parent kNoChildRead). Only
    // a hint: StepToChild checks the record it steps to.
    std::uint32_t m_lLastChildParent = kNoChildRead;
    std::uint32_t m_lLastChildNumber = 0;
    static constexpr std::uint32_t kNoChildRead = 0xFFFFFFFFu;
    std::uint8_t m_bPackAfterRemoval = 1;
};
