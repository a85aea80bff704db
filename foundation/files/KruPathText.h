// Path text: joining, splitting and testing Windows-form paths held in wide strings.
//
// The system's paths use "\" as separator, "X:" drive letters and names that match
// without regard to case. These functions only look at the text; none of them touches the
// file system. A path's name is its part after the last "\"; its folder part is everything
// up to and including that "\". Functions whose name ends in "A" work on narrow (code page
// 1252 byte) text.
#pragma once

#include <string>

#include "foundation/WideString.h"

// The separator "\", the slash "/" and the extension mark ".".
wstring BackslashText();
wstring SlashText();
wstring ExtensionMarkText();

// Appends "\" unless the text is empty or already ends with "\".
void AppendBackslash(wstring& io_Path);
void AppendBackslashA(std::string& io_Path);
// Appends "/" unless the text is empty or already ends with "/".
void AppendSlash(wstring& io_Path);
// Removes one final "\" when there is one.
void StripTrailingBackslash(wstring& io_Path);
// Append the search patterns "*.*" and ".*".
void AppendAllFilesPattern(wstring& io_Path);
void AppendAnyExtensionPattern(wstring& io_Path);

// The text before the last "\" (without it); the whole path when it holds no "\".
void ParentFolder(const wstring& in_Path, wstring& io_Parent);
// Splits at the last "\": the name is the text after it, the folder the text up to and
// including it. Without "\" the name is the whole path and the folder is empty.
// io_pFolder may be null when the folder is not wanted.
void SplitPath(const wstring& in_Path, wstring& io_Name, wstring* io_pFolder = nullptr);
// The folder part as SplitPath gives it.
void FolderOfPath(const wstring& in_Path, wstring& io_Folder);
// The text before the last "." of the whole path (also a "." inside a folder name); the
// whole path when it holds no ".".
void RemoveExtension(const wstring& in_Path, wstring& io_Stem);
// The text after the last "."; false and an empty output when there is no ".".
bool GetExtension(const wstring& in_Path, wstring& io_Extension);
// True when the text after the last "." (the whole text when there is no "."), in lower
// case, equals in_Extension. Extensions are given in lower case without the dot.
bool HasExtension(const wstring& in_Path, const wstring& in_Extension);
bool IsQxbPath(const wstring& in_Path);
bool IsQxcPath(const wstring& in_Path);
bool IsQxuPath(const wstring& in_Path);
bool IsQxaPath(const wstring& in_Path);
bool IsQxpPath(const wstring& in_Path);
bool IsQxwPath(const wstring& in_Path);
// Appends ".qxa" unless a text of more than four characters already ends with it (in any
// case); a text of one to four characters always gets it. False for an empty text.
bool AppendQxaExtension(wstring& io_Path);
// True for "X:\..." (X a letter A-Z or a-z) and for "\\...". Shorter than three
// characters is never rooted.
bool IsRootedPath(const wstring& in_Path);
// The relative path that leads from one folder to another; both end in "\". Components
// compare exactly (case counts); text after the last "\" of either is not used.
// Example: from "C:\a\b\" to "C:\a\c\d\" gives "..\c\d\". Always true.
bool RelativePath(const wstring& in_FromFolder, const wstring& in_ToFolder, wstring& io_Relative);

// True when a name taken from outside input, joined to a folder, names something inside that
// folder: it is not empty, holds no ":" (no drive), none of  * ? " < > |  and no control
// character, does not start with "\" or "/", and none of its components (separated by "\" or
// "/") is ".." or another run of two or more dots with blanks only (which the system reads
// as ".."). "data0001\0000001A.mov" is inside; "..\x", "a\..\..\x", "\x", "C:\x" and
// "C:x" are not.
bool IsNameInsideFolder(const wstring& in_Name);
// True when the name holds none of  \ / : * ? " < > |
bool IsValidFileName(const wstring& in_Name);
// True when a name taken from outside input (a record's folder name, a set name, a language,
// a user name) is exactly one entry of the folder it is joined to: IsNameInsideFolder holds,
// it holds no separator, and it is not made of dots and blanks alone ("." and ".." included).
// "Atlas" and "0-00-000001-X" pass; "", ".", "..", "a\b", "a/b", "C:x" and "C:\x" do not.
bool IsSingleName(const wstring& in_Name);
// Removes every "\" and "/", then turns every  : * ? < > |  into "_"; the double quote
// stays.
void MakeValidFileName(wstring& io_Name);
// The text test of IsValidFolderPath: a rooted path whose text from its fourth character
// on holds no doubled backslash and none of  / : * ? " < > |
bool IsWellFormedFolderPath(const wstring& in_Path);
