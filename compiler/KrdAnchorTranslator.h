// KrdAnchorTranslator: the link translation of an Open eBook import, in two passes over the
// anchors table "anchors" (KrdTranslateAnchorsTable: AnchorName, FileName, QlName).
//
// Collecting (the converter, KrdOEBParser): InitForCollect creates the table afresh in the
// working folder; Register records each document (its manifest href, an empty file name, the
// "ql:" link of its first article) and each named anchor (its name, the document's href, the
// "ql:" link of the article holding it).
//
// Translating (the compiler, after the import): InitForRewrite opens the table (it must
// exist), reindexes and packs it; RewriteLinks then rewrites the "href" values of every HTML
// record (FORMAT 8) of the book's "viewdata" table, held in the record (LOCATION 3) or in a
// file of the book (LOCATION 2, its VIEWDATA a name relative to the book folder):
//   - a value beginning "http://", "https://", "mailto:" or "ftp://" stays;
//   - a leading "./" is dropped;
//   - without "#": the QlName of the record whose AnchorName is the value, else
//     "**KovetzChizoni**/" + the value (a file of the book's external files);
//   - with "#": the QlName of the record whose AnchorName is the text after the first "#"
//     and whose FileName is the text before it; else the value stays, and the pass lists it
//     with the ID of its record (GetUnresolvedLinks): a link that leads nowhere in the book.
// Only the text between the quotes of each value changes. Links relative to a document's
// folder were made relative to the package folder when the document was converted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdTable;
class KrdTranslateAnchorsTable;

class KrdAnchorTranslator {
public:
    KrdAnchorTranslator();
    KrdAnchorTranslator(const KrdAnchorTranslator&) = delete;
    KrdAnchorTranslator& operator=(const KrdAnchorTranslator&) = delete;
    ~KrdAnchorTranslator();

    // Creates the folder when missing and the anchors table in it afresh, without its index
    // (the translation pass builds it). False when the folder cannot be had or the table
    // cannot be created; registrations are then dropped.
    bool InitForCollect(const wstring& in_Folder);
    void Register(const wstring& in_AnchorName, const wstring& in_FileName, const wstring& in_Link);
    // Opens the existing anchors table of the folder and keeps the book folder. False when
    // the folder or the table does not exist, or its index cannot be made.
    bool InitForRewrite(const wstring& in_AnchorsFolder, const wstring& in_BookFolder);
    // The translation pass over the book's view-data table. False when an HTML text cannot be
    // read from its record or a rewritten one cannot be stored (in its record or its file): the
    // pass goes on with the other records, and
    // GetFailedPath and GetFailure name the first such table or file and why.
    bool RewriteLinks();
    const wstring& GetFailedPath() const { return m_FailedPath; }
    const plat::Status& GetFailure() const { return m_Failure; }

    // The links of one text rewritten as above; true when anything changed.
    bool RewriteText(wstring& io_Text);
    // The new value of one link (the value itself when it stays).
    wstring TranslateLink(const wstring& in_Value);

    // A link of a record that leads nowhere: the record's ID and the link as it stays.
    struct UnresolvedLink {
        std::uint32_t m_lID = 0;
        wstring m_Link;
    };
    // The links of the last RewriteLinks that lead nowhere, in table order.
    const std::vector<UnresolvedLink>& GetUnresolvedLinks() const { return m_Unresolved; }

private:
    // TranslateLink; io_bResolved false for an anchor link that no record names.
    wstring Translate(const wstring& in_Value, bool& io_bResolved);
    bool OpenAnchorsTable(const wstring& in_Folder, bool in_bMustExist, bool in_bCollecting);

    std::unique_ptr<KrdTranslateAnchorsTable> m_pAnchors;
    wstring m_BookFolder;
    std::unique_ptr<KrdTable> m_pViewdata;
    // The anchor links of the last RewriteText that no record names.
    std::vector<wstring> m_TextUnresolved;
    std::vector<UnresolvedLink> m_Unresolved;
    // The first text of the last RewriteLinks that could not be read or stored, and why.
    wstring m_FailedPath;
    plat::Status m_Failure;
    // Keeps the path and cause when no failure of this pass is kept yet.
    void KeepFirstFailure(const wstring& in_Path, plat::Status in_Cause);
};
