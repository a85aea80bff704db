/*
 * Installs TrueType fonts: it reads the full name and version from the font's name table, copies
 * the file to the fonts folder, adds it to the platform's catalog and enters it in the machine's
 * font list. A font may be LZ-compressed; its names are then read from content expanded in memory,
 * and the copy is written expanded. ReadSharedDir has to run before InstallFont, because it opens
 * the key that receives the list entry. CopyFontTo puts a font into a given folder without
 * registering it. Both use ShouldReplace to decide whether a file already there gives way.
 */
#include "foundation/fonts/KruInstallFont.h"

#include <array>
#include <cstring>
#include <functional>

#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/config/KruRegistery.h"
#include "foundation/files/KruFileUtils.h"
#include "platform/ByteOrder.h"
#include "platform/fonts/FontCatalog.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/File.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/PathMap.h"
#include "platform/lzexpand/LzExpand.h"

namespace {

constexpr int kKeySetup = 1;
constexpr int kKeyWindowsFonts = 2;
constexpr int kKeyNtFonts = 3;
constexpr int kValueSharedDir = 1;
constexpr std::uint32_t kSharedDirBufferSize = 16;

// Bounds the walk through the table directory, whatever count the file claims; a name table listed
// after the 40th record is not found.
constexpr std::size_t kMaxTableRecords = 40;
constexpr std::size_t kMaxNameLength = 255;
constexpr std::uint16_t kMacintoshPlatform = 1;
constexpr std::uint16_t kNameIdFullName = 4;
constexpr std::uint16_t kNameIdVersion = 5;
// A compressed font is expanded in memory to read its names; no font comes near this.
constexpr std::uint64_t kMaxExpandedFont = 256u << 20;

// Reads exactly in_lCount bytes at an offset of the font's content; false when it ends first.
using ReadAt = std::function<bool(std::uint64_t, void*, std::size_t)>;

// Follows the font's own offsets: the table directory leads to the name table, its records to the
// string. The content comes through in_Read, so the same walk serves a file and a buffer in
// memory. No value results when a read falls short, when there is no name table or when the name
// is empty.
std::optional<std::string> ReadName(const ReadAt& in_Read, std::uint16_t in_wNameId) {
    std::uint8_t offsetTable[12];
    if (!in_Read(0, offsetTable, sizeof offsetTable)) {
        return std::nullopt;
    }
    const std::size_t lTables =
        std::min<std::size_t>(plat::LoadBe16(offsetTable + 4), kMaxTableRecords);
    std::optional<std::uint64_t> lNameTable;
    for (std::size_t i = 0; i < lTables && !lNameTable; ++i) {
        std::uint8_t record[16];
        // The records of 16 bytes follow the 12-byte header, so the third one (i = 2) starts at
        // 44.
        if (!in_Read(12 + 16 * i, record, sizeof record)) {
            return std::nullopt;
        }
        if (std::memcmp(record, "name", 4) == 0) {
            lNameTable = plat::LoadBe32(record + 8);
        }
    }
    if (!lNameTable) {
        return std::nullopt;
    }
    std::uint8_t header[6];
    if (!in_Read(*lNameTable, header, sizeof header)) {
        return std::nullopt;
    }
    const std::uint16_t wCount = plat::LoadBe16(header + 2);
    // String offsets count from the storage area, whose own offset counts from the name table.
    // With the table at 1000, a storage offset of 78 and a string offset of 20, the name starts at
    // 1098. The 64-bit sum cannot wrap.
    const std::uint64_t lStrings = *lNameTable + plat::LoadBe16(header + 4);
    std::string text;
    for (std::uint16_t i = 0; i < wCount; ++i) {
        std::uint8_t record[12];
        if (!in_Read(*lNameTable + 6 + 12 * std::uint64_t{i}, record, sizeof record)) {
            return std::nullopt;
        }
        // Names for the Windows platform are stored in 16-bit characters and could not be used as
        // a narrow string directly, so the Macintosh records are read.
        if (plat::LoadBe16(record) != kMacintoshPlatform ||
            plat::LoadBe16(record + 6) != in_wNameId) {
            continue;
        }
        // A longer name is cut to what the name buffer holds.
        const std::size_t lLength =
            std::min<std::size_t>(plat::LoadBe16(record + 8), kMaxNameLength);
        std::string name(lLength, '\0');
        if (!in_Read(lStrings + plat::LoadBe16(record + 10), name.data(), lLength)) {
            return std::nullopt;
        }
        // The loop goes on after a match, so the last matching record wins when there are several,
        // for example one per language.
        text = std::move(name);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

// The file name part of a path (after the last "\" or "/").
std::string FileNamePart(const std::string& in_Path) {
    const std::size_t lSeparator = in_Path.find_last_of("\\/");
    return lSeparator == std::string::npos ? in_Path : in_Path.substr(lSeparator + 1);
}

// The first free name "<stem><n><ext>" in the folder (ending with "\"); empty when none fits.
std::string FreeTargetName(const std::string& in_Folder, const std::string& in_Name) {
    const std::size_t lDot = in_Name.rfind('.');
    const std::string stem = lDot == std::string::npos ? in_Name : in_Name.substr(0, lDot);
    const std::string extension = lDot == std::string::npos ? "" : in_Name.substr(lDot);
    // "arial.ttf" is tried as "arial1.ttf", then "arial2.ttf" and so on; a name without a dot gets
    // the number at its end.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = stem + std::to_string(n) + extension;
        // Later numbers are never shorter, so once a name is too long no further one can fit.
        if (in_Folder.size() + name.size() > plat::fs::kMaxPathLength) {
            return {};
        }
        if (!plat::fs::PathExists(in_Folder + name)) {
            return name;
        }
    }
    return {};
}

// The LZ copy, checked; the target is whole or untouched.
bool CopyExpanded(const std::string& in_Source, const std::string& in_Target) {
    return plat::lz::ExpandFile(in_Source, in_Target).IsOk();
}

}  // namespace

KruInstallFont::KruInstallFont() = default;
KruInstallFont::~KruInstallFont() = default;

// Picks the font list key and opens it for InstallFont. The result is true in either case; what
// was found is kept in m_bSharedDir.
bool KruInstallFont::ReadSharedDir() {
    KruRegistery setup;
    char buffer[kSharedDirBufferSize] = {};
    // What counts is that the value can be read, not what it holds. If the key or the value is
    // missing, the other font list is used.
    m_bSharedDir = setup.OpenMachineKey(kKeySetup) &&
                   setup.ReadValue(kValueSharedDir, buffer, kSharedDirBufferSize);
    m_pFontListKey = std::make_unique<KruRegistery>();
    // Every machine has its font list; a fresh prefix gets the key made.
    m_pFontListKey->CreateKey(m_bSharedDir ? kKeyWindowsFonts : kKeyNtFonts, kRegRootLocalMachine);
    return true;
}

// kFullName asks for the full name; any other value of in_lWhich gives the version.
std::optional<std::string> KruInstallFont::GetTrueTypeName(int in_lWhich,
                                                           const std::string& in_Path) {
    const std::uint16_t wNameId = in_lWhich == kFullName ? kNameIdFullName : kNameIdVersion;
    plat::Result<plat::lz::LzSource> source = plat::lz::LzSource::Open(in_Path);
    if (!source) {
        return std::nullopt;
    }
    if (source->IsCompressed()) {
        plat::Result<std::string> content = source->ReadAll(kMaxExpandedFont);
        if (!content) {
            return std::nullopt;
        }
        const std::string& bytes = *content;
        return ReadName(
            [&bytes](std::uint64_t in_lAt, void* io_pBuffer, std::size_t in_lCount) {
                // The first test keeps the subtraction from wrapping below zero. With 100 bytes, a
                // read of 12 at 90 fails because only 10 remain.
                if (in_lAt > bytes.size() || bytes.size() - in_lAt < in_lCount) {
                    return false;
                }
                std::memcpy(io_pBuffer, bytes.data() + in_lAt, in_lCount);
                return true;
            },
            wNameId);
    }
    plat::Result<plat::fs::File> file =
        plat::fs::File::Open(in_Path, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return std::nullopt;
    }
    return ReadName(
        [&file](std::uint64_t in_lAt, void* io_pBuffer, std::size_t in_lCount) {
            plat::Result<std::size_t> lRead = file->ReadAt(in_lAt, io_pBuffer, in_lCount);
            // A short read counts as failure, so ReadName never works on a partly filled record.
            return lRead && *lRead == in_lCount;
        },
        wNameId);
}

// Sets the flag but never clears it, so InstallFont resets it first. A query that fails counts as
// not installed.
void KruInstallFont::IsFaceInstalled(const std::string& in_Face) {
    plat::Result<bool> bInstalled = plat::fonts::IsFullNameInstalled(in_Face);
    if (bInstalled && *bInstalled) {
        m_bFaceInstalled = true;
    }
}

// The higher version wins, and file times decide when the versions are equal or when one of them
// cannot be read. A source of 1.10 replaces a target of 1.9 whatever their dates.
bool KruInstallFont::ShouldReplace(const std::string& in_Source,
                                   const std::string& in_Target) const {
    const std::optional<std::string> sourceVersion = GetTrueTypeName(kVersion, in_Source);
    const std::optional<std::string> targetVersion = GetTrueTypeName(kVersion, in_Target);
    const bool bTargetOlder = CompareFileTimesA(in_Target, in_Source) == 1;
    if (!sourceVersion || !targetVersion) {
        return bTargetOlder;
    }
    // Versions compare as numbers ("Version 1.10" is above "Version 1.9").
    const KruVersion64 lSource = LooseVersionTo64(WidenText(*sourceVersion));
    const KruVersion64 lTarget = LooseVersionTo64(WidenText(*targetVersion));
    // The target is passed first, so the order of the arguments and the meaning given to 2 below
    // (the source is newer) belong together; swapping one without the other would let old fonts
    // replace new ones.
    const int lOrder = CompareVersions64(VersionLowWord(lTarget), VersionHighWord(lTarget),
                                         VersionLowWord(lSource), VersionHighWord(lSource));
    if (lOrder == 2) {
        return true;
    }
    return lOrder == 0 && bTargetOlder;
}

bool KruInstallFont::InstallFont(const std::string& in_FontFile) {
    m_bFaceInstalled = false;
    // Comes before any change: a file without a readable full name is refused while the disk and
    // the font list are still untouched.
    const std::optional<std::string> face = GetTrueTypeName(kFullName, in_FontFile);
    if (!face) {
        return false;
    }
    plat::Result<std::string> fontsFolder = plat::fs::FontsFolder();
    if (!fontsFolder) {
        return false;
    }
    const std::string folder = *fontsFolder + "\\";
    std::string fileName = FileNamePart(in_FontFile);
    std::string target = folder + fileName;
    // Has to be asked before AddFont, or the answer could be about the font that this call adds.
    IsFaceInstalled(*face);
    if (plat::fs::PathExists(target)) {
        // A target whose name cannot be read also differs from the face, so it is kept like
        // another font's file. When the names match but the face is not installed, the copy goes
        // ahead without comparing versions.
        if (GetTrueTypeName(kFullName, target) != face) {
            // Another font's file: it stays, and this font goes under a free name.
            fileName = FreeTargetName(folder, fileName);
            if (fileName.empty()) {
                return false;
            }
            target = folder + fileName;
        } else if (m_bFaceInstalled && !ShouldReplace(in_FontFile, target)) {
            // The installed font is at least as good, so nothing is copied and the font list is
            // not written.
            return true;
        }
    }
    // The copy comes first because AddFont is given the target's path. A failure in either step
    // returns before the list is written, so no entry is made for a font that was not added.
    if (!CopyExpanded(in_FontFile, target) || !plat::fonts::AddFont(target)) {
        return false;
    }
    // The key is null until ReadSharedDir has run, and the result is then false although the font
    // is already copied and added. The entry maps the full name to the file name without its
    // folder.
    return m_pFontListKey && m_pFontListKey->SetNamedValue(*face, fileName, REG_SZ, 0);
}

// The folder must end with "\", since the file name is joined straight to it. The full name is
// read only to make sure that the source is a font.
bool KruInstallFont::CopyFontTo(const std::string& in_FontFile, const std::string& in_Folder) {
    if (!GetTrueTypeName(kFullName, in_FontFile)) {
        return false;
    }
    const std::string target = in_Folder + FileNamePart(in_FontFile);
    m_bFaceInstalled = true;
    // A file of the same name is judged by version and time alone; its full name is not compared
    // as in InstallFont. Keeping that file counts as success.
    if (plat::fs::PathExists(target) && !ShouldReplace(in_FontFile, target)) {
        return true;
    }
    return CopyExpanded(in_FontFile, target);
}
