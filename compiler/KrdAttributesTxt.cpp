/*
 * Reads and writes a book's attributes.txt, whose records hold either a value or the name of a
 * side file with the value's text. SetFolder must come first, as it sets the paths both directions
 * use. Read sends each line to ParseRecord, which puts known keys into m_Values and keeps the rest
 * for PopExtraAttribute and for Write. Write puts the records out in the order of kLayout, the
 * table that also tells which keys are known, then the kept lines, then the side files. Both leave
 * the reason for a false result in m_Status.
 */
#include "compiler/KrdAttributesTxt.h"

#include "attributes/KrdBookAttribKeys.h"
#include "compiler/KrdOutputFile.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"

namespace {

using Value = KrdAttributesTxt::Value;

const char16_t* const kFileName = u"attributes.txt";
// The kinds are written in this spelling; ParseRecord compares "file" without regard to case and
// takes any other kind as a plain value.
const char16_t* const kFieldKind = u"Field";
const char16_t* const kFileKind = u"File";
const char16_t* const kOverviewFile = u"Overview.txt";
const char16_t* const kCopyrightPageFile = u"CopyrightPage.txt";

// One record as Write puts it: its key, its value and, for a "File" record, its side file.
struct Record {
    // Holds the key's address, not a copy, so the table does not depend on whether keys defined in
    // other files are initialized before it.
    const wstring* m_pKey;
    Value m_Value;
    // Null makes the record a "Field" one, with its value on the line itself.
    const char16_t* m_pSideFile;
};

// The records in the order they are written; an entry without a key ends a group.
const Record kLayout[] = {
    {&BookAttribBookVersionKey, Value::BookVersion, nullptr},
    {&BookAttribTextDateKey, Value::TextDate, nullptr},
    {&BookAttribCompileDateKey, Value::CompileDate, nullptr},
    {&BookAttribUserNameKey, Value::UserName, nullptr},
    {&BookAttribDeweyDecimalKey, Value::DeweyDecimal, nullptr},
    {&BookAttribLocNumberKey, Value::LocNumber, nullptr},
    {&BookAttribMergingLevelKey, Value::MergingLevel, nullptr},
    {&BookAttribHowOftenToCheckKey, Value::HowOftenToCheck, nullptr},
    {&BookAttribUpdateNextExpectedKey, Value::UpdateNextExpected, nullptr},
    {&BookAttribCopyrightHLinkTxtKey, Value::CopyrightHLinkTxt, nullptr},
    {&BookAttribDefaultBookshelfKey, Value::DefaultBookshelf, nullptr},
    {&BookAttribDefShelfInternalKey, Value::DefaultBookshelf, nullptr},
    {&BookAttribHyperQueryStatusKey, Value::HyperQueryStatus, nullptr},
    {&BookAttribOpenLevelKey, Value::OpenLevel, nullptr},
    {&BookAttribBodyAttributesKey, Value::BodyAttributes, nullptr},
    {&BookAttribOverviewPageKey, Value::OverviewPage, nullptr},
    {nullptr, Value::kValueCount, nullptr},
    {&BookAttribCopyrightKey, Value::Copyright, u"Copyright.txt"},
    {&BookAttribAuthorKey, Value::Author, u"Author.txt"},
    {&BookAttribPublisherKey, Value::Publisher, u"Publisher.txt"},
    {nullptr, Value::kValueCount, nullptr},
    {&BookAttribWebSiteAttachedKey, Value::WebSiteAttached, nullptr},
    {&BookAttribWebSiteNameKey, Value::WebSiteName, nullptr},
    {&BookAttribWebSiteUrlKey, Value::WebSiteUrl, nullptr},
    {&BookAttribRealIsbnKey, Value::RealIsbn, u"RealIsbn.txt"},
    {&BookAttribBackgroundKey, Value::Background, u"Background.jpg"},
    {nullptr, Value::kValueCount, nullptr},
    {&BookAttribSearchLanguageKey, Value::SearchLanguage, nullptr},
    {nullptr, Value::kValueCount, nullptr},
};

// The value a known key sets; kValueCount for any other key. Keys match exactly.
Value ValueOfKey(const wstring& in_Key) {
    // Two keys lead to DefaultBookshelf: when reading, the later record wins, and Write gives both
    // the same value.
    for (const Record& record : kLayout) {
        if (record.m_pKey != nullptr && *record.m_pKey == in_Key) {
            return record.m_Value;
        }
    }
    return Value::kValueCount;
}

// A "Field" value is one field of one line: it must not hold the field delimiter or a line end.
bool FitsOneField(const wstring& in_Value) {
    // A value such as "A|B" would be read back as two fields, and a line end would split the
    // record.
    return in_Value.find_first_of(u"|\r\n") == wstring::npos;
}

}  // namespace

