/*
 * Moves the fields of three small text files between disk and member strings. SetFolder fixes the
 * path and has to come before Read or Write. Read takes the fields in file order and Write joins
 * them in that same order, so the two must be changed together. The setters for the first line and
 * the end lines also raise a changed flag that neither Read nor Write lowers: it stays up for the
 * object's life.
 */
#include "compiler/KrdSourceRecordFiles.h"

#include "compiler/KrdOutputFile.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"

const wstring kCoverTypeUndefined = u"Undefined";
const wstring kCoverTypeFlash = u"Shockwave Flash";
const wstring kCoverTypeSingleFrame = u"Single Frame SWF";
const wstring kCoverTypeJpeg = u"Jpeg";
const wstring kCoverTypeGif = u"Gif";

namespace {

// The separator between the parts of a line as the writers put it.
const char16_t* const kPartSeparator = u" |";

const char16_t* const kCodeNone = u"NA";
const char16_t* const kCodeFlash = u"SWF";
const char16_t* const kCodeSingleFrame = u"SWF SF";
const char16_t* const kCodeJpeg = u"JPG";
const char16_t* const kCodeGif = u"GIF";
const char16_t* const kFlashCoverFile = u"Cover.swf";

// Opens the file, when it stays inside its folder, and reads its first non-empty line.
bool OpenFirstLine(KrdInputFile& io_Input, const wstring& in_Path) {
    return io_Input.Open(OpenSourceFile(in_Path)) && io_Input.ReadLine();
}

}  // namespace

wstring SourceFilePath(const wstring& in_Folder, const wstring& in_Name) {
    wstring path = in_Folder;
    AppendBackslash(path);
    return path + in_Name;
}

bool IsSourceFileInside(const wstring& in_Path) {
    wstring folder;
    FolderOfPath(in_Path, folder);
    // The name is cut off by the folder's length, which relies on FolderOfPath giving a leading
    // part of the path.
    return IsEntryInsideFolder(folder, in_Path.substr(folder.size()));
}

plat::Result<plat::fs::File> OpenSourceFile(const wstring& in_Path) {
    wstring folder;
    FolderOfPath(in_Path, folder);
    return OpenEntryInsideFolder(folder, in_Path.substr(folder.size()));
}

// ---- lib.txt

void KrdLibTxt::SetFolder(const wstring& in_Folder) {
    m_Path = SourceFilePath(in_Folder, u"lib.txt");
}

bool KrdLibTxt::Read() {
    KrdInputFile input;
    // Leaving before the first NextToken is what keeps the earlier values on a failed read.
    if (!OpenFirstLine(input, m_Path)) {
        return false;
    }
    input.NextToken(m_TemplateName);
    input.NextToken(m_Isbn);
    input.NextToken(m_Title);
    input.NextToken(m_BookType);
    return true;
}

bool KrdLibTxt::Write() {
    const wstring text = m_TemplateName + kPartSeparator + m_Isbn + kPartSeparator + m_Title +
                         kPartSeparator + m_BookType + kPartSeparator;
    return WriteTextToFile(m_Path, text);
}

// ---- line1.txt

void KrdLineOneTxt::SetFolder(const wstring& in_Folder) {
    m_Folder = in_Folder;
    m_Path = SourceFilePath(in_Folder, u"line1.txt");
}

bool KrdLineOneTxt::Read() {
    KrdInputFile input;
    if (!OpenFirstLine(input, m_Path)) {
        return false;
    }
    // 3 + 4 + 9 + 1 tokens make the seventeen fields; a wrong count here would shift the title
    // into another member.
    input.ReadTokens(3, m_Head);
    input.NextToken(m_ItemKind);
    input.NextToken(m_ItemClass);
    input.NextToken(m_CoverCode);
    input.NextToken(m_CoverFile);
    input.ReadTokens(9, m_Body);
    input.NextToken(m_Title);
    return true;
}

