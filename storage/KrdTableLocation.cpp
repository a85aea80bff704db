/*
 * Turns a table's base path into the host path its files share, in two stages. The forms that
 * follow from the text are built first and kept while the same full path is asked for again; the
 * data file is then looked up on the host afresh. A lookup that fails leaves the host base and
 * identity of an earlier call in place.
 */
#include "storage/KrdTableLocation.h"

#include "foundation/KruText.h"
#include "platform/AsciiCase.h"
#include "platform/fs/CodePage.h"
#include "storage/KrdTablePaths.h"

namespace {

constexpr char kDataExtension[] = ".dbf";
// sizeof counts the terminating zero: 5 - 1 = 4.
constexpr std::size_t kDataExtensionLength = sizeof(kDataExtension) - 1;

bool IsSeparator(char in_c) {
    return in_c == '\\' || in_c == '/';
}

bool IsDriveLetter(char in_c) {
    const char lower = plat::FoldAscii(in_c);
    return lower >= 'a' && lower <= 'z';
}

// Whether a narrow path's full form follows from its text alone: a drive and its root, or a
// network path. Any other form is taken from the current folder.
bool IsFullFormPath(const std::string& in_Path) {
    // "C:\data\t" passes; "C:data" fails on its third character, since it depends on that drive's
    // current folder.
    const bool bDriveRoot = in_Path.size() >= 3 && IsDriveLetter(in_Path[0]) && in_Path[1] == ':' &&
                            IsSeparator(in_Path[2]);
    const bool bNetwork = in_Path.size() >= 2 && IsSeparator(in_Path[0]) && IsSeparator(in_Path[1]);
    return bDriveRoot || bNetwork;
}

}  // namespace

void KrdTableLocation::MakeForms(wstring_view in_Path) {
    m_Path = wstring(in_Path);
    // Cleared first, so that after either early return the next Find makes the forms anew, even
    // for the same text.
    m_bFormsReusable = false;
    if (!NarrowTablePath(in_Path, m_Base)) {
        m_Key = TableKeyPath(in_Path);
        m_Forms = plat::Status::Failure(plat::ErrorCode::TooLong,
                                        "cannot open the table " +
                                            plat::fs::Cp1252ToUtf8(NarrowText(in_Path)) +
                                            ": the path is longer than 259 characters or holds a "
                                            "zero character");
        return;
    }
    m_Key = NarrowTableKeyPath(in_Path, m_Base);
    plat::Result<plat::fs::WindowsPath> dataPath =
        plat::fs::ParseWindowsPath(m_Base + kDataExtension);
    if (!dataPath) {
        m_Forms = dataPath.GetStatus();
        return;
    }
    m_DataPath = std::move(*dataPath);
    m_Forms = {};
    m_bFormsReusable = IsFullFormPath(m_Base);
}

plat::Status KrdTableLocation::Find(wstring_view in_Path) {
    // Reuse needs no look at m_Forms: the flag is set only once every form was made.
    if (!m_bFormsReusable || in_Path != m_Path) {
        MakeForms(in_Path);
        if (!m_Forms) {
            return m_Forms;
        }
    }
    plat::Result<plat::fs::HostFileFound> found = plat::fs::FindHostFile(m_DataPath);
    if (!found) {
        return found.GetStatus();
    }
    // Keeps the unsigned subtraction below from wrapping.
    if (found->m_HostPath.size() < kDataExtensionLength) {
        return plat::Status::Failure(plat::ErrorCode::InvalidName,
                                     plat::fs::Cp1252ToUtf8(m_Base) + " names no table");
    }
    // Cut by length, whatever the extension's letter case on the host: "/srv/data/t.dbf" (15
    // characters) gives "/srv/data/t" (11).
    m_HostBase.assign(found->m_HostPath, 0, found->m_HostPath.size() - kDataExtensionLength);
    m_DataIdentity = found->m_Identity;
    return {};
}
