#include "platform/fs/PathMap.h"
#include "platform/HostFailure.h"
#include "platform/fs/HostStat.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/fs/CodePage.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/FolderNameCache.h"
#include "platform/fs/HostPath.h"

namespace plat::fs {
namespace {

Status Refuse(ErrorCode in_Code, const std::string& in_Why, std::string_view in_Path) {
    return Status::Failure(in_Code, in_Why + ": " + Cp1252ToUtf8(in_Path));
}

Status TooLongFailure(std::string_view in_Path) {
    return Refuse(ErrorCode::TooLong,
                  "path longer than " + std::to_string(kMaxPathLength) + " characters", in_Path);
}

bool IsAsciiLetter(char in_Char) {
    return (in_Char >= 'A' && in_Char <= 'Z') || (in_Char >= 'a' && in_Char <= 'z');
}

// The first character that a Windows-form name cannot hold, or 0 when there is none.
char FindInvalidNameChar(std::string_view in_Name) {
    for (char c : in_Name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) {
            return c == 0 ? '?' : c;
        }
    }
    return 0;
}

// Appends the components of a relative text to io_Parts by the full-form rules.
Status AppendComponents(std::string_view in_Rest, std::string_view in_WholePath,
                        std::vector<std::string>& io_Parts) {
    while (!in_Rest.empty()) {
        const std::size_t lSep = in_Rest.find('\\');
        std::string part(in_Rest.substr(0, lSep));
        in_Rest = lSep == std::string_view::npos ? std::string_view() : in_Rest.substr(lSep + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!io_Parts.empty()) {
                io_Parts.pop_back();
            }
            continue;
        }
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
            part.pop_back();
        }
        if (part.empty()) {
            continue;
        }
        if (FindInvalidNameChar(part) != 0) {
            return Refuse(ErrorCode::InvalidName,
                          "invalid character in the name '" + Cp1252ToUtf8(part) + "'",
                          in_WholePath);
        }
        io_Parts.push_back(std::move(part));
    }
    return {};
}

Result<WindowsPath> CurrentFolderPath() {
    Result<std::string> current = CurrentFolder();
    if (!current) {
        return current.GetStatus();
    }
    return ParseWindowsPath(*current);
}

Result<WindowsPath> ParseNetworkPath(const std::string& in_Text) {
    // in_Text starts with two backslashes.
    if (in_Text.size() >= 4 && (in_Text[2] == '?' || in_Text[2] == '.') && in_Text[3] == '\\') {
        return Refuse(ErrorCode::InvalidName, "device paths are not supported", in_Text);
    }
    std::string_view rest = std::string_view(in_Text).substr(2);
    WindowsPath path;
    const std::size_t lServerEnd = rest.find('\\');
    path.m_Server = std::string(rest.substr(0, lServerEnd));
    rest = lServerEnd == std::string_view::npos ? std::string_view() : rest.substr(lServerEnd + 1);
    const std::size_t lShareEnd = rest.find('\\');
    path.m_Share = std::string(rest.substr(0, lShareEnd));
    rest = lShareEnd == std::string_view::npos ? std::string_view() : rest.substr(lShareEnd + 1);
    if (path.m_Server.empty() || path.m_Share.empty() || path.m_Server == "." ||
        path.m_Server == ".." || path.m_Share == "." || path.m_Share == ".." ||
        FindInvalidNameChar(path.m_Server) != 0 || FindInvalidNameChar(path.m_Share) != 0) {
        return Refuse(ErrorCode::InvalidName, "a network path needs a server and a share", in_Text);
    }
    if (Status added = AppendComponents(rest, in_Text, path.m_Components); !added) {
        return added;
    }
    return path;
}

}  // namespace

std::string WindowsPath::RootText() const {
    if (m_Drive != 0) {
        return std::string(1, m_Drive) + ":\\";
    }
    return "\\\\" + m_Server + "\\" + m_Share + "\\";
}

std::string WindowsPath::Text() const {
    std::string text = RootText();
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        if (i > 0) {
            text.push_back('\\');
        }
        text += m_Components[i];
    }
    return text;
}

