/*
 * Turns the href values of imported HTML into links to the book's own articles, with a table of
 * anchors gathered beforehand. InitForCollect and Register fill that table; InitForRewrite must
 * then succeed before RewriteLinks, because it prepares the index for lookups and sets the book
 * folder. RewriteLinks walks the view-data records and hands each HTML text to RewriteText, which
 * asks Translate for the new value of a link; only changed texts are stored. Both phases share
 * m_pAnchors, and while it is null registrations are dropped and lookups are skipped.
 */
#include "compiler/KrdAnchorTranslator.h"

#include "compiler/KrdOebHtmlParser.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdTranslateAnchorsTable.h"

namespace {

// The key of the engine's table objects.
constexpr std::int32_t kCodebaseTableKey = 1;
constexpr std::uint8_t kLocationInRecord = 3;
constexpr std::uint8_t kLocationInFile = 2;

// The anchors table while the converter collects: the same table without its tags, so that
// an append writes no index pages. Nothing is looked up before the translation pass, which
// builds the index once (InitForRewrite reindexes).
class CollectedAnchorsTable : public KrdTranslateAnchorsTable {
public:
    void DefineTags() override {}
};

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of being read past its end.
bool StartsWith(wstring_view in_Text, wstring_view in_Prefix) {
    return in_Text.substr(0, in_Prefix.size()) == in_Prefix;
}

}  // namespace

KrdAnchorTranslator::KrdAnchorTranslator() = default;

// Defined here, where both table classes are complete: the header only declares them, and the
// unique_ptr members need the full types to delete their objects.
KrdAnchorTranslator::~KrdAnchorTranslator() = default;

// Drops any earlier table first, so after false m_pAnchors is null. True means only that the table
// object is attached to its path; the caller still has to create or reindex it.
bool KrdAnchorTranslator::OpenAnchorsTable(const wstring& in_Folder, bool in_bMustExist,
                                           bool in_bCollecting) {
    m_pAnchors.reset();
    if (in_Folder.empty()) {
        return false;
    }
    if (!FolderExists(in_Folder, false) && !CreateFolderPath(in_Folder)) {
        return false;
    }
    wstring path = in_Folder;
    AppendBackslash(path);
    path += u"anchors";
    // The path is kept without an extension for Attach; ".dbf" is added for this check alone.
    if (in_bMustExist && !FileExists(path + u".dbf", false)) {
        return false;
    }
    if (in_bCollecting) {
        m_pAnchors = std::make_unique<CollectedAnchorsTable>();
    } else {
        m_pAnchors = std::make_unique<KrdTranslateAnchorsTable>();
    }
    m_pAnchors->Attach(path, kCodebaseTableKey, nullptr);
    return true;
}

bool KrdAnchorTranslator::InitForCollect(const wstring& in_Folder) {
    if (!OpenAnchorsTable(in_Folder, false, true)) {
        return false;
    }
    // Letting go of the object on failure is what makes later Register calls do nothing.
    if (!m_pAnchors->CreateTable()) {
        m_pAnchors.reset();
        return false;
    }
    return true;
}

void KrdAnchorTranslator::Register(const wstring& in_AnchorName, const wstring& in_FileName,
                                   const wstring& in_Link) {
    if (m_pAnchors != nullptr) {
        m_pAnchors->AddAnchor(in_AnchorName, in_FileName, in_Link);
    }
}

bool KrdAnchorTranslator::InitForRewrite(const wstring& in_AnchorsFolder,
                                         const wstring& in_BookFolder) {
    // The folder is checked first because OpenAnchorsTable would create a missing one.
    if (!FolderExists(in_AnchorsFolder, false) ||
        !OpenAnchorsTable(in_AnchorsFolder, true, false)) {
        m_pAnchors.reset();
        return false;
    }
    // A table whose index cannot be made would answer every link "not found".
    KrdTable* pTable = m_pAnchors->Reindex(false) ? m_pAnchors->GetTable() : nullptr;
    // The index is made before the pack, and the table is reopened last. A failure at any step
    // drops the table, so no half-prepared one answers lookups.
    if (pTable == nullptr || (pTable->IsOpen() && pTable->Pack(0) != 0) || !m_pAnchors->Reopen(0)) {
        m_pAnchors.reset();
        return false;
    }
    m_BookFolder = in_BookFolder;
    return true;
}

wstring KrdAnchorTranslator::TranslateLink(const wstring& in_Value) {
    bool bResolved = true;
    return Translate(in_Value, bResolved);
}

// For "./ch1.html#n2" the "./" goes, the "#" is found at 8, and the lookup asks for anchor "n2" in
// file "ch1.html". Run it once on a link: a value already given the external-files prefix is not
// among the schemes kept here and would be looked up and prefixed again.
wstring KrdAnchorTranslator::Translate(const wstring& in_Value, bool& io_bResolved) {
    io_bResolved = true;
    if (StartsWith(in_Value, u"http://") || StartsWith(in_Value, u"https://") ||
        StartsWith(in_Value, u"mailto:") || StartsWith(in_Value, u"ftp://")) {
        return in_Value;
    }
    wstring value = StartsWith(in_Value, u"./") ? in_Value.substr(2) : in_Value;
    wstring link;
    const std::size_t lHash = value.find(u'#');
    if (lHash == wstring::npos) {
        if (m_pAnchors != nullptr && m_pAnchors->FindByAnchor(value, link)) {
            return link;
        }
        return u"**KovetzChizoni**/" + value;
    }
    if (m_pAnchors != nullptr &&
        m_pAnchors->FindByAnchorAndFile(value.substr(lHash + 1), value.substr(0, lHash), link)) {
        return link;
    }
    // The value goes back as it came, with any leading "./", so RewriteText sees no change and
    // leaves the text alone.
    io_bResolved = false;
    return in_Value;
}

