// KrdQryHierarchicalTable: the hierarchy results of a named query: hits counted per node of a
// tree (the book's parts and chapters, for instance), with the full tree as its list.
//
//   results  ID C4, COUNT C4; tag "ID" on ID, unique. Keys compared as bytes.
//   tree     ID C4, PARENTID C4, CHILDNUM C4, NUMCHILD C4, NAME M10; tags "ID" on ID, unique,
//            and "TREE" on PARENTID+CHILDNUM, unique. The root has PARENTID 0 and CHILDNUM 1;
//            CHILDNUM is a node's place among its parent's children from 1; NUMCHILD the
//            number of its children.
//
// The tree is built from a list file of lines "level <tab> identifier <tab> name", the root
// first at level 0, each child on the line after its parent or after its elder brother's
// subtree. Bad lines are reported and still written: message 10 (no valid identifier: line,
// 0, token), 5 (empty name: line, identifier), 8 (the first line is not node 1 at level 0),
// 9 (a second root), 23 (a level deeper by more than one: the line is placed one level below
// the line before it, so the tree stays whole). A level of 256 or more (a negative one, read
// as an unsigned 16-bit number) gives a record outside the tree: PARENTID, CHILDNUM and
// NUMCHILD all bits set.
//
// A hit on a node also counts for its ancestors: a node enters the results with the ancestors
// missing from them (each with COUNT 1), and the first ancestor already there gets one hit
// more; it leaves them when its last hit goes, taking one hit from its parent. So a node's
// COUNT is its own hits plus its children in the results. The walk up is bounded: a full tree
// whose PARENTID links form a cycle ends the walk at the first node met twice.
//
// Hits need the full tree: OpenWithTree opens the results (primary table) and the tree
// (secondary table, "folder\name"); CloseTree lets the tree go. A hit on a text that is not a
// decimal identifier, or on a node the tree lacks, is reported with message 55 and answers
// false; a hit taken from a node without results answers false without a message.
//
// Dumps: results "Id\tCount" then "ID <tab> COUNT" per record; the tree (alternate) "Id\tParent
// ID\tChild Num\tNum Children\tName" then the four numbers each followed by a tab, NAME and a
// tab; numbers in plain decimal.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/tables/KrdQryTable.h"

class KrdQryHierarchicalTable : public KrdQryTable {
public:
    // The deepest level of a tree: the list-building stacks have one entry per level.
    static constexpr std::uint16_t kLevelCount = 256;

    KrdQryHierarchicalTable() = default;
    ~KrdQryHierarchicalTable() override = default;

    void DefineTags() override;
    // Creates the result layout at the base path; false when the create fails.
    bool CreateTable() override;
    // Creates the tree layout at the base path; false when the create fails.
    bool DefineSecondaryFields() override;
    // Adds the tree's tags to the tree table (the secondary table when there is one).
    bool DefineSecondaryTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
    bool WriteAltExportHeader(std::ostream& io_Stream) override;
    bool WriteAltExportRow(std::ostream& io_Stream) override;
    bool BeginList() override;
    // Writes the children counts of the nodes still open and frees the stacks. True.
    bool EndList() override;
    bool ReadListLine(KrdInputFile& io_Reader) override;
    // Opens the full tree at tree folder + "\" + in_Name (no create, shareable) as the
    // secondary table, then the results (OpenIfClosed). True when the results are open; false
    // also when the tree cannot be opened.
    bool OpenWithTree(const wstring& in_Name);
    bool OpenIfClosed(const wstring& in_Name) override;
    bool AddHit(const wstring& in_Text) override;
    bool RemoveHit(const wstring& in_Text) override;
    // Lets the full tree go. True.
    bool CloseTree() override;

    // Seeks in_lId in the "ID" tag of the primary table and assigns the number to the field of
    // that record; false, writing nothing, when the identifier is not there.
    bool WriteNumberById(std::uint32_t in_lId, const char* in_pField, std::uint32_t in_lNumber);

private:
    // Adds the tree's tags to the given table object.
    static void AddTreeTags(KrdTable& io_Table);
    // The identifier of a hit's text; 0 when the results are not open, or (reported with
    // message 55) for a text that is not a number.
    std::uint32_t HitIdentifier(const wstring& in_Text);
    // The full tree's PARENTID of the node; false (reported with message 55) when the node is
    // not in the tree.
    bool ParentInTree(std::uint32_t in_lId, std::uint32_t& io_lParent);
    // Closes the nodes deeper than in_wLevel: each gets its children count.
    void CloseLevelsAbove(std::uint16_t in_wLevel);

    std::vector<std::uint32_t> m_Parents;
    std::vector<std::uint32_t> m_Counts;
    std::uint16_t m_wCurrentLevel = 0;
};
