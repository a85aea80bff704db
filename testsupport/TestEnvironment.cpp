/*
 * Gives tests throwaway surroundings: temporary folders, environment variables that point into
 * them, a small mounted file system, child processes and whole-file reads and writes. The folder,
 * prefix and mount objects undo in their destructors what their constructors did, so a test cleans
 * up by leaving scope. The mount object runs its commands through RunCommand and keeps the answer
 * for the test to look at. A temporary folder that cannot be made throws, the file helpers record
 * a test failure and go on, and RunCommand reports trouble in its result.
 */
#include "testsupport/TestEnvironment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

// POSIX leaves this declaration to the program. RunCommand hands it to the child, which so sees
// the variables that ScopedPrefix has set.
extern char** environ;

namespace quillora::testing {

TempFolder::TempFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "quillora-test-XXXXXX").string();
    // mkdtemp writes the chosen letters over the X's in place, so templ must be writable and holds
    // the real name afterwards.
    if (mkdtemp(templ.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
    }
    m_Path = templ;
}

TempFolder::~TempFolder() {
    // The error_code overloads keep the destructor from throwing.
    std::error_code ec;
    // Files a test made read-only must not keep the folder alive.
    for (auto it = std::filesystem::recursive_directory_iterator(m_Path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A folder is visited before it is entered, so its rights are widened in time for
        // increment to open it. An error here does not end the loop, since increment sets ec anew.
        std::filesystem::permissions(
            it->path(), std::filesystem::perms::owner_all,
            std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ec);
    }
    std::filesystem::remove_all(m_Path, ec);
}

ScopedPrefix::ScopedPrefix() {
    // The user's data and cache folders (fonts, font caches) move into the prefix as well, so
    // that no test writes into the real ones.
    const std::pair<const char*, std::filesystem::path> variables[] = {
        {"QUILLORA_PREFIX", m_Folder.Path()},
        {"XDG_DATA_HOME", m_Folder.Path() / "xdg-data"},
        {"XDG_CACHE_HOME", m_Folder.Path() / "xdg-cache"},
    };
    for (const auto& [pName, value] : variables) {
        const char* pOld = std::getenv(pName);
        // Unset and set to nothing are different states, hence the flag. The value is copied
        // before setenv can replace the text that getenv pointed to.
        m_Saved.push_back({pName, pOld != nullptr, pOld != nullptr ? pOld : ""});
        setenv(pName, value.c_str(), 1);
    }
}

ScopedPrefix::~ScopedPrefix() {
    // Runs before m_Folder is destroyed, so the variables stop naming the folder before it goes.
    for (const SavedVariable& saved : m_Saved) {
        if (saved.m_bHadOld) {
            setenv(saved.m_pName, saved.m_OldValue.c_str(), 1);
        } else {
            unsetenv(saved.m_pName);
        }
    }
}

SmallFileSystem::SmallFileSystem(const std::filesystem::path& in_Folder, const std::string& in_Size)
    : m_Folder(in_Folder.string()) {
    std::error_code error;
    std::filesystem::create_directories(in_Folder, error);
    const CommandResult mounted =
        RunCommand({"/bin/mount", "-t", "tmpfs", "-o", "size=" + in_Size, "tmpfs", m_Folder});
    m_bMounted = mounted.m_lExitCode == 0;
    m_Why = mounted.m_Output;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_bMounted) {
        RunCommand({"/bin/umount", m_Folder});
    }
}

CommandResult RunCommand(const std::vector<std::string>& in_Argv) {
    CommandResult result;
    if (in_Argv.empty()) {
        return result;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag, while the two original pipe ends close
    // by themselves when the child starts its program.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    for (const std::string& arg : in_Argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    int spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The read loop sees the end of the output once no write end is open, so the parent's own must
    // be closed first.
    close(pipeFds[1]);
    if (spawnError != 0) {
        close(pipeFds[0]);
        result.m_Output = "cannot run " + in_Argv[0];
        return result;
    }
    char buffer[4096];
    ssize_t got;
    // The pipe is emptied before waitpid: a child with more output than the pipe holds would
    // otherwise block, and both sides would wait for ever.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) {
            result.m_Output.append(buffer, static_cast<size_t>(got));
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.m_lExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void WriteFileBytes(const std::filesystem::path& in_Path, const std::string& in_Bytes) {
    std::ofstream out(in_Path, std::ios::binary | std::ios::trunc);
    out.write(in_Bytes.data(), static_cast<std::streamsize>(in_Bytes.size()));
    if (!out) {
        ADD_FAILURE() << "cannot write " << in_Path;
    }
}

std::string ReadFileBytes(const std::filesystem::path& in_Path) {
    std::ifstream in(in_Path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << in_Path;
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace quillora::testing
