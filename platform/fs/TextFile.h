// Text-mode streams, as the C runtime of the original platform gave them.
//
// Reading turns each CR LF pair into one LF (a CR that is not followed by LF stays); writing
// turns each LF into CR LF (also one that follows a CR, as that runtime did). No other byte
// changes: text stays code page 1252. The table dumps and the line readers rely on these rules.
//
// A TextFile is buffered: Close (or Flush) reports the write errors that the buffer held back;
// the destructor closes too but cannot report. A TextFile opened for reading cannot write, and
// the other way round: doing so is misuse and throws Error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/fs/File.h"

namespace plat::fs {

enum class TextMode {
    Read,    // the file must exist
    Write,   // created, or an existing file cut to length 0
    Append,  // created when missing; writing goes to its end
};

class TextFile {
public:
    // Answer of Get at the end of the file.
    static constexpr int kEndOfFile = -1;

    TextFile() = default;
    ~TextFile();
    TextFile(TextFile&&) noexcept = default;
    TextFile& operator=(TextFile&&) noexcept;

    static Result<TextFile> Open(std::string_view in_Path, TextMode in_Mode);
    // Reads a file already open for reading, from its position.
    static TextFile ForReading(File in_File);

    bool IsOpen() const { return m_File.IsOpen(); }

    // The next character (0-255), or kEndOfFile.
    Result<int> Get();
    // Up to in_Size characters; fewer only at the end of the file.
    Result<std::size_t> Read(char* io_pBuffer, std::size_t in_Size);
    // The next line without its LF; false at the end of the file. A last line without a final
    // LF is still a line.
    Result<bool> ReadLine(std::string& io_Line);

    Status Write(std::string_view in_Text);
    Status Flush();
    Status Close();

private:
    explicit TextFile(File in_File, bool in_bWriting);
    Result<bool> Refill();  // false at the end of the file
    void CheckMode(bool in_bWriting) const;

    File m_File;
    bool m_bWriting = false;
    std::vector<char> m_Buffer;
    std::size_t m_Position = 0;  // next byte to read
    std::size_t m_End = 0;       // bytes in the buffer
};

}  // namespace plat::fs