Result<WindowsPath> ParseWindowsPath(std::string_view in_Path) {
    if (in_Path.empty()) {
        return Status::Failure(ErrorCode::InvalidName, "empty path");
    }
    if (in_Path.size() > kMaxPathLength) {
        return TooLongFailure(in_Path);
    }
    std::string text(in_Path);
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }

    WindowsPath path;
    std::string_view rest;
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        Result<WindowsPath> network = ParseNetworkPath(text);
        if (!network) {
            return network;
        }
        path = std::move(*network);
    } else if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':') {
        path.m_Drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        rest = std::string_view(text).substr(2);
        if (rest.empty() || rest.front() != '\\') {
            // "C:name": from the current folder when that is on the same drive.
            Result<WindowsPath> current = CurrentFolderPath();
            if (current && current->m_Drive == path.m_Drive) {
                path.m_Components = current->m_Components;
            }
        }
    } else {
        Result<WindowsPath> current = CurrentFolderPath();
        if (!current) {
            return current.GetStatus();
        }
        path = std::move(*current);
        if (text.front() == '\\') {
            path.m_Components.clear();  // "\dir": the root of the current drive
        }
        rest = text;
    }
    if (Status added = AppendComponents(rest, text, path.m_Components); !added) {
        return added;
    }
    const std::string full = path.Text();
    if (full.size() > kMaxPathLength) {
        return TooLongFailure(full);
    }
    return path;
}

Result<std::string> FullWindowsPath(std::string_view in_Path) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    return path->Text();
}

namespace {

// The entry of the host folder whose name folds (FoldHostName) to in_Folded: the one named
// in_AsWritten when present, else the first in byte order of the host names; empty when none.
std::string FindFoldedEntry(const std::string& in_HostFolder, std::string_view in_Folded,
                            std::string_view in_AsWritten) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(in_HostFolder.c_str()), closedir);
    if (!folder) {
        return {};
    }
    std::string best;
    std::string folded;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string_view hostName(entry->d_name);
        if (hostName == "." || hostName == "..") {
            continue;
        }
        if (hostName == in_AsWritten) {
            return std::string(hostName);
        }
        FoldHostName(hostName, folded);
        if (folded != in_Folded) {
            continue;
        }
        if (best.empty() || hostName < best) {
            best = hostName;
        }
    }
    return best;
}

}  // namespace

std::string FindEntryNoCase(const std::string& in_HostFolder, std::string_view in_Name,
                            std::string_view in_AsWritten) {
    std::string folded;
    FoldHostName(Cp1252ToUtf8(in_Name), folded);
    return FindFoldedEntry(in_HostFolder, folded, in_AsWritten);
}

std::string FindHostEntryNoCase(const std::string& in_HostFolder, std::string_view in_HostName) {
    std::string folded;
    FoldHostName(in_HostName, folded);
    return FindFoldedEntry(in_HostFolder, folded, in_HostName);
}

std::string FindHostPathNoCase(const std::string& in_HostFolder, std::string_view in_RelativePath) {
    std::string folder = in_HostFolder;
    std::string found;
    bool bMissing = false;
    std::size_t lStart = 0;
    while (lStart <= in_RelativePath.size()) {
        std::size_t lEnd = in_RelativePath.find('/', lStart);
        if (lEnd == std::string_view::npos) {
            lEnd = in_RelativePath.size();
        }
        std::string name(in_RelativePath.substr(lStart, lEnd - lStart));
        lStart = lEnd + 1;
        if (name.empty()) {
            continue;
        }
        struct stat info {};
        if (!bMissing && lstat(JoinHostPath(folder, name).c_str(), &info) != 0) {
            std::string match = FindHostEntryNoCase(folder, name);
            bMissing = match.empty();
            if (!bMissing) {
                name = std::move(match);
            }
        }
        AppendHostName(folder, name);
        found += found.empty() ? "" : "/";
        found += name;
    }
    return found;
}

Result<std::string> HostRootOf(const WindowsPath& in_Path) {
    if (in_Path.m_Drive != 0) {
        return DriveRoot(in_Path.m_Drive);
    }
    WindowsPath shareOnly;
    shareOnly.m_Server = in_Path.m_Server;
    shareOnly.m_Share = in_Path.m_Share;
    return ToHostPath(shareOnly);
}

namespace {

// The host folder where the names of a path start (a drive's root, or the network root) and
// the names below it (for a network path the server and the share come first).
Result<std::string> HostRootAndNames(const WindowsPath& in_Path,
                                     std::vector<const std::string*>& io_Names) {
    std::string root;
    if (in_Path.m_Drive != 0) {
        Result<std::string> driveRoot = DriveRoot(in_Path.m_Drive);
        if (!driveRoot) {
            return driveRoot.GetStatus();
        }
        root = std::move(*driveRoot);
    } else {
        root = NetworkRootFolder();
        io_Names.push_back(&in_Path.m_Server);
        io_Names.push_back(&in_Path.m_Share);
    }
    for (const std::string& component : in_Path.m_Components) {
        io_Names.push_back(&component);
    }
    return root;
}

}  // namespace

