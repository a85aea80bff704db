// Font installation: a book's TrueType font file put into the fonts folder, made available at
// once and entered in the system's font list of the registry; or copied into a folder of the
// caller's choice.
//
// Every copy goes through LZ expansion (platform/lzexpand), so a font file may be stored in the
// SZDD form; its names are read from the expanded content. A copy is written through a
// temporary sibling and checked: a failed copy leaves the old target, or none, and answers
// false. An installed font of the same full name is replaced only by a newer one (the replace
// rule: a higher version, compared as numbers, or the same version in an older file).
//
// Installing never overwrites another font's file: when the target name is taken by a file
// whose full name differs, the font goes under the first free name "<stem><n>.<ext>" and the
// font list names that file.
//
// The font list (HKEY_LOCAL_MACHINE, key numbers of KruRegistery.h): key 2, the Windows
// fonts key, when the Setup key's "SharedDir" value can be read into 16 bytes, else key 3, the
// Windows NT fonts key; one REG_SZ value per font, named by its full name, holding the bare
// file name.
//
// Names and paths are code page 1252 texts, paths Windows form. Nothing throws. One installer
// at a time, on the program's one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

class KruRegistery;

class KruInstallFont {
public:
    // Which name GetTrueTypeName reads.
    static constexpr int kFullName = 0;
    static constexpr int kVersion = 1;

    KruInstallFont();
    virtual ~KruInstallFont();
    KruInstallFont(const KruInstallFont&) = delete;
    KruInstallFont& operator=(const KruInstallFont&) = delete;

    // Reads whether "SharedDir" is set and opens the font list key (made when the machine
    // lacks it). True; must be called before InstallFont.
    bool ReadSharedDir();
    // Installs one font file; see the file comment. False when the file has no readable
    // Macintosh full name, the copy fails, the fonts refuse the file or the font list cannot
    // be written. True also when an installed font is kept as newer.
    bool InstallFont(const std::string& in_FontFile);
    // Copies one font file into a folder: the target is the folder text + the file name (the
    // folder must end with "\"). An existing target is replaced by the replace rule only.
    // False when the file has no readable full name or the copy fails.
    bool CopyFontTo(const std::string& in_FontFile, const std::string& in_Folder);
    // Sets the face-installed flag when a font of exactly that full name is installed; never
    // clears it.
    void IsFaceInstalled(const std::string& in_Face);
    bool FaceInstalledFlag() const { return m_bFaceInstalled; }
    // Whether the font list key is set to the Windows key (SharedDir was read).
    bool UsesSharedDir() const { return m_bSharedDir; }

    // A name of the font's name table for the Macintosh platform (platform 1): kFullName
    // (name 4) or kVersion (name 5); the last matching record wins. At most 255 bytes are
    // kept. None when the file cannot be read, has no name table among its first 40 table
    // records, is cut short, or has no such name, or the name is empty.
    static std::optional<std::string> GetTrueTypeName(int in_lWhich, const std::string& in_Path);

private:
    // The replace rule for an existing target of the same font: the source's version is
    // higher (as numbers), or equal with the target's file older; without both versions, the
    // target's file is older.
    bool ShouldReplace(const std::string& in_Source, const std::string& in_Target) const;

    bool m_bFaceInstalled = false;
    std::unique_ptr<KruRegistery> m_pFontListKey;  // null before ReadSharedDir
    bool m_bSharedDir = false;
};
