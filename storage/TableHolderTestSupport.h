// Test support: another process that keeps a table's file to itself.
//
// ExclusiveFileHolder starts storage_table_probe (from the test's own folder) with "hold" (or
// "lock-record", which locks one record of a table through the table layer), which
// opens the file exclusively through the file layer, as another program of ours that keeps a
// table to itself does, and waits until the probe says it holds it. The probe lets go when the
// object dies (its standard input ends), and also when the test process dies.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/module/Library.h"

namespace krd::testing {

class ExclusiveFileHolder {
public:
    explicit ExclusiveFileHolder(const std::filesystem::path& in_HostFile)
        : ExclusiveFileHolder(std::vector<std::string>{"hold", in_HostFile.string()}) {}

    // The probe started with other arguments ("lock-record <base> <record>"); it holds what they
    // name until the object dies.
    explicit ExclusiveFileHolder(std::vector<std::string> in_ProbeArguments) {
        const std::string probe =
            (plat::module::ExecutableFolder().Value() / "storage_table_probe").string();
        std::vector<std::string> arguments{probe};
        arguments.insert(arguments.end(), in_ProbeArguments.begin(), in_ProbeArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int toChild[2];
        int fromChild[2];
        // Close-on-exec: no other child of the test inherits the ends (dup2 clears the flag on
        // the probe's own).
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe for the holding probe";
            return;
        }
        m_lChild = fork();
        if (m_lChild == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            execv(probe.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_lToChild = toChild[1];
        if (m_lChild < 0) {
            ADD_FAILURE() << "the holding probe did not start";
            close(fromChild[0]);
            return;
        }
        // Its first line: "holding", or why it could not.
        char c = 0;
        while (read(fromChild[0], &c, 1) == 1 && c != '\n') {
            m_FirstLine += c;
        }
        close(fromChild[0]);
        EXPECT_TRUE(IsHolding()) << arguments.back() << ": " << m_FirstLine;
    }

    ~ExclusiveFileHolder() {
        if (m_lToChild >= 0) {
            close(m_lToChild);
        }
        if (m_lChild > 0) {
            int lStatus = 0;
            waitpid(m_lChild, &lStatus, 0);
        }
    }

    ExclusiveFileHolder(const ExclusiveFileHolder&) = delete;
    ExclusiveFileHolder& operator=(const ExclusiveFileHolder&) = delete;

    bool IsHolding() const { return m_FirstLine == "holding"; }

private:
    pid_t m_lChild = -1;
    int m_lToChild = -1;
    std::string m_FirstLine;
};

}  // namespace krd::testing
