#include "platform/fs/HostPath.h"

#include <unistd.h>

#include <vector>

namespace plat::fs {

std::string JoinHostPath(std::string_view in_Folder, std::string_view in_Name) {
    std::string out(in_Folder);
    AppendHostName(out, in_Name);
    return out;
}

void AppendHostName(std::string& io_Path, std::string_view in_Name) {
    if (io_Path.empty() || io_Path.back() != '/') {
        io_Path.push_back('/');
    }
    io_Path.append(in_Name);
}

std::string NormalHostPath(std::string_view in_Path) {
    std::string full;
    if (in_Path.empty() || in_Path.front() != '/') {
        std::vector<char> buffer(4096);
        if (getcwd(buffer.data(), buffer.size()) == nullptr) {
            return {};
        }
        full = buffer.data();
        full.push_back('/');
    }
    full.append(in_Path);

    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const std::size_t lSlash = rest.find('/');
        const std::string_view part = rest.substr(0, lSlash);
        rest = lSlash == std::string_view::npos ? std::string_view() : rest.substr(lSlash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out.push_back('/');
        out.append(part);
    }
    return out.empty() ? std::string("/") : out;
}

bool IsHostPathUnder(std::string_view in_Path, std::string_view in_Root) {
    if (in_Root == "/") {
        return !in_Path.empty() && in_Path.front() == '/';
    }
    if (in_Path.size() < in_Root.size() || in_Path.substr(0, in_Root.size()) != in_Root) {
        return false;
    }
    return in_Path.size() == in_Root.size() || in_Path[in_Root.size()] == '/';
}

std::string HostParent(std::string_view in_Path) {
    const std::size_t lSlash = in_Path.rfind('/');
    if (lSlash == std::string_view::npos) {
        return ".";
    }
    if (lSlash == 0) {
        return "/";
    }
    return std::string(in_Path.substr(0, lSlash));
}

std::string HostBaseName(std::string_view in_Path) {
    const std::size_t lSlash = in_Path.rfind('/');
    return std::string(lSlash == std::string_view::npos ? in_Path : in_Path.substr(lSlash + 1));
}

}  // namespace plat::fs
