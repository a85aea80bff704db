/*
 * Keeps two possible sources, m_File and m_Text, and turns them into a current line that the token
 * functions cut up by moving m_lCursor along m_Line. ReadLine asks the file first, uses the text
 * when no file is held, and resets the cursor, so it has to succeed before tokens can be had. The
 * line counts as used up when the cursor is kNoPosition or has reached m_lTokenEnd.
 */
#include "foundation/files/KrdInputFile.h"

#include <cstring>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "platform/fs/CodePage.h"

KrdInputFile::KrdInputFile() = default;

KrdInputFile::~KrdInputFile() {
    Close();
}

bool KrdInputFile::Open(const wstring& in_Path) {
    // The old file goes before the path is even examined, so a failed call cannot leave the
    // previous file's lines to be read.
    m_File.reset();
    m_LastStatus = plat::Status();
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        m_LastStatus =
            plat::Status::Failure(plat::ErrorCode::InvalidName,
                                  "cannot open " + plat::fs::Cp1252ToUtf8(NarrowText(in_Path)) +
                                      ": not a path of the file layer");
        return false;
    }
    if (!FileExists(in_Path, true)) {
        m_LastStatus =
            plat::Status::Failure(plat::ErrorCode::NotFound,
                                  "cannot open " + plat::fs::Cp1252ToUtf8(path) + ": no such file");
        return false;
    }
    plat::Result<plat::fs::TextFile> file =
        plat::fs::TextFile::Open(path, plat::fs::TextMode::Read);
    if (!file) {
        // The file is there but cannot be read (a folder, no permission): a failure, so that
        // a caller never takes an unreadable dump for an empty one.
        m_LastStatus = file.GetStatus();
        return false;
    }
    m_File.emplace(std::move(*file));
    return true;
}

bool KrdInputFile::Open(plat::Result<plat::fs::File> in_File) {
    m_File.reset();
    if (!in_File) {
        m_LastStatus = in_File.GetStatus();
        return false;
    }
    m_LastStatus = plat::Status();
    m_File.emplace(plat::fs::TextFile::ForReading(std::move(in_File).Value()));
    return true;
}

bool KrdInputFile::SetText(const char* in_pText) {
    // A null pointer reads as an empty text. An open file is kept and still goes first.
    m_Text.emplace(in_pText != nullptr ? in_pText : "");
    m_lTextPosition = 0;
    return true;
}

void KrdInputFile::Close() {
    m_File.reset();
    m_Text.reset();
    m_lTextPosition = 0;
}

bool KrdInputFile::ReadLineFromFile() {
    std::string& piece = m_FileLine;
    for (;;) {
        plat::Result<bool> read = m_File->ReadLine(piece);
        if (!read || !*read) {
            // At the end, or a read error: the file gives no more lines.
            m_File.reset();
            // The call that meets the end answers false even when a text is set; with the file let
            // go, the next ReadLine turns to that text.
            return false;
        }
        if (!piece.empty()) {
            WidenText(m_Line, piece);
            return true;
        }
    }
}

bool KrdInputFile::ReadLineFromText() {
    const std::string& text = *m_Text;
    while (m_lTextPosition < text.size()) {
        std::size_t lEnd = text.find('\n', m_lTextPosition);
        // For "a\r\nb" the first pass finds the LF at 2, so the next line starts at 3 and the
        // length 2 shrinks to 1 for the CR. The second pass finds no LF and takes the rest.
        const std::size_t lNext = lEnd == std::string::npos ? text.size() : lEnd + 1;
        if (lEnd == std::string::npos) {
            lEnd = text.size();
        }
        std::size_t lLength = lEnd - m_lTextPosition;
        // The CR of a CR LF line end (or one that ends the text) is no part of the line.
        if (lLength > 0 && text[m_lTextPosition + lLength - 1] == '\r') {
            --lLength;
        }
        const std::size_t lStart = m_lTextPosition;
        // The position moves on before the length is looked at; otherwise an empty line would be
        // found again without end.
        m_lTextPosition = lNext;
        if (lLength > 0) {
            WidenText(m_Line, std::string_view(text).substr(lStart, lLength));
            return true;
        }
    }
    return false;
}

bool KrdInputFile::ReadLine() {
    m_Line.clear();
    // The line counts as used up until a read succeeds, so tokens of the previous line cannot be
    // read after a failure.
    m_lCursor = kNoPosition;
    m_lTokenEnd = 0;
    bool bRead = false;
    if (m_File) {
        bRead = ReadLineFromFile();
    } else if (m_Text) {
        bRead = ReadLineFromText();
    }
    if (!bRead) {
        m_Line.clear();
        return false;
    }
    m_lCursor = 0;
    m_lTokenEnd = static_cast<TextPosition>(m_Line.size());
    return true;
}

bool KrdInputFile::ReadToken(wstring& io_Token, bool in_bConsume) {
    if (m_lCursor == kNoPosition || m_lCursor >= m_lTokenEnd) {
        io_Token.clear();
        return false;
    }
    const TextPosition lStart = m_lCursor;
    const char16_t delimiters[] = {m_Delimiter, u'\t'};
    const std::size_t lDelimiter =
        m_Line.find_first_of(wstring_view(delimiters, m_bTabSplits ? 2 : 1), lStart);
    wstring_view token;
    if (lDelimiter != wstring::npos && lDelimiter < m_lTokenEnd) {
        token = wstring_view(m_Line).substr(lStart, lDelimiter - lStart);
        std::size_t lNext = lDelimiter + 1;
        // Spaces alone are skipped here. In "a|   " the delimiter is at 1 and the skip runs to the
        // end, 5, so the line is used up and no empty token follows "a".
        while (lNext < m_Line.size() && m_Line[lNext] == u' ') {
            ++lNext;
        }
        m_lCursor = lNext >= m_Line.size() ? kNoPosition : static_cast<TextPosition>(lNext);
    } else {
        token = wstring_view(m_Line).substr(lStart, m_lTokenEnd - lStart);
        m_lCursor = m_lTokenEnd;
    }
    wstring trimmed;
    TrimSeparators(token, trimmed);
    io_Token = std::move(trimmed);
    if (!in_bConsume) {
        // Peeking does the full work and then puts the cursor back.
        m_lCursor = lStart;
    }
    return true;
}

bool KrdInputFile::NextToken(wstring& io_Token) {
    return ReadToken(io_Token, true);
}

bool KrdInputFile::PeekToken(wstring& io_Token) {
    return ReadToken(io_Token, false);
}

bool KrdInputFile::SetDelimiter(const wstring& in_Delimiter) {
    if (in_Delimiter.size() != 1) {
        return false;
    }
    m_Delimiter = in_Delimiter[0];
    return true;
}

bool KrdInputFile::ReadTokens(std::uint16_t in_wCount, wstring& io_Tokens) {
    io_Tokens.clear();
    wstring token;
    for (std::uint16_t w = 0; w < in_wCount; ++w) {
        if (w > 0) {
            io_Tokens.push_back(m_Delimiter);
            io_Tokens.push_back(u' ');
        }
        // The answer can be ignored because a used-up line clears the token: "x|y" asked for four
        // gives "x| y| | ".
        ReadToken(token, true);
        io_Tokens += token;
    }
    return true;
}

bool KrdInputFile::RestOfLine(wstring& io_Rest) {
    if (m_lCursor == kNoPosition || m_lCursor >= m_lTokenEnd) {
        io_Rest.clear();
    } else {
        io_Rest = m_Line.substr(m_lCursor, m_lTokenEnd - m_lCursor);
    }
    m_lCursor = m_lTokenEnd;
    return true;
}