// These defaults hold until a record replaces them; Read does not restore them.
KrdAttributesTxt::KrdAttributesTxt() {
    m_Values[OpenLevel] = u"2";
    m_Values[WebSiteAttached] = u"0";
}

KrdAttributesTxt::~KrdAttributesTxt() = default;

void KrdAttributesTxt::SetFolder(const wstring& in_Folder) {
    m_Folder = in_Folder;
    m_Path = in_Folder;
    AppendBackslash(m_Path);
    m_Path += kFileName;
}

// Only joins the names, without checking where the path leads. Reading therefore opens through
// OpenSideFile, and WriteSideFile is given only the fixed names of this file, not a target taken
// from a record.
wstring KrdAttributesTxt::SidePath(const wstring& in_Name) const {
    wstring path = m_Folder;
    AppendBackslash(path);
    return path + in_Name;
}

bool KrdAttributesTxt::Read() {
    m_ExtraLines.clear();
    m_RefusedFiles.clear();
    m_Status = plat::Status();
    plat::Result<plat::fs::File> file = OpenSideFile(kFileName);
    // A refused attributes.txt is told apart from one that cannot be opened: AccessDenied here,
    // NotFound below. OpenSideFile has also listed it in m_RefusedFiles.
    if (!file && plat::fs::LeadsOutside(file.GetStatus())) {
        m_Status = plat::Status::Failure(plat::ErrorCode::AccessDenied,
                                         NarrowText(m_Path) + " leads outside the book source");
        return false;
    }
    auto pInput = std::make_unique<KrdInputFile>();
    if (!pInput->Open(std::move(file))) {
        m_Status =
            plat::Status::Failure(plat::ErrorCode::NotFound, "cannot read " + NarrowText(m_Path));
        return false;
    }
    while (pInput->ReadLine()) {
        ParseRecord(*pInput);
    }
    pInput.reset();
    // Comes after the records so that this date, not one read from the file, is the compile date
    // kept.
    KruDate(true).FormatText(m_Values[CompileDate], 0);
    // These two texts have no record in kLayout and are found by their fixed names. One that does
    // not open keeps its earlier value, and Read still returns true.
    for (const auto& [pName, lValue] : {std::pair{kOverviewFile, OverviewText},
                                        std::pair{kCopyrightPageFile, CopyrightPageText}}) {
        if (plat::Result<plat::fs::File> side = OpenSideFile(pName); side) {
            ReadTextFile(*side, m_Values[lValue]);
        }
    }
    return true;
}

// Notes a name that leads out of the folder and hands the result on unchanged, so the caller
// decides what the failure means.
plat::Result<plat::fs::File> KrdAttributesTxt::OpenSideFile(const wstring& in_Name) {
    plat::Result<plat::fs::File> file = OpenEntryInsideFolder(m_Folder, in_Name);
    if (!file && plat::fs::LeadsOutside(file.GetStatus())) {
        m_RefusedFiles.push_back(SidePath(in_Name));
    }
    return file;
}

