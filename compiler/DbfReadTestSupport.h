// Test support: tables of a compiled book read by an independent reader, python3 dbfread.
//
// RunDbfRead runs a script after a common prelude that defines:
//   Raw          a field parser that gives character and memo fields as raw bytes;
//   memo(v)      a memo's value: after its 4-byte big-endian header (0, or the length of the
//                value that the zstd frame after it expands to), expanded when compressed;
//   text(v)      a memo's value as code-page-1252 text, trailing blanks removed;
//   chars(v)     a character field as code-page-1252 text, trailing blanks removed;
//   number(v)    a big-endian binary number.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

inline constexpr const char* kDbfReadPrelude = R"(
import sys, os, subprocess
from dbfread import DBF, FieldParser
sys.stdout.reconfigure(encoding='utf-8')
class Raw(FieldParser):
    def parseC(self, field, data):
        return data
    def parseM(self, field, data):
        memo = self.get_memo(self._parse_memo_index(data))
        return b'' if memo is None else bytes(memo)
def memo(v):
    if len(v) >= 4 and v[:4] != b'\0' * 4:
        v = subprocess.run(['zstd', '-d', '-c'], input=v[4:], capture_output=True, check=True).stdout
    elif len(v) >= 4:
        v = v[4:]
    return v
def text(v):
    return memo(v).decode('cp1252').rstrip(' ')
def chars(v):
    return v.decode('cp1252').rstrip(' ')
def number(v):
    return int.from_bytes(v, 'big')
)";

// The script's output (the prelude first, in_Arguments as sys.argv[1:]); a failing script
// fails the test.
inline std::string RunDbfRead(const std::string& in_Script,
                              const std::vector<std::string>& in_Arguments) {
    std::vector<std::string> command = {"/usr/bin/python3", "-c", kDbfReadPrelude + in_Script};
    command.insert(command.end(), in_Arguments.begin(), in_Arguments.end());
    const CommandResult result = RunCommand(command);
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    return result.m_Output;
}

}  // namespace quillora::testing
