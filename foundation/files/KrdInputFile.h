// KrdInputFile: delimited text read line by line and token by token.
//
// The input is a file, read in text mode (a CR LF pair reads as one LF), or a text held in
// memory (SetText), from which a CR before each LF is dropped too. When both are given, lines
// come from the file. Lines are handed out whole, however long, without their line end;
// empty lines are never handed out.
//
// A line splits into tokens at the delimiter (one character, "|" unless set): each token is
// trimmed of separators (space, tab, line feed, carriage return). Two delimiters in a row give
// an empty token; a delimiter at the end of the line (or followed only by spaces) ends the
// line, so no empty token follows it; a line without a delimiter is one token. A reader may
// also have a tab split tokens as the delimiter does (SetTabAlsoSplits), for files whose
// lines use either separator; by default a tab is part of a token's text.
//
// Texts are code page 1252: each byte of the input becomes one unit of the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/TextFile.h"

class KrdInputFile {
public:
    KrdInputFile();
    virtual ~KrdInputFile();
    KrdInputFile(const KrdInputFile&) = delete;
    KrdInputFile& operator=(const KrdInputFile&) = delete;

    // Opens the file (a Windows-form path, its name exactly as written apart from letter
    // case). False when it does not exist or cannot be opened for reading; every ReadLine
    // then answers false, and GetLastStatus says why, naming the file.
    bool Open(const wstring& in_Path);
    // Reads a file already open for reading (OpenEntryInsideFolder); a failed open's status
    // becomes GetLastStatus and the answer false.
    bool Open(plat::Result<plat::fs::File> in_File);
    // Why the last Open answered false (not found, not a path of the file layer, or the file
    // layer's own cause); success after an Open that succeeded, or before any.
    const plat::Status& GetLastStatus() const { return m_LastStatus; }
    // Reads from a copy of the zero-terminated text, from its beginning. True.
    bool SetText(const char* in_pText);
    // Lets go of the file and the text; ReadLine answers false until the next Open or SetText.
    void Close();

    // The next non-empty line becomes the current line, its first token next. False at the
    // end of the input (or on a read error of the file).
    bool ReadLine();
    // The current line, as ReadLine left it.
    const wstring& GetLine() const { return m_Line; }

    // The next token of the line, consumed (NextToken) or left for the next call
    // (PeekToken). False with an empty output before the first line or when the line is used
    // up; true also for an empty token.
    bool NextToken(wstring& io_Token);
    bool PeekToken(wstring& io_Token);
    bool ReadToken(wstring& io_Token, bool in_bConsume);
    // A text of exactly one character becomes the delimiter (true); anything else is refused
    // (false) and the delimiter stays.
    bool SetDelimiter(const wstring& in_Delimiter);
    // With in_bSplits, a tab separates tokens exactly as the delimiter does (off after
    // construction).
    void SetTabAlsoSplits(bool in_bSplits) { m_bTabSplits = in_bSplits; }
    // The next in_wCount tokens (at least 1) joined by the delimiter and one space
    // ("a| b| c"); a missing token adds an empty one. True.
    bool ReadTokens(std::uint16_t in_wCount, wstring& io_Tokens);
    // The rest of the line from the next token on, untrimmed (empty when the line is used
    // up); the line is used up afterwards. True.
    bool RestOfLine(wstring& io_Rest);

private:
    bool ReadLineFromFile();
    bool ReadLineFromText();

    std::optional<plat::fs::TextFile> m_File;
    std::string m_FileLine;  // the line as the file holds it, kept for its room
    wstring m_Line;
    char16_t m_Delimiter = u'|';
    bool m_bTabSplits = false;
    // Where the next token begins; kNoPosition when the line is used up.
    TextPosition m_lCursor = kNoPosition;
    // The line's length when it was read.
    TextPosition m_lTokenEnd = 0;
    std::optional<std::string> m_Text;
    std::size_t m_lTextPosition = 0;
    plat::Status m_LastStatus;
};