Result<std::string> AsWrittenHostPath(const WindowsPath& in_Path) {
    std::vector<const std::string*> names;
    Result<std::string> host = HostRootAndNames(in_Path, names);
    if (host) {
        for (const std::string* name : names) {
            AppendHostName(*host, Cp1252ToUtf8(*name));
        }
    }
    return host;
}

Result<std::string> ToFileUrl(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    if (!in_Path.empty() && (in_Path.back() == '\\' || in_Path.back() == '/') &&
        (host->empty() || host->back() != '/')) {
        *host += '/';
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : *host) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~' || byte == '/') {
            url += c;
        } else {
            url += '%';
            url += kHexDigits[byte >> 4];
            url += kHexDigits[byte & 0xF];
        }
    }
    return url;
}

Result<HostEntry> ResolveHostEntry(const WindowsPath& in_Path, Expect in_Expect) {
    std::vector<const std::string*> names;
    Result<std::string> root = HostRootAndNames(in_Path, names);
    if (!root) {
        return root.GetStatus();
    }

    // The whole host path as written, the host form of each name, and where the path of the
    // first i names ends in the whole one, for every i (the shorter ones are made only when a
    // name is not found as written).
    std::vector<std::string> hostNames(names.size());
    std::vector<std::size_t> ends(names.size() + 1);
    std::string whole = std::move(*root);
    ends[0] = whole.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        hostNames[i] = Cp1252ToUtf8(*names[i]);
        AppendHostName(whole, hostNames[i]);
        ends[i + 1] = whole.size();
    }
    const auto asWritten = [&](std::size_t in_lNames) { return whole.substr(0, ends[in_lNames]); };
    // Fast path: every name exists as written. Otherwise the deepest level that exists as
    // written is found from the end, so that a new name in an existing folder costs one
    // look at that folder only. For a name expected to be new, that look starts at once.
    HostEntry entry;
    std::size_t lExisting = names.size();
    if (in_Expect == Expect::New && lExisting > 0) {
        --lExisting;
    }
    const auto existsAsWritten = [&](std::size_t in_lNames) {
        return lstat(in_lNames == names.size() ? whole.c_str() : asWritten(in_lNames).c_str(),
                     &entry.m_Info) == 0;
    };
    while (lExisting > 0 && !existsAsWritten(lExisting)) {
        --lExisting;
    }
    if (lExisting == names.size()) {
        entry.m_Path = std::move(whole);
        entry.m_bExists = !names.empty() || lstat(entry.m_Path.c_str(), &entry.m_Info) == 0;
        return entry;
    }

    std::string& host = entry.m_Path;
    host = asWritten(lExisting);
    bool bHostInfo = lExisting > 0;  // entry.m_Info holds the lstat of host
    bool bMissing = false;
    for (std::size_t i = lExisting; i < names.size(); ++i) {
        if (!bMissing) {
            // The name below the deepest existing level goes straight to the lookup: it is
            // known to be missing as written, or (a name expected to be new) the lookup answers
            // for the name as written too. Deeper names are tried as written first.
            const std::string candidate = JoinHostPath(host, hostNames[i]);
            struct stat candidateInfo {};
            if (i > lExisting && lstat(candidate.c_str(), &candidateInfo) == 0) {
                host = candidate;
                entry.m_Info = candidateInfo;
                bHostInfo = true;
                continue;
            }
            const std::string match = FindCachedEntryNoCase(host, *names[i], hostNames[i],
                                                            bHostInfo ? &entry.m_Info : nullptr);
            if (!match.empty()) {
                host = JoinHostPath(host, match);
                bHostInfo = false;
                continue;
            }
            bMissing = true;
        }
        host = JoinHostPath(host, hostNames[i]);
    }
    if (!bMissing) {
        // The last name was found in another letter case.
        entry.m_bExists = bHostInfo || lstat(host.c_str(), &entry.m_Info) == 0;
    }
    return entry;
}

Result<HostEntry> ResolveHostEntry(std::string_view in_Path, Expect in_Expect) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    return ResolveHostEntry(*path, in_Expect);
}

Result<std::string> ToHostPath(const WindowsPath& in_Path) {
    Result<HostEntry> entry = ResolveHostEntry(in_Path);
    if (!entry) {
        return entry.GetStatus();
    }
    return std::move(entry->m_Path);
}