// Builds the new text in out and leaves io_Text untouched until the loop ends, because the
// scanner's positions refer to the original text.
bool KrdAnchorTranslator::RewriteText(wstring& io_Text) {
    m_TextUnresolved.clear();
    KrdOebHtmlParser scanner(io_Text);
    wstring out;
    std::size_t lCopied = 0;
    bool bChanged = false;
    for (std::size_t lHref = scanner.FindHref(0); lHref != KrdOebHtmlParser::kNone;
         lHref = scanner.FindHref(lHref + 1)) {
        const KrdOebHtmlParser::Attribute attribute = scanner.FindAttribute(u"href", lHref);
        // Skips an empty value, and one that starts inside a stretch already replaced; copying
        // from it would make the length below wrap around.
        if (attribute.m_lValueLength == 0 || attribute.m_lValueStart < lCopied) {
            continue;
        }
        const wstring value = io_Text.substr(attribute.m_lValueStart, attribute.m_lValueLength);
        bool bResolved = true;
        const wstring link = Translate(value, bResolved);
        if (!bResolved) {
            m_TextUnresolved.push_back(value);
        }
        if (link == value) {
            continue;
        }
        // Space is reserved at the first change only, with an eighth to spare for longer links:
        // 8000 characters reserve 9000. A text without changes allocates nothing here.
        if (!bChanged) {
            out.reserve(io_Text.size() + io_Text.size() / 8);
        }
        // Copies the stretch between the last replaced value and this one. In <a href="a.html">
        // the value starts at 9 with length 6: 9 characters are copied, the link follows, and
        // lCopied becomes 15, the closing quote.
        out.append(io_Text, lCopied, attribute.m_lValueStart - lCopied);
        out += link;
        lCopied = attribute.m_lValueStart + attribute.m_lValueLength;
        bChanged = true;
    }
    if (bChanged) {
        out.append(io_Text, lCopied, wstring::npos);
        io_Text = std::move(out);
    }
    return bChanged;
}

// An OK m_Failure means that nothing is kept yet, and RewriteLinks returns that same state, so
// in_Cause must be a failure to count.
void KrdAnchorTranslator::KeepFirstFailure(const wstring& in_Path, plat::Status in_Cause) {
    if (m_Failure.IsOk()) {
        m_FailedPath = in_Path;
        m_Failure = std::move(in_Cause);
    }
}

bool KrdAnchorTranslator::RewriteLinks() {
    m_Unresolved.clear();
    m_FailedPath.clear();
    m_Failure = {};
    wstring path = m_BookFolder;
    AppendBackslash(path);
    const wstring bookFolder = path;
    path += u"viewdata";
    m_pViewdata = KrdTableMakers::CreateTable(kCodebaseTableKey);
    // A view-data table that does not open ends the pass with true and nothing rewritten.
    if (m_pViewdata == nullptr || m_pViewdata->Open(path, 0, 0, 0, 1) != 0) {
        m_pViewdata.reset();
        return true;
    }
    KrdTable& table = *m_pViewdata;
    for (int rc = table.Top(nullptr); rc == 0 && !table.IsEof(); rc = table.Skip(nullptr, 1)) {
        char cFormat = 0;
        char cLocation = 0;
        // A failed read leaves the default: an item that is not HTML, which has no links.
        static_cast<void>(table.GetChar("FORMAT", cFormat));
        static_cast<void>(table.GetChar("LOCATION", cLocation));
        if (static_cast<std::uint8_t>(cFormat) != kMediaFormatHtml) {
            continue;
        }
        const std::uint8_t location = static_cast<std::uint8_t>(cLocation);
        wstring text;
        wstring file;
        if (location == kLocationInRecord) {
            if (table.GetString("VIEWDATA", text) != 0) {
                KeepFirstFailure(path, table.GetLastStatus());
                continue;
            }
        } else if (location == kLocationInFile) {
            wstring name;
            if (table.GetString("VIEWDATA", name) != 0) {
                KeepFirstFailure(path, table.GetLastStatus());
                continue;
            }
            // The name is relative to the book folder; one that would lead out of it is no
            // file of the book.
            plat::Result<plat::fs::File> view = OpenEntryInsideFolder(bookFolder, name);
            // Unlike a failed record read, a view file that cannot be opened or read is passed
            // over without failing the pass.
            if (!view || !ReadTextFile(*view, text)) {
                continue;
            }
            file = bookFolder + name;
        } else {
            continue;
        }
        const bool bChanged = RewriteText(text);
        // Comes before the bChanged test because a text whose links all stay can still hold
        // unresolved ones, and before the next RewriteText, which clears the list.
        if (!m_TextUnresolved.empty()) {
            std::uint32_t lID = 0;
            // A failed read leaves the default: the links are reported without their item.
            static_cast<void>(table.GetUInt32("ID", lID));
            for (wstring& link : m_TextUnresolved) {
                m_Unresolved.push_back({lID, std::move(link)});
            }
        }
        if (!bChanged) {
            continue;
        }
        plat::Status cause;
        if (location == kLocationInRecord) {
            if (table.AssignString("VIEWDATA", text) != 0) {
                file = path;
                cause = table.GetLastStatus();
            }
        } else if (!WriteTextToFile(file, text, cause) && cause.IsOk()) {
            // Gives a failed write a cause when none was set; otherwise the check below would take
            // it for a success.
            cause = plat::Status::Failure(plat::ErrorCode::Io, "cannot write the file");
        }
        if (!cause.IsOk()) {
            KeepFirstFailure(file, std::move(cause));
        }
    }
    m_pViewdata.reset();
    return m_Failure.IsOk();
}
