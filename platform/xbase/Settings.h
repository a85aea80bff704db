// The settings of an engine context. The defaults are the ones the data layer runs with:
// memo files with blocks of 33 bytes, code page mark 3 (Windows ANSI) on new data files,
// create replaces existing files, shared access.
//
// What the engine never does, whatever the settings: write error reports of its own (every
// failure is a result, with the text in the context), buffer reads or writes across calls
// (each write reaches the file at once and each read sees what other handles and processes
// wrote), or refuse to open one data file several times in a context.
#pragma once

#include <cstdint>

namespace plat::xbase {

enum class AccessMode : std::uint8_t {
    kShared,     // others may read and write the table
    kDenyWrite,  // others may read the table but not open it for writing
};

// How the index compares keys (used by the compound index of the table).
enum class Collation : std::uint8_t {
    kMachine,  // key bytes compared as unsigned bytes
    kGeneral,  // letters compared without regard to case
};

struct Settings {
    std::uint16_t m_wMemoBlockSize = 33;  // block size of memo files created from now on
    std::uint8_t m_CodePageMark = 3;      // byte 29 of data files created from now on
    bool m_bSafetyOnCreate = false;       // true: create refuses to replace existing files
    AccessMode m_Access = AccessMode::kShared;
    bool m_bReadOnly = false;                     // true: tables open read-only from now on
    bool m_bAutoOpenIndex = true;                 // the production index opens with its data file
    Collation m_Collation = Collation::kMachine;  // collation of indexes created from now on
};

}  // namespace plat::xbase