// A record is key, kind and target. For kind "File" with target "Author.txt", target ends up
// holding that file's text, which is why the path is built before the read. The kind is not
// compared with kLayout: a known key is set either way, and a text with line ends under a "Field"
// key then makes Write refuse.
void KrdAttributesTxt::ParseRecord(KrdInputFile& io_Input) {
    wstring key, kind, target;
    io_Input.NextToken(key);
    io_Input.NextToken(kind);
    io_Input.NextToken(target);
    if (ToLowerText(kind) == u"file") {
        const wstring path = SidePath(target);
        plat::Result<plat::fs::File> file = OpenSideFile(target);
        if (file) {
            ReadTextFile(*file, target);
        } else if (plat::fs::LeadsOutside(file.GetStatus()) || !FileExists(path, false)) {
            target.clear();
        }
        // A name that matched only with an extension added cannot be opened: the name itself
        // stays the value.
    }
    const Value value = ValueOfKey(key);
    if (value != Value::kValueCount) {
        m_Values[value] = std::move(target);
        return;
    }
    // An unknown record is kept twice: as a pair with the value found above, and as the raw line,
    // so that Write repeats a "File" record with its file name, not with the text.
    m_ExtraAttributes.Push(key, target);
    m_ExtraLines += io_Input.GetLine();
    m_ExtraLines += u'\n';
}

// Each failure replaces m_Status, so after several the last one is reported.
bool KrdAttributesTxt::WriteSideFile(const wstring& in_Name, const wstring& in_Text) {
    const wstring path = SidePath(in_Name);
    if (WriteTextToFile(path, in_Text)) {
        return true;
    }
    m_Status = plat::Status::Failure(plat::ErrorCode::Io,
                                     "cannot write the side file " + NarrowText(path));
    return false;
}

bool KrdAttributesTxt::Write() {
    m_Status = plat::Status();
    // All plain values are checked before the output is opened, so a refused one leaves the files
    // on disk as they were. Side-file values are exempt, since their text does not go on the
    // record's line.
    for (const Record& record : kLayout) {
        if (record.m_pKey != nullptr && record.m_pSideFile == nullptr &&
            !FitsOneField(m_Values[record.m_Value])) {
            m_Status = plat::Status::Failure(
                plat::ErrorCode::InvalidName,
                "the value of \"" + NarrowText(*record.m_pKey) +
                    "\" holds \"|\" or a line end and cannot be written to " + NarrowText(m_Path));
            return false;
        }
    }
    KrdOutputFile output;
    if (!output.Open(m_Path)) {
        m_Status = output.GetStatus();
        return false;
    }
    for (const Record& record : kLayout) {
        // A group end becomes an empty line.
        if (record.m_pKey == nullptr) {
            output.EndLine();
            continue;
        }
        const bool bFile = record.m_pSideFile != nullptr;
        output.WriteField(*record.m_pKey, false);
        output.WriteField(bFile ? kFileKind : kFieldKind, false);
        output.WriteField(bFile ? wstring(record.m_pSideFile) : m_Values[record.m_Value], true);
        output.EndLine();
    }
    // Each kept line already carries its own line end.
    output.WriteText(m_ExtraLines, true);
    // A failed close does not stop the side files: all are still tried, and the result stays
    // false.
    bool bDone = output.Close();
    if (!bDone) {
        m_Status = output.GetStatus();
    }
    // The side files are written once the records are in place, each whole or not at all.
    for (const Record& record : kLayout) {
        if (record.m_pSideFile != nullptr &&
            !WriteSideFile(record.m_pSideFile, m_Values[record.m_Value])) {
            bDone = false;
        }
    }
    if (!WriteSideFile(kOverviewFile, m_Values[OverviewText])) {
        bDone = false;
    }
    if (!WriteSideFile(kCopyrightPageFile, m_Values[CopyrightPageText])) {
        bDone = false;
    }
    return bDone;
}

// Serves the pairs ParseRecord pushed, so Read comes first. Taking them leaves m_ExtraLines alone,
// and Write still puts those records out.
bool KrdAttributesTxt::PopExtraAttribute(wstring& io_Key, wstring& io_Value) {
    return m_ExtraAttributes.Pop(io_Key, io_Value);
}