Result<std::string> ToHostPath(std::string_view in_Path) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    return ToHostPath(*path);
}

Result<std::string> ResolvedHostPath(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host;
    }
    // The longest existing folder above (or at) the path is resolved; the names below it,
    // which no link can stand for yet, are put back behind it.
    std::string existing = *host;
    std::string rest;
    for (;;) {
        if (char* pResolved = realpath(existing.c_str(), nullptr)) {
            std::string resolved(pResolved);
            std::free(pResolved);
            return rest.empty() ? resolved : JoinHostPath(resolved, rest);
        }
        if (existing == "/") {
            return *host;
        }
        const std::string name = HostBaseName(existing);
        rest = rest.empty() ? name : JoinHostPath(name, rest);
        existing = HostParent(existing);
    }
}

Result<std::string> ToWindowsPath(std::string_view in_HostPath) {
    if (in_HostPath.empty()) {
        return Status::Failure(ErrorCode::InvalidName, "empty host path");
    }
    const std::string host = NormalHostPath(in_HostPath);
    if (host.empty()) {
        return Status::Failure(ErrorCode::Io,
                               "cannot read the current folder for " + std::string(in_HostPath));
    }

    // The deepest root that holds the path: a mapped drive, or a share below the network root.
    std::string bestRoot;
    std::string rootText;
    const auto consider = [&](const std::string& in_Root, const std::string& in_Text) {
        if (IsHostPathUnder(host, in_Root) &&
            (rootText.empty() || in_Root.size() > bestRoot.size())) {
            bestRoot = in_Root;
            rootText = in_Text;
        }
    };
    for (const MappedRoot& root : MappedDriveRoots()) {
        const std::string text = std::string(1, root.m_Letter) + ":\\";
        consider(root.m_Root, text);
        if (!root.m_Resolved.empty()) {
            consider(root.m_Resolved, text);
        }
    }
    const std::string networkRoot = NetworkRootFolder();
    if (IsHostPathUnder(host, networkRoot) && host.size() > networkRoot.size()) {
        // "<network root>/server/share/..." -> "\\server\share\..."
        const std::string below = host.substr(networkRoot.size() + 1);
        const std::size_t lServerEnd = below.find('/');
        if (lServerEnd != std::string::npos) {
            const std::size_t lShareEnd = below.find('/', lServerEnd + 1);
            const std::string share = below.substr(0, lShareEnd);
            std::string text = "\\\\" + share + "\\";
            text[2 + lServerEnd] = '\\';
            consider(JoinHostPath(networkRoot, share), text);
        }
    }
    if (rootText.empty()) {
        return Status::Failure(ErrorCode::PathNotFound,
                               "no drive is mapped to a folder holding " + host);
    }

    std::string rest = host.substr(bestRoot == "/" ? 1 : bestRoot.size());
    if (!rest.empty() && rest.front() == '/') {
        rest.erase(0, 1);
    }
    std::string restText;
    if (!Utf8ToCp1252(rest, restText)) {
        // The first name that has no form, so that the user knows which one to change.
        std::string name = rest;
        for (std::size_t lAt = 0; lAt <= rest.size();) {
            const std::size_t lEnd = std::min(rest.find('/', lAt), rest.size());
            std::string ignored;
            if (!Utf8ToCp1252(rest.substr(lAt, lEnd - lAt), ignored)) {
                name = rest.substr(lAt, lEnd - lAt);
                break;
            }
            lAt = lEnd + 1;
        }
        return Status::Failure(ErrorCode::NoCodePageForm, "the name \"" + name + "\" in " + host +
                                                              " has no code page 1252 form");
    }
    for (char& c : restText) {
        if (c == '/') {
            c = '\\';
        } else if (FindInvalidNameChar(std::string_view(&c, 1)) != 0) {
            return Status::Failure(ErrorCode::InvalidName,
                                   "a name in " + host + " cannot be written in Windows form");
        }
    }
    std::string text;
    if (!Utf8ToCp1252(rootText, text)) {
        return Status::Failure(ErrorCode::NoCodePageForm,
                               "the share of " + host + " has no code page 1252 form");
    }
    text += restText;
    if (text.size() > kMaxPathLength) {
        return TooLongFailure(text);
    }
    return text;
}

Result<std::string> CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        return HostFailure(errno, "cannot read", "the current folder");
    }
    return ToWindowsPath(buffer.data());
}

std::string DisplayPath(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    return host ? *host : Cp1252ToUtf8(in_Path);
}

}  // namespace plat::fs
