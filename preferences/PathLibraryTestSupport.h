// A library whose settings tables lie at paths its user chooses, for the tests, the probe and
// the benchmark of the settings objects. It answers GetKindPath as the real library does:
// with the existence test, a table's path is found when its data file exists.
#pragma once

#include <cstdint>
#include <map>

#include "foundation/files/KruFileUtils.h"
#include "library/KrdLibrary.h"

namespace krd::testing {

class PathLibrary : public KrdLibrary {
public:
    void SetKindPath(std::int32_t in_lKind, const wstring& in_Path) { m_Paths[in_lKind] = in_Path; }

    bool GetKindPath(wstring& io_Path, std::int32_t in_lKind, std::int32_t /*in_lLocation*/,
                     bool in_bNoCheck) override {
        auto at = m_Paths.find(in_lKind);
        if (at == m_Paths.end()) {
            io_Path.clear();
            return false;
        }
        io_Path = at->second;
        return in_bNoCheck || TableFileExists(io_Path, false);
    }

private:
    std::map<std::int32_t, wstring> m_Paths;
};

}  // namespace krd::testing
