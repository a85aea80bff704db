// KrdHierarchicalListDS: a book's media tree in which the annotations attached to a media item
// appear as that item's first children, before its media children. The source's own table is
// the book's media table (its "TREE" order); the annotations come from a list of their own
// over the book's annotation table in "ARTCLENAME" order (article, then name), which
// OpenAnnotations opens, creating the table when the book has none.
//
// Places among brothers: a media item with m annotations shows them as children 1 to m (in
// the annotation list's order) and its media children as m + 1 onwards. Objects handed out
// carry that shown place as their CHILDNUM; the records keep their own, and UpdateDO never
// writes the shown place back into the media table.
//
// The tree is the book's: nothing is inserted or removed through this source, and leaf walks
// answer none. A walk up the tree is bounded by the table's size, so PARENTID links that form
// a cycle give none instead of a walk that never ends. Every object answered is new and
// belongs to the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdHierarchicalDS.h"

class KrdTagListDS;

class KrdHierarchicalListDS : public KrdHierarchicalDS {
public:
    explicit KrdHierarchicalListDS(int in_lDSType);
    ~KrdHierarchicalListDS() override;

    // An annotation is written through the annotation list; any other object into its record
    // of the media table, whose tree fields stay as they are. False when the record is not
    // found (or, for an annotation, no list is open).
    bool UpdateDO(KrdDO& io_Object) override;
    bool InsertChild(KrdDO& io_Parent, KrdDO& io_Child, std::uint32_t in_lPosition) override;
    bool RemoveChild(KrdDO& io_Parent, std::uint32_t in_lPosition) override;
    bool DeleteSubtree(std::uint32_t in_lID) override;
    // The in_lNumber-th child as shown: the parent's annotations first, then its media
    // children. None for an annotation (it has no children) or past the last child. A media
    // child takes over the parent's query handler.
    std::unique_ptr<KrdDO> GetChild(KrdDO& io_Parent, std::uint32_t in_lNumber) override;
    // The object (an annotation read again, anything else a clone) and its ancestors up to the
    // root, each with its shown place; none when a record of the way is missing.
    std::unique_ptr<KrdDOPath> GetPath(KrdDO& io_Object) override;
    std::unique_ptr<KrdDOPath> GetNextLeafPath(KrdDO& io_Object) override;
    std::unique_ptr<KrdDOPath> GetPreviousLeafPath(KrdDO& io_Object) override;
    // The object read again (an annotation from the annotation list), with its shown place;
    // a media object keeps the old one's rank byte and query handler. None when the record is
    // missing.
    std::unique_ptr<KrdDO> Reload(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> GetLeaf(std::uint32_t in_lID, bool in_bLast) override;

    // Opens the annotation list of the owner book (library kind 35, the book's table type),
    // creating the annotation table when its data file does not exist. False when the owner
    // is not a book, the book cannot name the path or the table cannot be created.
    bool OpenAnnotations();
    // Gives the object the child data-source type and its shown place among its brothers: a
    // media item's CHILDNUM moves past its parent's annotations; an annotation's becomes its
    // rank among its article's annotations (left as it is when it is not found there).
    void SetChildPosition(KrdDO& io_Object, int in_lChildDSType);
    // The annotation list; null until OpenAnnotations.
    KrdTagListDS* GetAnnotations() const { return m_pAnnotations.get(); }

private:
    // The annotation read again by its identifier, and the article it is attached to.
    std::unique_ptr<KrdDO> ReadAnnotation(KrdDO& io_Annotation, std::uint32_t& io_lArticle);
    // The article of the annotation list's current record; false when it cannot be read.
    bool CurrentArticle(std::uint32_t& io_lArticle);
    // The in_lNumber-th (from 1) annotation of the article in the list's order, or null.
    std::unique_ptr<KrdDO> NthAnnotation(std::uint32_t in_lArticle, std::uint32_t in_lNumber);
    // The number of annotations of the media item with this identifier in the media table.
    std::uint16_t AnnotationCountOfNode(std::uint32_t in_lID);

    std::unique_ptr<KrdTagListDS> m_pAnnotations;
};
