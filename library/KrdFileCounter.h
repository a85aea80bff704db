// KrdFileCounter: rotating numbered names for files generated into one folder, so that
// generated files of one kind do not pile up there.
//
// A name is "_" + base + the generation number in decimal (no padding) + "_": with the base
// "L" the names are _L1_, _L2_, and so on. Callers put the name into the names of the files
// they generate, right before the extension ("an000000123" + book + "_7_" + ".htm",
// "NoConnection" + "_7_" + ".htm"); that place is what marks a file as the counter's own.
//
// While rotation is on, each new name first deletes the generation eleven behind it, so the
// folder keeps at most the eleven newest generations (n - 10 to n). A file belongs to a
// generation when its name holds the generation's name followed by the extension's "." or by
// the end of the name (letter case aside, as the file system compares names); any other file
// of the folder is the user's and is never touched, also when it contains the generation's
// name elsewhere ("my_1_notes.txt" is not generation 1). Folders and read-only files stay.
//
// While rotation is off (frozen) the counter and the folder stay as they are and the current
// name is handed out again; switching rotation on continues from that number.
//
// The counter is not stored: a new object starts at 0. It grows by one per name while
// enabled and wraps only after 2^32 names. One thread uses an object.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdFileCounter {
public:
    // The folder that holds the generated files, and the text between the leading "_" and
    // the number.
    KrdFileCounter(const wstring& in_Folder, const wstring& in_Base);
    virtual ~KrdFileCounter();
    KrdFileCounter(const KrdFileCounter&) = delete;
    KrdFileCounter& operator=(const KrdFileCounter&) = delete;

    // The next name into io_Name (replaced), which is also the answer. Never fails: a
    // deletion that finds nothing or fails is not reported.
    wstring& NextName(wstring& io_Name);
    // Rotation on (true, the state after construction) or frozen (false).
    void SetEnabled(bool in_bEnabled) { m_bEnabled = in_bEnabled ? 1 : 0; }

private:
    // The name of a generation: "_" + base + number + "_".
    wstring MakeName(std::uint32_t in_lGeneration) const;
    // Whether a file name carries the counter name as the counter's own files do: followed
    // by "." or by the end of the name, letter case aside.
    static bool IsGenerationFile(wstring_view in_FileName, wstring_view in_CounterName);
    // Deletes the folder's files of that generation.
    void DeleteGeneration(std::uint32_t in_lGeneration) const;

    std::uint32_t m_lCounter = 0;
    wstring m_Folder;
    wstring m_Base;
    std::uint8_t m_bEnabled = 1;
};
