// Windows-form paths <-> host paths.
//
// The system speaks in Windows-form paths: code page 1252 text, "\" or "/" as separators, a
// drive letter ("C:\dir\file.txt") or a network path ("\\server\share\dir"), names that match
// without regard to letter case. This unit turns them into host paths through the drive map
// (DriveMap.h) and back:
//
// - The full form of a path is made as the original platform made it: relative paths are taken
//   from the current folder, "\dir" from the root of the current folder's drive, "C:dir" from
//   the current folder when that is on C: and from the root of C: otherwise; empty components
//   and "." vanish, ".." removes the previous component but never climbs above the root;
//   trailing dots and blanks of a component are dropped ("x." names "x").
// - A path of more than kMaxPathLength characters (as given, or in full form) is refused with
//   TooLong, never cut. A component holding < > : " | ? * or a control character is refused
//   with InvalidName.
// - Each component is looked up without regard to letter case (ASCII and the code page 1252
//   letters): the name as written wins when it exists; otherwise the host entry that matches
//   it, and of several such entries the first in byte order of their names, so the choice is
//   the same on every call. A component that does not exist keeps its name as written (so new
//   files are created as written), and so do all after it.
// - Names are converted from code page 1252 to UTF-8 on the way to the host; host names with no
//   code page 1252 form cannot be matched and are reported when they must be turned back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace plat::fs {

// The longest path the system can hold (its buffers have room for 259 characters and a zero).
inline constexpr std::size_t kMaxPathLength = 259;

// A Windows-form path in full form.
struct WindowsPath {
    char m_Drive = 0;                       // upper-case drive letter; 0 for a network path
    std::string m_Server;                   // network path: the server
    std::string m_Share;                    // network path: the share
    std::vector<std::string> m_Components;  // the names below the root, code page 1252

    bool IsRoot() const { return m_Components.empty(); }
    // "C:\a\b", "C:\" for the root, "\\server\share\a", "\\server\share\" for a share's root.
    std::string Text() const;
    // The root alone: "C:\" or "\\server\share\".
    std::string RootText() const;
};

// The full form of a Windows-form path (see the file comment for the rules).
Result<WindowsPath> ParseWindowsPath(std::string_view in_Path);

// Text of the full form: ParseWindowsPath(in_Path)->Text().
Result<std::string> FullWindowsPath(std::string_view in_Path);

// The host path of a Windows-form path, each existing component found without regard to case.
Result<std::string> ToHostPath(std::string_view in_Path);
Result<std::string> ToHostPath(const WindowsPath& in_Path);

// The host path of a Windows-form path (ToHostPath) with the symbolic links of its existing
// part resolved, so that one folder reached through a drive's link and through its host path
// gives one text; the part that does not exist yet stays as ToHostPath gives it.
Result<std::string> ResolvedHostPath(std::string_view in_Path);

// The host path with every name as written, without any lookup: for callers that try the
// name as written first and look it up only when the host does not find it.
Result<std::string> AsWrittenHostPath(const WindowsPath& in_Path);

// The host folder of a path's root (drive or share), as ToHostPath resolves it.
Result<std::string> HostRootOf(const WindowsPath& in_Path);

// The "file:" URL by which a browser on this host opens a Windows-form path: the host path
// (ToHostPath, each existing name found without regard to case) in UTF-8, every byte other
// than a letter, a digit, "-", ".", "_", "~" and "/" written as "%XX" ("Z:\books\a b.gif" ->
// "file:///books/a%20b.gif"). A path that ends with a separator keeps a final "/", so that a
// folder's URL can take a name behind it. Fails as ToHostPath fails.
Result<std::string> ToFileUrl(std::string_view in_Path);

// The Windows form of a host path that enters the system (command line, environment,
// configuration): "/media/cdrom/Setup" -> "Z:\media\cdrom\Setup". Relative host paths are taken
// from the current folder. The drive whose root holds the path deepest wins (a path under the
// C: folder of the prefix becomes "C:\..."). NoCodePageForm when a name cannot be written in
// code page 1252, TooLong when the Windows form is longer than kMaxPathLength.
Result<std::string> ToWindowsPath(std::string_view in_HostPath);

// The Windows form of the current folder.
Result<std::string> CurrentFolder();

// The form of a Windows-form path to show a user (messages, logs): the host path when it can be
// mapped, otherwise the path's text in UTF-8.
std::string DisplayPath(std::string_view in_Path);

// Looks up one name in a host folder without regard to case, by the rules above (the entry
// named in_AsWritten, the name's host form, wins when present). The host name of the entry,
// or empty when none matches.
std::string FindEntryNoCase(const std::string& in_HostFolder, std::string_view in_Name,
                            std::string_view in_AsWritten = {});

// The same lookup for a name in host form (UTF-8), which may hold characters that code page
// 1252 lacks: the characters the code page has match without regard to case as above, every
// other character only as written (FoldHostName). The entry named exactly so wins.
std::string FindHostEntryNoCase(const std::string& in_HostFolder, std::string_view in_HostName);

// A relative host path ("/" between names) below the host folder with each of its names found
// as FindHostEntryNoCase finds it (the name as written when it exists); from the first name that
// matches no entry on, the names stay as written. Empty names vanish. Nothing here keeps the
// path inside the folder: the caller opens it below the folder (File::OpenBeneath).
std::string FindHostPathNoCase(const std::string& in_HostFolder, std::string_view in_RelativePath);

}  // namespace plat::fs
