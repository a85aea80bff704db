// Test support for code that takes named semaphores: the lock files go to the test's private
// prefix, never to the user's runtime folder, so that tests running side by side do not see
// each other's semaphores.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace plat::sync::testing {

// Sets (or, given nothing, unsets) one environment variable for its lifetime.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* in_pName, const std::optional<std::string>& in_Value)
        : m_Name(in_pName) {
        if (const char* pOld = std::getenv(in_pName)) {
            m_Old = pOld;
        }
        Set(in_Value);
    }
    ~ScopedEnvironmentVariable() { Set(m_Old); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void Set(const std::optional<std::string>& in_Value) {
        if (in_Value) {
            setenv(m_Name.c_str(), in_Value->c_str(), 1);
        } else {
            unsetenv(m_Name.c_str());
        }
    }

    std::string m_Name;
    std::optional<std::string> m_Old;
};

// Lock files under the prefix: no runtime folder while the object lives.
class PrivateLockFolder {
private:
    ScopedEnvironmentVariable m_Runtime{"XDG_RUNTIME_DIR", std::nullopt};
};

}  // namespace plat::sync::testing