wstring KrdLineOneTxt::GetLineText() const {
    // With the head "a| b| c" and a Flash cover the line starts "a| b| c |TEXT |BOOK |SWF
    // |Cover.swf |". Both separators read back alike because fields are trimmed. Unlike in
    // "lib.txt", no separator follows the last field.
    return m_Head + kPartSeparator + m_ItemKind + kPartSeparator + m_ItemClass + kPartSeparator +
           m_CoverCode + kPartSeparator + m_CoverFile + kPartSeparator + m_Body + kPartSeparator +
           m_Title;
}

bool KrdLineOneTxt::Write() {
    return WriteTextToFile(m_Path, GetLineText());
}

void KrdLineOneTxt::SetTitle(const wstring& in_Title) {
    if (in_Title == m_Title) {
        return;
    }
    m_Title = in_Title;
    m_bChanged = true;
}

wstring KrdLineOneTxt::GetCoverType() const {
    if (m_CoverCode == kCodeNone) {
        return kCoverTypeUndefined;
    }
    if (m_CoverCode == kCodeFlash) {
        return kCoverTypeFlash;
    }
    if (m_CoverCode == kCodeSingleFrame) {
        return kCoverTypeSingleFrame;
    }
    if (m_CoverCode == kCodeJpeg) {
        return kCoverTypeJpeg;
    }
    if (m_CoverCode == kCodeGif) {
        return kCoverTypeGif;
    }
    return wstring();
}

void KrdLineOneTxt::SetCoverType(const wstring& in_Name) {
    // Meant for the two Flash kinds; the clearing branch at the end overwrites both with "NA".
    m_ItemKind = u"TEXT";
    m_ItemClass = u"BOOK";
    const char16_t* pWanted = nullptr;
    if (in_Name == kCoverTypeFlash) {
        pWanted = kCodeFlash;
    } else if (in_Name == kCoverTypeSingleFrame) {
        pWanted = kCodeSingleFrame;
    }
    if (pWanted != nullptr) {
        // Going from "SWF" to "SWF SF" counts as a change, though the file name is the same for
        // both. With an equal code the file name read from the line is kept.
        if (m_CoverCode != pWanted) {
            m_CoverCode = pWanted;
            m_CoverFile = kFlashCoverFile;
            m_bChanged = true;
        }
        return;
    }
    // Only a Flash cover is kept in the line; every other kind clears it.
    if (m_CoverCode != kCodeNone) {
        m_bChanged = true;
    }
    // "Jpeg" ends here too, even when the code is already "JPG": the flag goes up, the code
    // becomes "NA" and GetCoverType answers "Undefined" from then on.
    m_ItemKind = kCodeNone;
    m_ItemClass = kCodeNone;
    m_CoverCode = kCodeNone;
    m_CoverFile.clear();
}

// ---- EndLines.txt

void KrdEndLinesTxt::SetFolder(const wstring& in_Folder) {
    m_Folder = in_Folder;
    m_Path = SourceFilePath(in_Folder, u"EndLines.txt");
}

bool KrdEndLinesTxt::Read() {
    KrdInputFile input;
    if (!OpenFirstLine(input, m_Path)) {
        return false;
    }
    input.ReadTokens(16, m_Head);
    input.NextToken(m_Name);
    // With a single line the head and name are already replaced, while m_Rest keeps its earlier
    // value.
    if (!input.ReadLine()) {
        return false;
    }
    m_Rest = input.GetLine();
    // The file stands for the tree's last two lines: a further line would be written into
    // the tree on every compile.
    return !input.ReadLine();
}

bool KrdEndLinesTxt::Write() {
    KrdOutputFile output;
    if (!output.Open(m_Path)) {
        return false;
    }
    output.WriteText(m_Head + kPartSeparator + m_Name, true);
    output.WriteText(m_Rest, true);
    return output.Close();
}

void KrdEndLinesTxt::SetEndLineName(const wstring& in_Name) {
    // Unlike KrdLineOneTxt::SetTitle this does not compare first: setting the same name again also
    // marks the lines changed.
    m_Name = in_Name;
    m_bChanged = true;
}
