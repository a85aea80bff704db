// KrdOutputFile: an 8-bit text file written line by line, the writing counterpart of
// KrdInputFile (same "|" field delimiter). The book source writers use it for
// "attributes.txt", "EndLines.txt" and the rewritten tree file.
//
// Each character is written as its low 8 bits; each LF written becomes CR LF in the file, as
// a text-mode stream of the original platform wrote it.
//
// The file is whole or untouched: Open begins a replacement of the path, the lines go to a
// temporary sibling, and only a Close after every write succeeded puts the new content under
// the path (an existing file is emptied even when nothing was written). Open answers false
// when the file cannot be written (its folder is missing, it is read-only); a failed write
// makes Close answer false and the old file, if any, stays as it was. GetStatus names the
// path and the cause of the last failure.
#pragma once

#include <memory>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"

namespace plat::fs {
class Replacement;
}

class KrdOutputFile {
public:
    KrdOutputFile();
    KrdOutputFile(const KrdOutputFile&) = delete;
    KrdOutputFile& operator=(const KrdOutputFile&) = delete;
    // Closes as Close does.
    virtual ~KrdOutputFile();

    // Begins writing the file at the Windows-form path (created, or emptied at Close). False,
    // with nothing opened, when it cannot be written. To be called on a closed object.
    bool Open(const wstring& in_Path);
    // The text's characters as bytes, then LF when in_bEndLine is set.
    void WriteText(const wstring& in_Text, bool in_bEndLine);
    // The text, then the delimiter, or LF when it is the last field of its line. True.
    bool WriteField(const wstring& in_Text, bool in_bLast);
    // LF. True.
    bool EndLine();
    // A text of exactly one character becomes the delimiter (true); anything else leaves it
    // (false).
    bool SetDelimiter(const wstring& in_Delimiter);
    // Puts the written content in place. True when every write and the replacement
    // succeeded; false otherwise (the old file stays). Nothing, and true, when closed.
    bool Close();
    // Drops what was written: the file stays as it was before Open.
    void Discard();

    bool IsOpen() const { return m_pFile != nullptr; }
    // The reason of the last failure (OK when none).
    const plat::Status& GetStatus() const { return m_Status; }

private:
    void Append(const wstring& in_Text);
    void FlushBuffer();

    std::unique_ptr<plat::fs::Replacement> m_pFile;
    wstring m_Delimiter;
    std::string m_sBuffer;
    plat::Status m_Status;
    bool m_bFailed = false;
};
