#include "platform/TestKillPoint.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace plat {

bool TestPointMet(const char* in_pVariable, const char* in_pPoint) {
    const char* pWanted = std::getenv(in_pVariable);
    if (pWanted == nullptr || *pWanted == '\0') {
        return false;
    }
    const std::string wanted = pWanted;
    const std::size_t lColon = wanted.find(':');
    if (wanted.compare(0, lColon, in_pPoint) != 0) {
        return false;
    }
    const long lNth = lColon == std::string::npos ? 1 : std::atol(wanted.c_str() + lColon + 1);
    static std::mutex s_Mutex;
    static std::map<std::pair<std::string, std::string>, long> s_Hits;
    const std::lock_guard<std::mutex> lock(s_Mutex);
    return ++s_Hits[{in_pVariable, in_pPoint}] == lNth;
}

std::int64_t TestPointValue(const char* in_pVariable) {
    const char* pWanted = std::getenv(in_pVariable);
    if (pWanted == nullptr) {
        return 0;
    }
    const std::string wanted = pWanted;
    const std::size_t lFirst = wanted.find(':');
    const std::size_t lSecond = lFirst == std::string::npos ? lFirst : wanted.find(':', lFirst + 1);
    return lSecond == std::string::npos ? 0 : std::atoll(wanted.c_str() + lSecond + 1);
}

void KillAtTestPoint(const char* in_pVariable, const char* in_pPoint) {
    if (TestPointMet(in_pVariable, in_pPoint)) {
        std::fflush(nullptr);
        std::raise(SIGKILL);
    }
}

}  // namespace plat
